// The per-pixel glue-and-store step and the glue tables.
#include "blend/glue.h"

#include <emmintrin.h>

#include <algorithm>

#include "blend/ramps.h"
#include "ground/host_samples.h"
#include "ground/rects.h"
#include "image/accessors.h"
#include "image/run_images.h"

namespace qf {

namespace {

// Channels handed to the spill are bounded first: past 16 x M every spill already saturates the other
// channels, and the bound keeps the excess sums inside 32 bits (and NaN out of the integer conversion).
inline int32_t TruncEffect(float scaled, int32_t maximum) {
    // The bound is 16 times the format maximum, so for 8-bit data (maximum 255) any value above
    // 4080 becomes 4080; any value that is not greater than zero, NaN included, becomes 0 before
    // the integer conversion.
    double limit = 16.0 * double(maximum);
    double v = scaled;
    if (!(v > 0.0)) return 0;
    if (v > limit) return int32_t(limit);
    return int32_t(v);
}

// Alpha is stretched by 1.007, then capped at scale and truncated. For example, 254 * 1.007 =
// 255.78, which is capped to 255 on an 8-bit scale. Zero, negative and NaN inputs give 0.
inline int32_t AlphaToInteger(float scaledAlpha, float scale) {
    double a = double(scaledAlpha) * 1.007;
    if (!(a > 0.0)) return 0;
    if (a >= double(scale)) return int32_t(scale);
    return int32_t(a);
}

// Turns a 16-bit value on the 32768 scale into a byte, rounding by adding one before dropping
// seven bits. For example, 32768 gives 256, which is capped to 255, and 16384 gives 128.
inline int32_t Bring16To8(int32_t v) {
    int32_t r = ((v + 1) >> 7) & 511;
    return r < 255 ? r : 255;
}

// Writes a capture pixel only when a capture image exists. Eight-bit glue data goes in as is,
// 16-bit data is brought down to bytes when the capture holds 8-bit pixels, and is otherwise
// stored at 16 bits.
void StoreCaptureInteger(const GluePlan& plan, const GluePlace& place, const int32_t e[3], int32_t alpha) {
    ImageBuffer* capture = plan.capture;
    if (capture == nullptr) return;
    if (plan.depth == kGlueDepth8) {
        SetPixelRGBA8(place.captureX, place.captureY, capture, 0, e[0], e[1], e[2], alpha);
    } else if (capture->kind == kPixelGrey8 || capture->kind == kPixelRGBA8) {
        SetPixelRGBA8(place.captureX, place.captureY, capture, 0, Bring16To8(e[0]), Bring16To8(e[1]),
                      Bring16To8(e[2]), Bring16To8(alpha));
    } else {
        SetPixelRGBA16(place.captureX, place.captureY, capture, 0, e[0], e[1], e[2], alpha);
    }
}

// Float results go into an 8-bit capture through FloatToByteSqrt for all four channels, and are
// otherwise stored as floats unchanged.
void StoreCaptureFloat(const GluePlan& plan, const GluePlace& place, const float e[3], float alpha) {
    ImageBuffer* capture = plan.capture;
    if (capture == nullptr) return;
    if (capture->kind == kPixelGrey8 || capture->kind == kPixelRGBA8) {
        SetPixelRGBA8(place.captureX, place.captureY, capture, 0, FloatToByteSqrt(e[0]), FloatToByteSqrt(e[1]),
                      FloatToByteSqrt(e[2]), FloatToByteSqrt(alpha));
    } else {
        SetPixelRGBAFloat(place.captureX, place.captureY, capture, 0, e[0], e[1], e[2], alpha);
    }
}

// One glued integer pixel into the host's output or the preview; m is its selection value (preview only).
// Sixteen-bit previews weigh the selection out of 255, eight-bit ones out of 256 (a full selection shows the
// glued value exactly).
template <typename Sample, bool kPreview, bool kThree, bool kTransparency>
inline void StoreInteger(const GluePlan& plan, uint8_t* out, int32_t m, int32_t x, int32_t y, const int32_t* e,
                         int32_t alpha) {
    constexpr int32_t kChannels = kThree ? 3 : 1;
    if constexpr (kPreview) {
        if constexpr (sizeof(Sample) == 1) {
            // Lifting values above 127 by one maps 255 to 256, so a full selection takes all of
            // the glued value and none of the checkerboard, while 0 still shows only the
            // checkerboard.
            if (m > 127) m += 1;
            if constexpr (kTransparency) {
                // With transparency, the selection weight is scaled by alpha out of 256 and the
                // output alpha is set fully opaque, so transparency shows only through the
                // checkerboard mix.
                m = (m * alpha) >> 8;
                StoreSample<Sample>(out, plan.alphaIndex, 255);
            }
            const int32_t c = PreviewCheckerboard8(x, y);
            for (int k = 0; k < kChannels; ++k) StoreSample(out, k, Sample((m * e[k] + (256 - m) * c) >> 8));
        } else {
            if constexpr (kTransparency) {
                // Sixteen-bit alpha runs to 32768, so shifting by 15 scales the selection by
                // alpha, and the stored alpha is the full 32768.
                m = (m * alpha) >> 15;
                StoreSample<Sample>(out, plan.alphaIndex, 32768);
            }
            const int32_t c = PreviewCheckerboard16(x, y);
            for (int k = 0; k < kChannels; ++k) StoreSample(out, k, Sample((m * e[k] + (255 - m) * c) >> 8));
        }
    } else {
        for (int k = 0; k < kChannels; ++k) StoreSample(out, k, Sample(e[k]));
        if constexpr (kTransparency) StoreSample(out, plan.alphaIndex, Sample(alpha));
    }
}

template <bool kPreview, bool kThree, bool kTransparency>
inline void StoreFloat(const GluePlan& plan, uint8_t* out, int32_t m, int32_t x, int32_t y, const float* e,
                       float alpha) {
    constexpr int32_t kChannels = kThree ? 3 : 1;
    if constexpr (kPreview) {
        // The constant is 1/255, so a selection of 255 gives a weight of 1.
        float w = float(m * 0.003921568627451);
        if constexpr (kTransparency) {
            // With transparency, the weight itself is written as the preview's alpha, after being
            // multiplied by the effect alpha.
            w = w * alpha;
            StoreSample(out, plan.alphaIndex, w);
        }
        const float c = PreviewCheckerboardFloat(x, y);
        for (int k = 0; k < kChannels; ++k) StoreSample(out, k, w * e[k] + (1.0f - w) * c);
    } else {
        for (int k = 0; k < kChannels; ++k) StoreSample(out, k, e[k]);
        if constexpr (kTransparency) StoreSample(out, plan.alphaIndex, alpha);
    }
}

// The low bytes of count values, in order, sixteen at a time: what storing each as a byte keeps.
void StoreLowBytes(uint8_t* out, const int32_t* values, int32_t count) {
    // Masking to 0xFF first keeps both packs from saturating: the signed 32-to-16 pack and the
    // unsigned 16-to-8 pack see only 0..255, so each byte equals the low byte of its value (0x1234
    // is stored as 0x34). The tail loop gives the same result for the last count mod 16 values.
    const __m128i low = _mm_set1_epi32(0xFF);
    auto load = [&](int32_t i) {
        return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)), low);
    };
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i first = _mm_packs_epi32(load(i), load(i + 4));
        const __m128i second = _mm_packs_epi32(load(i + 8), load(i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(first, second));
    }
    for (; i < count; ++i) out[i] = uint8_t(values[i]);
}

