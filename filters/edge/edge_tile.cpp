// The edge tile pipeline: the render's shared plan, the derivative planes of a pass, and per tile the
// derivative pass and the style kernel (or, in the second sweep, the canvas composite).
#include "filters/edge/edge_tile.h"

#include <algorithm>

#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/operations.h"

namespace qf {

namespace {

constexpr int32_t kEdgeTileSide = 256;
// A square holds at least one output pixel inside its apron.
constexpr int32_t kLeastSide = 2 * kEdgeApron + 1;

// Bytes of one smoothing plane and of one derivative plane of a square (filters/edge/gaussian.h).
int64_t SmoothingPlaneBytes(int32_t side) {
    return (int64_t(side) - kPlaneInset) * (int64_t(side) - kPlaneInset) * 8;
}
int64_t DerivativePlaneBytes(int32_t side) {
    return (int64_t(side) - 2 * kPlaneInset) * (int64_t(side) - 2 * kPlaneInset) * 8;
}

template <int32_t kVariant>
void RenderPatternVariant(const EdgeTilePlan& plan) {
    RenderPatternEdges(plan, kVariant);
}

// By style, in the order of EdgeStyle.
constexpr EdgeStyleKernel kStyleKernels[kEdgeStyleCount] = {
    {RenderBlurryEdges, false},       {RenderThinHardEdges, false},     {DrawThinSoftEdges, true},
    {RenderChromeEdges, false},       {DrawScribbleEdges, true},        {RenderHaloEdges, false},
    {RenderPatternVariant<0>, false}, {RenderPatternVariant<1>, false}, {RenderPatternVariant<2>, false},
    {RenderPatternVariant<3>, false}, {RenderPatternVariant<4>, false}, {RenderPatternVariant<5>, false},
    {RenderPatternVariant<6>, false},
};

EdgeTilePlan MakeTilePlan(const EdgeRender& r, const TileUnit& unit, EdgeWorkerPlanes* w, const double* dx,
                          const double* dy) {
    const DerivativePlanes& planes = w->planes;
    EdgeTilePlan plan;
    plan.glue = unit.glue;
    plan.eightBit = unit.glue.depth == kGlueDepth8;
    plan.floatData = unit.glue.depth == kGlueDepthFloat;
    plan.maximum = plan.eightBit ? 255 : 32768;
    plan.depthFactor = plan.eightBit ? 1 : 128;
    plan.colourSource = r.colourSource;
    plan.flip = r.settings.flip;
    plan.ramp = &r.ramp;
    plan.dx = dx;
    plan.dy = dy;
    plan.scratch[0] = planes.verticalSmoothing;
    plan.scratch[1] = planes.horizontalSmoothing;
    const int32_t side = unit.input->rowLength[0];
    plan.planeRow = int64_t(side) - 2 * kPlaneInset;
    plan.tilePixels = static_cast<const uint8_t*>(unit.input->levelPixels[0]);
    plan.tilePixelBytes = unit.input->bytesPerPixel;
    plan.tileRowBytes = int64_t(side) * unit.input->bytesPerPixel;
    plan.rows = unit.rows;
    plan.columns = unit.columns;
    plan.output = unit.output;
    plan.outputRowBytes = unit.outputRowBytes;
    plan.outputColumnBytes = unit.outputColumnBytes;
    plan.tileLeft = unit.left;
    plan.tileTop = unit.top;
    plan.gain = r.gain;
    plan.samplingFactor = r.samplingFactor;
    plan.smoothing = r.settings.smoothing;
    plan.canvas = r.canvas;
    plan.late = &w->late;
    plan.chromeProfile = r.chromeProfile;
    plan.removeNoise = r.settings.removeNoise;
    plan.rotation = r.rotation;
    plan.spill = SpillSpanFor(unit.glue.greySource);
    plan.glueSpan = GlueSpanFor(unit.glue.depth, unit.glue.glueMode);
    plan.store = StoreSpanFor(unit.glue);
    plan.storeFloat = StoreFloatSpanFor(unit.glue);
    plan.steps = r.steps;
    plan.valueMap8 = nullptr;
    return plan;
}

void ReleasePlanes(FilterGlobals* g, BufferProcs* procs, EdgeWorkerPlanes* w) {
    if (w->planes.dx) BufferUnlock(procs, w->derivativePair.bufferA);
    if (w->planes.dy) BufferUnlock(procs, w->derivativePair.bufferB);
    if (w->planes.verticalSmoothing) BufferUnlock(procs, w->smoothingPair.bufferA);
    if (w->planes.horizontalSmoothing) BufferUnlock(procs, w->smoothingPair.bufferB);
    w->planes = DerivativePlanes{};
    FreeLateSplats(&w->late);
    FreeBufferPair(g, &w->smoothingPair);
    FreeBufferPair(g, &w->derivativePair);
}

// One worker's four planes for squares of the side, allocated and locked; a host that cannot lock its own
// buffer has no memory for them.
ResultCode MakePlanes(FilterGlobals* g, BufferProcs* procs, int32_t side, EdgeWorkerPlanes* w) {
    const int64_t smoothingBytes = SmoothingPlaneBytes(side);
    const int64_t derivativeBytes = DerivativePlaneBytes(side);
    ResultCode error = AllocBufferPair(g, uint32_t(smoothingBytes), &w->smoothingPair);
    if (error == 0) error = AllocBufferPair(g, uint32_t(derivativeBytes), &w->derivativePair);
    if (error != 0) return error;
    w->planes.dx = static_cast<double*>(BufferLock(procs, w->derivativePair.bufferA, true));
    w->planes.dy = static_cast<double*>(BufferLock(procs, w->derivativePair.bufferB, true));
    w->planes.verticalSmoothing = static_cast<double*>(BufferLock(procs, w->smoothingPair.bufferA, true));
    w->planes.horizontalSmoothing = static_cast<double*>(BufferLock(procs, w->smoothingPair.bufferB, true));
    if (!w->planes.dx || !w->planes.dy || !w->planes.verticalSmoothing || !w->planes.horizontalSmoothing)
        return kResultOutOfMemory;
    return kResultOk;
}

// The canvas styles draw into a canvas the size of the filter rectangle, made (or kept from an earlier render of
// the run) and cleared before the first tile; a render of any other style keeps no canvas.
ResultCode PrepareCanvas(FilterGlobals* g, EdgeRender* r) {
    if (r->canvas == nullptr) return kResultOk;
    if (!r->kernel->drawsOnCanvas) {
        FreeImageBuffer(r->canvas);
        return kResultOk;
    }
    const int32_t width = RectWidth(g->filterRectAtPrepare);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    const bool kept = HasPixels(r->canvas) && r->canvas->kind == kPixelGrey8 && r->canvas->rowLength[0] == width &&
                      r->canvas->levelHeight[0] == height;
    if (!kept && !CreateImageBuffer(r->canvas, width, height, kPixelGrey8, 0, false)) return kResultOutOfMemory;
    FillLevelGrey(r->canvas, 0, 0);
    return kResultOk;
}

// The first worker's planes and the canvas, in that order, else the render fails; then the planes of as many
// more workers as the host's memory allows, up to *workers, which is lowered to the workers made.
ResultCode BeginTiles(FilterGlobals* g, EdgeRender* r, int32_t side, int32_t* workers) {
    // Plane sizes in 64 bits: a square too large for the host's 32-bit buffers is refused, never wrapped.
    if (side < kLeastSide || SmoothingPlaneBytes(side) > INT32_MAX) return kResultOutOfMemory;
    r->workers = 0;
    if (const ResultCode error = MakePlanes(g, r->procs, side, &r->worker[0]); error != kResultOk) return error;
    r->workers = 1;
    if (const ResultCode error = PrepareCanvas(g, r); error != kResultOk) return error;
    const int32_t wanted = std::clamp(*workers, 1, platform::kMostWorkers);
    while (r->workers < wanted && MakePlanes(g, r->procs, side, &r->worker[r->workers]) == kResultOk) ++r->workers;
    // A worker whose planes were not all made gives back what it got.
    if (r->workers < wanted) ReleasePlanes(g, r->procs, &r->worker[r->workers]);
    *workers = r->workers;
    return kResultOk;
}

ResultCode RenderTile(EdgeRender* r, const TileUnit& unit) {
    const ImageBuffer* tile = unit.input;
    const int32_t side = tile->rowLength[0];
    if (tile->levelPixels[0] == nullptr || side < kLeastSide || tile->levelHeight[0] != side) return kResultOk;
    // A unit with no output (a square past the filter rectangle's last full tile) has nothing to derive.
    if (unit.rows < 1 || unit.columns < 1) return kResultOk;
    if (unit.worker < 0 || unit.worker >= r->workers) return kResultOutOfMemory;
    EdgeWorkerPlanes* w = &r->worker[unit.worker];
    const DerivativePlanes& planes = w->planes;
    if (unit.sweep == 1) {
        CompositeCanvasTile(MakeTilePlan(*r, unit, w, nullptr, nullptr));
        return kResultOk;
    }
    ComputeDerivatives(r->channel, r->gaussian, planes, tile);
    bool wantX = r->settings.wantX, wantY = r->settings.wantY;
    if (!wantX && !wantY) wantX = wantY = true;  // every kernel needs a plane
    r->kernel->render(MakeTilePlan(*r, unit, w, wantX ? planes.dx : nullptr, wantY ? planes.dy : nullptr));
    return kResultOk;
}

// What the batch's tiles left for later, worker by worker: the canvas takes the larger value of every splat, so
// this order gives the canvas of any other.
ResultCode SettleTiles(EdgeRender* r) {
    bool kept = true;
    for (int32_t k = 0; k < r->workers; ++k) kept = DrawLateSplats(&r->worker[k].late, r->canvas) && kept;
    return kept ? kResultOk : kResultOutOfMemory;
}

void EndTiles(FilterGlobals* g, EdgeRender* r) {
    for (EdgeWorkerPlanes& w : r->worker) ReleasePlanes(g, r->procs, &w);
    r->workers = 0;
}

// The settings of a render from the parameter words, and the render copy the parameter block keeps of them.
int32_t CommitEdgeTiles(FilterParameters* parameters, void* run) {
    const EdgeRenderSettings settings = CommitEdgeRenderSettings(*parameters);
    WriteEdgeRenderWords(settings, parameters);
    if (run != nullptr) static_cast<EdgeRun*>(run)->settings = settings;
    return EdgeStyleKernelOf(settings.style).drawsOnCanvas ? 2 : 1;
}

ResultCode BeginEdgeTiles(FilterGlobals* g, void* run, int32_t side, int32_t* workers) {
    auto* e = static_cast<EdgeRun*>(run);
    PlanEdgeRender(g, e->settings, &e->canvas, &e->render);
    return BeginTiles(g, &e->render, side, workers);
}

ResultCode RenderEdgeTile(void* run, const TileUnit& unit) {
    return RenderTile(&static_cast<EdgeRun*>(run)->render, unit);
}

ResultCode SettleEdgeTiles(void* run) { return SettleTiles(&static_cast<EdgeRun*>(run)->render); }

void EndEdgeTiles(FilterGlobals* g, void* run) { EndTiles(g, &static_cast<EdgeRun*>(run)->render); }

}  // namespace

// Prepare asks the host for the row buffer and 1112 bytes, and never for less than 200000. The canvas sweep reads
// the tile's own source pixels and the canvas, no apron.
const TileRenderer kEdgeTiles = {kEdgeTileSide,   kEdgeApron,     1112,           200000,
                                 CommitEdgeTiles, BeginEdgeTiles, RenderEdgeTile, SettleEdgeTiles,
                                 EndEdgeTiles,    0};

const EdgeStyleKernel& EdgeStyleKernelOf(EdgeStyle style) {
    const int32_t index = std::clamp(int32_t(style), 1, kEdgeStyleCount) - 1;
    return kStyleKernels[index];
}

void PlanEdgeRender(FilterGlobals* g, const EdgeRenderSettings& s, ImageBuffer* canvas, EdgeRender* r) {
    const HostFilterRecord* h = g->host;
    r->settings = s;
    r->kernel = &EdgeStyleKernelOf(s.style);
    r->steps = &ChosenEdgeSpanSteps();
    BuildGaussianTables(EdgeSigma(s.smoothing), &r->gaussian);
    r->channel = kLuminanceChannel;
    if (s.source >= 1 && s.source <= 3) r->channel = uint16_t(s.source - 1);
    else if (h->imageMode == kModeGrayScale) r->channel = 0;
    r->gain = EdgeGain(s.tweaker);
    r->rotation = EdgeRotation(s.angle);
    r->samplingFactor = std::max(1, Word(g, kWordSamplingFactor));
    r->colourSource = h->planes >= 3;
    if (s.colorize) BuildColorRamp(h, &r->ramp);
    else BuildGrayRamp(&r->ramp);
    if (s.style == EdgeStyle::Chrome) BuildChromeProfile(s.chromeStyle, r->rotation, r->gain, r->chromeProfile);
    r->canvas = canvas;
    r->procs = h->bufferProcs;
    r->workers = 0;
    for (EdgeWorkerPlanes& w : r->worker) w = EdgeWorkerPlanes{};
}


}  // namespace qf
