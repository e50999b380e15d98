#include "filters/emboss/emboss_render.h"

#include <algorithm>

#include "blend/glue.h"
#include "filters/emboss/emboss_heights.h"
#include "filters/emboss/emboss_parameters.h"
#include "ground/rects.h"
#include "image/copies.h"
#include "image/kernel_table.h"
#include "image/pyramid.h"
#include "image/run_images.h"
#include "platform/jobs.h"
#include "run/row_render.h"
#include "tiled/median.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {

// Extra rows around the rectangle a render needs: its 3 x 3 and sub-sample reads reach two pixels out.
constexpr int32_t kLightReach = 2;

Rect16 ClippedRect(int64_t left, int64_t top, int64_t right, int64_t bottom, int32_t width, int32_t height) {
    Rect16 r;
    RectSet(&r, int32_t(std::clamp<int64_t>(left, 0, width)), int32_t(std::clamp<int64_t>(top, 0, height)),
            int32_t(std::clamp<int64_t>(right, 0, width)), int32_t(std::clamp<int64_t>(bottom, 0, height)));
    return r;
}

// The plane each melt stage writes: red into plane 3, green into plane 2, the last into plane 1.
ImageBuffer* StagePlane(EmbossRun* run, int32_t stage) {
    switch (stage) {
        case kStageMeltRed: return &run->planes[2];
        case kStageMeltGreen: return &run->planes[1];
        default: return &run->planes[0];
    }
}

// The height source each melt stage reads: the colour source's red, green and blue, or the render's source.
int32_t StageSource(const EmbossRenderState& st) {
    if (st.key.source != kEmbossSourceColor) return st.key.source;
    return st.stage == kStageMeltRed ? kEmbossSourceRed
                                     : (st.stage == kStageMeltGreen ? kEmbossSourceGreen : kEmbossSourceBlue);
}

BandJobSet BandJobsOf(EmbossRun* run) { return BandJobSet{run->bandJobs, 0}; }

// What a row's light job reads: the render's plan and the glue of the row.
struct LightRowContext {
    const EmbossRender* render;
    const GluePlan* glue;
};

void RunEmbossBandJob(BandJob* job, int32_t id) {
    if (id != kJobLightRow || job == nullptr) return;
    const auto* context = static_cast<const LightRowContext*>(job->context);
    RenderEmbossBand(*context->render, *context->glue, int32_t(job->argument), job->bandFirst, job->bandLast);
}

bool StoreHasPixels(const EmbossRun* run) { return run != nullptr && HasPixels(&run->store); }

// A worker's share of a melt step: about this many window rows of histogram updates per pixel, and at most
// this many rows, where the window is so narrow that a row costs little more than reading it. A step waits for
// its slowest worker; with several rows each, the workers that run freely take the rows of one the system has
// lent to another program.
constexpr int32_t kMeltWindowRowsPerWorker = 512;
constexpr int32_t kMostMeltRowsPerWorker = 16;

// A strip of melt rows: row `top + index` of the plane from the heights.
struct MeltStrip {
    const ImageBuffer* heights;
    ImageBuffer* plane;
    int32_t level, top, radius, left, right;
};

void MeltStripRow(void* context, int32_t index, int32_t) {
    const auto* s = static_cast<const MeltStrip*>(context);
    MedianFilterRow(s->heights, s->plane, s->level, s->top + index, s->radius, s->left, s->right);
}

}  // namespace

void EnsureEmbossPyramid(EmbossRun* run) {
    if (run->pyramidBuilt) return;
    BandJobSet jobs = BandJobsOf(run);
    if (jobs.jobs != nullptr) RebuildPyramidInBands(&jobs, &run->store, 0);
    else RebuildPyramid(&run->store);
    run->pyramidBuilt = true;
}

bool SamePlaneKey(const EmbossPlaneKey& a, const EmbossPlaneKey& b) {
    return a.source == b.source && a.radius == b.radius && a.level == b.level && RectEqual(&a.rect, &b.rect);
}

EmbossView PlanEmbossView(int32_t target, int32_t samplingFactor, int32_t offsetX, int32_t offsetY, int32_t width,
                          int32_t height, const ImageBuffer* store) {
    EmbossView v{0, 1, 0, 0, Rect16{}};
    if (target == kTargetPreview) {
        const int32_t s = samplingFactor < 1 ? 1 : samplingFactor;
        v.level = std::min(FloorLog2(float(s)), store->lastLevel);
        v.samplingFactor = s;
        v.offsetX = offsetX;
        v.offsetY = offsetY;
        // The preview area at the origin, scaled, moved by the offsets, divided down to the level (truncating
        // toward zero) and grown; in 64 bits, so no large factor wraps.
        const int64_t scale = int64_t(1) << v.level;
        const int64_t left = int64_t(offsetX) / scale, top = int64_t(offsetY) / scale;
        const int64_t right = (int64_t(width) * s + offsetX) / scale;
        const int64_t bottom = (int64_t(height) * s + offsetY) / scale;
        v.rect = ClippedRect(left - kLightReach, top - kLightReach, right + kLightReach, bottom + kLightReach,
                             store->rowLength[v.level], store->levelHeight[v.level]);
        return v;
    }
    RectSet(&v.rect, 0, 0, store->rowLength[0], store->levelHeight[0]);
    return v;
}