template <typename Sample, bool kPreview, bool kThree, bool kTransparency>
void StoreSpan(const GluePlan& plan, const GluePlace& place, const int32_t* e, const int32_t* alpha, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(place.output);
    // Packed 8-bit colour pixels take the colours as they lie, three values a pixel.
    if constexpr (sizeof(Sample) == 1 && !kPreview && kThree && !kTransparency) {
        // This path writes 3 * count consecutive bytes, so it is taken only when pixels are
        // exactly three bytes apart. Any other layout falls through to the per-pixel loop.
        if (place.outputColumnBytes == 3) return StoreLowBytes(out, e, 3 * count);
    }
    // The empty row is what non-preview stores keep; for them m stays 0 and is never read.
    MaskRow row{nullptr, 0, -1};
    if constexpr (kPreview) row = MaskRowAt(plan.mask, place.maskY);
    // e always advances three values a pixel, even for one-channel output, which reads only e[0].
    for (int32_t i = 0; i < count; ++i, out += place.outputColumnBytes, e += 3) {
        const int32_t x = place.maskX + i;
        // Negative columns get a selection of 0 rather than a mask lookup.
        const int32_t m = kPreview && x >= 0 ? MaskRowValue(row, x) : 0;
        StoreInteger<Sample, kPreview, kThree, kTransparency>(plan, out, m, x, place.maskY, e, alpha[i]);
    }
}

