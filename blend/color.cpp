/*
 * Converts colours between RGB and HSL, HSV, an HSL whose lightness follows a hue-dependent luma
 * (here called perceptual), and a warped hue wheel. It also maps 0..32768 or 8-bit triples through
 * 16 x 16 x 16 byte tables by splitting each cell into four weighted corners, pulls overbright
 * colours back into 0..1, and composites float RGBA pixels. The array wrappers and wheel functions
 * chain these: RGB to HSL, then luma to perceptual lightness, then the wheel remap, with the
 * inverse running the same steps backwards.
 */
#include "blend/color.h"

#include <cmath>

namespace qf {

namespace {

// Knots of the piecewise-linear hue remap, paired index by index with kHueWheelWarped; both run
// from 0 to 1 so the map fixes red.
constexpr float kHueWheelUniform[9] = {0.0f, 1.0f / 12.0f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.5f,
                                       2.0f / 3.0f, 5.0f / 6.0f, 1.0f};
constexpr float kHueWheelWarped[9] = {0.0f, 0.1104f, 0.23f, 0.3404f, 0.414f, 0.5336f, 0.6808f, 0.8096f, 1.0f};

inline float Max3(float a, float b, float c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); }
inline float Min3(float a, float b, float c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); }

// Hue in sixths by the colour's largest and smallest channel; the caller guarantees mx > mn.
inline float HueSixths(float r, float g, float b, float mx, float mn, float d) {
    // Gives 0..6 sixths: with r largest and g smallest the hue lies in 5..6, else in 0..1. For
    // example (1, 0.5, 0) gives 1 - 0.5 = 0.5 sixths, so a hue of 1/12.
    if (r == mx) return g == mn ? 5.0f + (mx - b) / d : 1.0f - (mx - g) / d;
    if (g == mx) return b == mn ? 1.0f + (mx - r) / d : 3.0f - (mx - b) / d;
    return r == mn ? 3.0f + (mx - g) / d : 5.0f - (mx - r) / d;
}

}  // namespace

void ColorLookup3D(const int32_t in[3], int32_t out[3], const uint8_t* table, float step) {
    int32_t index[3];
    int32_t fraction[3];
    for (int k = 0; k < 3; ++k) {
        float q = float(in[k]) / step;
        // Clamps the cell to 0..15; negative inputs take cell 0 with fraction 0. With a step of
        // 17, an input of 40 gives cell 2 and fraction 6.
        int32_t i = q >= 15.0f ? 15 : (q > 0.0f ? int32_t(q) : 0);
        index[k] = i;
        float f = float(in[k]) - float(i) * step;
        fraction[k] = f > 0.0f ? int32_t(f) : 0;
    }
    // Axes by fraction, largest first.
    int32_t a = 0, b = 1, c = 2;
    if (fraction[a] < fraction[b]) { int32_t t = a; a = b; b = t; }
    if (fraction[b] < fraction[c]) { int32_t t = b; b = c; c = t; }
    if (fraction[a] < fraction[b]) { int32_t t = a; a = b; b = t; }
    // The four weights sum to step while each fraction is below step; the corners run from the
    // base cell along the largest-fraction axis first.
    const int32_t weights[4] = {int32_t(step - float(fraction[a])), fraction[a] - fraction[b],
                                fraction[b] - fraction[c], fraction[c]};
    int32_t corner[3] = {index[0], index[1], index[2]};
    int32_t sum[3] = {0, 0, 0};
    const int32_t axes[3] = {a, b, c};
    for (int n = 0; n < 4; ++n) {
        if (n > 0) {
            // An 8-bit 255 would step to index 16; its weight is 0, so the corner stays at 15 unread.
            int32_t axis = axes[n - 1];
            if (corner[axis] < 15) ++corner[axis];
        }
        if (weights[n] == 0) continue;
        // Entries hold three bytes, with channel 0 varying fastest: 3 bytes per step of the first
        // index, 48 per step of the second, 768 per step of the third.
        const uint8_t* entry = table + 3 * corner[0] + 48 * corner[1] + 768 * corner[2];
        for (int k = 0; k < 3; ++k) sum[k] += int32_t(entry[k]) * weights[n];
    }
    // The weighted sum is divided by 17 whatever step was passed in.
    for (int k = 0; k < 3; ++k) out[k] = sum[k] / 17;
}

