// The row render of the tiled-store plug-ins: the buffer-space request, the start of the host's render, one
// strip of rows per step on every worker with its abort polls and progress, the end of a render and the
// dialog's one-pass preview.
#include <algorithm>
#include <atomic>

#include "dialog/alerts.h"
#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/import.h"
#include "platform/jobs.h"
#include "run/lifecycle.h"
#include "run/render_plumbing.h"
#include "run/row_render.h"
#include "run/run_record.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {

const RowRenderer& Rows() { return Filter().rows != nullptr ? *Filter().rows : kPassThroughRows; }

int64_t EffectRowBytes(int32_t width) { return int64_t(std::max(width, 1)) * int64_t(sizeof(EffectColor)); }

// A source row in the host's layout: the requested planes of every pixel.
int64_t SourceRowBytes(const HostFilterRecord* h, int32_t width) {
    const int64_t stride = std::max(int32_t(h->inHiPlane) - int32_t(h->inLoPlane) + 1, 1);
    return int64_t(std::max(width, 1)) * stride * (HostSampleBits(h) / 8);
}

// A source row of every plane in the host's layout, as a worker reads it from an image the filter holds.
int64_t HeldRowBytes(const HostFilterRecord* h, int32_t width) {
    return int64_t(std::max(width, 1)) * std::max<int64_t>(h->planes, 1) * (HostSampleBits(h) / 8);
}

// The image that holds the host's whole input, for the host's render of an area of that size: the filter's
// source image, loaded, when it holds every sample of the host's pixels; else null, and the rows' sources come
// from the host.
const ImageBuffer* HeldHostSource(FilterGlobals* g, const RowArea& area) {
    const RunRecord* w = RunRecordOf(g);
    if (area.target != kTargetHost || w == nullptr || !Parameters(g)->sourceLoaded) return nullptr;
    const ImageBuffer* image = w->sourceImage;
    if (!HoldsHostPixels(image, g->host) || image->rowLength[0] < area.width || image->levelHeight[0] < area.height)
        return nullptr;
    return image;
}

// Rows a strip gives each worker, so that a worker finishing early finds more; rows a job renders in turn, so that
// what a row leaves for the next (a filter's scratch) is made anew only once a job.
constexpr int32_t kStripRowsPerWorker = 32;
constexpr int32_t kRowsPerJob = 8;

// A worker's scratch starts on a cache line of its own.
int64_t WorkerScratchBytes(int64_t bytes) { return (bytes + 63) / 64 * 64; }

// The workers of a render, and what the request at Prepare holds for them: an effect row each (and the source
// row it reads from an image the filter holds) and the filter's scratch.
int32_t RenderWorkers() { return platform::WorkerCount(); }
int64_t FilterScratchBytes(int32_t width) {
    return WorkerScratchBytes(Rows().workerBytes != nullptr ? std::max<int64_t>(Rows().workerBytes(width), 0) : 0);
}
int64_t WorkerRowsBytes(const HostFilterRecord* h, int32_t width, int32_t workers) {
    const int64_t held = Rows().makeSourceImages != nullptr ? HeldRowBytes(h, width) : 0;
    return int64_t(workers) * (WorkerScratchBytes(EffectRowBytes(width) + held) + FilterScratchBytes(width));
}

void ReleaseRenderBuffer(BufferProcs* procs, RowRenderState* s) {
    FreeHostBuffer(&s->scratch, &s->scratchId, procs);
}

RowArea AreaOf(FilterGlobals* g) {
    RowArea a;
    a.target = Word(g, kWordOutputTarget);
    a.width = g->workingWidth;
    a.height = g->workingHeight;
    const bool preview = a.target == kTargetPreview;
    a.samplingFactor = preview ? std::max(1, Word(g, kWordSamplingFactor)) : 1;
    a.offsetX = preview ? Word(g, kWordPreviewOffsetX) : 0;
    a.offsetY = preview ? Word(g, kWordPreviewOffsetY) : 0;
    a.filterWidth = RectWidth(g->filterRectAtPrepare);
    a.filterHeight = RectHeight(g->filterRectAtPrepare);
    a.depth = HostGlueDepth(g->host);
    a.workers = RenderWorkers();
    return a;
}

