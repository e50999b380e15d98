// The blurry and halo styles: the gradient strength, and its distance from the pixel's own luminance.
#include "filters/edge/edge_kernel_frame.h"

namespace qf {

void RenderBlurryEdges(const EdgeTilePlan& plan) {
    const double scale = double(plan.gain) / double(plan.samplingFactor);
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int32_t maximum = plan.maximum;
    edge_frame::RunKernelFrame(plan, [=](int32_t, int32_t, int64_t p, const uint8_t*) {
        return BlurryValue(dx ? dx[p] : 0.0, dy ? dy[p] : 0.0, scale, maximum);
    });
}

void RenderHaloEdges(const EdgeTilePlan& plan) {
    const HaloFactors factors = MakeHaloFactors(plan.gain, plan.smoothing);
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int32_t maximum = plan.maximum;
    edge_frame::RunKernelFrame(plan, [&plan, factors, dx, dy, maximum](int32_t, int32_t, int64_t p, const uint8_t* px) {
        int32_t rgb[3];
        edge_frame::TileRGB(plan, px, rgb);
        const float luminance = HaloLuminance(rgb[0], rgb[1], rgb[2], plan.colourSource);
        return HaloValue(dx ? dx[p] : 0.0, dy ? dy[p] : 0.0, luminance, factors, maximum);
    });
}

}  // namespace qf
