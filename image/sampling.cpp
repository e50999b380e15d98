// Point and bilinear sampling, 2x enlargement texels and the raw texel accessors.
#include "image/sampling.h"

#include <cmath>
#include <cstring>

#include "image/accessors.h"

namespace qf {

namespace {

// Pins v into 0..last, where last is a lastX or lastY entry. For example, with last 99, -4 becomes
// 0 and 120 becomes 99.
inline int32_t Clamp(int32_t v, int32_t last) { return v < 0 ? 0 : (v > last ? last : v); }

// Every public sampler checks this before reading. It passes only for a buffer with pixels and a
// level from 0 to lastLevel inclusive.
bool LevelOf(const ImageBuffer* b, int32_t level) {
    return HasPixels(b) && level >= 0 && level <= b->lastLevel;
}

// Integer channels of one pixel by kind: packed RGBA 8-bit, RGBA 16-bit, three signed values (channel 3
// then 0) and the integer one-channel kinds (value in channels 0-2, full scale in 3). Float kinds read 0.
void ReadInteger(const ImageBuffer* b, int32_t level, int32_t x, int32_t y, int32_t c[4]) {
    // All four channels start at 0, so float kinds and unlisted kinds read as zero. For kind 7,
    // c[3] stays 0 because only three channels are filled.
    c[0] = c[1] = c[2] = c[3] = 0;
    switch (b->kind) {
        case kPixelRGBA8:
        case kPixelRGBA16:
        case kPixelGrey8:
        case kPixelGrey16:
        case kPixelChannel16:
            GetPixel(x, y, b, level, &c[0], &c[1], &c[2], &c[3]);
            break;
        case kPixelSigned16x3:
            GetPixelRGB16(x, y, b, level, &c[0], &c[1], &c[2]);
            break;
        default:
            break;
    }
}

// Floor of a position as an integer, and the fraction above it; huge or NaN positions are pinned.
int32_t FloorParts(float p, float* fraction) {
    // p == p is false only for NaN, which then counts as position 0.
    if (!(p == p)) p = 0.0f;
    // The ±1e9 limit keeps the int32_t conversion below in range, since int32_t reaches about
    // 2.1e9.
    if (p > 1.0e9f) p = 1.0e9f;
    if (p < -1.0e9f) p = -1.0e9f;
    // The cast truncates toward zero, so negatives take one off first to reach the floor. For
    // -0.25 this gives -1 with fraction 0.75; for -2.0 it gives -3 with fraction 1.0, which weighs
    // pixel -2 fully.
    int32_t i = p >= 0.0f ? int32_t(p) : int32_t(p - 1.0f);
    *fraction = p - float(i);
    return i;
}

// Uses the same NaN and ±1e9 pinning as FloorParts, but in double, and truncates toward zero
// instead of flooring. The caller clamps the result afterwards anyway.
int32_t TruncPinned(double p) {
    if (!(p == p)) return 0;
    if (p > 1.0e9) return 1000000000;
    if (p < -1.0e9) return -1000000000;
    return int32_t(p);
}

// Computes a + (b - a) * f in float, so f = 0 gives a and f = 1 gives b.
float Lerp(int32_t a, int32_t b, float f) { return float(b - a) * f + float(a); }

}  // namespace

// Returns all zeros when the buffer is null or when FoldCoordinatesKeep reports 1. Otherwise it
// reads one pixel of the level the fold leaves in lv. A NaN or non-positive level becomes 0, and a
// level above lastLevel becomes lastLevel.
void SamplePointNormalised(float u, float v, const ImageBuffer* b, int32_t level, float out[4], int32_t wrapMode) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (b == nullptr) return;
    float lv = float(level), keptU, keptV;
    if (FoldCoordinatesKeep(&u, &v, &lv, wrapMode, b, &keptU, &keptV) == 1) return;
    int32_t l = (lv == lv && lv > 0.0f) ? int32_t(lv) : 0;
    if (l > b->lastLevel) l = b->lastLevel;
    if (!LevelOf(b, l)) return;
    // Picks the nearest pixel by truncating scale * u - 0.5, then clamping. For example, with
    // scaleWidth 100 and u 0.5: 50 - 0.5 = 49.5, which truncates to column 49.
    const int32_t x = Clamp(TruncPinned(double(float(b->scaleWidth[l]) * u) - 0.5), b->lastX[l]);
    const int32_t y = Clamp(TruncPinned(double(float(b->scaleHeight[l]) * v) - 0.5), b->lastY[l]);
    // Float kinds are read as stored, and grey float fills the three colour channels with alpha 1.
    // Integer kinds are converted to float with no rescaling, so 8-bit values stay in 0..255.
    if (b->kind == kPixelRGBAFloat) {
        GetPixelRGBAFloat(x, y, b, l, &out[0], &out[1], &out[2], &out[3]);
    } else if (b->kind == kPixelGreyFloat) {
        out[0] = out[1] = out[2] = GetPixelGreyFloat(x, y, b, l);
        out[3] = 1.0f;
    } else {
        int32_t c[4];
        ReadInteger(b, l, x, y, c);
        for (int i = 0; i < 4; ++i) out[i] = float(c[i]);
    }
}

