// The per-pixel glue-and-store step and the glue tables.
#include "blend/glue.h"

#include "blend/ramps.h"
#include "image/accessors.h"
#include "shell/rects.h"

namespace qf {

namespace {

// Channels handed to the spill are bounded first: past 16 x M every spill already saturates the other
// channels, and the bound keeps the excess sums inside 32 bits (and NaN out of the integer conversion).
inline int32_t TruncEffect(float scaled, int32_t maximum) {
    double limit = 16.0 * double(maximum);
    double v = scaled;
    if (!(v > 0.0)) return 0;
    if (v > limit) return int32_t(limit);
    return int32_t(v);
}

inline int32_t AlphaToInteger(float scaledAlpha, float scale) {
    double a = double(scaledAlpha) * 1.007;
    if (!(a > 0.0)) return 0;
    if (a >= double(scale)) return int32_t(scale);
    return int32_t(a);
}

inline int32_t Bring16To8(int32_t v) {
    int32_t r = ((v + 1) >> 7) & 511;
    return r < 255 ? r : 255;
}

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

inline int32_t ChannelCount(const GluePlan& plan) { return plan.threeChannel ? 3 : 1; }

}  // namespace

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

bool HostTransparencyEditable(const HostFilterRecord* host) { return host->filterCase == 4 || host->filterCase == 5; }

void PlanGlue(FilterGlobals* globals, GluePlan* plan) {
    HostFilterRecord* host = globals->host;
    plan->globals = globals;
    plan->host = host;
    plan->depth = HostGlueDepth(host);
    plan->maximum = FormatMaximum(host);
    plan->scale = plan->depth == kGlueDepth8 ? 255.0f : (plan->depth == kGlueDepth16 ? 32768.0f : 1.0f);
    plan->inverseMaximum = float(1.0 / double(plan->maximum));
    plan->glueMode = Word(globals, kWordGlueMode);
    plan->target = Word(globals, kWordOutputTarget);
    plan->transparency = HostTransparencyEditable(host);
    plan->threeChannel = HostStoresThreeChannels(host);
    plan->greySource = host->planes < 3;
    plan->alphaIndex = host->outLayerPlanes;
    plan->inputStride = int32_t(host->inHiPlane) - int32_t(host->inLoPlane) + 1;
    plan->outputStride = host->planes;
    plan->tentTable = globals->work ? globals->work->glueTentTable : nullptr;
    plan->capture = globals->work ? globals->work->captureImage : nullptr;
    plan->outputWidth = OutputWidth(globals);
    plan->outputHeight = OutputHeight(globals);
}

void SpillOverRange(int32_t* r, int32_t* g, int32_t* b, int32_t maximum, bool greySource) {
    int32_t over = (*r > maximum ? 1 : 0) | (*g > maximum ? 2 : 0) | (*b > maximum ? 4 : 0);
    if (over != 0 && over != 7) {
        int32_t excess = (*r > maximum ? *r - maximum : 0) + (*g > maximum ? *g - maximum : 0) +
                         (*b > maximum ? *b - maximum : 0);
        int32_t spill = (excess * 60) >> 8;
        // One channel over: the other two share the spill, and an overflow of either passes to the other.
        auto share = [maximum, spill](int32_t* first, int32_t* second) {
            *first += spill >> 1;
            *second += spill >> 1;
            if (*first > maximum) *second += *first - maximum;
            if (*second > maximum) *first += *second - maximum;
        };
        switch (over) {
            case 1: share(g, b); break;
            case 2: share(r, b); break;
            case 4: share(r, g); break;
            case 3: *b += spill; break;
            case 5: *g += spill; break;
            case 6: *r += spill; break;
            default: break;
        }
    }
    if (greySource) *r = GreyOfColour(*r, *g, *b);
    if (*r > maximum) *r = maximum;
    if (*g > maximum) *g = maximum;
    if (*b > maximum) *b = maximum;
}

void StoreGluedPixel(const GluePlan& plan, const GluePlace& place, const int32_t e[3], int32_t alpha) {
    if (plan.target == kTargetCapture) {
        StoreCaptureInteger(plan, place, e, alpha);
        return;
    }
    const int32_t channels = ChannelCount(plan);
    if (plan.depth == kGlueDepth8) {
        uint8_t* out = static_cast<uint8_t*>(place.output);
        if (plan.target == kTargetPreview) {
            int32_t m = MaskValueAt(place.maskX, place.maskY, plan.globals);
            if (m > 127) m += 1;  // full selection weighs 256, so it shows the glued value exactly
            if (plan.transparency) {
                m = (m * alpha) >> 8;
                out[plan.alphaIndex] = 255;
            }
            int32_t c = PreviewCheckerboard8(place.maskX, place.maskY);
            for (int k = 0; k < channels; ++k) out[k] = uint8_t((m * e[k] + (256 - m) * c) >> 8);
            return;
        }
        for (int k = 0; k < channels; ++k) out[k] = uint8_t(e[k]);
        if (plan.transparency) out[plan.alphaIndex] = uint8_t(alpha);
        return;
    }
    uint16_t* out = static_cast<uint16_t*>(place.output);
    if (plan.target == kTargetPreview) {
        int32_t m = MaskValueAt(place.maskX, place.maskY, plan.globals);
        if (plan.transparency) {
            m = (m * alpha) >> 15;
            out[plan.alphaIndex] = 32768;
        }
        int32_t c = PreviewCheckerboard16(place.maskX, place.maskY);
        for (int k = 0; k < channels; ++k) out[k] = uint16_t((m * e[k] + (255 - m) * c) >> 8);
        return;
    }
    for (int k = 0; k < channels; ++k) out[k] = uint16_t(e[k]);
    if (plan.transparency) out[plan.alphaIndex] = uint16_t(alpha);
}

void StoreFloatPixel(const GluePlan& plan, const GluePlace& place, const float e[3], float alpha) {
    if (plan.target == kTargetCapture) {
        ImageBuffer* capture = plan.capture;
        if (capture == nullptr) return;
        if (capture->kind == kPixelGrey8 || capture->kind == kPixelRGBA8) {
            SetPixelRGBA8(place.captureX, place.captureY, capture, 0, FloatToByteSqrt(e[0]), FloatToByteSqrt(e[1]),
                          FloatToByteSqrt(e[2]), FloatToByteSqrt(alpha));
        } else {
            SetPixelRGBAFloat(place.captureX, place.captureY, capture, 0, e[0], e[1], e[2], alpha);
        }
        return;
    }
    const int32_t channels = ChannelCount(plan);
    float* out = static_cast<float*>(place.output);
    if (plan.target == kTargetPreview) {
        int32_t m = MaskValueAt(place.maskX, place.maskY, plan.globals);
        float w = float(m * 0.003921568627451);
        if (plan.transparency) {
            w = w * alpha;
            out[plan.alphaIndex] = w;
        }
        float c = PreviewCheckerboardFloat(place.maskX, place.maskY);
        for (int k = 0; k < channels; ++k) out[k] = w * e[k] + (1.0f - w) * c;
        return;
    }
    for (int k = 0; k < channels; ++k) out[k] = e[k];
    if (plan.transparency) out[plan.alphaIndex] = alpha;
}

void GlueStorePlanned(const GluePlan& plan, int32_t x, int32_t y, EffectColor* effect) {
    HostFilterRecord* host = plan.host;

    // Clamp the coordinates to the output.
    if (x > plan.outputWidth - 1) x = plan.outputWidth - 1;
    if (x < 0) x = 0;
    if (y > plan.outputHeight - 1) y = plan.outputHeight - 1;
    if (y < 0) y = 0;

    // Locate the pixel in the host's buffers: the preview holds the whole area, the host output one row.
    int64_t inOffset = 0;
    int64_t outOffset = 0;
    if (plan.target != kTargetCapture) {
        int32_t unit = plan.depth == kGlueDepth8 ? 1 : (plan.depth == kGlueDepth16 ? 2 : 4);
        inOffset = int64_t(x) * plan.inputStride;
        outOffset = int64_t(x) * plan.outputStride;
        if (plan.target == kTargetPreview) {
            inOffset += int64_t(y) * (host->inRowBytes / unit);
            outOffset += int64_t(y) * (host->outRowBytes / unit);
        }
    }

    // Scale the effect in place.
    effect->red *= plan.scale;
    effect->green *= plan.scale;
    effect->blue *= plan.scale;
    effect->alpha *= plan.scale;

    if (plan.depth == kGlueDepthFloat) {
        float e[3] = {effect->red, effect->green, effect->blue};
        float a = effect->alpha;
        if (!(a > 0.0f)) a = 0.0f;
        if (a > 1.0f) a = 1.0f;
        if (plan.greySource) e[0] = GreyOfColourFloat(e[0], e[1], e[2]);
        GluePlace place{static_cast<float*>(host->outData) + outOffset, x, y, x, y};
        StoreFloatPixel(plan, place, e, a);
        return;
    }

    // Source pixel.
    int32_t s[3] = {0, 0, 0};
    if (plan.target == kTargetCapture) {
        int32_t alphaIgnored = 0;
        GetPixelAnyKind(x, y, plan.capture, 0, &s[0], &s[1], &s[2], &alphaIgnored);
    } else if (plan.depth == kGlueDepth8) {
        const uint8_t* in = static_cast<const uint8_t*>(host->inData) + inOffset;
        s[0] = in[0];
        s[1] = host->planes >= 3 ? in[1] : in[0];
        s[2] = host->planes >= 3 ? in[2] : in[0];
    } else {
        const uint16_t* in = static_cast<const uint16_t*>(host->inData) + inOffset;
        s[0] = in[0];
        s[1] = host->planes >= 3 ? in[1] : in[0];
        s[2] = host->planes >= 3 ? in[2] : in[0];
    }

    int32_t e[3] = {TruncEffect(effect->red, plan.maximum), TruncEffect(effect->green, plan.maximum),
                    TruncEffect(effect->blue, plan.maximum)};
    int32_t alpha = AlphaToInteger(effect->alpha, plan.scale);
    // Most effect colours are in range and need neither spill nor clamp.
    if (plan.greySource || e[0] > plan.maximum || e[1] > plan.maximum || e[2] > plan.maximum)
        SpillOverRange(&e[0], &e[1], &e[2], plan.maximum, plan.greySource);

    if (plan.depth == kGlueDepth8) {
        ApplyGlueMode8(plan.glueMode, e, s, plan.tentTable);
        GluePlace place{static_cast<uint8_t*>(host->outData) + outOffset, x, y, x, y};
        StoreGluedPixel(plan, place, e, alpha);
    } else {
        ApplyGlueMode16(plan.glueMode, e, s);
        GluePlace place{static_cast<uint16_t*>(host->outData) + outOffset, x, y, x, y};
        StoreGluedPixel(plan, place, e, alpha);
    }
}

void GlueStorePixel(int32_t x, int32_t y, EffectColor* effect, FilterGlobals* globals) {
    GluePlan plan;
    PlanGlue(globals, &plan);
    GlueStorePlanned(plan, x, y, effect);
}

void StoreEffectPixel(int32_t x, int32_t y, EffectColor* effect, FilterGlobals* globals) {
    GlueStorePixel(x, y, effect, globals);
}

void FillGlueTentTable(int32_t* table) {
    for (int32_t i = 0; i < 256; ++i) table[i] = i < 128 ? 2 * i : 511 - 2 * i;
}

void BuildGlueTables(FilterGlobals* globals) {
    if (globals->work == nullptr) return;
    FillGlueTentTable(globals->work->glueTentTable);
}

void StorePackedPixel(int32_t x, int32_t y, void* base, int32_t rowStride, int32_t c0, uint8_t c1, uint8_t c2) {
    uint8_t* row = static_cast<uint8_t*>(base) + int64_t(y) * rowStride;
    uint32_t* pixel = reinterpret_cast<uint32_t*>(row) + x;
    *pixel = (uint32_t(c0 & 255) << 24) | (uint32_t(c1) << 16) | (uint32_t(c2) << 8) | 255u;
}

}  // namespace qf
