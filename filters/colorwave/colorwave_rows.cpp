#include "filters/colorwave/colorwave_rows.h"

#include "ground/host_samples.h"

namespace qf {

namespace {

// Pixels handed to the glue and store functions at a time.
constexpr int32_t kSpan = 256;

// Mode 1 and every value outside 2..62 leave the effect as it is.
bool GluesNothing(int32_t mode) { return mode < 2 || mode > kGlueModeCount; }

// The place of a source pixel's transparency, -1 when the layer's may not be edited: the host lays out its
// input pixels as its output pixels, and an export's source row comes in the same layout.
int32_t InputAlphaPlace(const GluePlan& glue) {
    return glue.transparency && glue.alphaIndex < glue.inputStride ? glue.alphaIndex : -1;
}

// The maps hold their own copies of the table pointers: stores into the host's rows are byte copies, which may
// alias anything, and would otherwise make every pixel read the pointers again.
struct Map8 {
    const uint8_t* sine[kWaveChannels];
    explicit Map8(const ColorWavePlan& plan) : sine{plan.sine[0], plan.sine[1], plan.sine[2]} {}
    int32_t operator()(int32_t c, int32_t v) const { return sine[c][v]; }
};

struct Map16 {
    const uint16_t* deep[kWaveChannels];
    explicit Map16(const ColorWavePlan& plan) : deep{plan.deep[0], plan.deep[1], plan.deep[2]} {}
    int32_t operator()(int32_t c, int32_t v) const { return deep[c][v]; }
};

// The host render with nothing to glue: the mapped colour replaces the source, and the pixel's own
// transparency goes with it. No mapped value exceeds the format's maximum, so nothing spills. kStep is the
// samples per pixel of input and output when both have the usual count, else 0 (read from the plan).
template <int32_t kStep, bool kColour, typename Sample, typename Map>
void StoreRow(const GluePlan& glue, const uint8_t* in, uint8_t* out, int32_t width, Map map) {
    const int64_t inStep = kStep != 0 ? kStep : glue.inputStride;
    const int64_t outStep = kStep != 0 ? kStep : glue.outputStride;
    for (int32_t x = 0; x < width; ++x) {
        const int64_t s = x * inStep, o = x * outStep;
        if constexpr (kColour) {
            StoreSample(out, o, Sample(map(0, LoadSample<Sample>(in, s))));
            StoreSample(out, o + 1, Sample(map(1, LoadSample<Sample>(in, s + 1))));
            StoreSample(out, o + 2, Sample(map(2, LoadSample<Sample>(in, s + 2))));
        } else {
            const int32_t v = LoadSample<Sample>(in, s);
            StoreSample(out, o, Sample(GreyOfColour(map(0, v), map(1, v), map(2, v))));
        }
    }
    if (!glue.transparency) return;
    // Held in locals: the byte stores may alias the plan.
    const int32_t alphaAt = InputAlphaPlace(glue);
    const int64_t alphaIndex = glue.alphaIndex;
    const Sample full = Sample(glue.maximum);
    for (int32_t x = 0; x < width; ++x)
        StoreSample(out, x * outStep + alphaIndex, alphaAt >= 0 ? LoadSample<Sample>(in, x * inStep + alphaAt) : full);
}

template <bool kColour, typename Sample, typename Map>
void StoreRowOfSteps(const GluePlan& glue, const uint8_t* in, uint8_t* out, int32_t width, Map map) {
    constexpr int32_t kPlain = kColour ? 3 : 1;
    const bool same = glue.inputStride == glue.outputStride;
    if (same && glue.inputStride == kPlain && !glue.transparency)
        return StoreRow<kPlain, kColour, Sample>(glue, in, out, width, map);
    if (same && glue.inputStride == kPlain + 1) return StoreRow<kPlain + 1, kColour, Sample>(glue, in, out, width, map);
    StoreRow<0, kColour, Sample>(glue, in, out, width, map);
}

// Every other case, in spans through the glue and store functions the plan chose: the glue mode against the
// source, for the preview the selection and the checkerboard, for an export the capture image. load(x, s, e, a)
// gives pixel x's source, its mapped colour and its transparency.
template <typename Load>
void GlueRowInSpans(const GluePlan& glue, int32_t y, int32_t width, uint8_t* out, int64_t outColumnBytes, Load load) {
    const GlueSpanFunction glueSpan = GlueSpanFor(glue.depth, glue.glueMode);
    const StoreSpanFunction store = StoreSpanFor(glue);
    int32_t e[3 * kSpan], s[3 * kSpan], a[kSpan];
    for (int32_t first = 0; first < width; first += kSpan) {
        const int32_t n = width - first < kSpan ? width - first : kSpan;
        for (int32_t i = 0; i < n; ++i) {
            int32_t* pe = &e[3 * i];
            load(first + i, &s[3 * i], pe, &a[i]);
            // Grey hosts store one value; mapped colours never exceed the maximum, so nothing spills first.
            if (glue.greySource) pe[0] = GreyOfColour(pe[0], pe[1], pe[2]);
        }
        if (glueSpan != nullptr) glueSpan(e, s, n, glue.tentTable);
        store(glue, GluePlace{out ? out + first * outColumnBytes : nullptr, first, y, first, y, outColumnBytes}, e, a, n);
    }
}

template <typename Sample, typename Map>
void MapRow(const GluePlan& glue, int32_t y, const uint8_t* in, uint8_t* out, int32_t width, Map map) {
    if (glue.target == kTargetHost && GluesNothing(glue.glueMode)) {
        if (glue.threeChannel && !glue.greySource) return StoreRowOfSteps<true, Sample>(glue, in, out, width, map);
        if (!glue.threeChannel && glue.greySource) return StoreRowOfSteps<false, Sample>(glue, in, out, width, map);
    }
    const int64_t inStep = glue.inputStride;
    const bool grey = glue.greySource;
    const int32_t full = glue.maximum;
    const int32_t alphaAt = InputAlphaPlace(glue);
    GlueRowInSpans(glue, y, width, out, int64_t(glue.outputStride) * int64_t(sizeof(Sample)),
                   [&](int32_t x, int32_t* s, int32_t* e, int32_t* a) {
                       const int64_t p = x * inStep;
                       s[0] = LoadSample<Sample>(in, p);
                       s[1] = grey ? s[0] : LoadSample<Sample>(in, p + 1);
                       s[2] = grey ? s[0] : LoadSample<Sample>(in, p + 2);
                       for (int32_t c = 0; c < kWaveChannels; ++c) e[c] = map(c, s[c]);
                       *a = alphaAt >= 0 ? LoadSample<Sample>(in, p + alphaAt) : full;
                   });
}

float Unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Float data in spans, stored without glue; load(x, v, a) gives pixel x's three source values and its
// transparency.
template <typename Load>
void StoreFloatRowInSpans(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, int32_t width, uint8_t* out,
                          Load load) {
    const StoreFloatSpanFunction store = StoreFloatSpanFor(glue);
    const int64_t outColumnBytes = int64_t(glue.outputStride) * int64_t(sizeof(float));
    float e[3 * kSpan], a[kSpan];
    for (int32_t first = 0; first < width; first += kSpan) {
        const int32_t n = width - first < kSpan ? width - first : kSpan;
        for (int32_t i = 0; i < n; ++i) {
            float v[3];
            load(first + i, v, &a[i]);
            a[i] = Unit(a[i]);
            float* pe = &e[3 * i];
            for (int32_t c = 0; c < kWaveChannels; ++c) pe[c] = FloatLookup(plan.sine[c], v[c]);
            if (glue.greySource) pe[0] = GreyOfColourFloat(pe[0], pe[1], pe[2]);
        }
        uint8_t* place = out ? out + first * outColumnBytes : nullptr;
        store(glue, GluePlace{place, first, y, first, y, outColumnBytes}, e, a, n);
    }
}

}  // namespace

void PlanColorWaveRender(const int32_t* words, uint8_t sine[kWaveChannels][kSineEntries],
                         uint16_t (*deep)[kDeepEntries], ColorWavePlan* plan) {
    BuildColorWaveSineTables(words, sine);
    for (int32_t c = 0; c < kWaveChannels; ++c) {
        plan->sine[c] = sine[c];
        plan->deep[c] = deep != nullptr ? deep[c] : nullptr;
        if (deep != nullptr) BuildDeepTable(sine[c], deep[c]);
    }
}

void MapColorWaveRow8(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const uint8_t* in, uint8_t* out,
                      int32_t width) {
    MapRow<uint8_t>(glue, y, in, out, width, Map8(plan));
}

void MapColorWaveRow16(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const uint8_t* in, uint8_t* out,
                       int32_t width) {
    MapRow<uint16_t>(glue, y, in, out, width, Map16(plan));
}

void MapColorWaveRowFloat(const ColorWavePlan& plan, const GluePlan& glue, int32_t y, const uint8_t* in, uint8_t* out,
                          int32_t width) {
    const int64_t inStep = glue.inputStride;
    const bool grey = glue.greySource;
    const int32_t alphaAt = InputAlphaPlace(glue);
    StoreFloatRowInSpans(plan, glue, y, width, out, [&](int32_t x, float* v, float* a) {
        const int64_t p = x * inStep;
        v[0] = LoadSample<float>(in, p);
        v[1] = grey ? v[0] : LoadSample<float>(in, p + 1);
        v[2] = grey ? v[0] : LoadSample<float>(in, p + 2);
        *a = alphaAt >= 0 ? LoadSample<float>(in, p + alphaAt) : 1.0f;
    });
}

}  // namespace qf
