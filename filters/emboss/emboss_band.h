// The emboss filter's band renderer: the light of the relief in the height planes, row by row, from a plan
// of values made once per render. For every output pixel the 3 x 3 folded heights around its plane point
// give a gradient, the gradient and the light vector a light value; where the folded surface has a crease
// and unsparkle is on, the light is the mean of four sub-samples. The light becomes a grey (or, for the
// colour source, per-channel) effect colour that the glue step merges with the source pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "blend/glue.h"
#include "filters/emboss/emboss_settings.h"
#include "image/image_buffer.h"

namespace qf {

// Where a lit channel's heights come from: a height plane (mode 0), or, where the melt has radius 0 and would
// only copy them, the main store's colours through a source mode (HeightRowValues).
struct HeightRows {
    const ImageBuffer* image;
    int32_t mode;
};

// What one render lights and how its output pixels find their plane points: output pixel (x, y) lies over
// plane point ((s x + offsetX) >> level, (s y + offsetY) >> level).
struct EmbossRender {
    EmbossRenderSettings settings;
    EmbossLight light;
    int32_t level;
    int32_t samplingFactor;
    int32_t offsetX, offsetY;
    // The heights that light the effect's red, green and blue: for the colour source the red, green and blue
    // reliefs, for every other source one relief three times.
    HeightRows heights[3];
    bool colour;
    float multiplier;      // light to channel value: 1 at 8 bits, 128 on the 16-bit scale
    float inverseDivisor;  // channel value to effect: 1 / 255 at 8 bits, 1 / 32768 on the 16-bit scale
    bool plainFold;        // crease factor 1: every folded height is the height itself
};

// The fold of a height h (0..255) with the crease factor k (1..6): t = h k / 512, f = 2 (t - floor t), folded
// back at 1, times 256. Factor 1 leaves every height as it is. t is never negative, so its floor is its
// truncation, and the fold back is the smaller of f and 2 - f: both are what the vector units have.
inline float FoldHeight(float h, float k) {
    const float t = h * k * (1.0f / 512.0f);
    const float f = 2.0f * (t - float(int32_t(t)));
    return 256.0f * std::min(f, 2.0f - f);
}
// The height of a plane value v: v / 256, limited to 255.
inline float PlaneHeight(uint16_t v) { return std::min(float(v) * (1.0f / 256.0f), 255.0f); }

// 1 / sqrt(x): the root in single precision, the division the double quotient rounded to single. A quotient
// of two singles rounded to double (53 bits) and then to single (24) never differs from the quotient rounded
// to single at once (53 >= 2 x 24 + 1), so the division runs in single precision, four to a vector.
inline float InverseSqrt(float x) { return 1.0f / std::sqrt(x); }

// The light of a gradient: lz for a flat surface, 0 for a surface facing away, else the cosine between the
// light and the normal (gx, gy, K), times 255.9.
inline float LightOfGradient(const EmbossLight& light, float gx, float gy) {
    if (gx == 0.0f && gy == 0.0f) return light.lz;
    const float n = light.ly * gy + light.lx * gx + light.lzk;
    if (n < 0.0f) return 0.0f;
    return n * InverseSqrt(gy * gy + gx * gx + light.k2);
}

// Whether a folded centre c stands more than one unit above or below both its vertical (up, down) or both
// its horizontal (left, right) neighbours.
inline bool IsCreaseEdge(float c, float up, float down, float left, float right) {
    const float vMax = up > down ? up : down, vMin = up < down ? up : down;
    const float hMax = left > right ? left : right, hMin = left < right ? left : right;
    return c - vMax > 1.0f || vMin - c > 1.0f || c - hMax > 1.0f || hMin - c > 1.0f;
}

// The effect colours of output row y, columns x0 .. x0 + count - 1 (alpha 1).
void LightEmbossRow(const EmbossRender& render, int32_t y, int32_t x0, int32_t count, EffectColor* effects);
// Lights output row y over columns first .. last (included) and hands them to the glue and store of the plan.
void RenderEmbossBand(const EmbossRender& render, const GluePlan& glue, int32_t y, int32_t first, int32_t last);

}  // namespace qf