// Works in pixel units, where integer coordinates land exactly on pixels. Each channel blends the
// four neighbours along x and then y, and truncates toward zero. For example, x 2.25 with p00 100
// and p10 200 gives top = 125.
void SampleBilinear(float x, float y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1, int32_t* c2,
                    int32_t* c3) {
    *c0 = *c1 = *c2 = *c3 = 0;
    if (!LevelOf(b, level)) return;
    float fx, fy;
    const int32_t x0 = FloorParts(x, &fx);
    const int32_t y0 = FloorParts(y, &fy);
    int32_t p00[4], p10[4], p01[4], p11[4];
    ReadInteger(b, level, x0, y0, p00);
    ReadInteger(b, level, x0 + 1, y0, p10);
    ReadInteger(b, level, x0, y0 + 1, p01);
    ReadInteger(b, level, x0 + 1, y0 + 1, p11);
    int32_t* out[4] = {c0, c1, c2, c3};
    for (int i = 0; i < 4; ++i) {
        const float top = Lerp(p00[i], p10[i], fx);
        const float bottom = Lerp(p01[i], p11[i], fx);
        *out[i] = int32_t((bottom - top) * fy + top);
    }
}

void SampleBilinearNormalised(float u, float v, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                              int32_t* c2, int32_t* c3) {
    if (!LevelOf(b, level)) {
        *c0 = *c1 = *c2 = *c3 = 0;
        return;
    }
    // Moves normalised u, v to pixel units so that pixel centres sit half a pixel in. For example,
    // u 0.5 on scale 100 gives 49.5, an even blend of columns 49 and 50.
    SampleBilinear(float(b->scaleWidth[level]) * u - 0.5f, float(b->scaleHeight[level]) * v - 0.5f, b, level, c0, c1,
                   c2, c3);
}

// Takes coordinates with 15 fraction bits, where 32768 stands for one pixel. For example, x 49152
// gives ix 1 and fx 16384, half-way to column 2. Negative values are floored like FloorParts does.
void SampleBilinearFixed(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                         int32_t* c2, int32_t* c3) {
    *c0 = *c1 = *c2 = *c3 = 0;
    if (!LevelOf(b, level)) return;
    const int32_t ix = x / 32768 - (x < 0 ? 1 : 0);
    const int32_t iy = y / 32768 - (y < 0 ? 1 : 0);
    // The fractions are int64_t so that the products (32768 - fx) * p stay exact for 16-bit
    // channel values.
    const int64_t fx = int64_t(x) - int64_t(ix) * 32768;
    const int64_t fy = int64_t(y) - int64_t(iy) * 32768;
    int32_t p00[4], p10[4], p01[4], p11[4];
    ReadInteger(b, level, ix, iy, p00);
    ReadInteger(b, level, ix + 1, iy, p10);
    ReadInteger(b, level, ix, iy + 1, p01);
    ReadInteger(b, level, ix + 1, iy + 1, p11);
    int32_t* out[4] = {c0, c1, c2, c3};
    for (int i = 0; i < 4; ++i) {
        // Each >> 15 removes the 15 fraction bits after a weighted sum, once per axis.
        const int64_t top = ((32768 - fx) * p00[i] + fx * p10[i]) >> 15;
        const int64_t bottom = ((32768 - fx) * p01[i] + fx * p11[i]) >> 15;
        *out[i] = int32_t((top * (32768 - fy) + bottom * fy) >> 15);
    }
}

