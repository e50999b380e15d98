// The blurry and halo styles: the gradient strength, and its distance from the pixel's own luminance.
#include "filters/edge/edge_kernel_frame.h"

namespace qf {

namespace {

// The span's entries of a plane, or null for an absent one.
inline const double* PlaneAt(const double* plane, int64_t p) { return plane ? plane + p : nullptr; }

}  // namespace

// The scale is the gain over the sampling factor; for example, gain 4 at sampling factor 2 gives
// 2. The span step handles a leading run of the span and returns where it stopped. BlurryValue
// finishes the rest one pixel at a time, with an absent gradient plane read as 0.
void RenderBlurryEdges(const EdgeTilePlan& plan) {
    const EdgeSpanSteps& steps = SpanStepsOf(plan);
    const double scale = double(plan.gain) / double(plan.samplingFactor);
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int32_t maximum = plan.maximum;
    edge_frame::RunSpanFrame(plan, [&](int32_t, int32_t, int64_t p0, const uint8_t*, int32_t, int32_t count,
                                       int32_t* v) {
        const double* h = PlaneAt(dx, p0);
        const double* w = PlaneAt(dy, p0);
        for (int32_t i = steps.blurry(h, w, count, scale, maximum, v); i < count; ++i)
            v[i] = BlurryValue(h ? h[i] : 0.0, w ? w[i] : 0.0, scale, maximum);
    });
}

void RenderHaloEdges(const EdgeTilePlan& plan) {
    const EdgeSpanSteps& steps = SpanStepsOf(plan);
    const HaloFactors factors = MakeHaloFactors(plan.gain, plan.smoothing);
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int32_t maximum = plan.maximum;
    edge_frame::RunSpanFrame(plan, [&](int32_t, int32_t, int64_t p0, const uint8_t* px, int32_t pixelBytes,
                                       int32_t count, int32_t* v) {
        // This buffer is sized to edge_frame::kSpan, so a span's count may not exceed it. Each
        // entry is the luminance of the tile's own RGB, taken according to the colour source.
        double luminance[edge_frame::kSpan];
        for (int32_t i = 0; i < count; ++i, px += pixelBytes) {
            int32_t rgb[3];
            edge_frame::TileRGB(plan, px, rgb);
            luminance[i] = double(HaloLuminance(rgb[0], rgb[1], rgb[2], plan.colourSource));
        }
        const double* h = PlaneAt(dx, p0);
        const double* w = PlaneAt(dy, p0);
        // As for blurry, the step's return value is where the per-pixel tail begins. HaloValue
        // takes the luminance narrowed to float.
        for (int32_t i = steps.halo(h, w, luminance, count, factors, maximum, v); i < count; ++i)
            v[i] = HaloValue(h ? h[i] : 0.0, w ? w[i] : 0.0, float(luminance[i]), factors, maximum);
    });
}

}  // namespace qf
