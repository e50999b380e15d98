// Whole-level operations: alpha insertion, fills and test patterns, copies and conversions, nearest
// resampling, the mean colour and dithering to a colour table.
#include "image/operations.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/pixel_address.h"
#include "image/pyramid.h"
#include "image/sampling.h"
#include "util/random.h"

namespace qf {

// Variable-coefficient error diffusion shares (Ostromoukhov, 2001), for source values 0..127.
const int16_t kErrorDiffusionTable[128][3] = {
    {13, 0, 5},       {13, 0, 5},       {21, 0, 10},      {7, 0, 4},        {8, 0, 5},        {47, 3, 28},
    {23, 3, 13},      {15, 3, 8},       {22, 6, 11},      {43, 15, 20},     {7, 3, 3},        {501, 224, 211},
    {249, 116, 103},  {165, 80, 67},    {123, 62, 49},    {489, 256, 191},  {81, 44, 31},     {483, 272, 181},
    {60, 35, 22},     {53, 32, 19},     {237, 148, 83},   {471, 304, 161},  {3, 2, 1},        {481, 314, 185},
    {354, 226, 155},  {1389, 866, 685}, {227, 138, 125},  {267, 158, 163},  {327, 188, 220},  {61, 34, 45},
    {627, 338, 505},  {1227, 638, 1075}, {20, 10, 19},    {1937, 1000, 1767}, {977, 520, 855}, {657, 360, 551},
    {71, 40, 57},     {2005, 1160, 1539}, {337, 200, 247}, {2039, 1240, 1425}, {257, 160, 171}, {691, 440, 437},
    {1045, 680, 627}, {301, 200, 171},  {177, 120, 95},   {2141, 1480, 1083}, {1079, 760, 513}, {725, 520, 323},
    {137, 100, 57},   {2209, 1640, 855}, {53, 40, 19},    {2243, 1720, 741}, {565, 440, 171},  {759, 600, 209},
    {1147, 920, 285}, {2311, 1880, 513}, {97, 80, 19},    {335, 280, 57},   {1181, 1000, 171}, {793, 680, 95},
    {599, 520, 57},   {2413, 2120, 171}, {405, 360, 19},  {2447, 2200, 57}, {11, 10, 0},      {158, 151, 3},
    {178, 179, 7},    {1030, 1091, 63}, {248, 277, 21},   {318, 375, 35},   {458, 571, 63},   {878, 1159, 147},
    {5, 7, 1},        {172, 181, 37},   {97, 76, 22},     {72, 41, 17},     {119, 47, 29},    {4, 1, 1},
    {4, 1, 1},        {4, 1, 1},        {4, 1, 1},        {4, 1, 1},        {4, 1, 1},        {4, 1, 1},
    {4, 1, 1},        {4, 1, 1},        {65, 18, 17},     {95, 29, 26},     {185, 62, 53},    {30, 11, 9},
    {35, 14, 11},     {85, 37, 28},     {55, 26, 19},     {80, 41, 29},     {155, 86, 59},    {5, 3, 2},
    {5, 3, 2},        {5, 3, 2},        {5, 3, 2},        {5, 3, 2},        {5, 3, 2},        {5, 3, 2},
    {5, 3, 2},        {5, 3, 2},        {5, 3, 2},        {5, 3, 2},        {5, 3, 2},        {5, 3, 2},
    {305, 176, 119},  {155, 86, 59},    {105, 56, 39},    {80, 41, 29},     {65, 32, 23},     {55, 26, 19},
    {335, 152, 113},  {85, 37, 28},     {115, 48, 37},    {35, 14, 11},     {355, 136, 109},  {30, 11, 9},
    {365, 128, 107},  {185, 62, 53},    {25, 8, 7},       {95, 29, 26},     {385, 112, 103},  {65, 18, 17},
    {395, 104, 101},  {4, 1, 1},
};

namespace {

// True only for a buffer with pixels and a level in 0..lastLevel inclusive.
bool LevelOf(const ImageBuffer* b, int32_t level) { return HasPixels(b) && level >= 0 && level <= b->lastLevel; }

uint32_t Pack(int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    // c0 lands in the top byte and c3 in the low byte, each cut to 8 bits: Pack(238, 238, 238,
    // 255) is 0xEEEEEEFF.
    return (uint32_t(c0 & 255) << 24) | (uint32_t(c1 & 255) << 16) | (uint32_t(c2 & 255) << 8) | uint32_t(c3 & 255);
}


void FillWords(uint32_t word, uint32_t* words, int32_t count) {
    for (int32_t i = 0; i < count; ++i) words[i] = word;
}

// The 8-bit pattern values are multiplied by 128 on RGBA16, so 255 becomes 32640.
int32_t PatternScale(const ImageBuffer* b) { return b->kind == kPixelRGBA16 ? 128 : 1; }

// Clips an inclusive span to 0..last; a span that runs backwards is empty.
bool ClipSpan(int32_t* from, int32_t* to, int32_t last) {
    if (*from < 0) *from = 0;
    if (*to > last) *to = last;
    // With last 10, the span -5..3 becomes 0..3 and is kept, while 12..20 becomes 12..10 and is
    // rejected.
    return *from <= *to;
}

}  // namespace

// --- Alpha insertion ---

void MergeLowBytes(const uint8_t* bytes, uint32_t* words, int32_t count) {
    // The top three bytes of each word are kept and the low byte, the one Pack fills from c3, is
    // replaced by the matching byte.
    for (int32_t i = 0; i < count; ++i) words[i] = (words[i] & 0xFFFFFF00u) | bytes[i];
}

void InsertAlphaPlane(const ImageBuffer* grey, ImageBuffer* rgba, int32_t level) {
    if (grey == nullptr || rgba == nullptr || rgba->kind != kPixelRGBA8 || grey->kind != kPixelGrey8) return;
    if (!HasPixels(grey) || !HasPixels(rgba) || grey->bytesPerPixel != 1 || rgba->bytesPerPixel != 4 || level < 0) return;
    // The level is lowered to the last level that both buffers have, so a level past either
    // pyramid uses the smaller last level.
    int32_t l = level;
    if (l > grey->lastLevel) l = grey->lastLevel;
    if (l > rgba->lastLevel) l = rgba->lastLevel;
    // When the sizes match, whole rows go through the run walker, taking the row length from the
    // grey buffer; otherwise pixels are visited one by one over the overlap of both levels.
    if (SameSize(grey, rgba)) {
        const auto merge = [](const uint8_t* g, uint32_t* w, int32_t, int32_t n) { MergeLowBytes(g, w, n); };
        for (int32_t y = 0; y < grey->levelHeight[l]; ++y)
            ForEachRunPair<const uint8_t, 1, uint32_t, 1>(grey, rgba, l, y, 0, grey->rowLength[l], merge);
        return;
    }
    Rect16 r, bounds;
    LevelRect(grey, l, &r);
    LevelRect(rgba, l, &bounds);
    RectClip(&r, &bounds);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            int32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
            // The per-pixel path reads all four channels and writes them back with only channel 3
            // taken from the grey buffer.
            GetPixelAnyKind(x, y, rgba, l, &c0, &c1, &c2, &c3);
            SetPixel(x, y, rgba, l, c0, c1, c2, GetChannel(x, y, grey, l));
        }
    }
}