void RgbToLookupSpace(int32_t c0, int32_t c1, int32_t c2, int32_t* out0, int32_t* out1, int32_t* out2,
                      uint8_t eightBit) {
    const int32_t in[3] = {c0, c1, c2};
    int32_t out[3];
    ColorLookup3D(in, out, kLookupSpaceForward, eightBit ? kLookupStep8 : kLookupStep16);
    *out0 = out[0];
    *out1 = out[1];
    *out2 = out[2];
}

void LookupSpaceToRgb(int32_t c0, int32_t c1, int32_t c2, int32_t* out0, int32_t* out1, int32_t* out2,
                      uint8_t eightBit) {
    const int32_t in[3] = {c0, c1, c2};
    int32_t out[3];
    ColorLookup3D(in, out, kLookupSpaceInverse, eightBit ? kLookupStep8 : kLookupStep16);
    *out0 = out[0];
    *out1 = out[1];
    *out2 = out[2];
}

void RgbToHsl(float r, float g, float b, float* h, float* s, float* l) {
    float mx = Max3(r, g, b);
    float mn = Min3(r, g, b);
    float lightness = (mx + mn) * 0.5f;
    *l = lightness;
    // Black and greys return hue and saturation 0 instead of dividing by zero.
    if (lightness <= 0.0f || mx == mn) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    float d = mx - mn;
    *s = lightness <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
    *h = HueSixths(r, g, b, mx, mn, d) * 0.16666667f;
}

void HslSaturation(float r, float g, float b, float* s) {
    float h, l;
    RgbToHsl(r, g, b, &h, s, &l);
}

void RgbToHsv(float r, float g, float b, float* h, float* s, float* v) {
    float mx = Max3(r, g, b);
    float mn = Min3(r, g, b);
    // Only black (or negative input) reaches here, which keeps mn / mx from dividing by zero; s =
    // 1 - mn / mx.
    if (mn + mx <= 0.0f) {
        *h = *s = *v = 0.0f;
        return;
    }
    *s = 1.0f - mn / mx;
    *v = mx;
    *h = mx > mn ? HueSixths(r, g, b, mx, mn, mx - mn) * 0.16666667f : 0.0f;
}

void HslToRgb(float h, float s, float l, float* r, float* g, float* b) {
    float q = l <= 0.5f ? (s + 1.0f) * l : s + l - s * l;
    if (q <= 0.0f) {
        *r = *g = *b = 0.0f;
        return;
    }
    float p = 2.0f * l - q;
    float h6 = 6.0f * h;
    // A hue of exactly 1 gives sector 6 with f = 0, which the next line folds to sector 0, so it
    // comes out as red, like hue 0.
    int32_t sector = int32_t(h6);
    float f = h6 - float(sector);
    if (sector > 5 || sector < 0) sector = 0;
    float rise = p + (q - p) * f;
    float fall = q - (q - p) * f;
    switch (sector) {
        case 0: *r = q; *g = rise; *b = p; break;
        case 1: *r = fall; *g = q; *b = p; break;
        case 2: *r = p; *g = q; *b = rise; break;
        case 3: *r = p; *g = fall; *b = q; break;
        case 4: *r = rise; *g = p; *b = q; break;
        default: *r = q; *g = p; *b = fall; break;
    }
}

float HueLuma(float h, float s) {
    float r, g, b;
    HslToRgb(h, s, 0.5f, &r, &g, &b);
    // Luma of the hue at full HSL lightness 0.5; the weights sum to 1, so it stays within 0..1.
    return float(0.28 * double(r) + 0.52 * double(g) + 0.2 * double(b));
}

