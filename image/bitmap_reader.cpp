// A reader of uncompressed Windows bitmap files held in memory. Every size and offset is checked against
// the data before it is used.
#include <cstring>

#include "image/accessors.h"
#include "image/image_files.h"
#include "util/result_codes.h"

namespace qf {

namespace {

constexpr int64_t kFileHeaderBytes = 14;

// Little-endian fields are assembled byte by byte, so the data needs no alignment. S32 reads the
// same four bytes as signed.
uint32_t U16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
int32_t S32(const uint8_t* p) { return int32_t(U32(p)); }

struct ChannelMask {
    uint32_t mask;
    int32_t shift;
    uint32_t maximum;
};

// The shift is the position of the mask's lowest set bit, and maximum is the mask moved down by
// it. For 0x7C00 that gives shift 10 and maximum 31. A zero mask keeps maximum 0, and Extract
// returns before dividing by it.
ChannelMask MakeMask(uint32_t mask) {
    ChannelMask m{mask, 0, 0};
    if (mask == 0) return m;
    while (((mask >> m.shift) & 1u) == 0) ++m.shift;
    m.maximum = mask >> m.shift;
    return m;
}

// The field is rescaled to 0..255 with truncation: a 5-bit value of 31 gives 255, and 16 gives 16
// * 255 / 31 = 131.
int32_t Extract(uint32_t pixel, const ChannelMask& m) {
    if (m.mask == 0) return 0;
    const uint64_t v = (pixel & m.mask) >> m.shift;
    return int32_t(v * 255u / m.maximum);
}

}  // namespace

int16_t DecodeBitmapFile(const uint8_t* data, int64_t size, ImageBuffer* buffer) {
    if (data == nullptr || buffer == nullptr) return kBitmapNotLoaded;
    // The 14-byte file header and a 40-byte info header must both be present before any field is
    // read.
    if (size < kFileHeaderBytes + 40 || data[0] != 'B' || data[1] != 'M') return kBitmapNotLoaded;
    const int64_t pixelOffset = U32(data + 10);
    const uint8_t* info = data + kFileHeaderBytes;
    const int64_t headerBytes = U32(info);
    if (headerBytes < 40 || kFileHeaderBytes + headerBytes > size) return kBitmapNotLoaded;
    const int32_t width = S32(info + 4);
    const int32_t rawHeight = S32(info + 8);
    const uint32_t planes = U16(info + 12);
    const uint32_t bits = U16(info + 14);
    const uint32_t compression = U32(info + 16);
    const uint32_t coloursUsed = U32(info + 32);
    // INT32_MIN is rejected because negating it below would overflow.
    if (planes != 1 || width < 1 || rawHeight == 0 || rawHeight == INT32_MIN) return kBitmapNotLoaded;
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    if (width > INT16_MAX || height > INT16_MAX) return kResultOutOfMemory;

    // Colour masks: fixed 5-5-5 and 8-8-8 layouts, or bit fields (in the header or right behind it).
    ChannelMask red{}, green{}, blue{};
    // Bit fields are accepted only at 16 and 32 bits. Any other nonzero compression, including bit
    // fields at 24 bits, rejects the file.
    if (compression == 3 && (bits == 16 || bits == 32)) {
        const int64_t maskOffset = kFileHeaderBytes + 40;
        if (maskOffset + 12 > size) return kBitmapNotLoaded;
        red = MakeMask(U32(data + maskOffset));
        green = MakeMask(U32(data + maskOffset + 4));
        blue = MakeMask(U32(data + maskOffset + 8));
    } else if (compression != 0) {
        return kBitmapNotLoaded;  // run-length and embedded JPEG or PNG data are not read
    } else if (bits == 16) {
        red = MakeMask(0x7C00u);
        green = MakeMask(0x03E0u);
        blue = MakeMask(0x001Fu);
    } else if (bits == 32) {
        red = MakeMask(0x00FF0000u);
        green = MakeMask(0x0000FF00u);
        blue = MakeMask(0x000000FFu);
    }
    // The depth is checked after the masks, because the mask choice looks only at 16 and 32.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return kBitmapNotLoaded;

    // The palette of the indexed depths.
    const uint8_t* palette = nullptr;
    int64_t paletteCount = 0;
    if (bits <= 8) {
        // The palette has 2^bits entries unless the header gives a count, which is capped at
        // 2^bits. Entries are four bytes each, in blue, green, red order, starting right after the
        // info header.
        paletteCount = coloursUsed == 0 ? (int64_t(1) << bits) : int64_t(coloursUsed);
        if (paletteCount > (int64_t(1) << bits)) paletteCount = int64_t(1) << bits;
        const int64_t paletteOffset = kFileHeaderBytes + headerBytes;
        if (paletteOffset + 4 * paletteCount > size) return kBitmapNotLoaded;
        palette = data + paletteOffset;
    }

    // Rows are padded to whole 32-bit words: 3 pixels at 24 bits take (72 + 31) / 32 = 3 words, or
    // 12 bytes.
    const int64_t stride = ((int64_t(width) * bits + 31) / 32) * 4;
    // The check is done in 64-bit arithmetic against the bytes after pixelOffset, so every row
    // read below lies inside the data.
    if (pixelOffset < kFileHeaderBytes || pixelOffset > size || stride * height > size - pixelOffset)
        return kBitmapNotLoaded;

    if (!CreateImageForHostMode(buffer, width, height, 4, 0)) return kResultOutOfMemory;
    for (int32_t y = 0; y < height; ++y) {
        // Without a negative height the rows are stored bottom-up, so target row 0 reads the last
        // stored row.
        const uint8_t* row = data + pixelOffset + stride * (topDown ? y : height - 1 - y);
        for (int32_t x = 0; x < width; ++x) {
            int32_t r = 0, g = 0, b = 0;
            if (bits <= 8) {
                const int64_t bit = int64_t(x) * bits;
                const uint32_t byte = row[bit >> 3];
                // Indices are packed from the high bits of each byte. At 4 bits, x = 0 takes the
                // high nibble (shift 4) and x = 1 the low one (shift 0); at 1 bit, x = 0 is bit 7.
                const uint32_t index = (byte >> (8 - bits - (bit & 7))) & ((1u << bits) - 1u);
                // An index past the palette count leaves the pixel black.
                if (index < paletteCount) {
                    b = palette[4 * index];
                    g = palette[4 * index + 1];
                    r = palette[4 * index + 2];
                }
            } else if (bits == 24) {
                const uint8_t* p = row + int64_t(x) * 3;
                b = p[0];
                g = p[1];
                r = p[2];
            } else {
                const uint32_t pixel = bits == 16 ? U16(row + int64_t(x) * 2) : U32(row + int64_t(x) * 4);
                r = Extract(pixel, red);
                g = Extract(pixel, green);
                b = Extract(pixel, blue);
            }
            // Alpha is 255 at every depth; bits outside the colour masks are never read.
            SetPixelRGBA8(x, y, buffer, 0, r, g, b, 255);
        }
    }
    return kBitmapLoaded;
}

}  // namespace qf