// --- Fills ---

void FillLevelGrey(ImageBuffer* b, int32_t level, uint8_t value) {
    // The byte fill accepts only the Grey8 kind with one byte per pixel, and each run is set with
    // memset.
    if (!LevelOf(b, level) || b->kind != kPixelGrey8 || b->bytesPerPixel != 1) return;
    const auto fill = [value](uint8_t* p, int32_t, int32_t n) { std::memset(p, value, size_t(n)); };
    for (int32_t y = 0; y < b->levelHeight[level]; ++y) ForEachRun<uint8_t>(b, level, y, 0, b->rowLength[level], fill);
}

void FillLevelPacked(ImageBuffer* b, int32_t level, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    // Any kind with four bytes per pixel is accepted; every word of each run receives the same
    // packed value.
    if (!LevelOf(b, level) || b->bytesPerPixel != 4) return;
    const uint32_t word = Pack(c0, c1, c2, c3);
    const auto fill = [word](uint32_t* p, int32_t, int32_t n) { FillWords(word, p, n); };
    for (int32_t y = 0; y < b->levelHeight[level]; ++y) ForEachRun<uint32_t>(b, level, y, 0, b->rowLength[level], fill);
}

void FillLevel(ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    if (!LevelOf(b, level)) return;
    // RGBA8 goes through the packed word fill; every other kind is written pixel by pixel, so the
    // meaning of c0..c3 depends on the kind.
    if (b->kind == kPixelRGBA8) {
        FillLevelPacked(b, level, uint8_t(c0), uint8_t(c1), uint8_t(c2), uint8_t(c3));
        return;
    }
    for (int32_t y = 0; y < b->levelHeight[level]; ++y)
        for (int32_t x = 0; x < b->rowLength[level]; ++x) SetPixel(x, y, b, level, c0, c1, c2, c3);
}

