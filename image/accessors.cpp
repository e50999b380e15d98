// The kind-dispatching accessors, value conversions, coordinate mapping and folding.
#include "image/accessors.h"

#include <bit>
#include <cmath>

#include "ground/rects.h"

namespace qf {

namespace {

using detail::ClampTo;
using detail::Inside;
using detail::LevelHasPixels;

// trunc(v) as an integer, saturating instead of overflowing (NaN gives 0).
int32_t TruncSaturated(float v) {
    // `v == v` is false only for NaN. Values from 2147483520 up give INT32_MAX, and values at or
    // below -2^31 give INT32_MIN, so the cast only ever sees values in range. Truncation goes
    // toward zero: 10 × 0.01 - 0.5 = -0.4 gives 0, not -1.
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return int32_t(v);
}

float Repeat(float c) { return c >= 0.0f ? c - std::trunc(c) : c - std::trunc(c - 1.0f); }
// NaN fails both comparisons and is returned unchanged.
float Clamp01(float c) { return c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c); }

// The fold shared by both entry points; keep selects the modes only FoldCoordinatesKeep knows.
int32_t Fold(float* u, float* v, float* level, int32_t mode, const ImageBuffer* b, bool keep, float* outU,
             float* outV) {
    // The out values start as the inputs, so modes that write nothing further report the unfolded
    // coordinates.
    if (outU != nullptr) *outU = *u;
    if (outV != nullptr) *outV = *v;
    // Coordinates already inside return 0 untouched. Note that u may equal 1 here, but v must be
    // below 1.
    if (*u >= 0.0f && *u <= 1.0f && *v >= 0.0f && *v < 1.0f) return 0;
    switch (mode) {
        // `over` is the farthest any coordinate lies outside [0, 1], capped at 1, and the level
        // moves that fraction of the way to lastLevel. For example, u = 1.25 and v = 0.5 at level
        // 0 with lastLevel 4 gives over 0.25, u = 1 and level 1.0.
        case kWrapClampLevel: {
            float over = 0.0f;
            if (*u < 0.0f && -*u > over) over = -*u;
            if (*u > 1.0f && *u - 1.0f > over) over = *u - 1.0f;
            if (*v < 0.0f && -*v > over) over = -*v;
            if (*v > 1.0f && *v - 1.0f > over) over = *v - 1.0f;
            if (over > 1.0f) over = 1.0f;
            *u = Clamp01(*u);
            *v = Clamp01(*v);
            if (level != nullptr && b != nullptr) *level = *level + (float(b->lastLevel) - *level) * over;
            if (outU != nullptr) *outU = *u;
            if (outV != nullptr) *outV = *v;
            return 0;
        }
        case kWrapClamp:
            *u = Clamp01(*u);
            *v = Clamp01(*v);
            if (outU != nullptr) *outU = *u;
            if (outV != nullptr) *outV = *v;
            return 0;
        // The only mode that returns nonzero; coordinates are left as they are.
        case kWrapOutside:
            return 1;
        // n counts whole bands of v, and every odd band is flipped vertically and shifted half a
        // width. For example, u = 0.2 and v = 1.3 gives n = 1, v = 0.7, u = 0.3. For v = -0.2, t =
        // -1.2 and n = -1, which is odd, giving v = 0.2. The out values are not updated in this
        // mode.
        case kWrapMirrorBands: {
            float t = *v >= 0.0f ? *v : *v - 1.0f;
            float n = std::trunc(t);
            *v = *v - n;
            if (std::fmod(n, 2.0f) != 0.0f) {
                *v = 1.0f - *v;
                *u = 0.5f - *u;
            }
            *u = Repeat(*u);
            return 0;
        }
        // With keep, both axes always repeat. Without keep, b->periodicMode decides: both axes,
        // horizontal only with v clamped, or no change for any other mode. The out values are
        // written only with keep.
        case kWrapPeriodic:
            if (keep || (b != nullptr && b->periodicMode == kPeriodicBoth)) {
                *u = Repeat(*u);
                *v = Repeat(*v);
            } else if (b != nullptr && b->periodicMode == kPeriodicHorizontal) {
                *u = Repeat(*u);
                *v = Clamp01(*v);
            }
            if (keep) {
                if (outU != nullptr) *outU = *u;
                if (outV != nullptr) *outV = *v;
            }
            return 0;
        // Coordinates change only through FoldCoordinatesKeep, and only outV is refreshed; outU
        // keeps the unfolded u.
        case kWrapRepeatX:
            if (keep) {
                *u = Repeat(*u);
                *v = Clamp01(*v);
                if (outV != nullptr) *outV = *v;
            }
            return 0;
        // Changes only with keep, and the out values keep the unfolded inputs.
        case kWrapRepeat:
            if (keep) {
                *u = Repeat(*u);
                *v = Repeat(*v);
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

// --- One-channel ---

int32_t GetChannel(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    // Returns the raw stored element: a byte, a 16-bit value, or a float's bit pattern as an
    // integer. Every kind not listed, including the signed kind, is read as a 16-bit element.
    // Unlike SetChannel, no Inside check is made.
    if (!LevelHasPixels(b, level)) return 0;
    switch (b->kind) {
        case kPixelGrey8:
        case kPixelRGBA8:
            return *detail::ClampedElement<uint8_t>(b, level, x, y);
        case kPixelGreyFloat:
        case kPixelRGBAFloat:
            return int32_t(*detail::ClampedElement<uint32_t>(b, level, x, y));
        default:
            return *detail::ClampedElement<uint16_t>(b, level, x, y);
    }
}

// Writes outside the level are dropped. The value is truncated to the element type (uint8_t(300)
// stores 44), and float kinds store it as a bit pattern.
void SetChannel(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t value) {
    if (!LevelHasPixels(b, level) || !Inside(b, level, x, y)) return;
    switch (b->kind) {
        case kPixelGrey8:
        case kPixelRGBA8:
            *detail::Element<uint8_t>(b, level, x, y) = uint8_t(value);
            break;
        case kPixelGreyFloat:
        case kPixelRGBAFloat:
            *detail::Element<uint32_t>(b, level, x, y) = uint32_t(value);
            break;
        default:
            *detail::Element<uint16_t>(b, level, x, y) = uint16_t(value);
            break;
    }
}

// The column is trunc(w × u - 0.5). With a scaled width of 8, u = 0.5 gives trunc(3.5) = 3.
uint8_t GetPixelGrey8AtUnit(float u, float v, const ImageBuffer* b, int32_t level) {
    if (!LevelHasPixels(b, level)) return 0;
    float w = float(b->scaleWidth[level]);
    return GetPixelGrey8(TruncSaturated(w * u - 0.5f), TruncSaturated(w * v - 0.5f), b, level);
}

// --- Packed RGBA 8-bit ---

void SetPixelRGBA8AtUnit(float u, float v, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                         int32_t c3) {
    if (!LevelHasPixels(b, level)) return;
    float w = float(b->scaleWidth[level]);
    SetPixelRGBA8(TruncSaturated(w * u - 0.5f), TruncSaturated(w * v - 0.5f), b, level, c0, c1, c2, c3);
}

// Replaces only the low byte of the packed 32-bit pixel, keeping the other three bytes. The level
// must allow 4 bytes per pixel, and the point must be inside it.
void SetAlpha8(int32_t x, int32_t y, ImageBuffer* b, int32_t level, uint8_t alpha) {
    if (b == nullptr || !detail::LevelUsable(b, level, 4) || !Inside(b, level, x, y)) return;
    uint32_t* p = detail::Element<uint32_t>(b, level, x, y);
    *p = (*p & 0xFFFFFF00u) | alpha;
}

void SetAlphaOpaque(int32_t x, int32_t y, ImageBuffer* b, int32_t level) { SetAlpha8(x, y, b, level, 255); }

// The factor is in 256ths: 256 keeps alpha, and 128 halves it (200 × 128 >> 8 = 100).
void ScaleAlpha8(int32_t x, int32_t y, ImageBuffer* b, int32_t level, uint32_t factor) {
    if (b == nullptr || !detail::LevelUsable(b, level, 4)) return;
    uint32_t* p = detail::ClampedElement<uint32_t>(b, level, x, y);
    uint32_t alpha = ((*p & 255u) * factor) >> 8;
    *p = (*p & 0xFFFFFF00u) | (alpha & 255u);
}

// --- Dispatch on the kind ---

void GetPixel(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1, int32_t* c2,
              int32_t* c3) {
    // Always yields four integers. Float kinds come through as bit patterns, and grey kinds copy
    // one value into c0–c2 with a kind-specific c3 (255, 32768, 1, or the bits of 1.0f). A null
    // buffer or an unknown kind writes nothing, so the caller's values stay as they were.
    if (b == nullptr) return;
    switch (b->kind) {
        case kPixelRGBA8:
            GetPixelRGBA8(x, y, b, level, c0, c1, c2, c3);
            break;
        case kPixelRGBA16:
            GetPixelRGBA16(x, y, b, level, c0, c1, c2, c3);
            break;
        // Bit-casting lets the caller recover the exact floats, and StoreByKind writes the same
        // bits back unchanged.
        case kPixelRGBAFloat: {
            float f[4];
            GetPixelRGBAFloat(x, y, b, level, &f[0], &f[1], &f[2], &f[3]);
            *c0 = int32_t(std::bit_cast<uint32_t>(f[0]));
            *c1 = int32_t(std::bit_cast<uint32_t>(f[1]));
            *c2 = int32_t(std::bit_cast<uint32_t>(f[2]));
            *c3 = int32_t(std::bit_cast<uint32_t>(f[3]));
            break;
        }
        // c3 is not written for this kind.
        case kPixelSigned16x3:
            GetPixelRGB16(x, y, b, level, c0, c1, c2);
            break;
        case kPixelGrey8:
            *c0 = *c1 = *c2 = GetPixelGrey8(x, y, b, level);
            *c3 = 255;
            break;
        case kPixelGrey16:
            *c0 = *c1 = *c2 = GetPixelGrey16(x, y, b, level);
            *c3 = 32768;
            break;
        case kPixelChannel16:
            *c0 = *c1 = *c2 = GetPixelGrey16(x, y, b, level);
            *c3 = 1;
            break;
        case kPixelGreyFloat:
            *c0 = *c1 = *c2 = int32_t(std::bit_cast<uint32_t>(GetPixelGreyFloat(x, y, b, level)));
            *c3 = int32_t(std::bit_cast<uint32_t>(1.0f));
            break;
        default:
            break;
    }
}

void GetPixelAnyKind(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1,
                     int32_t* c2, int32_t* c3) {
    GetPixel(x, y, b, level, c0, c1, c2, c3);
}

namespace {

// Performs no bounds check itself; SetPixel and PutPixel decide that. Each case checks that the
// level allows that kind's bytes per pixel (4, 16, 6, 1, 2 or 4), and grey kinds store only c0.
void StoreByKind(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2,
                 int32_t c3) {
    switch (b->kind) {
        case kPixelRGBA8:
            if (detail::LevelUsable(b, level, 4))
                *detail::Element<uint32_t>(b, level, x, y) = detail::PackRGBA8(c0, c1, c2, c3);
            break;
        case kPixelRGBA16:
            PutPixelRGBA16(x, y, b, level, c0, c1, c2, c3);
            break;
        case kPixelRGBAFloat:
            if (detail::LevelUsable(b, level, 16)) {
                uint32_t* p = detail::Element<uint32_t, 4>(b, level, x, y);
                p[0] = uint32_t(c0);
                p[1] = uint32_t(c1);
                p[2] = uint32_t(c2);
                p[3] = uint32_t(c3);
            }
            break;
        case kPixelSigned16x3:
            if (detail::LevelUsable(b, level, 6)) {
                int16_t* p = detail::Element<int16_t, 3>(b, level, x, y);
                p[0] = int16_t(c0);
                p[1] = int16_t(c1);
                p[2] = int16_t(c2);
            }
            break;
        case kPixelGrey8:
            if (detail::LevelUsable(b, level, 1)) *detail::Element<uint8_t>(b, level, x, y) = uint8_t(c0);
            break;
        case kPixelGrey16:
        case kPixelChannel16:
            if (detail::LevelUsable(b, level, 2)) *detail::Element<uint16_t>(b, level, x, y) = uint16_t(c0);
            break;
        case kPixelGreyFloat:
            if (detail::LevelUsable(b, level, 4)) *detail::Element<uint32_t>(b, level, x, y) = uint32_t(c0);
            break;
        default:
            break;
    }
}

}  // namespace

// Writes outside the level are silently dropped.
void SetPixel(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    if (!LevelHasPixels(b, level) || !Inside(b, level, x, y)) return;
    StoreByKind(x, y, b, level, c0, c1, c2, c3);
}

// No Inside check is made, so the caller must keep x and y within the level.
void PutPixel(int32_t x, int32_t y, ImageBuffer* b, int32_t level, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    if (!LevelHasPixels(b, level)) return;
    StoreByKind(x, y, b, level, c0, c1, c2, c3);
}

// Width and height are mapped separately. For an 8 × 4 level, u = 0.5 and v = 0.25 give x = 3 and
// y = trunc(0.5) = 0.
void GetPixelAtUnit(float u, float v, const ImageBuffer* b, int32_t level, int32_t* c0, int32_t* c1, int32_t* c2,
                    int32_t* c3) {
    if (!LevelHasPixels(b, level)) return;
    int32_t x = TruncSaturated(float(b->scaleWidth[level]) * u - 0.5f);
    int32_t y = TruncSaturated(float(b->scaleHeight[level]) * v - 0.5f);
    GetPixel(x, y, b, level, c0, c1, c2, c3);
}

// --- Floats ---

void GetPixelFloat(int32_t x, int32_t y, const ImageBuffer* b, int32_t level, float out[4]) {
    // Zeroing first means a null buffer or an unknown kind yields all zeros, unlike GetPixel.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (b == nullptr) return;
    // Integer channels are multiplied by reciprocalMaximum; float kinds are returned as stored.
    float k = b->reciprocalMaximum;
    switch (b->kind) {
        case kPixelRGBA8:
        case kPixelRGBA16: {
            int32_t c[4];
            if (b->kind == kPixelRGBA8)
                GetPixelRGBA8(x, y, b, level, &c[0], &c[1], &c[2], &c[3]);
            else
                GetPixelRGBA16(x, y, b, level, &c[0], &c[1], &c[2], &c[3]);
            for (int i = 0; i < 4; ++i) out[i] = float(c[i]) * k;
            break;
        }
        case kPixelRGBAFloat:
            GetPixelRGBAFloat(x, y, b, level, &out[0], &out[1], &out[2], &out[3]);
            break;
        case kPixelGreyFloat:
            out[0] = out[1] = out[2] = GetPixelGreyFloat(x, y, b, level);
            out[3] = 1.0f;
            break;
        case kPixelGrey8:
        case kPixelGrey16:
        case kPixelChannel16:
            out[0] = out[1] = out[2] = float(GetChannel(x, y, b, level)) * k;
            out[3] = 1.0f;
            break;
        // Signed values are converted as they are, without scaling.
        case kPixelSigned16x3: {
            int32_t c[3];
            GetPixelRGB16(x, y, b, level, &c[0], &c[1], &c[2]);
            for (int i = 0; i < 3; ++i) out[i] = float(c[i]);
            out[3] = 1.0f;
            break;
        }
        default:
            break;
    }
}

// Channels are scaled by maximum and truncated; with a maximum of 255, 0.5 stores 127. Only the
// RGBA kinds are written; every other kind is left unchanged.
void SetPixelFromFloat(int32_t x, int32_t y, ImageBuffer* b, int32_t level, const float in[4]) {
    if (b == nullptr) return;
    if (b->kind == kPixelRGBA8 || b->kind == kPixelRGBA16) {
        float m = b->maximum;
        SetPixel(x, y, b, level, TruncSaturated(in[0] * m), TruncSaturated(in[1] * m), TruncSaturated(in[2] * m),
                 TruncSaturated(in[3] * m));
    } else if (b->kind == kPixelRGBAFloat) {
        SetPixelRGBAFloat(x, y, b, level, in[0], in[1], in[2], in[3]);
    }
}

// NaN and values at or below zero give 0, and the rest truncate: 0.5 × 255 = 127.5 gives 127.
int32_t FloatToByte(float v) {
    float f = v * 255.0f;
    if (!(f > 0.0f)) return 0;
    if (f >= 255.0f) return 255;
    return int32_t(f);
}

// The input is clamped to [0, 65535] first, with NaN giving 0. For example, 0.25 gives sqrt 0.5 ×
// 255 = 127.5, which truncates to 127.
int32_t FloatToByteSqrt(float v) {
    if (!(v > 0.0f)) v = 0.0f;
    if (v > 65535.0f) v = 65535.0f;
    float f = std::sqrt(v) * 255.0f;
    if (f >= 255.0f) return 255;
    return int32_t(f);
}

// Each channel is a fixed multiplier times index + 1, modulo 256, divided by 255. Index 0 gives
// (20, 37, 49)/255, and index -1 wraps to n = 0, giving black.
void IndexColour(int32_t index, float colour[4]) {
    uint32_t n = uint32_t(index) + 1u;
    colour[0] = float((20u * n) & 255u) / 255.0f;
    colour[1] = float((37u * n) & 255u) / 255.0f;
    colour[2] = float((49u * n) & 255u) / 255.0f;
    colour[3] = 1.0f;
}

// --- Coordinates ---

void ImagePixelCenterToUnit(int32_t x, int32_t y, float* u, float* v, const ImageBuffer* b) {
    LevelPixelCenterToUnit(x, y, u, v, b, 0);
}

// A level outside 0..kMaxLevels-1 maps to (0, 0). Otherwise the pixel centre is (x + 0.5) times
// the reciprocal size: x = 3 with a reciprocal width of 1/8 gives 0.4375.
void LevelPixelCenterToUnit(int32_t x, int32_t y, float* u, float* v, const ImageBuffer* b, int32_t level) {
    if (b == nullptr || level < 0 || level >= kMaxLevels) {
        *u = *v = 0.0f;
        return;
    }
    *u = (float(x) + 0.5f) * b->reciprocalWidth[level];
    *v = (float(y) + 0.5f) * b->reciprocalHeight[level];
}

// A null buffer or a level past lastLevel gives an empty rect; otherwise the rect spans rowLength
// by levelHeight.
void LevelRect(const ImageBuffer* b, int32_t level, Rect16* rect) {
    RectSet(rect, 0, 0, 0, 0);
    if (b != nullptr && level >= 0 && level <= b->lastLevel) {
        RectSet(rect, 0, 0, b->rowLength[level], b->levelHeight[level]);
    }
}

// Neither b nor level is checked, so both must be valid.
bool IsOutsideLevel(int32_t x, int32_t y, const ImageBuffer* b, int32_t level) {
    return x < 0 || y < 0 || x >= b->rowLength[level] || y >= b->levelHeight[level];
}

// Only the default behaviour of each mode applies here; the repeat modes leave the coordinates
// unchanged.
int32_t FoldCoordinates(float* u, float* v, float* level, int32_t mode, const ImageBuffer* b) {
    return Fold(u, v, level, mode, b, false, nullptr, nullptr);
}

int32_t FoldCoordinatesKeep(float* u, float* v, float* level, int32_t mode, const ImageBuffer* b, float* outU,
                            float* outV) {
    return Fold(u, v, level, mode, b, true, outU, outV);
}

// --- Queries ---

bool HostInputHasAlpha(const HostFilterRecord* host) {
    // Only filter cases 4 and 5 count as having alpha input.
    return host != nullptr && (host->filterCase == 4 || host->filterCase == 5);
}

FilterKernelTable* KernelTableOf(const ImageBuffer* b) { return b != nullptr ? b->kernelTable : nullptr; }

}  // namespace qf