// Row `row` of the capture image in the host's layout (the planes the host delivers, at its depth), so that a
// filter reads every target's source alike. The store's float values convert back exactly for kinds 3 and 4.
void ReadCaptureRow(const ImageBuffer* capture, int32_t row, int32_t columns, const GluePlan& plan, uint8_t* out) {
    const int32_t stride = plan.inputStride;
    for (int32_t x = 0; x < columns; ++x) {
        float c[4];
        GetPixelFloat(x, row, capture, 0, c);
        for (int32_t p = 0; p < stride; ++p) {
            // Grey data is grey (channel 0) and its transparency; colour data red, green, blue, transparency.
            const int32_t channel = plan.greySource ? (p == 0 ? 0 : 3) : std::min(p, 3);
            const float v = c[channel];
            const int64_t at = int64_t(x) * stride + p;
            if (plan.depth == kGlueDepth8) {
                out[at] = uint8_t(std::clamp(int32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f), 0, 255));
            } else if (plan.depth == kGlueDepth16) {
                reinterpret_cast<uint16_t*>(out)[at] =
                    uint16_t(std::clamp(int32_t(std::clamp(v, 0.0f, 1.0f) * 32768.0f), 0, 32768));
            } else {
                reinterpret_cast<float*>(out)[at] = v;
            }
        }
    }
}

// What a run takes beyond the host's deliveries: its buffers, the settings thumbnail and the filter's images in
// the tiled store, and an effect row for each worker of the render. kResultOutOfMemory for images the store
// cannot hold.
ResultCode RowRunNeed(FilterGlobals* g, int32_t workers, int64_t* need) {
    int64_t thumbnail = 0, images = 0;
    ResultCode fits =
        TiledImageByteNeed(kSettingsThumbnailSide, kSettingsThumbnailSide, kPixelRGBA8, &thumbnail);
    const int32_t width = RectWidth(g->filterRectAtPrepare), height = RectHeight(g->filterRectAtPrepare);
    if (fits == kResultOk && Rows().imageBytes) fits = Rows().imageBytes(width, height, HostPixelFormat(g->host), &images);
    *need = fits == kResultOk ? WorkBufferBytes(g) + thumbnail + images + WorkerRowsBytes(g->host, width, workers) : 0;
    return fits;
}

// What the host's grant holds beyond that request, for its deliveries; below 0 when it holds less.
int64_t SpaceBeyondRequest(FilterGlobals* g, int32_t workers) {
    const HostFilterRecord* h = g->host;
    int64_t request = 0;
    RowRunNeed(g, workers, &request);
    return (h->maxSpace64 > 0 ? h->maxSpace64 : int64_t(h->maxSpace)) - request;
}

// The tiles of a row of tiles the host delivered in one piece, each copied by several jobs from its own columns,
// a slice of its rows each: with a job a tile, the workers woken last held up every row of tiles.
constexpr int32_t kSlicesPerTile = 8;
constexpr int32_t kSliceRows = kTileSize / kSlicesPerTile;

struct TileRowCopy {
    ImageBuffer* image;
    const HostFilterRecord* host;  // its delivery: the row's input, read and never changed by the jobs
    int32_t firstTile;
    int32_t left;  // the row's first column
};