void FillLevelFloat(ImageBuffer* b, int32_t level, float value) {
    if (!HasPixels(b) || b->kind != kPixelGreyFloat) return;
    // An out-of-range level is clamped rather than rejected: level 9 on a pyramid with lastLevel 2
    // fills level 2, and -1 fills level 0.
    int32_t l = level < 0 ? 0 : (level > b->lastLevel ? b->lastLevel : level);
    for (int32_t y = 0; y < b->levelHeight[l]; ++y)
        for (int32_t x = 0; x < b->rowLength[l]; ++x) SetTexelFloat(x, y, b, l, value);
}

void FillLevelGrey16(ImageBuffer* b, int32_t level, uint16_t value) {
    if (!LevelOf(b, level)) return;
    // No kind check is made here; every pixel of the level goes through SetPixelGrey16.
    for (int32_t y = 0; y < b->levelHeight[level]; ++y)
        for (int32_t x = 0; x < b->rowLength[level]; ++x) SetPixelGrey16(x, y, b, level, value);
}

void FillWordsRGBA8(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint32_t* words, int32_t count) {
    FillWords(Pack(c0, c1, c2, c3), words, count);
}

void FillFloats(float value, float* floats, int32_t count) {
    for (int32_t i = 0; i < count; ++i) floats[i] = value;
}

void FillRowSpanRGBA8(int32_t y, int32_t x0, int32_t x1, uint32_t colour, ImageBuffer* b) {
    // Only level 0 is drawn, with the span clipped to 0..lastX[0] inclusive; both ends are
    // included.
    if (!LevelOf(b, 0) || !ClipSpan(&x0, &x1, b->lastX[0])) return;
    for (int32_t x = x0; x <= x1; ++x) SetPixelWord(x, y, b, 0, colour);
}

void FillRowSpanRGBA16(int32_t y, int32_t x0, int32_t x1, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                       ImageBuffer* b) {
    if (!LevelOf(b, 0) || !ClipSpan(&x0, &x1, b->lastX[0])) return;
    for (int32_t x = x0; x <= x1; ++x) SetPixelRGBA16(x, y, b, 0, c0, c1, c2, c3);
}

void FillColumnSpanRGBA8(int32_t x, int32_t y0, int32_t y1, uint32_t colour, ImageBuffer* b) {
    // This is the column counterpart of the row fill, clipped to 0..lastY[0] inclusive.
    if (!LevelOf(b, 0) || !ClipSpan(&y0, &y1, b->lastY[0])) return;
    for (int32_t y = y0; y <= y1; ++y) SetPixelWord(x, y, b, 0, colour);
}

void FillColumnSpanRGBA16(int32_t x, int32_t y0, int32_t y1, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                          ImageBuffer* b) {
    if (!LevelOf(b, 0) || !ClipSpan(&y0, &y1, b->lastY[0])) return;
    for (int32_t y = y0; y <= y1; ++y) SetPixelRGBA16(x, y, b, 0, c0, c1, c2, c3);
}

// --- Test patterns ---

