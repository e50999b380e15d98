// The frame pictures of the HTML pages: small grey GIF89a files. The LZW stream holds one code per pixel
// and starts the code table afresh before it would grow past 5-bit codes, which every GIF reader decodes
// and which needs no compression tables at all.
#include <cstring>
#include <initializer_list>

#include "presets/html_writer.h"

namespace qf {

namespace {

constexpr int32_t kPaletteSize = 16;
constexpr int32_t kMinimumCodeSize = 4;  // 16 colours
constexpr uint32_t kClearCode = 16;
constexpr uint32_t kEndCode = 17;
constexpr int32_t kCodeBits = 5;
// Codes between clears: the table gains one entry per code after the first and must stay below 32.
constexpr int32_t kCodesPerClear = 12;

struct GifOutput {
    uint8_t* data;
    int32_t capacity;
    int32_t length;
    bool full;
    // LZW codes are packed least significant bit first into sub-blocks of at most 255 bytes.
    uint32_t bits;
    int32_t bitCount;
    uint8_t block[255];
    int32_t blockLength;

    void Byte(uint8_t b) {
        if (length >= capacity) {
            full = true;
            return;
        }
        data[length++] = b;
    }
    void Word(uint16_t v) {
        Byte(uint8_t(v));
        Byte(uint8_t(v >> 8));
    }
    void FlushBlock() {
        if (blockLength == 0) return;
        Byte(uint8_t(blockLength));
        for (int32_t i = 0; i < blockLength; ++i) Byte(block[i]);
        blockLength = 0;
    }
    void Code(uint32_t code) {
        bits |= code << bitCount;
        bitCount += kCodeBits;
        while (bitCount >= 8) {
            block[blockLength++] = uint8_t(bits);
            bits >>= 8;
            bitCount -= 8;
            if (blockLength == 255) FlushBlock();
        }
    }
    void EndCodes() {
        if (bitCount > 0) block[blockLength++] = uint8_t(bits);
        bits = 0;
        bitCount = 0;
        FlushBlock();
        Byte(0);  // block terminator
    }
};

// Picture sizes and looks, for a picture of 88 x 88 pixels.
constexpr int32_t kFrameWidth = 94, kSide = 88;

uint8_t Lerp(int32_t from, int32_t to, int32_t step, int32_t steps) {
    return uint8_t(from + (to - from) * step / steps);
}

// Near-white band (246 over 227) that fades to white over the last three pixels at each end.
void DrawTop(uint8_t* p) {
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const int32_t fromEnd = x < kFrameWidth - 1 - x ? x : kFrameWidth - 1 - x;
            const int32_t step = fromEnd < 3 ? fromEnd : 3;
            p[y * kFrameWidth + x] = Lerp(255, y == 0 ? 246 : 227, step, 3);
        }
}

// Outside to inside 252, 239, 213, each row of four slightly textured.
void DrawSide(uint8_t* p, bool mirrored) {
    static const uint8_t kColumns[3] = {252, 239, 213};
    static const int8_t kTexture[4] = {0, -3, 0, -6};
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < 3; ++x) p[y * 3 + x] = uint8_t(kColumns[mirrored ? 2 - x : x] + kTexture[y & 3]);
}

// The shadow under the picture: 156 in the middle and 204 towards the ends in the row next to the
// picture, fading to white over five rows.
void DrawBottom(uint8_t* p) {
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < kFrameWidth; ++x) {
            const int32_t fromEnd = x < kFrameWidth - 1 - x ? x : kFrameWidth - 1 - x;
            const int32_t edge = fromEnd < 6 ? 6 - fromEnd : 0;
            const int32_t near = 156 + (204 - 156) * edge / 6;
            p[y * kFrameWidth + x] = Lerp(near, 255, y, 5);
        }
}