void CopyTileOfRow(void* context, int32_t index, int32_t) {
    const TileRowCopy& c = *static_cast<const TileRowCopy*>(context);
    const int32_t tile = c.firstTile + index / kSlicesPerTile;
    Rect16 rect;
    TileRect(c.image, tile, &rect);
    // The tile's columns of the delivery, as a delivery of their own at the same row stride; never past the
    // columns delivered.
    const HostFilterRecord* h = c.host;
    const int64_t pixelBytes = int64_t(std::max(int32_t(h->inHiPlane) - int32_t(h->inLoPlane) + 1, 1)) *
                               (HostSampleBits(h) / 8);
    const int64_t skip = rect.left - c.left;
    const int64_t delivered = std::min<int64_t>(RectWidth(h->inRect), h->inRowBytes / pixelBytes);
    const int64_t columns = std::min<int64_t>(RectWidth(rect), delivered - skip);
    if (columns < 1 || h->inData == nullptr) return;
    HostFilterRecord part = *h;
    part.inData = static_cast<uint8_t*>(h->inData) + skip * pixelBytes;
    part.inRect.left = int16_t(h->inRect.left + skip);
    part.inRect.right = int16_t(part.inRect.left + columns);
    CopyHostTileRowsToImage(c.image, &part, tile, index % kSlicesPerTile * kSliceRows, kSliceRows);
}

// A strip of rows ready for its batch: everything a job reads, fixed on the host's thread before the batch.
struct Strip {
    const RowRenderer* rows;
    void* run;
    const RowRenderState* state;
    GluePlan plan;
    int32_t first, count;  // area rows first .. first + count - 1
    int32_t columns;
    // Row 0 of the host's buffers: the strip's first row for the host's render, the area's for the preview;
    // unused for the capture target.
    const uint8_t* input;
    uint8_t* output;
    int64_t inRowBytes, outRowBytes;
    FilterGlobals* g;  // for worker 0's abort polls, and nothing else
    std::atomic<bool> stop{false};
    std::atomic<int32_t> rendered{0};
    int32_t polled = 0;  // rendered rows worker 0 has polled for
};

// The strip of rows from `first` that the host delivered (or the capture image holds): their count and columns,
// and where their pixels are. False when the data to render them is missing.
bool PlanStrip(FilterGlobals* g, const RowRenderState& s, int32_t first, Strip* strip) {
    const HostFilterRecord* h = g->host;
    PlanGlue(g, &strip->plan);
    const GluePlan& plan = strip->plan;
    strip->first = first;
    int64_t rows = std::min(s.stripRows, g->workingHeight - first);
    int64_t columns = s.width;
    strip->input = nullptr;
    strip->output = nullptr;
    strip->inRowBytes = strip->outRowBytes = 0;
    if (plan.target == kTargetCapture) {
        const ImageBuffer* capture = plan.capture;
        if (!HasPixels(capture)) return false;
        rows = std::min<int64_t>(rows, capture->levelHeight[0] - first);
        columns = std::min<int64_t>(columns, capture->rowLength[0]);
    } else {
        // A held source gives every row's source in every plane; the host delivers only the output.
        const bool held = s.heldSource != nullptr;
        if (held) strip->plan.inputStride = s.heldLayout.planes;
        if ((!held && h->inData == nullptr) || h->outData == nullptr) return false;
        const int64_t sample = RowSampleBytes(plan.depth);
        const int64_t inPixel = int64_t(plan.inputStride) * sample;
        const int64_t outPixel = int64_t(plan.outputStride) * sample;
        if (inPixel < 1 || outPixel < 1) return false;
        // The preview's buffers hold the whole area; the host's render delivers the strip.
        const int64_t delivered = held ? RectHeight(h->outRect) : std::min(RectHeight(h->inRect), RectHeight(h->outRect));
        rows = std::min(rows, plan.target == kTargetPreview ? delivered - first : delivered);
        // Never past what the host delivered: its rectangles and its row bytes.
        columns = std::min({columns, int64_t(RectWidth(h->outRect)), int64_t(h->outRowBytes) / outPixel});
        if (!held) columns = std::min({columns, int64_t(RectWidth(h->inRect)), int64_t(h->inRowBytes) / inPixel});
        strip->input = static_cast<const uint8_t*>(h->inData);
        strip->output = static_cast<uint8_t*>(h->outData);
        strip->inRowBytes = h->inRowBytes;
        strip->outRowBytes = h->outRowBytes;
    }
    if (columns < 1 || rows < 1) return false;
    strip->count = int32_t(rows);
    strip->columns = int32_t(columns);
    strip->plan.outputWidth = strip->columns;
    return true;
}