template <bool kPreview, bool kThree, bool kTransparency>
void StoreFloatSpan(const GluePlan& plan, const GluePlace& place, const float* e, const float* alpha, int32_t count) {
    uint8_t* out = static_cast<uint8_t*>(place.output);
    MaskRow row{nullptr, 0, -1};
    if constexpr (kPreview) row = MaskRowAt(plan.mask, place.maskY);
    for (int32_t i = 0; i < count; ++i, out += place.outputColumnBytes, e += 3) {
        const int32_t x = place.maskX + i;
        const int32_t m = kPreview && x >= 0 ? MaskRowValue(row, x) : 0;
        StoreFloat<kPreview, kThree, kTransparency>(plan, out, m, x, place.maskY, e, alpha[i]);
    }
}

void StoreCaptureSpan(const GluePlan& plan, const GluePlace& place, const int32_t* e, const int32_t* alpha,
                      int32_t count) {
    GluePlace p = place;
    // The capture column advances by one for each pixel; every other field of place stays fixed.
    for (int32_t i = 0; i < count; ++i, ++p.captureX) StoreCaptureInteger(plan, p, e + 3 * i, alpha[i]);
}

void StoreCaptureFloatSpan(const GluePlan& plan, const GluePlace& place, const float* e, const float* alpha,
                           int32_t count) {
    GluePlace p = place;
    for (int32_t i = 0; i < count; ++i, ++p.captureX) StoreCaptureFloat(plan, p, e + 3 * i, alpha[i]);
}

// The eight stores of one sample type and the four of float data, by target, channels and transparency.
template <typename Sample>
StoreSpanFunction IntegerStoreFor(bool preview, bool three, bool transparency) {
    static constexpr StoreSpanFunction kStores[8] = {
        StoreSpan<Sample, false, false, false>, StoreSpan<Sample, false, false, true>,
        StoreSpan<Sample, false, true, false>,  StoreSpan<Sample, false, true, true>,
        StoreSpan<Sample, true, false, false>,  StoreSpan<Sample, true, false, true>,
        StoreSpan<Sample, true, true, false>,   StoreSpan<Sample, true, true, true>,
    };
    // The index packs preview, three channels and transparency as bits 4, 2 and 1. For example, a
    // preview with one channel and transparency picks entry 5, StoreSpan<Sample, true, false,
    // true>. The table order must follow this bit layout.
    return kStores[(preview ? 4 : 0) + (three ? 2 : 0) + (transparency ? 1 : 0)];
}

StoreFloatSpanFunction FloatStoreFor(bool preview, bool three, bool transparency) {
    static constexpr StoreFloatSpanFunction kStores[8] = {
        StoreFloatSpan<false, false, false>, StoreFloatSpan<false, false, true>, StoreFloatSpan<false, true, false>,
        StoreFloatSpan<false, true, true>,   StoreFloatSpan<true, false, false>, StoreFloatSpan<true, false, true>,
        StoreFloatSpan<true, true, false>,   StoreFloatSpan<true, true, true>,
    };
    // The same bit layout as the integer table, over the float stores.
    return kStores[(preview ? 4 : 0) + (three ? 2 : 0) + (transparency ? 1 : 0)];
}

// Host samples of one row from column x0, three values a pixel; grey data repeats its one value.
template <typename Sample, bool kGrey>
void LoadHostSamples(const uint8_t* row, int64_t stride, int32_t x0, int32_t* s, int32_t count) {
    // stride counts samples between pixels, so it is multiplied by the sample size to give bytes.
    // For example, 16-bit data with stride 4 steps 8 bytes a pixel.
    const uint8_t* in = row + int64_t(x0) * stride * int64_t(sizeof(Sample));
    for (int32_t i = 0; i < count; ++i, in += stride * int64_t(sizeof(Sample)), s += 3) {
        s[0] = LoadSample<Sample>(in, 0);
        s[1] = kGrey ? s[0] : LoadSample<Sample>(in, 1);
        s[2] = kGrey ? s[0] : LoadSample<Sample>(in, 2);
    }
}