int32_t MeltRadiusAt(int32_t melt, int32_t level) {
    const double radius = double(melt) * 100.0 * 0.01 / double(int64_t(1) << std::clamp(level, 0, 30));
    return int32_t(std::clamp(radius, 0.0, double(kMaxMedianRadius)));
}

Rect16 HeightSourceRect(const Rect16& rect, int32_t radius, const ImageBuffer* store, int32_t level) {
    const int64_t grow = int64_t(radius) + kLightReach;
    return ClippedRect(rect.left - grow, rect.top - grow, rect.right + grow, rect.bottom + grow,
                       store->rowLength[level], store->levelHeight[level]);
}

int32_t MeltStripRows(int32_t radius, int32_t workers) {
    const int32_t window = 2 * std::clamp(radius, 0, kMaxMedianRadius) + 1;
    return std::max(workers, 1) * std::clamp(kMeltWindowRowsPerWorker / window, 1, kMostMeltRowsPerWorker);
}

int32_t BeginEmbossPlanes(EmbossRun* run, int32_t source, int32_t radius, const EmbossView& view) {
    EmbossRenderState& st = run->state;
    st.key = EmbossPlaneKey{source, radius, view.level, view.rect};
    st.meltRows = 0;
    st.meltRow = 0;
    if (st.planesValid && SamePlaneKey(st.key, st.cached)) {
        st.stage = kStageOutput;
        return 0;
    }
    // A melt cut off before its end leaves no key behind that could pass for its planes.
    st.planesValid = false;
    st.cached = EmbossPlaneKey{-1, -1, -1, Rect16{}};
    st.meltRows = RectHeight(view.rect);
    st.meltWorkers = platform::WorkerCount();
    st.meltCost = platform::JobCost{};
    st.meltStrip = MeltStripRows(radius, st.meltWorkers);
    st.sourceRect = HeightSourceRect(view.rect, radius, &run->store, view.level);
    st.stage = source == kEmbossSourceColor ? kStageMeltRed : kStageMeltLast;
    // A melt of radius 0 copies each height: the output rows take them straight from the colours.
    if (radius > 0) ExtractHeights(&run->store, st.sourceRect, view.level, StageSource(st), &run->heights);
    const int32_t steps = (st.meltRows + st.meltStrip - 1) / st.meltStrip;
    return source == kEmbossSourceColor ? 3 * steps : steps;
}

bool MeltEmbossStrip(EmbossRun* run) {
    EmbossRenderState& st = run->state;
    if (st.stage < kStageMeltRed || st.stage > kStageMeltLast) return false;
    const int32_t first = std::clamp(st.meltRow, 0, st.meltRows);
    const int32_t rows = std::min(std::max(st.meltStrip, 1), st.meltRows - first);
    if (st.key.radius > 0 && rows > 0) {
        const Rect16& rect = st.key.rect;
        MeltStrip strip{&run->heights, StagePlane(run, st.stage), st.key.level, rect.top + first, st.key.radius,
                        rect.left, rect.right};
        platform::RunMeasuredJobs(rows, st.meltWorkers, MeltStripRow, &strip, &st.meltCost);
    }
    st.meltRow = first + rows;
    if (st.meltRow < st.meltRows) return false;
    st.meltRow = 0;
    if (st.stage == kStageMeltLast) {
        st.stage = kStageOutput;
        st.cached = st.key;
        st.planesValid = true;
        return true;
    }
    st.stage = st.stage == kStageMeltRed ? kStageMeltGreen : kStageMeltLast;
    if (st.key.radius > 0) ExtractHeights(&run->store, st.sourceRect, st.key.level, StageSource(st), &run->heights);
    return true;
}

void PlanEmbossRender(EmbossRun* run, const EmbossRenderSettings& settings, const EmbossView& view,
                      bool sixteenBitScale) {
    EmbossRender& r = run->render;
    r.settings = settings;
    r.light = PlanEmbossLight(settings, view.level);
    r.level = view.level;
    r.samplingFactor = view.samplingFactor;
    r.offsetX = view.offsetX;
    r.offsetY = view.offsetY;
    // At factor 1 the fold's steps are exact (powers of two, t below 1/2), so it leaves each height as it is.
    r.plainFold = r.light.creaseFactor == 1.0f;
    r.lanes = &EmbossLanesForProcessor();
    r.colour = settings.source == kEmbossSourceColor;
    // Each effect channel is lit from its own channel's relief: the melted planes, or the store's colours.
    if (MeltRadiusAt(settings.melt, view.level) > 0) {
        r.heights[0] = HeightRows{r.colour ? &run->planes[2] : &run->planes[0], 0};
        r.heights[1] = HeightRows{r.colour ? &run->planes[1] : &run->planes[0], 0};
        r.heights[2] = HeightRows{&run->planes[0], 0};
    } else {
        r.heights[0] = HeightRows{&run->store, r.colour ? int32_t(kEmbossSourceRed) : settings.source};
        r.heights[1] = HeightRows{&run->store, r.colour ? int32_t(kEmbossSourceGreen) : settings.source};
        r.heights[2] = HeightRows{&run->store, r.colour ? int32_t(kEmbossSourceBlue) : settings.source};
    }
    r.multiplier = sixteenBitScale ? 128.0f : 1.0f;
    r.inverseDivisor = sixteenBitScale ? 1.0f / 32768.0f : 1.0f / 255.0f;
}

