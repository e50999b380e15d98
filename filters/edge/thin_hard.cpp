// The thin/hard style: edges one pixel thin by non-maximum suppression along the gradient.
#include "filters/edge/edge_kernel_frame.h"

namespace qf {

void RenderThinHardEdges(const EdgeTilePlan& plan) {
    const EdgeSpanSteps& steps = SpanStepsOf(plan);
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int64_t row = plan.planeRow;
    const int32_t gain = plan.gain;
    const int32_t maximum = plan.maximum;
    const double* magnitude = edge_frame::TileMagnitudes(plan, 1.0);
    edge_frame::RunSpanFrame(plan, [&](int32_t, int32_t, int64_t p0, const uint8_t*, int32_t, int32_t count,
                                       int32_t* v) {
        const double* m = magnitude + p0;
        // Either derivative plane may be absent; it is then passed on as null rather than offset
        // by p0, so the steps and GatherWindow see which planes exist.
        const double* h = dx ? dx + p0 : nullptr;
        const double* w = dy ? dy + p0 : nullptr;
        // The vector steps fill a leading run of the span and return where they stopped; each
        // pixel from there to count is computed alone.
        for (int32_t i = steps.thinHard(m, h, w, row, count, gain, maximum, v); i < count; ++i)
            v[i] = ThinHardValue(GatherWindow(m, h, w, i, row), gain, maximum);
    });
}

}  // namespace qf