// The output pixel x of the rendered area (the preview holds the whole area, the host's output one row).
inline void* OutputAt(const GluePlan& plan, int32_t x, int32_t y) {
    // A capture target or a missing output buffer has no host address, so the stores must not
    // dereference it.
    if (plan.target == kTargetCapture || plan.output == nullptr) return nullptr;
    // The bytes per sample are 1, 2 or 4 by depth. For example, 16-bit data with outputStride 4
    // puts pixel x = 10 at byte 80 of the row.
    const int32_t unit = plan.depth == kGlueDepth8 ? 1 : (plan.depth == kGlueDepth16 ? 2 : 4);
    const int64_t row = plan.target == kTargetPreview ? int64_t(y) * plan.outputRowBytes : 0;
    return plan.output + row + int64_t(x) * plan.outputStride * unit;
}

// The effect scaled, converted and spilled as the step does it: e and alpha in the format's integer scale.
inline void IntegerEffect(const GluePlan& plan, EffectColor* effect, int32_t e[3], int32_t* alpha) {
    // The effect is scaled in place, so after this call the caller's EffectColor holds values on
    // the format scale. Passing the same effect twice would scale it twice.
    effect->red *= plan.scale;
    effect->green *= plan.scale;
    effect->blue *= plan.scale;
    effect->alpha *= plan.scale;
    e[0] = TruncEffect(effect->red, plan.maximum);
    e[1] = TruncEffect(effect->green, plan.maximum);
    e[2] = TruncEffect(effect->blue, plan.maximum);
    *alpha = AlphaToInteger(effect->alpha, plan.scale);
    // Most effect colours are in range and need neither spill nor clamp.
    if (plan.greySource || e[0] > plan.maximum || e[1] > plan.maximum || e[2] > plan.maximum)
        SpillOverRange(&e[0], &e[1], &e[2], plan.maximum, plan.greySource);
}

inline void FloatEffect(const GluePlan& plan, EffectColor* effect, float e[3], float* alpha) {
    effect->red *= plan.scale;
    effect->green *= plan.scale;
    effect->blue *= plan.scale;
    effect->alpha *= plan.scale;
    // Float colours keep their range, unlike the integer path; only alpha is clamped to 0..1, with
    // NaN becoming 0.
    e[0] = effect->red;
    e[1] = effect->green;
    e[2] = effect->blue;
    float a = effect->alpha;
    if (!(a > 0.0f)) a = 0.0f;
    if (a > 1.0f) a = 1.0f;
    *alpha = a;
    // A grey source keeps a single grey value in e[0] and does not clamp the float colour
    // channels.
    if (plan.greySource) e[0] = GreyOfColourFloat(e[0], e[1], e[2]);
}

}  // namespace

// Only 32-bit samples count as float here, while HostGlueDepth treats every size other than 8 and
// 16 bits as float depth.
bool HostDataIsFloat(const HostFilterRecord* host) { return HostSampleBits(host) == 32; }

GlueDepth HostGlueDepth(const HostFilterRecord* host) {
    switch (HostSampleBits(host)) {
        case 8: return kGlueDepth8;
        case 16: return kGlueDepth16;
        default: return kGlueDepthFloat;
    }
}

int32_t FormatMaximum(const HostFilterRecord* host) {
    switch (HostGlueDepth(host)) {
        case kGlueDepth8: return kMaximum8;
        case kGlueDepth16: return kMaximum16;
        default: return kMaximumFloat;
    }
}

bool HostStoresThreeChannels(const HostFilterRecord* host) {
    return host->imageMode == kModeRGB || host->imageMode == kModeRGB48 || host->imageMode == kModeRGB96;
}

// Transparency is written only for filter cases 4 and 5.
bool HostTransparencyEditable(const HostFilterRecord* host) { return host->filterCase == 4 || host->filterCase == 5; }

