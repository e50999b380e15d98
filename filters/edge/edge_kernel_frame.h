// The frame every edge-style kernel shares: the loop over the tile's output rectangle and the finish of each
// row (flip, ramp, spill, glue, store). The format is chosen once per tile and the glue and store once per
// tile by the plan; the style step is inlined.
// Private to the edge filter's kernel files.
#pragma once

#include <cstdint>

#include "blend/glue.h"
#include "blend/ramps.h"
#include "filters/edge/edge_kernels.h"

namespace qf::edge_frame {

// Pixels per span: a row is finished, glued and stored in spans of this many.
constexpr int32_t kSpan = 256;

// The finish of a span of edge values v (0..255) of tile pixels px (red, green, blue, alpha bytes): flip,
// ramp and spill into e, the source into s, the pixel's own alpha into a.
inline void Finish8(const EdgeTilePlan& plan, int32_t* v, const uint8_t* px, int32_t count, int32_t* e, int32_t* s,
                    int32_t* a) {
    if (plan.flip)
        for (int32_t i = 0; i < count; ++i) v[i] = 255 - v[i];
    const bool grey = plan.glue.greySource;
    for (int32_t i = 0; i < count; ++i, px += 4, e += 3, s += 3) {
        if (plan.colourSource) {
            s[0] = px[0];
            s[1] = px[1];
            s[2] = px[2];
        } else {
            s[0] = s[1] = s[2] = px[0];
        }
        a[i] = px[3];
        const uint8_t* entry = plan.ramp->entries[v[i]];
        e[0] = entry[0];
        e[1] = entry[1];
        e[2] = entry[2];
        SpillOverRange(&e[0], &e[1], &e[2], 255, grey);
    }
}

// The same for edge values 0..32768 of four 16-bit values a pixel. The pixel keeps its own transparency, as at
// 8 bits: an opaque effect alpha would make a layer's transparent pixels opaque.
inline void Finish16(const EdgeTilePlan& plan, int32_t* v, const uint8_t* pixels, int32_t count, int32_t* e,
                     int32_t* s, int32_t* a) {
    if (plan.flip)
        for (int32_t i = 0; i < count; ++i) v[i] = 32768 - v[i];
    const bool grey = plan.glue.greySource;
    const uint16_t* px = reinterpret_cast<const uint16_t*>(pixels);
    for (int32_t i = 0; i < count; ++i, px += 4, e += 3, s += 3) {
        s[0] = px[0];
        s[1] = px[1];
        s[2] = px[2];
        a[i] = px[3];
        e[0] = RampLookup16(plan.ramp, v[i], 0);
        e[1] = RampLookup16(plan.ramp, v[i], 1);
        e[2] = RampLookup16(plan.ramp, v[i], 2);
        SpillOverRange(&e[0], &e[1], &e[2], 32768, grey);
    }
}

// Float images: the effect is computed on the 16-bit scale and stored as 0..1 without glue.
inline void FinishFloat(const EdgeTilePlan& plan, int32_t* v, const uint8_t* pixels, int32_t count, float* e,
                        float* a) {
    if (plan.flip)
        for (int32_t i = 0; i < count; ++i) v[i] = 32768 - v[i];
    const float* px = reinterpret_cast<const float*>(pixels);
    for (int32_t i = 0; i < count; ++i, px += 4, e += 3) {
        for (int32_t k = 0; k < 3; ++k) e[k] = float(RampLookup16(plan.ramp, v[i], k)) / 32768.0f;
        if (plan.glue.greySource) e[0] = GreyOfColourFloat(e[0], e[1], e[2]);
        a[i] = px[3];
    }
}

// Where the span that starts at output pixel (x0, y) goes.
inline GluePlace SpanPlace(const EdgeTilePlan& plan, int32_t x0, int32_t y) {
    GluePlace place;
    place.output = plan.output ? plan.output + int64_t(y) * plan.outputRowBytes + int64_t(x0) * plan.outputColumnBytes
                               : nullptr;
    place.maskX = x0;
    place.maskY = y;
    place.captureX = x0 + plan.tileLeft;
    place.captureY = y + plan.tileTop;
    place.outputColumnBytes = plan.outputColumnBytes;
    return place;
}

// The rows of the output rectangle at one pixel format: each row in spans, the step first for the whole span,
// then the finish, the glue and the store the plan chose.
template <int32_t kPixelBytes, typename Step>
void RunRows(const EdgeTilePlan& plan, Step step) {
    int32_t v[kSpan], e[3 * kSpan], s[3 * kSpan], a[kSpan];
    float ef[3 * kSpan], af[kSpan];
    const int32_t pixelBytes = plan.floatData ? plan.tilePixelBytes : kPixelBytes;
    for (int32_t y = 0; y < plan.rows; ++y) {
        const uint8_t* tileRow =
            plan.tilePixels + int64_t(y + kEdgeApron) * plan.tileRowBytes + int64_t(kEdgeApron) * plan.tilePixelBytes;
        const int64_t planeBase = int64_t(y + 1) * plan.planeRow + 1;
        for (int32_t x0 = 0; x0 < plan.columns; x0 += kSpan) {
            const int32_t n = plan.columns - x0 < kSpan ? plan.columns - x0 : kSpan;
            const uint8_t* px = tileRow + int64_t(x0) * pixelBytes;
            for (int32_t i = 0; i < n; ++i) v[i] = step(x0 + i, y, planeBase + x0 + i, px + int64_t(i) * pixelBytes);
            const GluePlace place = SpanPlace(plan, x0, y);
            if (plan.floatData) {
                FinishFloat(plan, v, px, n, ef, af);
                plan.storeFloat(plan.glue, place, ef, af, n);
                continue;
            }
            if constexpr (kPixelBytes == 4) Finish8(plan, v, px, n, e, s, a);
            else Finish16(plan, v, px, n, e, s, a);
            if (plan.glueSpan) plan.glueSpan(e, s, n, plan.glue.tentTable);
            plan.store(plan.glue, place, e, a, n);
        }
    }
}

// Runs step(x, y, p, pixel) -> v over every output pixel, p being the pixel's derivative-plane index and
// pixel its tile pixel (x + 41, y + 41), and finishes each pixel at the tile's format.
template <typename Step>
void RunKernelFrame(const EdgeTilePlan& plan, Step step) {
    if (plan.rows < 1 || plan.columns < 1) return;
    if (plan.eightBit) RunRows<4>(plan, step);
    else if (!plan.floatData) RunRows<8>(plan, step);
    else RunRows<16>(plan, step);
}

// Channels 0..2 of a tile pixel in the data's units (bytes, 16-bit values, or floats scaled to 32768).
inline void TileRGB(const EdgeTilePlan& plan, const uint8_t* px, int32_t rgb[3]) {
    if (plan.eightBit) {
        rgb[0] = px[0];
        rgb[1] = px[1];
        rgb[2] = px[2];
    } else if (!plan.floatData) {
        const uint16_t* p = reinterpret_cast<const uint16_t*>(px);
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
    } else {
        const float* p = reinterpret_cast<const float*>(px);
        for (int32_t k = 0; k < 3; ++k) {
            const float f = p[k] * 32768.0f;
            rgb[k] = f > 0.0f ? (f < 32768.0f ? int32_t(f) : 32768) : 0;
        }
    }
}

}  // namespace qf::edge_frame