float HslToPerceptualLightness(float m, float lightness) {
    double l = lightness;
    double mm = m;
    // Piecewise linear, with l = 0 giving 0, 0.5 giving m and 1 giving 1. For m = 0.6 and l = 0.75
    // it gives 0.25 * 2 * 0.4 + 0.6 = 0.8.
    return float(l <= 0.5 ? 2.0 * l * mm : (l - 0.5) * 2.0 * (1.0 - mm) + mm);
}

float PerceptualToHslLightness(float m, float perceptual) {
    if (perceptual >= 1.0f) return 1.0f;
    if (perceptual <= 0.0f) return 0.0f;
    float mm = m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
    // m = 1 or 0 would divide by zero; P lies strictly between 0 and 1 here, so the branch avoids it.
    if (perceptual > mm) return (perceptual - mm) / (1.0f - mm) * 0.5f + 0.5f;
    return perceptual / mm * 0.5f;
}

void RgbToHslPerceptual(float r, float g, float b, float* h, float* s, float* p) {
    float lightness;
    RgbToHsl(r, g, b, h, s, &lightness);
    *p = HslToPerceptualLightness(HueLuma(*h, *s), lightness);
}

void HslPerceptualToRgb(float h, float s, float p, float* r, float* g, float* b) {
    HslToRgb(h, s, PerceptualToHslLightness(HueLuma(h, s), p), r, g, b);
}

void RgbToHslArray(const float* in, float* out) { RgbToHsl(in[0], in[1], in[2], &out[0], &out[1], &out[2]); }
void HslToRgbArray(const float* in, float* out) { HslToRgb(in[0], in[1], in[2], &out[0], &out[1], &out[2]); }
void RgbToHsvArray(const float* in, float* out) { RgbToHsv(in[0], in[1], in[2], &out[0], &out[1], &out[2]); }
void RgbToHslPerceptualArray(const float* in, float* out) {
    RgbToHslPerceptual(in[0], in[1], in[2], &out[0], &out[1], &out[2]);
}
void HslPerceptualToRgbArray(const float* in, float* out) {
    HslPerceptualToRgb(in[0], in[1], in[2], &out[0], &out[1], &out[2]);
}

float MapHueWheel(float hue, uint8_t direction) {
    const float* from = direction ? kHueWheelWarped : kHueWheelUniform;
    const float* to = direction ? kHueWheelUniform : kHueWheelWarped;
    // Wraps the hue into [0, 1) and interpolates between the knots of the bracketing interval.
    // Direction 0 maps uniform to warped, so 0.25 becomes 0.3404.
    float f = hue - std::floor(hue);
    for (int k = 1; k <= 8; ++k) {
        if (from[k] >= f) return (f - from[k - 1]) / (from[k] - from[k - 1]) * (to[k] - to[k - 1]) + to[k - 1];
    }
    return 0.5f;
}

float WarpHue(float hue, uint8_t useTable) {
    if (useTable) {
        int32_t i = int32_t((hue - std::floor(hue)) * 256.0f);
        // A fraction just below 1 can round up to 256 in float.
        if (i > 255) i = 255;
        if (i < 0) i = 0;
        return kHueWarpTable[i];
    }
    // The polynomial takes the hue unwrapped; it gives 0 at 0, 0.5 at 0.5 and 1 at 1.
    float x = hue;
    float x2 = x * x;
    float x3 = x2 * x;
    float x4 = x3 * x;
    float x5 = x4 * x;
    return 20.0f * x4 - 8.0f * x5 - 16.0f * x3 + 4.0f * x2 + x;
}

void RgbToWheelHslArray(const float* in, float* out) {
    RgbToHslPerceptualArray(in, out);
    // The wheel remap follows perceptual HSL here; WheelHslToRgbArray undoes it first, in the
    // reverse order.
    out[0] = MapHueWheel(out[0], 0);
}

void WheelHslToRgbArray(const float* in, float* out) {
    const float hsl[3] = {MapHueWheel(in[0], 1), in[1], in[2]};
    HslPerceptualToRgbArray(hsl, out);
}