void PlanGlue(FilterGlobals* globals, GluePlan* plan) {
    HostFilterRecord* host = globals->host;
    plan->depth = HostGlueDepth(host);
    plan->maximum = FormatMaximum(host);
    // The scale maps an effect value of 1.0 to 255 at 8 bits, to 32768 at 16 bits, and leaves
    // float data at 1.0.
    plan->scale = plan->depth == kGlueDepth8 ? 255.0f : (plan->depth == kGlueDepth16 ? 32768.0f : 1.0f);
    plan->inverseMaximum = float(1.0 / double(plan->maximum));
    plan->glueMode = Word(globals, kWordGlueMode);
    plan->target = Word(globals, kWordOutputTarget);
    plan->transparency = HostTransparencyEditable(host);
    plan->threeChannel = HostStoresThreeChannels(host);
    // Fewer than three host planes marks a grey source, which makes every integer effect pass
    // through the spill so that it becomes grey.
    plan->greySource = host->planes < 3;
    plan->alphaIndex = host->outLayerPlanes;
    // The input holds the planes from inLoPlane to inHiPlane, so a span of planes 0..3 gives a
    // stride of 4 samples a pixel.
    plan->inputStride = int32_t(host->inHiPlane) - int32_t(host->inLoPlane) + 1;
    plan->outputStride = host->planes;
    plan->tentTable = kGlueTentTable.data();
    const RunImages* images = ImagesOf(globals);
    plan->capture = images != nullptr ? images->captureImage : nullptr;
    plan->outputWidth = OutputWidth(globals);
    plan->outputHeight = OutputHeight(globals);
    plan->input = static_cast<const uint8_t*>(host->inData);
    plan->inputRowBytes = host->inRowBytes;
    plan->output = static_cast<uint8_t*>(host->outData);
    plan->outputRowBytes = host->outRowBytes;
    PlanMask(globals, &plan->mask);
}

void LoadSourceSpan(const GluePlan& plan, int32_t x0, int32_t y, int32_t* s, int32_t count) {
    // A capture target reads its source back from the capture image itself, and its alpha is
    // discarded.
    if (plan.target == kTargetCapture) {
        int32_t alphaIgnored = 0;
        for (int32_t i = 0; i < count; ++i, s += 3)
            GetPixelAnyKind(x0 + i, y, plan.capture, 0, &s[0], &s[1], &s[2], &alphaIgnored);
        return;
    }
    // The preview holds the whole area, the host's output target one row.
    const uint8_t* row = plan.input + (plan.target == kTargetPreview ? int64_t(y) * plan.inputRowBytes : 0);
    const int64_t stride = plan.inputStride;
    // Every depth other than 8 bits is read as 16-bit samples. Within this file it is called only
    // on integer paths, since float data returns before any source load.
    if (plan.depth == kGlueDepth8) {
        if (plan.greySource) LoadHostSamples<uint8_t, true>(row, stride, x0, s, count);
        else LoadHostSamples<uint8_t, false>(row, stride, x0, s, count);
    } else {
        if (plan.greySource) LoadHostSamples<uint16_t, true>(row, stride, x0, s, count);
        else LoadHostSamples<uint16_t, false>(row, stride, x0, s, count);
    }
}

namespace {

template <bool kGreySource>
inline void Spill(int32_t* r, int32_t* g, int32_t* b, int32_t maximum) {
    // Bits 1, 2 and 4 mark red, green and blue above the maximum. When none or all three are over,
    // there is no channel left to receive a spill, so only the clamp below applies.
    int32_t over = (*r > maximum ? 1 : 0) | (*g > maximum ? 2 : 0) | (*b > maximum ? 4 : 0);
    if (over != 0 && over != 7) {
        int32_t excess = (*r > maximum ? *r - maximum : 0) + (*g > maximum ? *g - maximum : 0) +
                         (*b > maximum ? *b - maximum : 0);
        // About 23 percent of the total excess spills (60/256). For example, with a maximum of 255
        // and (355, 100, 200), the excess is 100 and the spill is 23, so green and blue each get
        // 11, giving (355, 111, 211), and the clamp then makes red 255.
        int32_t spill = (excess * 60) >> 8;
        // One channel over: the other two share the spill, and an overflow of either passes to the other.
        auto share = [maximum, spill](int32_t* first, int32_t* second) {
            *first += spill >> 1;
            *second += spill >> 1;
            // This pass-on runs once each way, so a second overflow is left for the final clamp.
            if (*first > maximum) *second += *first - maximum;
            if (*second > maximum) *first += *second - maximum;
        };
        switch (over) {
            case 1: share(g, b); break;
            case 2: share(r, b); break;
            case 4: share(r, g); break;
            // With two channels over, the third channel takes the whole spill.
            case 3: *b += spill; break;
            case 5: *g += spill; break;
            case 6: *r += spill; break;
            default: break;
        }
    }
    // For a grey source, red becomes the grey of the spilled colour before clamping, and green and
    // blue are still clamped alongside it.
    if constexpr (kGreySource) *r = GreyOfColour(*r, *g, *b);
    if (*r > maximum) *r = maximum;
    if (*g > maximum) *g = maximum;
    if (*b > maximum) *b = maximum;
}

template <bool kGreySource>
void SpillSpan(int32_t* e, int32_t count, int32_t maximum) {
    for (int32_t i = 0; i < count; ++i, e += 3) Spill<kGreySource>(&e[0], &e[1], &e[2], maximum);
}

}  // namespace

