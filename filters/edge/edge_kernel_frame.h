// The frame every edge-style kernel shares: the loop over the tile's output rectangle and the finish of each
// row (flip, ramp, spill, glue, store). The format is chosen once per tile, the spill, glue and store once
// per tile by the plan, and at 8 bits the whole finish of every edge value once per tile; the style step is
// inlined.
// Private to the edge filter's kernel files.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "blend/glue.h"
#include "blend/ramps.h"
#include "filters/edge/edge_kernels.h"
#include "filters/edge/gaussian.h"

namespace qf::edge_frame {

// Pixels per span: a row is finished, glued and stored in spans of this many.
constexpr int32_t kSpan = kEdgeSpanPixels;

// The finished effect of every 8-bit edge value, made once per tile: the plan's value map, the flip, the ramp
// and the spill; each entry padded to four values, so one vector move copies it.
inline void FinishTable8(const EdgeTilePlan& plan, int32_t table[256][4]) {
    int32_t spilled[256][3];
    for (int32_t v = 0; v < 256; ++v) {
        const int32_t mapped = plan.valueMap8 ? plan.valueMap8[v] : v;
        const uint8_t* entry = plan.ramp->entries[plan.flip ? 255 - mapped : mapped];
        for (int32_t k = 0; k < 3; ++k) spilled[v][k] = entry[k];
    }
    plan.spill(&spilled[0][0], 256, 255);
    for (int32_t v = 0; v < 256; ++v) {
        for (int32_t k = 0; k < 3; ++k) table[v][k] = spilled[v][k];
        table[v][3] = 0;
    }
}

// The finish of a span of edge values v (0..255) of tile pixels px (red, green, blue, alpha bytes): the
// finished effect into e (three values a pixel, with room for one value more at the end), the pixel's own alpha
// into a.
inline void Finish8(const int32_t (*table)[4], const int32_t* v, const uint8_t* px, int32_t count, int32_t* e,
                    int32_t* a) {
    for (int32_t i = 0; i < count; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(e + 3 * i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(table[v[i]])));
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i),
                         _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 4 * i)), 24));
    for (; i < count; ++i) a[i] = px[4 * i + 3];
}

// The same for edge values 0..32768 of four 16-bit values a pixel. The pixel keeps its own transparency, as at
// 8 bits: an opaque effect alpha would make a layer's transparent pixels opaque.
inline void Finish16(const EdgeTilePlan& plan, int32_t* v, const uint8_t* pixels, int32_t count, int32_t* e,
                     int32_t* a) {
    if (plan.flip)
        for (int32_t i = 0; i < count; ++i) v[i] = 32768 - v[i];
    const uint16_t* px = reinterpret_cast<const uint16_t*>(pixels);
    for (int32_t i = 0; i < count; ++i, px += 4) {
        RampLookup16Colour(plan.ramp, v[i], e + 3 * i);
        a[i] = px[3];
    }
    plan.spill(e, count, 32768);
}

// The glue's sources of a span of tile pixels: channels 0..2 (an 8-bit grey source repeats channel 0).
inline void Sources8(const EdgeTilePlan& plan, const uint8_t* px, int32_t count, int32_t* s) {
    if (plan.colourSource) {
        for (int32_t i = 0; i < count; ++i, px += 4, s += 3) {
            s[0] = px[0];
            s[1] = px[1];
            s[2] = px[2];
        }
    } else {
        for (int32_t i = 0; i < count; ++i, px += 4, s += 3) s[0] = s[1] = s[2] = px[0];
    }
}
inline void Sources16(const uint8_t* pixels, int32_t count, int32_t* s) {
    const uint16_t* px = reinterpret_cast<const uint16_t*>(pixels);
    for (int32_t i = 0; i < count; ++i, px += 4, s += 3) {
        s[0] = px[0];
        s[1] = px[1];
        s[2] = px[2];
    }
}

// Float images: the effect is computed on the 16-bit scale and stored as 0..1 without glue.
inline void FinishFloat(const EdgeTilePlan& plan, int32_t* v, const uint8_t* pixels, int32_t count, float* e,
                        float* a) {
    if (plan.flip)
        for (int32_t i = 0; i < count; ++i) v[i] = 32768 - v[i];
    const float* px = reinterpret_cast<const float*>(pixels);
    for (int32_t i = 0; i < count; ++i, px += 4, e += 3) {
        int32_t c[3];
        RampLookup16Colour(plan.ramp, v[i], c);
        for (int32_t k = 0; k < 3; ++k) e[k] = float(c[k]) / 32768.0f;
        if (plan.glue.greySource) e[0] = GreyOfColourFloat(e[0], e[1], e[2]);
        a[i] = px[3];
    }
}

// Where the span that starts at output pixel (x0, y) goes.
inline GluePlace SpanPlace(const EdgeTilePlan& plan, int32_t x0, int32_t y) {
    GluePlace place;
    place.output = plan.output ? plan.output + int64_t(y) * plan.outputRowBytes + int64_t(x0) * plan.outputColumnBytes
                               : nullptr;
    place.maskX = x0 + plan.tileLeft;
    place.maskY = y + plan.tileTop;
    place.captureX = x0 + plan.tileLeft;
    place.captureY = y + plan.tileTop;
    place.outputColumnBytes = plan.outputColumnBytes;
    return place;
}

