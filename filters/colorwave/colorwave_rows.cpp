#include "filters/colorwave/colorwave_rows.h"

#include "image/accessors.h"

namespace qf {

namespace {

// Mode 1 and every value outside 2..62 leave the effect as it is.
bool GluesNothing(int32_t mode) { return mode < 2 || mode > kGlueModeCount; }

struct Map8 {
    const ColorWavePlan& plan;
    int32_t operator()(int32_t c, int32_t v) const { return plan.sine[c][v]; }
};

struct Map16 {
    const ColorWavePlan& plan;
    int32_t operator()(int32_t c, int32_t v) const { return plan.deep[c][v < kDeepTop ? v : kDeepTop]; }
};

// The host render with nothing to glue: the mapped colour replaces the source, and the pixel's own
// transparency goes with it. No mapped value exceeds the format's maximum, so nothing spills.
template <bool kColour, typename Sample, typename Map>
void StoreRow(const ColorWavePlan& plan, const GluePlan& glue, const Sample* in, Sample* out, int32_t width, Map map) {
    const int64_t inStep = glue.inputStride;
    const int64_t outStep = glue.outputStride;
    for (int32_t x = 0; x < width; ++x) {
        const Sample* s = in + x * inStep;
        Sample* o = out + x * outStep;
        if constexpr (kColour) {
            o[0] = Sample(map(0, s[0]));
            o[1] = Sample(map(1, s[1]));
            o[2] = Sample(map(2, s[2]));
        } else {
            o[0] = Sample(GreyOfColour(map(0, s[0]), map(1, s[0]), map(2, s[0])));
        }
    }
    if (!glue.transparency) return;
    for (int32_t x = 0; x < width; ++x)
        out[x * outStep + glue.alphaIndex] = plan.inputAlpha >= 0 ? in[x * inStep + plan.inputAlpha] : Sample(glue.maximum);
}

// One mapped pixel on through the glue step: grey hosts reduce the colour, the mode glues it against the
// source s, and the target takes it with the pixel's own transparency.
void GlueAndStore(const GluePlan& glue, const GluePlace& place, int32_t e[3], const int32_t s[3], int32_t alpha) {
    if (glue.greySource) SpillOverRange(&e[0], &e[1], &e[2], glue.maximum, true);
    if (glue.depth == kGlueDepth8) ApplyGlueMode8(glue.glueMode, e, s, glue.tentTable);
    else ApplyGlueMode16(glue.glueMode, e, s);
    StoreGluedPixel(glue, place, e, alpha);
}

// Every other case, pixel by pixel through the glue step: the glue mode against the source, and for the
// preview the selection and the checkerboard.
template <typename Sample, typename Map>
void GlueRow(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const Sample* in, Sample* out, int32_t width,
             Map map) {
    const int64_t inStep = glue.inputStride;
    const int64_t outStep = glue.outputStride;
    const bool grey = glue.greySource;
    for (int32_t x = 0; x < width; ++x) {
        const Sample* p = in + x * inStep;
        const int32_t s[3] = {p[0], grey ? p[0] : p[1], grey ? p[0] : p[2]};
        int32_t e[3] = {map(0, s[0]), map(1, s[1]), map(2, s[2])};
        const int32_t alpha = plan.inputAlpha >= 0 ? p[plan.inputAlpha] : glue.maximum;
        GlueAndStore(glue, GluePlace{out + x * outStep, x, y, x, y}, e, s, alpha);
    }
}

template <typename Sample, typename Map>
void MapRow(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const Sample* in, Sample* out, int32_t width,
            Map map) {
    if (glue.target == kTargetHost && GluesNothing(glue.glueMode)) {
        if (glue.threeChannel && !glue.greySource) return StoreRow<true>(plan, glue, in, out, width, map);
        if (!glue.threeChannel && glue.greySource) return StoreRow<false>(plan, glue, in, out, width, map);
    }
    GlueRow(plan, glue, y, in, out, width, map);
}

float Unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

void StoreFloat(const ColorWavePlan& plan, const GluePlan& glue, const GluePlace& place, const float source[3],
                float alpha) {
    float e[3];
    for (int32_t c = 0; c < kWaveChannels; ++c) e[c] = FloatLookup(plan.sine[c], source[c]);
    if (glue.greySource) e[0] = GreyOfColourFloat(e[0], e[1], e[2]);
    StoreFloatPixel(glue, place, e, Unit(alpha));
}

}  // namespace

int32_t HostInputAlphaPlace(const HostFilterRecord* host) {
    const int32_t step = int32_t(host->inHiPlane) - host->inLoPlane + 1;
    const bool editable = host->filterCase == 4 || host->filterCase == 5;
    return editable && host->inLayerPlanes >= 0 && host->inLayerPlanes < step ? host->inLayerPlanes : -1;
}

void MapColorWaveRow8(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const uint8_t* in, uint8_t* out,
                      int32_t width) {
    MapRow(plan, glue, y, in, out, width, Map8{plan});
}

void MapColorWaveRow16(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const uint16_t* in, uint16_t* out,
                       int32_t width) {
    MapRow(plan, glue, y, in, out, width, Map16{plan});
}

void MapColorWaveRowFloat(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const float* in, float* out,
                          int32_t width) {
    const int64_t inStep = glue.inputStride;
    const int64_t outStep = glue.outputStride;
    for (int32_t x = 0; x < width; ++x) {
        const float* p = in + x * inStep;
        const float source[3] = {p[0], glue.greySource ? p[0] : p[1], glue.greySource ? p[0] : p[2]};
        const float alpha = plan.inputAlpha >= 0 ? p[plan.inputAlpha] : 1.0f;
        StoreFloat(plan, glue, GluePlace{out + x * outStep, x, y, x, y}, source, alpha);
    }
}

void MapColorWaveCaptureRow(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const ImageBuffer* capture,
                            int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const GluePlace place{nullptr, x, y, x, y};
        if (glue.depth == kGlueDepthFloat) {
            float p[4];
            GetPixelFloat(x, y, capture, 0, p);
            StoreFloat(plan, glue, place, p, p[3]);
            continue;
        }
        int32_t s[3], alpha;
        GetPixelAnyKind(x, y, capture, 0, &s[0], &s[1], &s[2], &alpha);
        int32_t e[3];
        for (int32_t c = 0; c < kWaveChannels; ++c)
            e[c] = glue.depth == kGlueDepth8 ? Map8{plan}(c, s[c] & 255) : Map16{plan}(c, s[c] < 0 ? 0 : s[c]);
        GlueAndStore(glue, place, e, s, alpha);
    }
}

}  // namespace qf
