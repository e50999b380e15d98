// Reads back what the tests compare in a PSD file: the header and the one layer's name and raw channels,
// found by walking the file's sections (the layer may sit in the section itself or, for deep documents, in
// its "Lr16" or "Lr32" block).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"

namespace qf::test {

struct PsdContents {
    int32_t channels = 0, width = 0, height = 0, depth = 0;
    std::string layerName;
    std::vector<int16_t> channelIds;
    std::vector<std::vector<uint8_t>> channelData;  // the raw samples of each channel, big-endian
};

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

class PsdCursor {
public:
    explicit PsdCursor(const std::vector<uint8_t>& bytes) : b_(bytes) {}
    bool ok() const { return ok_; }
    size_t at() const { return at_; }
    void Seek(size_t to) { ok_ = ok_ && to <= b_.size(), at_ = to; }
    void Skip(uint64_t n) { Seek(size_t(at_ + n)); }
    uint32_t U(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v = v << 8 | (at_ < b_.size() ? b_[at_++] : (ok_ = false, 0));
        return v;
    }
    std::string Text(size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += char(U(1));
        return s;
    }
    const uint8_t* Here() const { return b_.data() + at_; }

private:
    const std::vector<uint8_t>& b_;
    size_t at_ = 0;
    bool ok_ = true;
};

inline bool ReadLayerInfo(PsdCursor& c, PsdContents* out) {
    if (int16_t(c.U(2)) != 1) return false;
    c.Skip(16);  // top, left, bottom, right
    const int32_t count = int32_t(c.U(2));
    std::vector<uint32_t> lengths;
    for (int32_t i = 0; i < count; ++i) {
        out->channelIds.push_back(int16_t(c.U(2)));
        lengths.push_back(c.U(4));
    }
    if (c.Text(4) != "8BIM") return false;
    c.Skip(8);  // blend mode, opacity, clipping, flags, filler
    const uint32_t extra = c.U(4);
    const size_t extraEnd = c.at() + extra;
    c.Skip(c.U(4));  // layer mask data
    c.Skip(c.U(4));  // blending ranges
    out->layerName = c.Text(c.U(1));
    c.Seek(extraEnd);
    for (uint32_t length : lengths) {
        if (c.U(2) != 0 || length < 2) return false;  // raw data only
        std::vector<uint8_t> data(c.Here(), c.Here() + (c.ok() ? length - 2 : 0));
        c.Skip(length - 2);
        out->channelData.push_back(std::move(data));
    }
    return c.ok();
}

inline bool ReadPsd(const std::string& path, PsdContents* out) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    PsdCursor c(bytes);
    if (c.Text(4) != "8BPS" || c.U(2) != 1) return false;
    c.Skip(6);
    out->channels = int32_t(c.U(2));
    out->height = int32_t(c.U(4));
    out->width = int32_t(c.U(4));
    out->depth = int32_t(c.U(2));
    c.Skip(2);
    c.Skip(c.U(4));  // colour mode data
    c.Skip(c.U(4));  // image resources
    const uint32_t section = c.U(4);
    const size_t sectionEnd = c.at() + section;
    const uint32_t info = c.U(4);
    if (info != 0) return ReadLayerInfo(c, out);
    c.Skip(c.U(4));  // global layer mask
    while (c.ok() && c.at() + 12 <= sectionEnd) {
        if (c.Text(4) != "8BIM") return false;
        const std::string key = c.Text(4);
        const uint32_t length = c.U(4);
        if (key == "Lr16" || key == "Lr32") return ReadLayerInfo(c, out);
        c.Skip(length);
    }
    return false;
}

// A layer sample (channel index i) on the scale the document holds: 8-bit as it is; 16-bit 65535 as 32768 and
// every other value halved; float as its bits.
inline double LayerSample(const std::vector<uint8_t>& channel, int32_t depth, size_t i) {
    if (depth == 8) return channel[i];
    if (depth == 16) {
        const uint32_t v = uint32_t(channel[2 * i]) << 8 | channel[2 * i + 1];
        return v == 65535 ? 32768 : v / 2;
    }
    const uint32_t bits = uint32_t(channel[4 * i]) << 24 | uint32_t(channel[4 * i + 1]) << 16 |
                          uint32_t(channel[4 * i + 2]) << 8 | channel[4 * i + 3];
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Samples of the layer's red, green and blue that differ from the document's, and *transparent the pixels
// whose alpha is not full.
inline int64_t LayerDifferences(const PsdContents& psd, const host::Document& doc, int64_t* transparent) {
    int64_t differing = 0;
    *transparent = 0;
    if (psd.channelData.size() != 4) return -1;
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x) {
            const size_t i = size_t(y) * size_t(doc.width) + size_t(x);
            *transparent += LayerSample(psd.channelData[0], psd.depth, i) != host::SampleMaximum(doc.depth);
            for (int32_t c = 0; c < 3; ++c)
                differing += LayerSample(psd.channelData[size_t(c) + 1], psd.depth, i) != host::GetSample(doc, x, y, c);
        }
    return differing;
}

}  // namespace qf::test