// The rows of an 8-bit output rectangle whose store keeps packed colour bytes and whose glue leaves the effect as
// it is: each edge value's finished bytes copied straight to the output, four at a time but for the row's last
// pixel, whose fourth byte would lie past it.
template <typename SpanStep>
void RunPackedRows(const EdgeTilePlan& plan, const int32_t (*finished)[4], SpanStep step) {
    uint8_t bytes[256][4];
    for (int32_t v = 0; v < 256; ++v)
        for (int32_t k = 0; k < 4; ++k) bytes[v][k] = uint8_t(finished[v][k]);
    int32_t v[kSpan];
    for (int32_t y = 0; y < plan.rows; ++y) {
        const uint8_t* tileRow =
            plan.tilePixels + int64_t(y + kEdgeApron) * plan.tileRowBytes + int64_t(kEdgeApron) * plan.tilePixelBytes;
        const int64_t planeBase = int64_t(y + 1) * plan.planeRow + 1;
        uint8_t* out = plan.output + int64_t(y) * plan.outputRowBytes;
        for (int32_t x0 = 0; x0 < plan.columns; x0 += kSpan) {
            const int32_t n = plan.columns - x0 < kSpan ? plan.columns - x0 : kSpan;
            step(x0, y, planeBase + x0, tileRow + int64_t(x0) * 4, 4, n, v);
            uint8_t* o = out + int64_t(x0) * 3;
            const int32_t whole = x0 + n == plan.columns ? n - 1 : n;
            for (int32_t i = 0; i < whole; ++i) std::memcpy(o + 3 * i, bytes[v[i]], 4);
            if (whole < n) std::memcpy(o + 3 * (n - 1), bytes[v[n - 1]], 3);
        }
    }
}

// The rows of the output rectangle at one pixel format: each row in spans, the step first for the whole span,
// then the finish, the glue and the store the plan chose.
template <int32_t kPixelBytes, typename SpanStep>
void RunRows(const EdgeTilePlan& plan, SpanStep step) {
    int32_t v[kSpan], e[3 * kSpan + 1], s[3 * kSpan], a[kSpan];
    float ef[3 * kSpan], af[kSpan];
    int32_t finished8[256][4];
    if constexpr (kPixelBytes == 4) {
        FinishTable8(plan, finished8);
        if (plan.output && !plan.glueSpan && StoresPackedColourBytes(plan.glue, plan.outputColumnBytes))
            return RunPackedRows(plan, finished8, step);
    }
    const int32_t pixelBytes = plan.floatData ? plan.tilePixelBytes : kPixelBytes;
    for (int32_t y = 0; y < plan.rows; ++y) {
        const uint8_t* tileRow =
            plan.tilePixels + int64_t(y + kEdgeApron) * plan.tileRowBytes + int64_t(kEdgeApron) * plan.tilePixelBytes;
        const int64_t planeBase = int64_t(y + 1) * plan.planeRow + 1;
        for (int32_t x0 = 0; x0 < plan.columns; x0 += kSpan) {
            const int32_t n = plan.columns - x0 < kSpan ? plan.columns - x0 : kSpan;
            const uint8_t* px = tileRow + int64_t(x0) * pixelBytes;
            step(x0, y, planeBase + x0, px, pixelBytes, n, v);
            const GluePlace place = SpanPlace(plan, x0, y);
            if (plan.floatData) {
                FinishFloat(plan, v, px, n, ef, af);
                plan.storeFloat(plan.glue, place, ef, af, n);
                continue;
            }
            if constexpr (kPixelBytes == 4) Finish8(finished8, v, px, n, e, a);
            else Finish16(plan, v, px, n, e, a);
            if (plan.glueSpan) {
                if constexpr (kPixelBytes == 4) Sources8(plan, px, n, s);
                else Sources16(px, n, s);
                plan.glueSpan(e, s, n, plan.glue.tentTable);
            }
            plan.store(plan.glue, place, e, a, n);
        }
    }
}

// Runs step(x0, y, p0, pixels, pixelBytes, count, v) over every span of output pixels (x0 .. x0 + count - 1,
// row y), p0 being the first pixel's derivative-plane index and pixels its tile pixel (x0 + 41, y + 41); the
// step writes the span's edge values to v. Each span is then finished at the tile's format.
template <typename SpanStep>
void RunSpanFrame(const EdgeTilePlan& plan, SpanStep step) {
    if (plan.rows < 1 || plan.columns < 1) return;
    if (plan.eightBit) RunRows<4>(plan, step);
    else if (!plan.floatData) RunRows<8>(plan, step);
    else RunRows<16>(plan, step);
}

// Runs step(x, y, p, pixel) -> v over every output pixel, p being the pixel's derivative-plane index and
// pixel its tile pixel (x + 41, y + 41), and finishes each pixel at the tile's format.
template <typename Step>
void RunKernelFrame(const EdgeTilePlan& plan, Step step) {
    RunSpanFrame(plan, [&step](int32_t x0, int32_t y, int64_t p0, const uint8_t* px, int32_t pixelBytes,
                               int32_t count, int32_t* v) {
        for (int32_t i = 0; i < count; ++i) v[i] = step(x0 + i, y, p0 + i, px + int64_t(i) * pixelBytes);
    });
}

// The magnitude over divisor of every derivative entry the tile's 3 x 3 windows read (plane rows and columns 0
// to rows + 1 and columns + 1), each computed once, into the first scratch plane.
inline const double* TileMagnitudes(const EdgeTilePlan& plan, double divisor) {
    ComputeMagnitudes(plan.dx, plan.dy, plan.planeRow, plan.rows + 2, plan.columns + 2, divisor, plan.scratch[0]);
    return plan.scratch[0];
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