void DrawXorPattern(ImageBuffer* b) {
    if (!LevelOf(b, 0)) return;
    const bool isFloat = b->kind == kPixelRGBAFloat;
    if (!isFloat && b->kind != kPixelRGBA8 && b->kind != kPixelRGBA16) return;
    const int32_t s = PatternScale(b);
    for (int32_t y = 0; y < b->levelHeight[0]; ++y) {
        for (int32_t x = 0; x < b->rowLength[0]; ++x) {
            const int32_t v = x ^ y;
            // Worked case: x = 3 and y = 5 give v = 6, so the channels are 6, 91 and (6 - 86) &
            // 255 = 176.
            const int32_t c0 = v & 255, c1 = (v + 85) & 255, c2 = (v - 86) & 255;
            if (isFloat) {
                const float f2 = float(c2) / 255.0f;
                // On the float kind each channel is passed as the bit pattern of a float in 0..1,
                // carried through SetPixel's integer parameters; the fourth channel gets the same
                // value as the third.
                SetPixel(x, y, b, 0, std::bit_cast<int32_t>(float(c0) / 255.0f),
                         std::bit_cast<int32_t>(float(c1) / 255.0f), std::bit_cast<int32_t>(f2),
                         std::bit_cast<int32_t>(f2));
            } else {
                // On the integer kinds alpha is full: 255 on RGBA8 and 32640 on RGBA16.
                SetPixel(x, y, b, 0, c0 * s, c1 * s, c2 * s, 255 * s);
            }
        }
    }
}

void DrawBandPattern(ImageBuffer* b, int32_t level) {
    if (!LevelOf(b, level) || (b->kind != kPixelRGBA8 && b->kind != kPixelRGBA16)) return;
    const int32_t s = PatternScale(b);
    for (int32_t y = 0; y < b->levelHeight[level]; ++y) {
        for (int32_t x = 0; x < b->rowLength[level]; ++x) {
            const int32_t v = x ^ y;
            // The first and third channels repeat every 64 steps of x ^ y, and the second is a
            // diagonal ramp that wraps every 256.
            SetPixel(x, y, b, level, (v & 63) * s, ((x + y - 128) & 255) * s, ((v - 22) & 63) * s, 255 * s);
        }
    }
}

void DrawStripePattern(ImageBuffer* b, int32_t level) {
    if (!LevelOf(b, level)) return;
    for (int32_t y = 0; y < b->levelHeight[level]; ++y) {
        for (int32_t x = 0; x < b->rowLength[level]; ++x) {
            // Bit 3 of x + y switches every 8 diagonals: diagonals 0..7 are white and 8..15 are
            // grey 238.
            const bool light = ((x + y) & 8) != 0;
            if (b->kind == kPixelRGBA8) {
                SetPixelWord(x, y, b, level, light ? Pack(238, 238, 238, 255) : Pack(255, 255, 255, 255));
            } else if (b->kind == kPixelRGBA16) {
                // 30464 is 238 × 128. Kinds other than RGBA8 and RGBA16 are visited but left
                // unwritten.
                const int32_t c = light ? 30464 : 32768;
                SetPixel(x, y, b, level, c, c, c, 32768);
            }
        }
    }
}

void DrawGradientPattern(ImageBuffer* b, int32_t level) {
    if (!LevelOf(b, level) || (b->kind != kPixelRGBA8 && b->kind != kPixelRGBA16)) return;
    const int32_t s = PatternScale(b);
    for (int32_t y = 0; y < b->levelHeight[level]; ++y) {
        for (int32_t x = 0; x < b->rowLength[level]; ++x) {
            // Alpha comes from CrtRand without the scale, so on RGBA16 it stays in 0..255.
            SetPixel(x, y, b, level, (x & 255) * s, (y & 255) * s, ((x + y) & 255) * s, CrtRand() & 255);
        }
    }
}

void DrawXorGrey8(ImageBuffer* b) {
    if (!LevelOf(b, 0)) return;
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x) SetPixelGrey8(x, y, b, 0, uint8_t((x ^ y) & 255));
}

void DrawGridGrey8(ImageBuffer* b) {
    if (!LevelOf(b, 0)) return;
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x)
            SetPixelGrey8(x, y, b, 0, uint8_t((x % 128 == 127 || y % 128 == 127) ? 1 : 0));
}

