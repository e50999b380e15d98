// The thin/hard style: edges one pixel thin by non-maximum suppression along the gradient.
#include "filters/edge/edge_kernel_frame.h"

namespace qf {

void RenderThinHardEdges(const EdgeTilePlan& plan) {
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int64_t row = plan.planeRow;
    const int32_t gain = plan.gain;
    const int32_t maximum = plan.maximum;
    const double* magnitude = edge_frame::TileMagnitudes(plan, 1.0);
    edge_frame::RunKernelFrame(plan, [=](int32_t, int32_t, int64_t p, const uint8_t*) {
        return ThinHardValue(GatherWindow(magnitude, dx, dy, p, row), gain, maximum);
    });
}

}  // namespace qf