// Same blend as SampleBilinear, but on float RGBA pixels; the result is kept as float, with no
// truncation.
void SampleBilinearRGBAFloat(float x, float y, const ImageBuffer* b, int32_t level, float* c0, float* c1, float* c2,
                             float* c3) {
    *c0 = *c1 = *c2 = *c3 = 0.0f;
    if (!LevelOf(b, level)) return;
    float fx, fy;
    const int32_t x0 = FloorParts(x, &fx);
    const int32_t y0 = FloorParts(y, &fy);
    float p[4][4];
    GetPixelRGBAFloat(x0, y0, b, level, &p[0][0], &p[0][1], &p[0][2], &p[0][3]);
    GetPixelRGBAFloat(x0 + 1, y0, b, level, &p[1][0], &p[1][1], &p[1][2], &p[1][3]);
    GetPixelRGBAFloat(x0, y0 + 1, b, level, &p[2][0], &p[2][1], &p[2][2], &p[2][3]);
    GetPixelRGBAFloat(x0 + 1, y0 + 1, b, level, &p[3][0], &p[3][1], &p[3][2], &p[3][3]);
    float* out[4] = {c0, c1, c2, c3};
    for (int i = 0; i < 4; ++i) {
        const float top = (p[1][i] - p[0][i]) * fx + p[0][i];
        const float bottom = (p[3][i] - p[2][i]) * fx + p[2][i];
        *out[i] = (bottom - top) * fy + top;
    }
}

float SampleBilinearGreyFloat(float x, float y, const ImageBuffer* b, int32_t level) {
    if (!LevelOf(b, level)) return 0.0f;
    float fx, fy;
    const int32_t x0 = FloorParts(x, &fx);
    const int32_t y0 = FloorParts(y, &fy);
    const float p00 = GetPixelGreyFloat(x0, y0, b, level);
    const float p10 = GetPixelGreyFloat(x0 + 1, y0, b, level);
    const float p01 = GetPixelGreyFloat(x0, y0 + 1, b, level);
    const float p11 = GetPixelGreyFloat(x0 + 1, y0 + 1, b, level);
    const float top = (p10 - p00) * fx + p00;
    const float bottom = (p11 - p01) * fx + p01;
    return (bottom - top) * fy + top;
}

// Blends bilinear samples of two neighbouring levels by t. For example, a 100 and n 140 with t
// 0.25 gives 110. When t is 0, or there is no level above l, the single sample is returned.
void SampleMipBilinear(const ImageBuffer* b, int32_t level, float t, float u, float v, int32_t* c0, int32_t* c1,
                       int32_t* c2, int32_t* c3) {
    *c0 = *c1 = *c2 = *c3 = 0;
    if (b == nullptr) return;
    // The level is capped at lastLevel - 1 before raising it to 0, so a buffer whose lastLevel is
    // 0 still samples level 0.
    int32_t l = level > b->lastLevel - 1 ? b->lastLevel - 1 : level;
    if (l < 0) l = 0;
    int32_t a[4];
    SampleBilinearNormalised(u, v, b, l, &a[0], &a[1], &a[2], &a[3]);
    if (t == 0.0f || l + 1 > b->lastLevel) {
        *c0 = a[0];
        *c1 = a[1];
        *c2 = a[2];
        *c3 = a[3];
        return;
    }
    int32_t n[4];
    SampleBilinearNormalised(u, v, b, l + 1, &n[0], &n[1], &n[2], &n[3]);
    int32_t* out[4] = {c0, c1, c2, c3};
    for (int i = 0; i < 4; ++i) *out[i] = int32_t(float(n[i] - a[i]) * t + float(a[i]));
}

// --- 2x enlargement ---