void DrawXorGrey16(ImageBuffer* b) {
    if (!LevelOf(b, 0)) return;
    // The 16-bit pixels receive only 0..255.
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x) SetPixelGrey16(x, y, b, 0, uint16_t((x ^ y) & 255));
}

// --- Copies and conversions ---

void ConvertImageBuffer(const ImageBuffer* source, ImageBuffer* target, int32_t sourceLevel, int32_t targetLevel) {
    // The kinds must match, yet every pixel is still passed through the float accessors, and the
    // source and target levels may differ.
    if (source == nullptr || target == nullptr || source->kind != target->kind) return;
    if (!LevelOf(source, sourceLevel) || !LevelOf(target, targetLevel)) return;
    Rect16 r, bounds;
    LevelRect(target, targetLevel, &r);
    LevelRect(source, sourceLevel, &bounds);
    // Only the overlap of the two levels is converted, and an empty overlap returns at once.
    RectClip(&r, &bounds);
    if (RectIsEmpty(&r)) return;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            float c[4];
            GetPixelFloat(x, y, source, sourceLevel, c);
            SetPixelFromFloat(x, y, target, targetLevel, c);
        }
    }
}

void CopyLevel(const ImageBuffer* source, ImageBuffer* target, int32_t level) {
    if (level < 0 || !HasPixels(source) || !HasPixels(target)) return;
    // The level is lowered to the last level present in both buffers.
    int32_t l = level;
    if (l > source->lastLevel) l = source->lastLevel;
    if (l > target->lastLevel) l = target->lastLevel;
    // Matching layout and kind allow a raw level copy that also marks the target's pyramid state;
    // the conversion path leaves pyramidState untouched.
    if (SameLayout(source, target) && source->kind == target->kind) {
        CopyLevelPixels(source, target, l);
        target->pyramidState = kPyramidLevel0Copied;
    } else {
        ConvertImageBuffer(source, target, l, l);
    }
}

void CopyRectWords(const ImageBuffer* source, const Rect16* rect, ImageBuffer* target, int32_t dx, int32_t dy,
                   int32_t level) {
    if (rect == nullptr || !LevelOf(source, level) || !LevelOf(target, level)) return;
    // The outer loop walks columns and the inner loop walks rows; source pixel (left + i, top + j)
    // goes to (dx + i, dy + j).
    for (int32_t i = 0; i < RectWidth(*rect); ++i)
        for (int32_t j = 0; j < RectHeight(*rect); ++j)
            SetPixelWord(dx + i, dy + j, target, level, ReadPixelWord(rect->left + i, rect->top + j, source, level));
}

void CopyRectFloat(const ImageBuffer* source, const Rect16* rect, ImageBuffer* target, int32_t dx, int32_t dy,
                   int32_t level) {
    if (rect == nullptr || !LevelOf(source, level) || !LevelOf(target, level)) return;
    for (int32_t i = 0; i < RectWidth(*rect); ++i) {
        for (int32_t j = 0; j < RectHeight(*rect); ++j) {
            float c[4];
            GetPixelFloat(rect->left + i, rect->top + j, source, level, c);
            SetPixelFromFloat(dx + i, dy + j, target, level, c);
        }
    }
}