// The unit of row `row` of the strip on a worker, its scratch the worker's own.
RowUnit StripRowUnit(const Strip& strip, int32_t row, int32_t worker) {
    RowUnit unit;
    unit.worker = worker;
    unit.row = row;
    unit.columns = strip.columns;
    unit.glue = strip.plan;
    uint8_t* scratch = static_cast<uint8_t*>(strip.state->scratch) + int64_t(worker) * strip.state->workerBytes;
    unit.effects = reinterpret_cast<EffectColor*>(scratch);
    unit.scratch = strip.state->filterBytes > 0 ? scratch + strip.state->workerBytes - strip.state->filterBytes : nullptr;
    if (strip.plan.target == kTargetCapture) {
        uint8_t* source = scratch + strip.state->effectBytes;
        ReadCaptureRow(strip.plan.capture, row, unit.columns, unit.glue, source);
        unit.input = source;
        unit.output = nullptr;
        return unit;
    }
    const int64_t at = strip.plan.target == kTargetPreview ? row : row - strip.first;
    if (strip.state->heldSource != nullptr) {
        uint8_t* source = scratch + strip.state->effectBytes;
        ReadHostRowFromImage(strip.state->heldSource, row, unit.columns, strip.state->heldLayout, source);
        unit.input = source;
    } else {
        unit.input = strip.input + at * strip.inRowBytes;
    }
    unit.output = strip.output + at * strip.outRowBytes;
    // The glue step finds the host's render in the plan's buffers at their first row.
    if (strip.plan.target != kTargetPreview) {
        unit.glue.input = unit.input;
        unit.glue.output = unit.output;
    }
    return unit;
}

// On the host's thread: an abort poll for each row rendered since the last (PollAbort asks the host on every
// 32nd), so that the host is asked as often as when one row followed another, whatever the workers.
void PollForRenderedRows(Strip& strip) {
    const int32_t rendered = strip.rendered.load(std::memory_order_relaxed);
    while (strip.polled < rendered && !strip.stop.load(std::memory_order_relaxed)) {
        ++strip.polled;
        if (PollAbort(strip.g)) strip.stop.store(true, std::memory_order_relaxed);
    }
}

// Job `index`: up to kRowsPerJob rows of the strip in order, each only while nobody asked to stop. Worker 0 polls
// after each of its rows.
void RenderStripRows(void* context, int32_t index, int32_t worker) {
    Strip& strip = *static_cast<Strip*>(context);
    const int32_t begin = index * kRowsPerJob, end = std::min(begin + kRowsPerJob, strip.count);
    for (int32_t i = begin; i < end; ++i) {
        if (strip.stop.load(std::memory_order_relaxed)) return;
        if (strip.rows->renderRow) strip.rows->renderRow(strip.run, StripRowUnit(strip, strip.first + i, worker));
        strip.rendered.fetch_add(1, std::memory_order_relaxed);
        if (worker == 0) PollForRenderedRows(strip);
    }
}

// The strip's rows on as many workers as their work pays for; false when the host asked to stop.
bool RenderStrip(Strip* strip, int32_t workers, platform::JobCost* cost) {
    const int32_t jobs = (strip->count + kRowsPerJob - 1) / kRowsPerJob;
    platform::RunMeasuredJobs(jobs, workers, RenderStripRows, strip, cost);
    PollForRenderedRows(*strip);
    return !strip->stop.load(std::memory_order_relaxed);
}

// The rows a step renders at once: for the preview, whose rows are all there, several for every worker; else
// what the host may be asked for at once.
int32_t PlanStripRows(FilterGlobals* g, const RowArea& area) {
    if (area.target != kTargetPreview) return HostStripRows(g, area.width, area.height);
    const int64_t rows = area.workers <= 1 ? 1 : int64_t(area.workers) * kStripRowsPerWorker;
    return int32_t(std::clamp<int64_t>(rows, 1, std::max(area.height, 1)));
}