void WritePicture(const FileSpec* folder, const char* name, const uint8_t* greys, int32_t width, int32_t height) {
    uint8_t bytes[4096];
    const int32_t length = EncodeGreyGif(greys, width, height, bytes, int32_t(sizeof bytes));
    FileSpec spec;
    ReplacementFile file;
    if (length == 0 || FileSpecInFolder(folder, name, &spec) != kResultOk || BeginReplacementFile(&spec, &file) != kResultOk)
        return;
    const ResultCode written = platform::WriteFile(file.file, bytes, length) == length ? kResultOk : kResultWriteError;
    FinishReplacementFile(&file, written);
}

}  // namespace

int32_t EncodeGreyGif(const uint8_t* greys, int32_t width, int32_t height, uint8_t* out, int32_t capacity) {
    if (greys == nullptr || out == nullptr || width < 1 || height < 1 || width > 65535 || height > 65535) return 0;
    const int64_t count = int64_t(width) * height;
    uint8_t lightest = 0, darkest = 255;
    for (int64_t i = 0; i < count; ++i) {
        if (greys[i] > lightest) lightest = greys[i];
        if (greys[i] < darkest) darkest = greys[i];
    }
    // The palette: the picture's own greys when there are few enough, else 16 evenly spaced.
    uint8_t palette[kPaletteSize];
    int32_t used = 0;
    bool fits = true;
    for (int64_t i = 0; i < count && fits; ++i) {
        bool known = false;
        for (int32_t k = 0; k < used; ++k) known = known || palette[k] == greys[i];
        if (known) continue;
        if (used == kPaletteSize) fits = false;
        else palette[used++] = greys[i];
    }
    if (!fits) {
        for (int32_t k = 0; k < kPaletteSize; ++k) palette[k] = Lerp(darkest, lightest, k, kPaletteSize - 1);
        used = kPaletteSize;
    }
    for (int32_t k = used; k < kPaletteSize; ++k) palette[k] = palette[used - 1];

    GifOutput o{out, capacity, 0, false, 0, 0, {}, 0};
    for (char c : {'G', 'I', 'F', '8', '9', 'a'}) o.Byte(uint8_t(c));
    o.Word(uint16_t(width));
    o.Word(uint16_t(height));
    o.Byte(0xF3);  // global colour table of 16 entries, 8 bits a primary
    o.Byte(0);     // background colour
    o.Byte(0);     // pixel aspect ratio
    for (int32_t k = 0; k < kPaletteSize; ++k)
        for (int c = 0; c < 3; ++c) o.Byte(palette[k]);
    o.Byte(0x2C);
    o.Word(0);
    o.Word(0);
    o.Word(uint16_t(width));
    o.Word(uint16_t(height));
    o.Byte(0);  // no local table, not interlaced
    o.Byte(kMinimumCodeSize);
    for (int64_t i = 0; i < count; ++i) {
        if (i % kCodesPerClear == 0) o.Code(kClearCode);
        int32_t nearest = 0;
        for (int32_t k = 1; k < kPaletteSize; ++k) {
            const int32_t d = palette[k] > greys[i] ? palette[k] - greys[i] : greys[i] - palette[k];
            const int32_t best = palette[nearest] > greys[i] ? palette[nearest] - greys[i] : greys[i] - palette[nearest];
            if (d < best) nearest = k;
        }
        o.Code(uint32_t(nearest));
    }
    o.Code(kEndCode);
    o.EndCodes();
    o.Byte(0x3B);
    return o.full ? 0 : o.length;
}

void WriteFramePictures(const FileSpec* imagesFolder) {
    uint8_t top[kFrameWidth * 2], left[3 * kSide], right[3 * kSide], bottom[kFrameWidth * 5];
    DrawTop(top);
    DrawSide(left, false);
    DrawSide(right, true);
    DrawBottom(bottom);
    WritePicture(imagesFolder, "top.gif", top, kFrameWidth, 2);
    WritePicture(imagesFolder, "left.gif", left, 3, kSide);
    WritePicture(imagesFolder, "right.gif", right, 3, kSide);
    WritePicture(imagesFolder, "bottom.gif", bottom, kFrameWidth, 5);
}

}  // namespace qf
