// The emboss filter's band renderer: the light of the relief in the height planes, row by row, from a plan
// of values made once per render. For every output pixel the 3 x 3 folded heights around its plane point
// give a gradient, the gradient and the light vector a light value; where the folded surface has a crease
// and unsparkle is on, the light is the mean of four sub-samples. The light becomes a grey (or, for the
// colour source, per-channel) effect colour that the glue step merges with the source pixel.
#pragma once

#include <cmath>
#include <cstdint>

#include "blend/glue.h"
#include "filters/emboss/emboss_lanes.h"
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
    const EmbossLanes* lanes;  // the pixel loops, on the widest instruction set the processor has
};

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
