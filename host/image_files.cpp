// PNG and PFM files for the command line. PNG is read by stb_image; 8-bit PNG is written by
// stb_image_write, 16-bit PNG by a small writer of our own around its deflate.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image.h>
#include <stb_image_write.h>

#include "host/cli_support.h"

namespace qf::host {
namespace {

constexpr int32_t kLargestSide = 32767;  // the filter record's sizes are 16-bit

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool ReadPng(const std::string& path, Document* out, std::string* error) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, &file)) {
        *error = path + ": cannot be read";
        return false;
    }
    int w = 0, h = 0, comp = 0;
    if (file.size() > size_t(INT32_MAX) || !stbi_info_from_memory(file.data(), int(file.size()), &w, &h, &comp)) {
        *error = path + ": not a PNG image stb_image can read";
        return false;
    }
    if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide) {
        *error = path + ": image sides must be 1.." + std::to_string(kLargestSide);
        return false;
    }
    const bool sixteen = stbi_is_16_bit_from_memory(file.data(), int(file.size())) != 0;
    *out = MakeDocument(w, h, comp <= 2 ? 1 : 3, sixteen ? 16 : 8, comp == 2 || comp == 4);
    const size_t samples = size_t(w) * size_t(h) * size_t(comp);
    if (sixteen) {
        stbi_us* data = stbi_load_16_from_memory(file.data(), int(file.size()), &w, &h, &comp, comp);
        if (!data) {
            *error = path + ": " + stbi_failure_reason();
            return false;
        }
        auto* dst = reinterpret_cast<uint16_t*>(out->pixels.data());
        for (size_t i = 0; i < samples; ++i) dst[i] = PngToHost16(data[i]);
        stbi_image_free(data);
    } else {
        stbi_uc* data = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &comp, comp);
        if (!data) {
            *error = path + ": " + stbi_failure_reason();
            return false;
        }
        std::memcpy(out->pixels.data(), data, samples);
        stbi_image_free(data);
    }
    return true;
}

// PFM: "PF" (RGB) or "Pf" (grey), width, height, scale (negative: little-endian), rows bottom-up.
bool ReadPfm(const std::string& path, Document* out, std::string* error) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, &file)) {
        *error = path + ": cannot be read";
        return false;
    }
    std::string header;
    size_t at = 0;
    std::vector<std::string> tokens;
    while (tokens.size() < 4 && at < file.size()) {
        while (at < file.size() && std::isspace(file[at])) ++at;
        std::string token;
        while (at < file.size() && !std::isspace(file[at]) && token.size() < 32) token += char(file[at++]);
        if (!token.empty()) tokens.push_back(token);
    }
    if (tokens.size() < 4 || (tokens[0] != "PF" && tokens[0] != "Pf") || at >= file.size()) {
        *error = path + ": not a PFM image";
        return false;
    }
    ++at;  // the single whitespace byte after the scale
    const int32_t w = std::atoi(tokens[1].c_str()), h = std::atoi(tokens[2].c_str());
    const double scale = std::atof(tokens[3].c_str());
    const int32_t planes = tokens[0] == "PF" ? 3 : 1;
    if (w < 1 || h < 1 || w > kLargestSide || h > kLargestSide || scale == 0) {
        *error = path + ": bad PFM size or scale";
        return false;
    }
    const size_t samples = size_t(w) * size_t(h) * size_t(planes);
    if (file.size() - at < samples * 4) {
        *error = path + ": PFM data is short";
        return false;
    }
    *out = MakeDocument(w, h, planes, 32, false);
    const bool bigEndian = scale > 0;
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = file.data() + at + size_t(h - 1 - y) * size_t(w) * size_t(planes) * 4;
        uint8_t* dst = out->pixels.data() + size_t(y) * size_t(w) * size_t(planes) * 4;
        for (size_t i = 0; i < size_t(w) * size_t(planes); ++i) {
            uint8_t b[4] = {src[i * 4], src[i * 4 + 1], src[i * 4 + 2], src[i * 4 + 3]};
            if (bigEndian) {
                std::swap(b[0], b[3]);
                std::swap(b[1], b[2]);
            }
            std::memcpy(dst + i * 4, b, 4);
        }
    }
    return true;
}