namespace {

// Texel (x, y) of the level enlarged 2x, using pixel (x >> 1, y >> 1). An odd x averages it with
// the pixel to the right, and an odd y averages with the matching blend of the row below. For
// example, x 5 blends columns 2 and 3, with (100 + 101) >> 1 = 100.
void UpsampleRGBA8(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, bool wrap, int32_t c[4]) {
    c[0] = c[1] = c[2] = c[3] = 0;
    if (!LevelOf(b, level)) return;
    const int32_t sx = x >> 1;
    const int32_t sy = y >> 1;
    int32_t nx = sx + 1;
    int32_t ny = sy + 1;
    // With wrap set, the last column's right neighbour is column 0 and the last row's lower
    // neighbour is row 0.
    if (wrap) {
        nx %= b->rowLength[level];
        ny %= b->levelHeight[level];
    }
    int32_t base[4], right[4];
    GetPixelRGBA8(sx, sy, b, level, &base[0], &base[1], &base[2], &base[3]);
    for (int i = 0; i < 4; ++i) c[i] = base[i];
    if (x & 1) {
        GetPixelRGBA8(nx, sy, b, level, &right[0], &right[1], &right[2], &right[3]);
        for (int i = 0; i < 4; ++i) c[i] = (c[i] + right[i]) >> 1;
    }
    if (y & 1) {
        int32_t below[4], belowRight[4];
        GetPixelRGBA8(sx, ny, b, level, &below[0], &below[1], &below[2], &below[3]);
        if (x & 1) {
            GetPixelRGBA8(nx, ny, b, level, &belowRight[0], &belowRight[1], &belowRight[2], &belowRight[3]);
            for (int i = 0; i < 4; ++i) below[i] = (below[i] + belowRight[i]) >> 1;
        }
        for (int i = 0; i < 4; ++i) c[i] = (c[i] + below[i]) >> 1;
    }
}

// Weights and source offsets along one axis of the smoothing enlargement.
int32_t SmoothAxis(int32_t texel, int32_t offsets[3], int32_t weights[3]) {
    const int32_t s = texel >> 1;
    if ((texel & 1) == 0) {
        offsets[0] = s - 1;
        offsets[1] = s;
        offsets[2] = s + 1;
        weights[0] = 1;
        weights[1] = 16;
        weights[2] = 1;
        return 3;
    }
    offsets[0] = s;
    offsets[1] = s + 1;
    weights[0] = weights[1] = 1;
    return 2;
}

// Each tap weighs the product of its two axis weights, and the sum is divided by the total weight.
// That total is 18 * 18 = 324 for even x and y, 36 for mixed parity, and 4 for both odd, which
// gives a plain mean.
template <typename Read>
void SmoothSum(int32_t x, int32_t y, Read read, int32_t channels, int32_t out[4]) {
    int32_t ox[3], wx[3], oy[3], wy[3];
    const int32_t nx = SmoothAxis(x, ox, wx);
    const int32_t ny = SmoothAxis(y, oy, wy);
    int32_t sum[4] = {};
    int32_t divisor = 0;
    for (int32_t j = 0; j < ny; ++j) {
        for (int32_t i = 0; i < nx; ++i) {
            int32_t c[4];
            read(ox[i], oy[j], c);
            const int32_t w = wx[i] * wy[j];
            for (int k = 0; k < channels; ++k) sum[k] += w * c[k];
            divisor += w;
        }
    }
    // The divisor is always at least 4, because every axis weight is positive. Integer division
    // truncates toward zero.
    for (int k = 0; k < channels; ++k) out[k] = sum[k] / divisor;
}

}  // namespace

void UpsampleTexelRGBA8(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                        int32_t* c2, int32_t* c3) {
    int32_t c[4];
    UpsampleRGBA8(x, y, b, level, false, c);
    *c0 = c[0];
    *c1 = c[1];
    *c2 = c[2];
    *c3 = c[3];
}

void UpsampleTexelRGBA8Wrapped(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                               int32_t* c2, int32_t* c3) {
    int32_t c[4];
    UpsampleRGBA8(x, y, b, level, true, c);
    *c0 = c[0];
    *c1 = c[1];
    *c2 = c[2];
    *c3 = c[3];
}

