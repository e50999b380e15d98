// The frame every edge-style kernel shares: the loop over the tile's output rectangle and the per-pixel
// finish (flip, ramp, spill, glue, store). The format is chosen once per tile; the style step is inlined.
// Private to the edge filter's kernel files.
#pragma once

#include <cstdint>

#include "blend/glue.h"
#include "blend/ramps.h"
#include "filters/edge/edge_kernels.h"

namespace qf::edge_frame {

inline GluePlace PlaceOf(const EdgeTilePlan& plan, int32_t x, int32_t y) {
    GluePlace place;
    place.output = plan.output ? plan.output + int64_t(y) * plan.outputRowBytes + int64_t(x) * plan.outputColumnBytes
                               : nullptr;
    place.maskX = x;
    place.maskY = y;
    place.captureX = x + plan.tileLeft;
    place.captureY = y + plan.tileTop;
    return place;
}

// v is the edge value 0..255; px the tile pixel (red, green, blue, alpha bytes).
inline void Finish8(const EdgeTilePlan& plan, int32_t x, int32_t y, int32_t v, const uint8_t* px) {
    int32_t s[3];
    if (plan.colourSource) {
        s[0] = px[0];
        s[1] = px[1];
        s[2] = px[2];
    } else {
        s[0] = s[1] = s[2] = px[0];
    }
    const int32_t alpha = px[3];
    if (plan.flip) v = 255 - v;
    const uint8_t* entry = plan.ramp->entries[v];
    int32_t e[3] = {entry[0], entry[1], entry[2]};
    SpillOverRange(&e[0], &e[1], &e[2], 255, plan.glue.greySource);
    ApplyGlueMode8(plan.glue.glueMode, e, s, plan.glue.tentTable);
    StoreGluedPixel(plan.glue, PlaceOf(plan, x, y), e, alpha);
}

// v is the edge value 0..32768; px the tile pixel as four 16-bit values. The pixel keeps its own
// transparency, as at 8 bits: an opaque effect alpha would make a layer's transparent pixels opaque.
inline void Finish16(const EdgeTilePlan& plan, int32_t x, int32_t y, int32_t v, const uint16_t* px) {
    const int32_t s[3] = {px[0], px[1], px[2]};
    if (plan.flip) v = 32768 - v;
    int32_t e[3] = {RampLookup16(plan.ramp, v, 0), RampLookup16(plan.ramp, v, 1), RampLookup16(plan.ramp, v, 2)};
    SpillOverRange(&e[0], &e[1], &e[2], 32768, plan.glue.greySource);
    ApplyGlueMode16(plan.glue.glueMode, e, s);
    StoreGluedPixel(plan.glue, PlaceOf(plan, x, y), e, px[3]);
}

// Float images: the effect is computed on the 16-bit scale and stored as 0..1 without glue.
inline void FinishFloat(const EdgeTilePlan& plan, int32_t x, int32_t y, int32_t v, const float* px) {
    if (plan.flip) v = 32768 - v;
    float e[3];
    for (int32_t k = 0; k < 3; ++k) e[k] = float(RampLookup16(plan.ramp, v, k)) / 32768.0f;
    if (plan.glue.greySource) e[0] = GreyOfColourFloat(e[0], e[1], e[2]);
    StoreFloatPixel(plan.glue, PlaceOf(plan, x, y), e, px[3]);
}

// Runs step(x, y, p, pixel) -> v over every output pixel, p being the pixel's derivative-plane index and
// pixel its tile pixel (x + 41, y + 41), and finishes each pixel at the tile's format.
template <typename Step>
void RunKernelFrame(const EdgeTilePlan& plan, Step step) {
    if (plan.rows < 1 || plan.columns < 1) return;
    for (int32_t y = 0; y < plan.rows; ++y) {
        const uint8_t* tileRow = plan.tilePixels + int64_t(y + 41) * plan.tileRowBytes + 41 * plan.tilePixelBytes;
        const int64_t planeBase = int64_t(y + 1) * plan.planeRow + 1;
        if (plan.eightBit) {
            for (int32_t x = 0; x < plan.columns; ++x) {
                const uint8_t* px = tileRow + int64_t(x) * 4;
                Finish8(plan, x, y, step(x, y, planeBase + x, px), px);
            }
        } else if (!plan.floatData) {
            for (int32_t x = 0; x < plan.columns; ++x) {
                const uint8_t* px = tileRow + int64_t(x) * 8;
                Finish16(plan, x, y, step(x, y, planeBase + x, px), reinterpret_cast<const uint16_t*>(px));
            }
        } else {
            for (int32_t x = 0; x < plan.columns; ++x) {
                const uint8_t* px = tileRow + int64_t(x) * plan.tilePixelBytes;
                FinishFloat(plan, x, y, step(x, y, planeBase + x, px), reinterpret_cast<const float*>(px));
            }
        }
    }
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
