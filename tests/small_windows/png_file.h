// Writes 8-bit RGB pictures as PNG files (uncompressed deflate blocks), for the screenshots the window
// tests leave in the build tree.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qf::test {

// Chains through crc: the value is inverted on entry and on return, so passing an earlier result
// continues that CRC over more bytes, and an empty input with crc 0 gives 0. Each bit is shifted
// out in turn; the mask 0u - (crc & 1u) is all ones only when the low bit is set, so the
// polynomial is XORed in without a branch.
inline uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // rgb must hold at least width * height * 3 bytes, since rows are copied unchecked; a
    // 40-pixel-wide picture gives 121 bytes per row here.
    std::vector<uint8_t> raw;  // each row: filter byte 0, then the pixels
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + size_t(y) * size_t(width) * 3, rgb.begin() + size_t(y + 1) * size_t(width) * 3);
    }
    // A zlib stream: header bytes, stored (uncompressed) deflate blocks, then the Adler-32 of the
    // uncompressed data with its 65521 modulus.
    std::vector<uint8_t> z = {0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
    // A stored block holds at most 65535 bytes, as its 16-bit length allows: 70000 bytes give a
    // block of 65535 and a final one of 4465. The at == 0 test and the break let empty data still
    // produce one final block of length 0.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // The final-block flag is set only on the block that reaches the end of the data.
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(uint8_t(n)), z.push_back(uint8_t(n >> 8));
        // The one's complement of the length, which a stored block carries after it.
        z.push_back(uint8_t(~n)), z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + n);
        if (raw.empty()) break;
    }
    const uint32_t adler = b << 16 | a;
    for (int s = 24; s >= 0; s -= 8) z.push_back(uint8_t(adler >> s));

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Each chunk is its big-endian body length, then type and body, then a CRC over type and body
    // only.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& body) {
        const uint32_t n = uint32_t(body.size());
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(n >> s));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), body.begin(), body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        const uint32_t crc = Crc32(typed.data(), typed.size());
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(crc >> s));
    };
    std::vector<uint8_t> header;
    for (uint32_t v : {uint32_t(width), uint32_t(height)})
        for (int s = 24; s >= 0; s -= 8) header.push_back(uint8_t(v >> s));
    // Bit depth 8 and colour type 2 (truecolour RGB), with default compression, filter and no
    // interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", z);
    chunk("IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // False if the file cannot be opened, not all bytes are written, or the close fails.
    return std::fclose(f) == 0 && ok;
}

}  // namespace qf::test