bool WritePfm(const std::string& path, const Document& doc, std::string* error) {
    if (doc.hasAlpha) {
        *error = path + ": PFM cannot hold a transparency plane";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = path + ": cannot be created";
        return false;
    }
    const std::string header = std::string(doc.colorPlanes == 3 ? "PF" : "Pf") + "\n" + std::to_string(doc.width) +
                               " " + std::to_string(doc.height) + "\n-1.0\n";
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    const size_t rowBytes = size_t(doc.width) * size_t(doc.colorPlanes) * 4;
    for (int32_t y = doc.height - 1; ok && y >= 0; --y) {
        ok = std::fwrite(doc.pixels.data() + size_t(y) * rowBytes, 1, rowBytes, f) == rowBytes;
    }
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) *error = path + ": cannot be written";
    return ok;
}

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        built = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t n) {
    PutBig32(out, uint32_t(n));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + n);
    PutBig32(out, Crc32(out.data() + start, n + 4));
}

bool WritePng16(const std::string& path, const Document& doc, std::string* error) {
    const int32_t planes = DocumentPlanes(doc);
    const size_t rowBytes = size_t(doc.width) * size_t(planes) * 2;
    std::vector<uint8_t> filtered;
    filtered.reserve((rowBytes + 1) * size_t(doc.height));
    const auto* src = reinterpret_cast<const uint16_t*>(doc.pixels.data());
    for (int32_t y = 0; y < doc.height; ++y) {
        filtered.push_back(0);  // filter type none
        for (size_t i = 0; i < size_t(doc.width) * size_t(planes); ++i) {
            const uint16_t v = HostToPng16(src[size_t(y) * size_t(doc.width) * size_t(planes) + i]);
            filtered.push_back(uint8_t(v >> 8));
            filtered.push_back(uint8_t(v));
        }
    }
    if (filtered.size() > size_t(INT32_MAX)) {
        *error = path + ": image too large";
        return false;
    }
    int zlen = 0;
    unsigned char* z = stbi_zlib_compress(filtered.data(), int(filtered.size()), &zlen, 8);
    if (!z) {
        *error = path + ": compression failed";
        return false;
    }
    static const uint8_t kColourType[5] = {0, 0, 4, 2, 6};  // by plane count: grey, grey+alpha, RGB, RGBA
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBig32(ihdr, uint32_t(doc.width));
    PutBig32(ihdr, uint32_t(doc.height));
    ihdr.insert(ihdr.end(), {16, kColourType[planes], 0, 0, 0});
    PutChunk(png, "IHDR", ihdr.data(), ihdr.size());
    PutChunk(png, "IDAT", z, size_t(zlen));
    std::free(z);
    PutChunk(png, "IEND", nullptr, 0);
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (f) ok = (std::fclose(f) == 0) && ok;
    if (!ok) *error = path + ": cannot be written";
    return ok;
}

}  // namespace

uint16_t PngToHost16(uint16_t v) { return uint16_t((uint32_t(v) * 65536u + 65535u) / 131070u); }

uint16_t HostToPng16(uint16_t v) {
    if (v >= 32768) return 65535;
    return uint16_t((uint32_t(v) * 131070u + 32768u) / 65536u);
}

bool ReadImageFile(const std::string& path, Document* out, std::string* error) {
    if (EndsWith(path, ".pfm")) return ReadPfm(path, out, error);
    return ReadPng(path, out, error);
}

bool WriteImageFile(const std::string& path, const Document& doc, std::string* error) {
    if (EndsWith(path, ".pfm")) {
        if (doc.depth != 32) {
            *error = path + ": PFM output needs a 32-bit document (the input was not PFM)";
            return false;
        }
        return WritePfm(path, doc, error);
    }
    if (!EndsWith(path, ".png")) {
        *error = path + ": the output must end in .png or .pfm";
        return false;
    }
    if (doc.depth == 32) {
        *error = path + ": a 32-bit document is written as PFM";
        return false;
    }
    if (doc.depth == 16) return WritePng16(path, doc, error);
    const int32_t planes = DocumentPlanes(doc);
    if (!stbi_write_png(path.c_str(), doc.width, doc.height, planes, doc.pixels.data(), doc.width * planes)) {
        *error = path + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace qf::host
