// The emboss filter's pixel loops over plain arrays, written once: the heights of store pixels, the fold of
// gathered plane values, the light of a chunk of output pixels and the integer effects of light values.
// emboss_lanes.cpp builds them for the x86-64 baseline and emboss_lanes_avx2.cpp for AVX2. Everything here has
// internal linkage and calls nothing of outside linkage, so each file keeps its own copy compiled for its own
// instruction set and no AVX2 code can be reached from the baseline. Both give the same bits: integer
// arithmetic is exact, and the float arithmetic keeps its order with no fused multiply-add.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "filters/emboss/emboss_settings.h"

namespace qf {

// Output pixels lit at a time.
constexpr int32_t kEmbossChunk = 256;

// The store kinds the heights are read from: packed RGBA 8-bit words, RGBA 16-bit, RGBA float.
enum EmbossStoreKind : int32_t { kStoreRGBA8, kStoreRGBA16, kStoreFloat, kStoreKinds };
// count pixels of one store kind into plane values.
using HeightsFunction = void (*)(const void* pixels, int32_t count, uint16_t* out);
// count pixels of one store kind into the melt's heights: bytes from an 8-bit store, 16-bit values on the 16-bit
// scale from the others.
using SourceHeightsFunction = void (*)(const void* pixels, int32_t count, void* out);

struct EmbossLanes {
    // heights[kind][mode]: mode 1..4 and 6 the sources' heights, 0 (and 5) the fourth channel as it stands.
    HeightsFunction heights[kStoreKinds][7];
    // The same heights as the melt reads them (sourceHeights[kind][mode]).
    SourceHeightsFunction sourceHeights[kStoreKinds][7];
    // n gathered plane values as heights, folded with crease factor k, or as they are.
    void (*foldRow)(const uint16_t* raw, int32_t n, float k, float* out);
    void (*plainRow)(const uint16_t* raw, int32_t n, float* out);
    // The light values of n output pixels from three rows of folded heights: pixel i lies over column 2 + i,
    // or, given px, over column px[i] - c0. Each value is trunc(light x multiplier).
    void (*lightRow)(const float* above, const float* middle, const float* below, const int32_t* px, int32_t c0,
                     int32_t n, const EmbossLight& light, float multiplier, int32_t* values);
    // A light value as the glue step's integer effect: float(v) / divisor, scaled and truncated, nothing below 0
    // or above 16 x the maximum.
    void (*integerEffects)(const int32_t* values, int32_t n, float inverseDivisor, float scale, int32_t maximum,
                           int32_t* out);
};

const EmbossLanes& EmbossLanesBaseline();
// Only where platform::ProcessorHasAvx2().
const EmbossLanes& EmbossLanesAvx2();
// The widest the processor has.
const EmbossLanes& EmbossLanesForProcessor();

namespace {

// --- Heights ---

template <int32_t kMode, int32_t kMiddle>
inline int32_t Height(int32_t r, int32_t g, int32_t b) {
    if constexpr (kMode == 1) return (77 * r + 150 * g + 28 * b) >> 8;
    if constexpr (kMode == 2) return r;
    if constexpr (kMode == 3) return g;
    if constexpr (kMode == 4) return b;
    if constexpr (kMode == 6) {
        if constexpr (kMiddle == 128) return (r - kMiddle) * (g - kMiddle) * (b - kMiddle) / 16384 + kMiddle;
        // A host may deliver 16-bit samples above full scale; limited to it, no product leaves 32 bits.
        r = r < 2 * kMiddle ? r : 2 * kMiddle;
        g = g < 2 * kMiddle ? g : 2 * kMiddle;
        b = b < 2 * kMiddle ? b : 2 * kMiddle;
        return (r - kMiddle) * (g - kMiddle) / 16384 * (b - kMiddle) / 16384 + kMiddle;
    }
    return 0;
}

// A float sample on the 16-bit scale; what is not a number counts as 0.
inline int32_t FloatTo16(float v) {
    const float f = v * 32768.0f;
    return f > 0.0f ? (f < 32768.0f ? int32_t(f) : 32768) : 0;
}

// A height on the plane's scale, as the melt's copy of a row gives it: 256 h at 8 bits; 2 h on the 16-bit
// scale, full from 32767 on.
inline uint16_t PlaneValue8(int32_t h) { return uint16_t((h & 255) * 256); }
inline uint16_t PlaneValue16(int32_t h) { return h >= 32767 ? 65535 : uint16_t(h < 0 ? 0 : 2 * h); }

// The plane value a mode makes of one pixel; the fourth channel as it stands for mode 0.
template <int32_t kMode>
inline uint16_t PlaneValueOf(uint32_t w) {
    if constexpr (kMode == 0) return PlaneValue8(int32_t(w & 255));
    return PlaneValue8(Height<kMode, 128>(int32_t(w >> 24), int32_t((w >> 16) & 255), int32_t((w >> 8) & 255)));
}
template <int32_t kMode>
inline uint16_t PlaneValueOf(const uint16_t* p) {
    if constexpr (kMode == 0) return PlaneValue16(p[3]);
    return PlaneValue16(Height<kMode, 16384>(p[0], p[1], p[2]));
}
template <int32_t kMode>
inline uint16_t PlaneValueOf(const float* p) {
    if constexpr (kMode == 0) return PlaneValue16(FloatTo16(p[3]));
    return PlaneValue16(Height<kMode, 16384>(FloatTo16(p[0]), FloatTo16(p[1]), FloatTo16(p[2])));
}

template <int32_t kMode>
void HeightsRGBA8(const void* pixels, int32_t count, uint16_t* __restrict out) {
    const uint32_t* __restrict p = static_cast<const uint32_t*>(pixels);
    for (int32_t i = 0; i < count; ++i) out[i] = PlaneValueOf<kMode>(p[i]);
}
template <int32_t kMode>
void HeightsRGBA16(const void* pixels, int32_t count, uint16_t* __restrict out) {
    const uint16_t* __restrict p = static_cast<const uint16_t*>(pixels);
    for (int32_t i = 0; i < count; ++i) out[i] = PlaneValueOf<kMode>(p + 4 * i);
}
template <int32_t kMode>
void HeightsFloat(const void* pixels, int32_t count, uint16_t* __restrict out) {
    const float* __restrict p = static_cast<const float*>(pixels);
    for (int32_t i = 0; i < count; ++i) out[i] = PlaneValueOf<kMode>(p + 4 * i);
}

// The height a mode makes of one pixel as the melt reads it; the fourth channel as it stands for mode 0.
template <int32_t kMode>
inline uint8_t SourceHeightOf(uint32_t w) {
    if constexpr (kMode == 0) return uint8_t(w & 255);
    return uint8_t(Height<kMode, 128>(int32_t(w >> 24), int32_t((w >> 16) & 255), int32_t((w >> 8) & 255)) & 255);
}
template <int32_t kMode>
inline uint16_t SourceHeightOf(const uint16_t* p) {
    if constexpr (kMode == 0) return p[3];
    return uint16_t(Height<kMode, 16384>(p[0], p[1], p[2]));
}
template <int32_t kMode>
inline uint16_t SourceHeightOf(const float* p) {
    if constexpr (kMode == 0) return uint16_t(FloatTo16(p[3]));
    return uint16_t(Height<kMode, 16384>(FloatTo16(p[0]), FloatTo16(p[1]), FloatTo16(p[2])));
}

template <int32_t kMode>
void SourceHeightsRGBA8(const void* pixels, int32_t count, void* out) {
    const uint32_t* __restrict p = static_cast<const uint32_t*>(pixels);
    uint8_t* __restrict q = static_cast<uint8_t*>(out);
    for (int32_t i = 0; i < count; ++i) q[i] = SourceHeightOf<kMode>(p[i]);
}
template <int32_t kMode>
void SourceHeightsRGBA16(const void* pixels, int32_t count, void* out) {
    const uint16_t* __restrict p = static_cast<const uint16_t*>(pixels);
    uint16_t* __restrict q = static_cast<uint16_t*>(out);
    for (int32_t i = 0; i < count; ++i) q[i] = SourceHeightOf<kMode>(p + 4 * i);
}
template <int32_t kMode>
void SourceHeightsFloat(const void* pixels, int32_t count, void* out) {
    const float* __restrict p = static_cast<const float*>(pixels);
    uint16_t* __restrict q = static_cast<uint16_t*>(out);
    for (int32_t i = 0; i < count; ++i) q[i] = SourceHeightOf<kMode>(p + 4 * i);
}

// --- The fold and the light ---

inline float Lesser(float a, float b) { return b < a ? b : a; }

// The fold of a height h (0..255) with the crease factor k (1..6): t = h k / 512, f = 2 (t - floor t), folded
// back at 1, times 256. Factor 1 leaves every height as it is. t is never negative, so its floor is its
// truncation, and the fold back is the smaller of f and 2 - f: both are what the vector units have.
inline float FoldHeight(float h, float k) {
    const float t = h * k * (1.0f / 512.0f);
    const float f = 2.0f * (t - float(int32_t(t)));
    return 256.0f * Lesser(f, 2.0f - f);
}
// The height of a plane value v: v / 256, limited to 255.
inline float PlaneHeight(uint16_t v) { return Lesser(float(v) * (1.0f / 256.0f), 255.0f); }

void FoldRowLanes(const uint16_t* __restrict raw, int32_t n, float k, float* __restrict out) {
    for (int32_t c = 0; c < n; ++c) out[c] = FoldHeight(PlaneHeight(raw[c]), k);
}
void PlainRowLanes(const uint16_t* __restrict raw, int32_t n, float* __restrict out) {
    for (int32_t c = 0; c < n; ++c) out[c] = PlaneHeight(raw[c]);
}

// 1 / sqrt(x): the root in single precision, the division the double quotient rounded to single. A quotient
// of two singles rounded to double (53 bits) and then to single (24) never differs from the quotient rounded
// to single at once (53 >= 2 x 24 + 1), so the division runs in single precision, many to a vector.
inline float InverseSqrt(float x) { return 1.0f / std::sqrt(x); }

// The gradients (left column minus right, row below minus row above, times the level's scale), then the light
// in plain loops over arrays, each a vector loop: lz for a flat surface, 0 for one facing away, else the cosine
// between the light and the normal (gx, gy, K) times 255.9.
template <bool kIdentity>
void LightRowLanes(const float* above, const float* middle, const float* below, const int32_t* px, int32_t c0,
                   int32_t n, const EmbossLight& lightIn, float multiplier, int32_t* __restrict values) {
    const EmbossLight light = lightIn;
    const float g = light.gradientScale;
    float gx[kEmbossChunk], gy[kEmbossChunk], numerator[kEmbossChunk], lit[kEmbossChunk];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = kIdentity ? i + 2 : px[i] - c0, left = c - 1, right = c + 1;
        gx[i] = above[left] + middle[left] + below[left] - above[right] - middle[right] - below[right];
        gy[i] = below[left] + below[c] + below[right] - above[left] - above[c] - above[right];
        gx[i] *= g;
        gy[i] *= g;
    }
    for (int32_t i = 0; i < n; ++i) {
        numerator[i] = light.ly * gy[i] + light.lx * gx[i] + light.lzk;
        lit[i] = numerator[i] * InverseSqrt(gy[i] * gy[i] + gx[i] * gx[i] + light.k2);
    }
    for (int32_t i = 0; i < n; ++i) {
        const float facing = numerator[i] < 0.0f ? 0.0f : lit[i];
        const bool flat = (gx[i] == 0.0f) & (gy[i] == 0.0f);
        values[i] = int32_t((flat ? light.lz : facing) * multiplier);
    }
}

void IntegerEffectsLanes(const int32_t* __restrict values, int32_t n, float inverseDivisor, float scale,
                         int32_t maximum, int32_t* __restrict out) {
    const float limit = float(16 * maximum);
    for (int32_t i = 0; i < n; ++i) {
        float f = float(values[i]) * inverseDivisor;
        f *= scale;
        // Truncated after the limit (exact in single precision), kept only above 0.
        const int32_t whole = int32_t(Lesser(f, limit));
        out[i] = f > 0.0f ? whole : 0;
    }
}

void LightRowAny(const float* above, const float* middle, const float* below, const int32_t* px, int32_t c0,
                 int32_t n, const EmbossLight& light, float multiplier, int32_t* values) {
    if (px == nullptr) return LightRowLanes<true>(above, middle, below, px, c0, n, light, multiplier, values);
    LightRowLanes<false>(above, middle, below, px, c0, n, light, multiplier, values);
}

// Mode 5, the colour source, makes no height of its own: its entries read the fourth channel.
template <int32_t kMode>
constexpr int32_t kLaneMode = kMode == 5 ? 0 : kMode;

template <int32_t... kMode>
constexpr void FillHeights(EmbossLanes& lanes, std::integer_sequence<int32_t, kMode...>) {
    ((lanes.heights[kStoreRGBA8][kMode] = HeightsRGBA8<kLaneMode<kMode>>), ...);
    ((lanes.heights[kStoreRGBA16][kMode] = HeightsRGBA16<kLaneMode<kMode>>), ...);
    ((lanes.heights[kStoreFloat][kMode] = HeightsFloat<kLaneMode<kMode>>), ...);
    ((lanes.sourceHeights[kStoreRGBA8][kMode] = SourceHeightsRGBA8<kLaneMode<kMode>>), ...);
    ((lanes.sourceHeights[kStoreRGBA16][kMode] = SourceHeightsRGBA16<kLaneMode<kMode>>), ...);
    ((lanes.sourceHeights[kStoreFloat][kMode] = SourceHeightsFloat<kLaneMode<kMode>>), ...);
}

constexpr EmbossLanes MakeEmbossLanes() {
    EmbossLanes lanes{};
    FillHeights(lanes, std::make_integer_sequence<int32_t, 7>{});
    lanes.foldRow = FoldRowLanes;
    lanes.plainRow = PlainRowLanes;
    lanes.lightRow = LightRowAny;
    lanes.integerEffects = IntegerEffectsLanes;
    return lanes;
}

}  // namespace

}  // namespace qf