void SpillOverRange(int32_t* r, int32_t* g, int32_t* b, int32_t maximum, bool greySource) {
    if (greySource) Spill<true>(r, g, b, maximum);
    else Spill<false>(r, g, b, maximum);
}

SpillSpanFunction SpillSpanFor(bool greySource) { return greySource ? SpillSpan<true> : SpillSpan<false>; }

StoreSpanFunction StoreSpanFor(const GluePlan& plan) {
    if (plan.target == kTargetCapture) return StoreCaptureSpan;
    const bool preview = plan.target == kTargetPreview;
    return plan.depth == kGlueDepth8 ? IntegerStoreFor<uint8_t>(preview, plan.threeChannel, plan.transparency)
                                     : IntegerStoreFor<uint16_t>(preview, plan.threeChannel, plan.transparency);
}

// This mirrors the fast-path condition in StoreSpan, so a caller can know in advance that an 8-bit
// colour row will be written as packed bytes.
bool StoresPackedColourBytes(const GluePlan& plan, int64_t outputColumnBytes) {
    return plan.depth == kGlueDepth8 && plan.target != kTargetCapture && plan.target != kTargetPreview &&
           plan.threeChannel && !plan.transparency && outputColumnBytes == 3;
}

StoreFloatSpanFunction StoreFloatSpanFor(const GluePlan& plan) {
    if (plan.target == kTargetCapture) return StoreCaptureFloatSpan;
    return FloatStoreFor(plan.target == kTargetPreview, plan.threeChannel, plan.transparency);
}

void StoreGluedPixel(const GluePlan& plan, const GluePlace& place, const int32_t e[3], int32_t alpha) {
    // Builds a one-pixel span through the same dispatch as whole spans, so single pixels and spans
    // are stored by the same code.
    StoreSpanFor(plan)(plan, place, e, &alpha, 1);
}

void StoreFloatPixel(const GluePlan& plan, const GluePlace& place, const float e[3], float alpha) {
    StoreFloatSpanFor(plan)(plan, place, e, &alpha, 1);
}

// An output that holds no pixel takes none: the host delivered no output, or an empty one.
inline bool NothingToStore(const GluePlan& plan) {
    // A capture target needs no host output pointer, while every other target does.
    return plan.outputWidth < 1 || plan.outputHeight < 1 || (plan.target != kTargetCapture && plan.output == nullptr);
}

void GlueStorePlanned(const GluePlan& plan, int32_t x, int32_t y, EffectColor* effect) {
    if (NothingToStore(plan)) return;
    // Clamp the coordinates to the output.
    if (x > plan.outputWidth - 1) x = plan.outputWidth - 1;
    if (x < 0) x = 0;
    if (y > plan.outputHeight - 1) y = plan.outputHeight - 1;
    if (y < 0) y = 0;
    const GluePlace place{OutputAt(plan, x, y), x, y, x, y};
    if (plan.depth == kGlueDepthFloat) {
        float e[3], a;
        FloatEffect(plan, effect, e, &a);
        StoreFloatPixel(plan, place, e, a);
        return;
    }
    int32_t s[3] = {0, 0, 0};
    // The source is loaded before the effect is converted, and the glue mode then combines the
    // effect e with the source s in place. The 8-bit modes also use the tent table.
    LoadSourceSpan(plan, x, y, s, 1);
    int32_t e[3], alpha;
    IntegerEffect(plan, effect, e, &alpha);
    if (plan.depth == kGlueDepth8) ApplyGlueMode8(plan.glueMode, e, s, plan.tentTable);
    else ApplyGlueMode16(plan.glueMode, e, s);
    StoreGluedPixel(plan, place, e, alpha);
}