void ClampOverbright(float* c) {
    for (int k = 0; k < 3; ++k) {
        if (c[k] < 0.0f) c[k] = 0.0f;
    }
    float mx = Max3(c[0], c[1], c[2]);
    if (mx <= 1.0f) return;
    // Scales so the largest channel is 1, then moves toward white by twice the weighted excess,
    // capped at 1. For (2, 0.5, 0): k = 0.6, giving (1, 0.7, 0.6).
    float over_r = c[0] > 1.0f ? c[0] - 1.0f : 0.0f;
    float over_g = c[1] > 1.0f ? c[1] - 1.0f : 0.0f;
    float over_b = c[2] > 1.0f ? c[2] - 1.0f : 0.0f;
    float k = 2.0f * (0.3f * over_r + 0.59f * over_g + 0.11f * over_b);
    if (k > 1.0f) k = 1.0f;
    for (int n = 0; n < 3; ++n) {
        float scaled = c[n] / mx;
        c[n] = (1.0f - scaled) * k + scaled;
    }
}

void ClampOverbright8(int32_t* r, int32_t* g, int32_t* b) {
    float c[3] = {float(*r * 0.003921568627451), float(*g * 0.003921568627451), float(*b * 0.003921568627451)};
    ClampOverbright(c);
    *r = TruncToChannel(double(c[0] * 255.0f), 255);
    *g = TruncToChannel(double(c[1] * 255.0f), 255);
    *b = TruncToChannel(double(c[2] * 255.0f), 255);
}

void ClampOverbrightScaled(int32_t* r, int32_t* g, int32_t* b, float maximum, float inverseMaximum) {
    float c[3] = {float(*r) * inverseMaximum, float(*g) * inverseMaximum, float(*b) * inverseMaximum};
    ClampOverbright(c);
    // A maximum of 0 or below gives a ceiling of 0.
    int32_t top = maximum > 0.0f ? int32_t(maximum) : 0;
    *r = TruncToChannel(double(c[0] * maximum), top);
    *g = TruncToChannel(double(c[1] * maximum), top);
    *b = TruncToChannel(double(c[2] * maximum), top);
}

void LookupSpaceComponent2(const float* rgb, float* out) {
    int32_t c0, c1, c2;
    // Floats are taken on the 0..32768 scale through the 16-bit table, and only the third result
    // is kept, rescaled by 1/32768.
    RgbToLookupSpace(TruncToChannel(double(rgb[0] * 32768.0f), 32768), TruncToChannel(double(rgb[1] * 32768.0f), 32768),
                     TruncToChannel(double(rgb[2] * 32768.0f), 32768), &c0, &c1, &c2, 0);
    *out = float(c2) * 3.0517578125e-05f;
}

void LookupSpaceToRgbFloat(const float* in, float* out) {
    int32_t c0, c1, c2;
    LookupSpaceToRgb(TruncToChannel(double(in[0] * 32768.0f), 32768), TruncToChannel(double(in[1] * 32768.0f), 32768),
                     TruncToChannel(double(in[2] * 32768.0f), 32768), &c0, &c1, &c2, 0);
    out[0] = float(c0) * 3.0517578125e-05f;
    out[1] = float(c1) * 3.0517578125e-05f;
    out[2] = float(c2) * 3.0517578125e-05f;
}

void CompositeOverRGBA(const float* src, float* dst) {
    float as = src[3];
    if (as <= 0.0f) return;
    float ad = dst[3];
    // Non-premultiplied over. The result alpha is as + ad(1 - as), and the colour moves toward src
    // by as over that alpha. As = ad = 0.5 gives alpha 0.75 and k = 2/3. With as in (0, 1] and ad
    // at least 0 the divisor stays positive.
    float k = as / (ad + as - ad * as);
    for (int c = 0; c < 3; ++c) dst[c] += (src[c] - dst[c]) * k;
    dst[3] = (1.0f - ad) * as + ad;
}

void BlendOverOpaque(const float* src, float* dst) {
    float as = src[3];
    if (as <= 0.0f) return;
    // Destination alpha is left as it is; the colour is a plain blend by source alpha.
    for (int c = 0; c < 3; ++c) dst[c] += (src[c] - dst[c]) * as;
}

}  // namespace qf