bool AllocateEmbossWorkImages(EmbossRun* run, int32_t width, int32_t height, int32_t kind) {
    return CreateImageBuffer(&run->store, width, height, kind, kPeriodicClamp, false);
}

ImageBuffer* MakeEmbossSourceImages(void* record, int32_t width, int32_t height, int32_t hostKind) {
    auto* run = static_cast<EmbossRun*>(record);
    if (!AllocateEmbossWorkImages(run, width, height, hostKind)) return nullptr;
    // A newly loaded image has no pyramid and no planes yet.
    run->state.stage = kStageNone;
    run->pyramidBuilt = false;
    return &run->store;
}

bool EnsureEmbossPlanes(EmbossRun* run, int32_t count) {
    if (!HasPixels(&run->store)) return false;
    const int32_t width = run->store.rowLength[0], height = run->store.levelHeight[0];
    if (!HasPixels(&run->heights) &&
        !CreateImageBuffer(&run->heights, width, height, HeightsKindFor(run->store.kind), kPeriodicClamp, false))
        return false;
    for (int32_t i = 0; i < count && i < 3; ++i) {
        if (HasPixels(&run->planes[i])) continue;
        if (!CreateImageBuffer(&run->planes[i], width, height, kPixelChannel16, kPeriodicClamp, false)) return false;
    }
    return true;
}

ResultCode BeginEmbossRows(FilterGlobals* g, void* record, const RowArea& area, int32_t* preparatorySteps) {
    auto* run = static_cast<EmbossRun*>(record);
    if (!StoreHasPixels(run)) return kResultNoWorkImage;
    RunImages* images = ImagesOf(g);
    if (images != nullptr) InitFilterKernelTable(&images->kernelTable);
    run->jobs = BandJobsOf(run);
    FilterParameters* p = Parameters(g);
    const EmbossRenderSettings settings = CommitEmbossRenderSettings(*p);
    WriteEmbossRenderWords(settings, p);
    const EmbossView view = PlanEmbossView(area.target, area.samplingFactor, area.offsetX, area.offsetY, area.width,
                                           area.height, &run->store);
    if (view.level > 0) EnsureEmbossPyramid(run);
    // An export renders into a capture image of the store's own layout: it takes the loaded source as it is.
    if (area.target == kTargetCapture && images != nullptr && images->captureImage != nullptr) {
        EnsureEmbossPyramid(run);
        CopySameLayout(&run->store, images->captureImage);
    }
    const int32_t radius = MeltRadiusAt(settings.melt, view.level);
    if (radius > 0 && !EnsureEmbossPlanes(run, settings.source == kEmbossSourceColor ? 3 : 1))
        return kResultOutOfMemory;
    *preparatorySteps = BeginEmbossPlanes(run, settings.source, radius, view);
    run->state.meltRow = 0;
    PlanEmbossRender(run, settings, view, area.depth != kGlueDepth8);
    return kResultOk;
}

void PrepareEmbossRow(void* record, int32_t) { MeltEmbossStrip(static_cast<EmbossRun*>(record)); }

void RenderEmbossRow(void* record, const RowUnit& unit) {
    auto* run = static_cast<EmbossRun*>(record);
    LightRowContext context{&run->render, &unit.glue};
    if (run->jobs.jobs == nullptr) return;
    // Rows render at once on several workers: each row's bands are records of its own, never the run's.
    BandJob bands[kBandCount]{};
    BandJobSet jobs{bands, 0};
    SplitRangeIntoBands(&jobs, 0, unit.columns - 1, kJobLightRow, run, &context, uint32_t(unit.row), nullptr);
    RunBandJobs(&jobs, RunEmbossBandJob);
}

ResultCode EmbossImageBytes(int32_t width, int32_t height, int32_t hostKind, int64_t* bytes) {
    int64_t store = 0, plane = 0, heights = 0;
    ResultCode r = TiledImageByteNeed(width, height, hostKind, &store);
    if (r == kResultOk) r = TiledImageByteNeed(width, height, kPixelChannel16, &plane);
    if (r == kResultOk) r = TiledImageByteNeed(width, height, HeightsKindFor(hostKind), &heights);
    *bytes = r == kResultOk ? store + 3 * plane + heights : 0;
    return r;
}

const RowRenderer kEmbossRows = {BeginEmbossRows, PrepareEmbossRow, RenderEmbossRow, nullptr, EmbossImageBytes,
                                 MakeEmbossSourceImages};

}  // namespace qf