// The host's strips start with one worker's share of rows, which measures what a row costs. They grow to every
// worker's share once a share holds twice the work that pays for waking a worker, and stay so while it holds
// that work once; else one share (the measure of the first rows, on cold caches, may say more than the rows to
// come). A cheap render so stays on the host's thread with small strips: larger ones would only make the host
// and the plug-in touch more memory, which a new process meets fresh. With no least work a worker (the
// threading tests), every strip is full.
bool StripsByCost(const RowArea& area) {
    return area.target == kTargetHost && area.workers > 1 && platform::SecondsPerWorker() > 0;
}

int32_t NextStripRows(const RowRenderState& s) {
    if (!s.stripsByCost) return s.fullStripRows;
    const double share = s.cost.seconds / kRowsPerJob * kStripRowsPerWorker;
    const double wanted = platform::SecondsPerWorker() * (s.stripRows >= s.fullStripRows ? 1 : 2);
    return share >= wanted ? s.fullStripRows : std::min(s.fullStripRows, kStripRowsPerWorker);
}

}  // namespace

int32_t HostStripRows(FilterGlobals* g, int32_t width, int32_t height) {
    const int32_t workers = RenderWorkers();
    if (workers <= 1) return 1;
    // The strip's input and output rows come on top of what the run asked for at Prepare, within the host's grant.
    const HostFilterRecord* h = g->host;
    const int64_t rowBytes = 2 * int64_t(std::max(width, 1)) * std::max<int64_t>(h->planes, 1) * (HostSampleBits(h) / 8);
    const int64_t rows = std::min(int64_t(workers) * kStripRowsPerWorker, SpaceBeyondRequest(g, workers) / rowBytes);
    return int32_t(std::clamp<int64_t>(rows, 1, std::max(height, 1)));
}

void RequestNextRows(FilterGlobals* g) {
    SetupNextStrip(g);
    const RunRecord* w = RunRecordOf(g);
    if (w != nullptr && w->rowRender.open && w->rowRender.heldSource != nullptr) EmptyRectAtFilterOrigin(g, &g->host->inRect);
}

void SizeRowBufferSpace(FilterGlobals* g) {
    int64_t need = 0;
    if (RowRunNeed(g, RenderWorkers(), &need) != kResultOk) {
        RequestBufferSpace(g->host, 0);
        Result(g) = kResultOutOfMemory;
        return;
    }
    RequestBufferSpace(g->host, need);
}

void EnsureRowSourceImage(FilterGlobals* g) {
    const RowRenderer& rows = Rows();
    if (rows.makeSourceImages == nullptr || Parameters(g)->sourceLoaded) return;
    void* run = FilterRunRecord(g);
    HostFilterRecord* h = g->host;
    const int32_t width = RectWidth(g->filterRectAtPrepare);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    ImageBuffer* source = run != nullptr ? rows.makeSourceImages(run, width, height, HostPixelFormat(h)) : nullptr;
    if (source == nullptr) {
        Result(g) = run == nullptr || width < 1 || height < 1 ? kResultNoWorkImage : kResultOutOfMemory;
        return;
    }
    // The whole input into level 0 of the source image: a row of tiles per request where the host's grant
    // holds it beside the run's request, its tiles copied at once on every worker; else tile by tile.
    HostRectSnapshot saved;
    SaveHostRects(&saved, g);
    SetWorkingRect(g, &h->filterRect, 1);
    const int32_t workers = RenderWorkers();
    const int64_t pixelBytes = int64_t(std::max(int32_t(h->planes), 1)) * (HostSampleBits(h) / 8);
    const int64_t tileRowBytes = int64_t(source->rowLength[0]) * kTileSize * pixelBytes;
    const bool byTileRows =
        workers > 1 && source->tilesPerRow[0] > 1 && tileRowBytes <= SpaceBeyondRequest(g, workers);
    platform::JobCost copyCost{};
    for (int32_t tile = source->firstTile[0]; tile <= source->lastTile[0];) {
        const int32_t count = byTileRows ? std::min(source->tilesPerRow[0], source->lastTile[0] - tile + 1) : 1;
        Rect16 rect, last;
        TileRect(source, tile, &rect);
        TileRect(source, tile + count - 1, &last);
        rect.right = last.right;
        RequestInputRect(g, &rect);
        const OSErr answer = h->advanceState ? CallHostProc(h->advanceState) : OSErr(kResultCannotRun);
        if (answer != 0) {
            Result(g) = answer;
            g->moreRows = 0;
            return;
        }
        if (count == 1) {
            CopyHostTileToImage(source, h, tile);
        } else {
            TileRowCopy copy{source, h, tile, rect.left};
            platform::RunMeasuredJobs(count * kSlicesPerTile, workers, CopyTileOfRow, &copy, &copyCost);
        }
        tile += count;
    }
    ReportHostProgress(g, 1, 100);
    Parameters(g)->sourceLoaded = 1;
    RunRecordOf(g)->sourceImage = source;
    RestoreHostRects(&saved, g);
}

