// The edge filter's render plan and its tiles: what a render shares (committed settings, Gaussian tables,
// ramp, chrome profile, the style's kernel, the derivative planes) and the tile function the framework's
// passes call with values and row pointers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "blend/ramps.h"
#include "filters/edge/edge_kernels.h"
#include "filters/edge/edge_render_settings.h"
#include "filters/edge/gaussian.h"
#include "platform/jobs.h"
#include "run/render_run.h"

namespace qf {

// A style's kernel, picked once per render from the style.
struct EdgeStyleKernel {
    void (*render)(const EdgeTilePlan& plan);
    bool drawsOnCanvas;  // thin/soft and scribble: a second sweep composites the canvas
};
const EdgeStyleKernel& EdgeStyleKernelOf(EdgeStyle style);

// One worker's derivative planes, made for the side of the pass's squares and locked while the pass runs, and
// what its canvas-style tiles draw outside their own areas, which waits for the end of the batch.
struct EdgeWorkerPlanes {
    BufferPair smoothingPair, derivativePair;
    DerivativePlanes planes;
    LateSplats late;
};

// The plan of one render: read-only while the tiles render, but for each worker's own planes.
struct EdgeRender {
    EdgeRenderSettings settings;
    const EdgeStyleKernel* kernel;
    const EdgeSpanSteps* steps;  // the processor's instruction set
    GaussianTables gaussian;
    uint16_t channel;  // the derivative pass's source channel, or luminance
    int32_t gain;
    int32_t rotation;
    int32_t samplingFactor;
    bool colourSource;
    ColorRamp ramp;
    uint8_t chromeProfile[kChromeProfileSize];
    ImageBuffer* canvas;
    BufferProcs* procs;
    int32_t workers;  // the workers whose planes are made
    EdgeWorkerPlanes worker[platform::kMostWorkers];
};

// The filter's record for the run, kept by the framework (FilterRunRecord).
struct EdgeRun {
    ImageBuffer canvas;           // the working canvas of the canvas styles, the size of the filter rectangle
    EdgeRenderSettings settings;  // committed at the start of a render
    EdgeRender render;            // the plan of the current pass
};
inline EdgeRun* EdgeRunOf(FilterGlobals* g) { return static_cast<EdgeRun*>(FilterRunRecord(g)); }
// The image records of the run record, which the run binds and frees.
inline constexpr size_t kEdgeRunImages[] = {offsetof(EdgeRun, canvas)};

// Everything a render shares, from its committed settings and the host's image; canvas is the run's (or none).
void PlanEdgeRender(FilterGlobals* g, const EdgeRenderSettings& settings, ImageBuffer* canvas, EdgeRender* render);
// The render as the framework's passes take it: 256-pixel tiles, a 41-pixel apron, one or two sweeps, on an
// EdgeRun.
extern const TileRenderer kEdgeTiles;

}  // namespace qf