// Same scheme as UpsampleRGBA8 on one 8-bit value, and it always wraps, so the neighbours of the
// last row and column come from row and column 0.
int32_t UpsampleTexelGrey8Wrapped(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!LevelOf(b, level)) return 0;
    const int32_t sx = x >> 1;
    const int32_t sy = y >> 1;
    const int32_t nx = (sx + 1) % b->rowLength[level];
    const int32_t ny = (sy + 1) % b->levelHeight[level];
    int32_t v = GetPixelGrey8(sx, sy, b, level);
    if (x & 1) v = (v + GetPixelGrey8(nx, sy, b, level)) >> 1;
    if (y & 1) {
        int32_t m = GetPixelGrey8(sx, ny, b, level);
        if (x & 1) m = (m + GetPixelGrey8(nx, ny, b, level)) >> 1;
        v = (v + m) >> 1;
    }
    return v;
}

void UpsampleSmoothTexel(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                         int32_t* c2, int32_t* c3) {
    int32_t out[4] = {};
    if (LevelOf(b, level)) {
        // Kind 7 sums only three channels, so its c3 stays 0. Float kinds read as zero through
        // ReadInteger, so they come out all zero.
        const int32_t channels = b->kind == kPixelSigned16x3 ? 3 : 4;
        SmoothSum(x, y, [b, level](int32_t sx, int32_t sy, int32_t c[4]) { ReadInteger(b, level, sx, sy, c); },
                  channels, out);
    }
    *c0 = out[0];
    *c1 = out[1];
    *c2 = out[2];
    *c3 = out[3];
}

// Float kinds return 0; the other kinds smooth the single value GetChannel reads.
int32_t UpsampleSmoothChannel(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!LevelOf(b, level) || b->kind == kPixelGreyFloat || b->kind == kPixelRGBAFloat) return 0;
    int32_t out[4] = {};
    SmoothSum(x, y, [b, level](int32_t sx, int32_t sy, int32_t c[4]) { c[0] = GetChannel(sx, sy, b, level); }, 1, out);
    return out[0];
}

// --- Texels ---

namespace {

// Passes only for 4-byte pixels, so the int32_t and float accessors read and write the same four
// bytes of a pixel, whatever the kind.
bool WordLevel(const ImageBuffer* b, int32_t level) { return LevelOf(b, level) && b->bytesPerPixel == 4; }

template <typename T>
T* Texel(const ImageBuffer* b, int32_t level, int32_t x, int32_t y) {
    return PixelAt<T>(b, level, x, y);
}

}  // namespace

// Checks only the level, unlike SetTexelWord, so x and y must already lie inside it. The same
// holds for PutTexelFloat.
void PutTexelWord(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t value) {
    if (WordLevel(b, level)) *Texel<int32_t>(b, level, x, y) = value;
}
void PutTexelFloat(int32_t x, int32_t y, ImageBuffer* b, int32_t level, float value) {
    if (WordLevel(b, level)) *Texel<float>(b, level, x, y) = value;
}
// Writes that fall outside the level are dropped silently.
void SetTexelWord(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t value) {
    if (WordLevel(b, level) && x >= 0 && y >= 0 && x <= b->lastX[level] && y <= b->lastY[level])
        *Texel<int32_t>(b, level, x, y) = value;
}
void SetTexelFloat(int32_t x, int32_t y, ImageBuffer* b, int32_t level, float value) {
    if (WordLevel(b, level) && x >= 0 && y >= 0 && x <= b->lastX[level] && y <= b->lastY[level])
        *Texel<float>(b, level, x, y) = value;
}
// Reads without a bounds check, so the point must lie inside the level; a wrong level or kind
// reads 0.
int32_t ReadTexelWord(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    return WordLevel(b, level) ? *Texel<const int32_t>(b, level, x, y) : 0;
}
float ReadTexelFloat(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    return WordLevel(b, level) ? *Texel<const float>(b, level, x, y) : 0.0f;
}
// Clamps the coordinates, so points outside the level repeat the edge pixels. For example, x -3
// reads column 0.
int32_t GetTexelWord(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!WordLevel(b, level)) return 0;
    return *Texel<const int32_t>(b, level, Clamp(x, b->lastX[level]), Clamp(y, b->lastY[level]));
}
float GetTexelFloat(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    if (!WordLevel(b, level)) return 0.0f;
    return *Texel<const float>(b, level, Clamp(x, b->lastX[level]), Clamp(y, b->lastY[level]));
}

}  // namespace qf