void PrepareTiledStartRender(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    ResetPreviewOffset(g);
    EnsureRowSourceImage(g);
    h->filterRect = g->filterRectAtPrepare;
    SetWorkingRect(g, &h->filterRect, 1);
    StartRowRender(g);
    if (Result(g) == kResultOk && g->moreRows != 1) {
        // Nothing to render: the run ends here, as no Continue will come.
        FinishRowRender(g);
        EndRun(g);
        ClearImageRects(g);
        return;
    }
    // The render's memory was asked of the host and then of the heap: when neither had it, the user hears
    // why (an error the host answers is the host's to tell).
    const bool outOfMemory = Result(g) == kResultOutOfMemory;
    if (Result(g) == kResultOk) {
        g->maskWanted = 1;
        RequestNextRows(g);
        if (HostHasAdvanceState(g)) Result(g) = CallHostProc(h->advanceState);
    }
    // Start ends the run after an error; the render it began ends first.
    if (Result(g) != kResultOk) FinishRowRender(g);
    if (outOfMemory) ShowNotEnoughMemory();
}

void StartRowRender(FilterGlobals* g) {
    RunRecord* w = RunRecordOf(g);
    g->moreRows = 0;
    g->repeat = 0;
    g->currentRow = 0;
    // After a failure (work images not made, an earlier error) nothing is prepared and no row is rendered.
    if (w == nullptr || Result(g) != kResultOk) return;
    if (w->rowRender.open) FinishRowRender(g);
    GrowRowBuffer(g);
    if (Result(g) != kResultOk) return;
    const RowArea area = AreaOf(g);
    if (area.target == kTargetCapture && !HasPixels(w->images.captureImage)) {
        Result(g) = kResultOutOfMemory;
        return;
    }
    if (area.width < 1 || area.height < 1) return;

    RowRenderState& s = w->rowRender;
    s = RowRenderState{};
    s.width = area.width;
    s.workers = std::max(area.workers, 1);
    s.fullStripRows = PlanStripRows(g, area);
    s.stripsByCost = StripsByCost(area) ? 1 : 0;
    s.stripRows = NextStripRows(s);
    g->stripRows = s.stripRows;
    s.effectBytes = EffectRowBytes(area.width);
    s.heldSource = HeldHostSource(g, area);
    s.heldLayout = HostPixelLayoutOf(g->host);
    const int64_t sourceBytes = area.target == kTargetCapture ? SourceRowBytes(g->host, area.width)
                                : s.heldSource != nullptr   ? HeldRowBytes(g->host, area.width)
                                                            : 0;
    s.filterBytes = FilterScratchBytes(area.width);
    s.workerBytes = WorkerScratchBytes(s.effectBytes + sourceBytes) + s.filterBytes;
    s.scratch = AllocHostBuffer(s.workerBytes * s.workers, &s.scratchId, g->host->bufferProcs);
    if (s.scratch == nullptr) {
        g->stripRows = 0;
        Result(g) = kResultOutOfMemory;
        return;
    }
    int32_t steps = 0;
    const RowRenderer& rows = Rows();
    const ResultCode begun = rows.begin ? rows.begin(g, FilterRunRecord(g), area, &steps) : ResultCode(kResultOk);
    if (begun != kResultOk) {
        Result(g) = begun;
        g->stripRows = 0;
        ReleaseRenderBuffer(g->host->bufferProcs, &s);
        return;
    }
    s.open = 1;
    s.preparatorySteps = std::max(steps, 0);
    g->moreRows = 1;
    g->repeat = s.preparatorySteps > 0 ? 1 : 0;
    g->maskWanted = 1;
    s.progressTotal = int32_t(std::min<int64_t>(int64_t(area.height) + s.preparatorySteps, INT32_MAX));
    ReportProgress(g, 0, s.progressTotal, g->exportLayerCount);
}