void ConvertToGreyFloat(const ImageBuffer* source, ImageBuffer* target, int32_t level, const Rect16* rect) {
    if (source == nullptr || target == nullptr || rect == nullptr) return;
    if (source->kind != kPixelRGBA8 && source->kind != kPixelRGBA16 && source->kind != kPixelRGBAFloat) return;
    if (target->kind != kPixelGreyFloat && target->kind != kPixelRGBAFloat) return;
    if (!LevelOf(source, level) || !LevelOf(target, level)) return;
    // The caller's rect is clipped first to the source level and then to the target level.
    Rect16 r = *rect, bounds;
    LevelRect(source, level, &bounds);
    RectClip(&r, &bounds);
    LevelRect(target, level, &bounds);
    RectClip(&r, &bounds);
    if (RectIsEmpty(&r)) return;
    const double k = source->reciprocalMaximum;
    // The weights sum to 0.99 and are premultiplied by k; with k = 1/255, 8-bit white (255, 255,
    // 255) gives a grey of 0.99.
    const float wr = float(0.31 * k), wg = float(0.588 * k), wb = float(0.092 * k);
    const bool sourceFloat = source->kind == kPixelRGBAFloat;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        for (int32_t x = r.left; x < r.right; ++x) {
            int32_t c[4] = {};
            GetPixelAnyKind(x, y, source, level, &c[0], &c[1], &c[2], &c[3]);
            float f[3];
            // A float source stores float bits in its integer channels, so they are reinterpreted;
            // integer sources are converted by value.
            for (int i = 0; i < 3; ++i) f[i] = sourceFloat ? std::bit_cast<float>(c[i]) : float(c[i]);
            const float grey = wg * f[1] + wr * f[0] + wb * f[2];
            if (target->kind == kPixelGreyFloat)
                SetPixelGreyFloat(x, y, target, level, grey);
            else
                SetPixelRGBAFloat(x, y, target, level, grey, grey, grey, 1.0f);
        }
    }
}

void ConvertToGrey16Weighted(const ImageBuffer* source, ImageBuffer* target) {
    // Every level is converted. The source is read as RGBA8 and the result is c0 + 2·c1 + c2, at
    // most 1020, which fits 16 bits.
    if (!HasPixels(source) || !HasPixels(target) || !SameGeometry(source, target)) return;
    for (int32_t l = 0; l <= source->lastLevel; ++l) {
        for (int32_t y = 0; y < source->levelHeight[l]; ++y) {
            for (int32_t x = 0; x < source->rowLength[l]; ++x) {
                int32_t c0, c1, c2, c3;
                GetPixelRGBA8(x, y, source, l, &c0, &c1, &c2, &c3);
                SetPixelGrey16(x, y, target, l, uint16_t(c0 + 2 * c1 + c2));
            }
        }
    }
}

void ScaleWordsToFloat(ImageBuffer* b, int32_t level, float factor) {
    if (!LevelOf(b, level)) return;
    for (int32_t y = 0; y < b->levelHeight[level]; ++y)
        for (int32_t x = 0; x < b->rowLength[level]; ++x)
            PutTexelFloat(x, y, b, level, float(GetTexelWord(x, y, b, level)) * factor);
}

void ResampleNearest(const ImageBuffer* source, int32_t sourceLevel, ImageBuffer* target, int32_t targetLevel,
                     uint8_t rebuild) {
    if (target == nullptr) return;
    if (LevelOf(source, sourceLevel) && LevelOf(target, targetLevel)) {
        const float w = float(target->rowLength[targetLevel]);
        const float h = float(target->levelHeight[targetLevel]);
        for (int32_t y = 0; y < target->levelHeight[targetLevel]; ++y) {
            for (int32_t x = 0; x < target->rowLength[targetLevel]; ++x) {
                int32_t c[4] = {};
                // Each target pixel samples the source at its own centre in unit coordinates: for
                // a target width of 4, x = 1 samples at 0.375.
                GetPixelAtUnit((float(x) + 0.5f) / w, (float(y) + 0.5f) / h, source, sourceLevel, &c[0], &c[1], &c[2],
                               &c[3]);
                SetPixel(x, y, target, targetLevel, c[0], c[1], c[2], c[3]);
            }
        }
    }
    // This runs for any non-null target, even when the level checks skipped the copy.
    target->pyramidState = kPyramidLevel0Copied;
    if (rebuild) RebuildPyramid(target);
}