void GlueStoreSpan(const GluePlan& plan, int32_t x0, int32_t y, EffectColor* effects, int32_t count) {
    // A span that reaches past the output is stored pixel by pixel, each clamped as the step clamps it.
    if (count < 1 || NothingToStore(plan)) return;
    // For an overrun span, every pixel past the edge is clamped onto the edge pixel, so later ones
    // overwrite earlier ones. For example, with width 100, x0 = 98 and count 4, the stores go to
    // 98, 99, 99 and 99.
    if (x0 < 0 || int64_t(x0) + count > plan.outputWidth) {
        for (int32_t i = 0; i < count; ++i) GlueStorePlanned(plan, x0 + i, y, &effects[i]);
        return;
    }
    // At this point the whole span lies within the row, so only y needs clamping.
    if (y > plan.outputHeight - 1) y = plan.outputHeight - 1;
    if (y < 0) y = 0;
    const int32_t unit = plan.depth == kGlueDepth8 ? 1 : (plan.depth == kGlueDepth16 ? 2 : 4);
    // Chunks of 256 keep the stack buffers at a fixed size (768 colour values, 256 alphas) for
    // spans of any length.
    constexpr int32_t kChunk = 256;
    if (plan.depth == kGlueDepthFloat) {
        const StoreFloatSpanFunction store = StoreFloatSpanFor(plan);
        float e[3 * kChunk], a[kChunk];
        for (int32_t first = 0; first < count; first += kChunk) {
            const int32_t n = count - first < kChunk ? count - first : kChunk;
            for (int32_t i = 0; i < n; ++i) FloatEffect(plan, &effects[first + i], &e[3 * i], &a[i]);
            const int32_t x = x0 + first;
            // The column step in bytes is the output stride times the sample size, the same
            // spacing OutputAt uses.
            store(plan, GluePlace{OutputAt(plan, x, y), x, y, x, y, int64_t(plan.outputStride) * unit}, e, a, n);
        }
        return;
    }
    const GlueSpanFunction glue = GlueSpanFor(plan.depth, plan.glueMode);
    const StoreSpanFunction store = StoreSpanFor(plan);
    int32_t e[3 * kChunk], s[3 * kChunk], a[kChunk];
    for (int32_t first = 0; first < count; first += kChunk) {
        const int32_t n = count - first < kChunk ? count - first : kChunk;
        const int32_t x = x0 + first;
        for (int32_t i = 0; i < n; ++i) IntegerEffect(plan, &effects[first + i], &e[3 * i], &a[i]);
        // A mode that leaves the effect as it is reads no source.
        if (glue != nullptr) {
            LoadSourceSpan(plan, x, y, s, n);
            // s is filled only when a glue function exists; a null glue leaves the effect values
            // as they are for the store.
            glue(e, s, n, plan.tentTable);
        }
        store(plan, GluePlace{OutputAt(plan, x, y), x, y, x, y, int64_t(plan.outputStride) * unit}, e, a, n);
    }
}

void GlueStorePixel(int32_t x, int32_t y, EffectColor* effect, FilterGlobals* globals) {
    // A fresh plan is built on every call, so per-pixel callers re-read the host and globals each
    // time. Calling PlanGlue once and then using GlueStorePlanned or GlueStoreSpan avoids this.
    GluePlan plan;
    PlanGlue(globals, &plan);
    GlueStorePlanned(plan, x, y, effect);
}

void StoreEffectPixel(int32_t x, int32_t y, EffectColor* effect, FilterGlobals* globals) {
    GlueStorePixel(x, y, effect, globals);
}

// The destination must hold as many ints as kGlueTentTable holds.
void FillGlueTentTable(int32_t* table) { std::copy(kGlueTentTable.begin(), kGlueTentTable.end(), table); }


void StorePackedPixel(int32_t x, int32_t y, void* base, int32_t rowStride, int32_t c0, uint8_t c1, uint8_t c2) {
    // rowStride is in bytes and x counts 4-byte pixels.
    uint8_t* row = static_cast<uint8_t*>(base) + int64_t(y) * rowStride;
    // c0 contributes only its low byte to the top byte, followed by c1 and c2, with 255 in the
    // lowest byte. The memory order of these bytes follows the platform's endianness.
    uint32_t* pixel = reinterpret_cast<uint32_t*>(row) + x;
    *pixel = (uint32_t(c0 & 255) << 24) | (uint32_t(c1) << 16) | (uint32_t(c2) << 8) | 255u;
}

}  // namespace qf