void StepRowRender(FilterGlobals* g) {
    RunRecord* w = RunRecordOf(g);
    if (w == nullptr || !w->rowRender.open) {
        g->moreRows = 0;
        g->repeat = 0;
        return;
    }
    RowRenderState& s = w->rowRender;
    const RowRenderer& rows = Rows();
    void* run = FilterRunRecord(g);
    if (s.stepsDone < s.preparatorySteps) {
        if (rows.prepare) rows.prepare(run, s.stepsDone);
        ++s.stepsDone;
        // After the last such step too: the first strip, asked for at the render's start, is in the host's
        // buffers already and renders at once, without asking for it again.
        g->repeat = 1;
        s.progressDone += 1;
        ReportProgress(g, s.progressDone, s.progressTotal, g->exportLayerCount);
        if (PollAbort(g)) Result(g) = kResultCancelled;
        return;
    }
    g->repeat = 0;
    Strip strip;
    strip.rows = &rows;
    strip.run = run;
    strip.state = &s;
    strip.g = g;
    if (!PlanStrip(g, s, g->currentRow, &strip)) {
        Result(g) = kResultOutOfMemory;
        return;
    }
    const bool finished = RenderStrip(&strip, s.workers, &s.cost);
    s.stripRows = NextStripRows(s);
    g->stripRows = s.stripRows;
    // On the host's thread again: the strip's progress and preview updates in row order.
    const int32_t rendered = strip.rendered.load(std::memory_order_relaxed);
    const int32_t last = strip.first + strip.count - 1;
    g->renderRow = last;
    for (int32_t i = 0; i < rendered; ++i) {
        UpdatePreviewDuringRender(g, strip.first + i);
        s.progressDone += 1;
        ReportProgress(g, s.progressDone, s.progressTotal, g->exportLayerCount);
    }
    if (last >= g->workingHeight - 1) {
        g->moreRows = 0;
        g->repeat = 0;
        g->currentRow = 0;
    } else {
        g->currentRow = last + 1;
    }
    if (!finished) Result(g) = kResultCancelled;
}

void FinishRowRender(FilterGlobals* g) {
    RunRecord* w = RunRecordOf(g);
    if (w == nullptr || !w->rowRender.open) return;
    w->rowRender.open = 0;
    g->stripRows = 0;
    if (Rows().end) Rows().end(g, FilterRunRecord(g));
    ReleaseRenderBuffer(g->host->bufferProcs, &w->rowRender);
}

void RenderRowPreviewImage(FilterGlobals* g) {
    EnsureRowSourceImage(g);
    g->maskTop = g->inputTop = 0;
    g->maskBottom = g->inputBottom = g->workingHeight - 1;
    StartRowRender(g);
    if (Result(g) == kResultOk && HostCanPreview(g) && g->host->inData != nullptr) RunRenderSteps(g);
    FinishRowRender(g);
}

bool PollAbort(FilterGlobals* g) {
    if (Word(g, kWordOutputTarget) == kTargetPreview || g->work == nullptr) return false;
    uint32_t& counter = g->work->abortPollCounter;
    counter = (counter + 1) % 32;
    return counter == 0 && HostAborted(g);
}

}  // namespace qf