void MeanColour(ImageBuffer* b, int32_t level, int32_t* out0, int32_t* out1, int32_t* out2, int32_t* out3) {
    // On an early return the four outputs are left unwritten.
    if (!LevelOf(b, level) || (b->kind != kPixelRGBA8 && b->kind != kPixelRGBA16)) return;
    const int64_t w = b->rowLength[level];
    const int64_t h = b->levelHeight[level];
    // The first pass overwrites pixel 0 of each row with that row's mean. For RGBA16 the divisor
    // includes the 128, so a row of 32768 stores 256, and the final multiply by scale restores
    // 32768.
    const int64_t rowDivisor = b->kind == kPixelRGBA16 ? w * 128 : w;
    for (int32_t y = 0; y < h; ++y) {
        int64_t sum[4] = {};
        for (int32_t x = 0; x < w; ++x) {
            int32_t c[4] = {};
            GetPixelAnyKind(x, y, b, level, &c[0], &c[1], &c[2], &c[3]);
            for (int i = 0; i < 4; ++i) sum[i] += c[i];
        }
        // Worked case for RGBA8: a row of four pixels with first channel 10, 20, 30, 40 sums to
        // 100 and stores 25.
        SetPixel(0, y, b, level, int32_t(sum[0] / rowDivisor), int32_t(sum[1] / rowDivisor),
                 int32_t(sum[2] / rowDivisor), int32_t(sum[3] / rowDivisor));
    }
    int64_t total[4] = {};
    // The second pass averages the per-row means held in column 0, so each row counts equally.
    for (int32_t y = 0; y < h; ++y) {
        int32_t c[4] = {};
        GetPixelAnyKind(0, y, b, level, &c[0], &c[1], &c[2], &c[3]);
        for (int i = 0; i < 4; ++i) total[i] += c[i];
    }
    const int64_t scale = b->kind == kPixelRGBA16 ? 128 : 1;
    *out0 = int32_t(total[0] * scale / h);
    *out1 = int32_t(total[1] * scale / h);
    *out2 = int32_t(total[2] * scale / h);
    *out3 = int32_t(total[3] * scale / h);
}

// --- Dithering ---

namespace {

struct PaletteEntry {
    int32_t red, green, blue;
};

int32_t PaletteCount(const ColourTable* table) {
    int16_t last;
    // The 16-bit field at byte 6 holds the last palette index, so the count is one more; a
    // negative value gives a count below 1, which the caller rejects.
    std::memcpy(&last, table->header + 6, sizeof last);
    return int32_t(last) + 1;
}

PaletteEntry PaletteAt(const ColourTable* table, int32_t index) {
    // Entries start at byte 8 and take 8 bytes each, so index 2 begins at byte 24.
    const uint8_t* e = table->header + 8 + 8 * index;
    // Little-endian 16-bit fields after an unread one; the high byte of each carries the colour.
    return PaletteEntry{e[3], e[5], e[7]};
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

}  // namespace

void DitherToColourTable(ImageBuffer* b, int32_t level, const ColourTable* table, uint8_t storeIndex, uint8_t diffuse) {
    if (!HasPixels(b) || table == nullptr || level < 0) return;
    if (b->kind != kPixelRGBA8 && b->kind != kPixelRGBA16) return;
    const int32_t count = PaletteCount(table);
    if (count < 1) return;
    const int32_t l = level > b->lastLevel ? b->lastLevel : level;
    const int32_t w = b->rowLength[l];
    const int32_t h = b->levelHeight[l];
    BufferID id = nullptr;
    // The error row holds w + 2 slots of three int16 values, with one pad slot at each end: for w
    // = 4 that is 6 slots, or 36 bytes.
    void* block = AllocHostBuffer(int64_t(w + 2) * 3 * int64_t(sizeof(int16_t)), &id, b->allocator);
    if (block == nullptr) return;
    int16_t* errors = static_cast<int16_t*>(block);
    // The row starts at zero, so the first row carries no error in.
    std::memset(errors, 0, size_t(w + 2) * 3 * sizeof(int16_t));
    // The offset of one slot puts pixel -1 at slot 0 and pixel w at the last slot.
    auto entry = [errors](int32_t pixel) { return errors + 3 * (pixel + 1); };
    for (int32_t y = 0; y < h; ++y) {
        // Even rows run left to right and odd rows right to left, and d is the step in the current
        // direction.
        const int32_t d = (y & 1) == 0 ? 1 : -1;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t x = d > 0 ? i : w - 1 - i;
            int32_t c[4];
            if (b->kind == kPixelRGBA8) {
                GetPixelRGBA8(x, y, b, l, &c[0], &c[1], &c[2], &c[3]);
            } else {
                GetPixelRGBA16(x, y, b, l, &c[0], &c[1], &c[2], &c[3]);
                // 16-bit channels are narrowed to 8 bits: (c + 1) >> 7, capped at 255, so 32768
                // gives 256 and then 255.
                for (int k = 0; k < 3; ++k) c[k] = (c[k] + 1) >> 7 > 255 ? 255 : (c[k] + 1) >> 7;
            }
            // The values before error is added are kept, because they choose the diffusion shares
            // below.
            const int32_t original[3] = {c[0], c[1], c[2]};
            if (diffuse) {
                const int16_t* e = entry(x);
                for (int k = 0; k < 3; ++k) c[k] = Clamp255(c[k] + e[k]);
            }
            // Distances are squared RGB differences. If no entry comes closer than 70000, entry 0
            // is used; on a tie the strict comparison keeps the earlier entry.
            int32_t best = 70000;
            int32_t chosen = 0;
            for (int32_t k = 0; k < count; ++k) {
                const PaletteEntry p = PaletteAt(table, k);
                const int32_t dist = (p.blue - c[2]) * (p.blue - c[2]) + (p.red - c[0]) * (p.red - c[0]) +
                                     (p.green - c[1]) * (p.green - c[1]);
                if (dist < best) {
                    best = dist;
                    chosen = k;
                }
            }
            const PaletteEntry p = PaletteAt(table, chosen);
            // With storeIndex set, the fourth channel receives the chosen palette index instead of
            // the pixel's own alpha.
            const int32_t t = storeIndex ? chosen : c[3];
            if (b->kind == kPixelRGBA8) {
                SetPixelRGBA8(x, y, b, l, p.red, p.green, p.blue, t);
            } else {
                // 8-bit values are widened as v·128 + v/2, so 128 becomes 16448; 255 and above
                // become 32768.
                auto wide = [](int32_t v) { return v < 255 ? v * 128 + (v >> 1) : 32768; };
                SetPixelRGBA16(x, y, b, l, wide(p.red), wide(p.green), wide(p.blue), t);
            }
            if (diffuse) {
                const int32_t chosenValue[3] = {p.red, p.green, p.blue};
                for (int k = 0; k < 3; ++k) {
                    // The error is measured from the value after diffused error was added, not
                    // from the original.
                    const int32_t e = c[k] - chosenValue[k];
                    // Originals above 127 are mirrored into the table's 0..127 range: 200 uses row
                    // 55.
                    const int32_t o = original[k] > 127 ? 255 - original[k] : original[k];
                    const int32_t r = kErrorDiffusionTable[o][0];
                    const int32_t dl = kErrorDiffusionTable[o][1];
                    const int32_t dn = kErrorDiffusionTable[o][2];
                    // Worked case: row 0 is {13, 0, 5}, so an error of 18 gives er = 13 and en =
                    // 5, and the remainder share 18 - 13 - 5 = 0. The last share takes whatever
                    // integer division left over, so the three shares always sum to e.
                    const int32_t er = (r * e) / (r + dl + dn);
                    const int32_t en = (dn * e) / (r + dl + dn);
                    // a is the next pixel in scan direction and bb the one behind, both held at 0
                    // or above; pixel w falls into the pad slot.
                    int32_t a = x + d;
                    int32_t bb = x - d;
                    if (a < 0) a = 0;
                    if (bb < 0) bb = 0;
                    // The share added to the next pixel is read when the scan reaches it later in
                    // this row.
                    entry(a)[k] = int16_t(entry(a)[k] + er);
                    // The current slot is overwritten, so this share is the only error that pixel
                    // x passes to the same column in the next row.
                    entry(x)[k] = int16_t(en);
                    // The slot behind has already been read in this row, so the remainder it
                    // receives is carried into the next row. The sums are cut to int16.
                    entry(bb)[k] = int16_t(entry(bb)[k] + (e - er - en));
                }
            }
        }
    }
    // The error row is freed once every row is done; the returns above all happen before
    // allocation or on its failure.
    FreeHostBuffer(&block, &id, b->allocator);
}

}  // namespace qf
