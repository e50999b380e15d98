// The flat render passes: the tiled pass asks the host for a band of tiles at a time and renders the band's
// tiles on every worker, each tile's grown square imported with repeated edges into its worker's image; the
// whole pass renders one square. A two-sweep filter gets the same squares twice.
#include "run/render_run.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "ground/filter_definition.h"
#include "ground/host_buffers.h"
#include "ground/host_record_check.h"
#include "ground/rects.h"
#include "image/import.h"
#include "image/run_images.h"
#include "platform/jobs.h"
#include "run/lifecycle.h"
#include "run/render_plumbing.h"

namespace qf {

namespace {

int16_t ToCoordinate(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A rectangle of Rect16 from 64-bit edges, held inside the coordinate range.
Rect16 MakeRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return Rect16{ToCoordinate(top), ToCoordinate(left), ToCoordinate(bottom), ToCoordinate(right)};
}

// An export renders under the progress window, whose stop byte ends it like the host's abort.
bool ExportStopRequested(FilterGlobals* g) {
    return Word(g, kWordOutputTarget) == kTargetCapture && g->work != nullptr && g->work->exportRequest.stop != 0;
}

void RequestAllPlanes(HostFilterRecord* h) {
    h->inLoPlane = 0;
    h->inHiPlane = int16_t(h->planes - 1);
    h->outLoPlane = 0;
    h->outHiPlane = int16_t(h->planes - 1);
}

// Only the last sweep writes the output, and an export writes it into the capture image: every other sweep
// asks the host for no output, so the host neither delivers nor writes back what the sweep leaves alone.
bool SweepWritesHostOutput(FilterGlobals* g, int32_t sweep, int32_t sweeps) {
    return sweep == sweeps - 1 && Word(g, kWordOutputTarget) != kTargetCapture;
}

// Where a unit's glued pixels go: the host's output buffer, from its delivered rectangle's top-left, or nothing
// for the capture target and a sweep that asked for no output.
struct UnitOutput {
    uint8_t* data;
    Rect16 rect;
    int64_t rowBytes, columnBytes;
};

UnitOutput PlanUnitOutput(FilterGlobals* g, const GluePlan& glue) {
    const HostFilterRecord* h = g->host;
    const int32_t sampleBytes = HostSampleBits(h) / 8;
    UnitOutput out;
    const bool asked = glue.target != kTargetCapture && !RectIsEmpty(&h->outRect);
    out.data = asked ? static_cast<uint8_t*>(h->outData) : nullptr;
    out.rect = h->outRect;
    out.rowBytes = h->outRowBytes;
    out.columnBytes = h->outColumnBytes > 0 ? h->outColumnBytes : int64_t(glue.outputStride) * sampleBytes;
    return out;
}

// One unit of a region: the square it imports, its output area (in filter coordinates for the tiled pass) and
// where that lies in the host's output, and how its render ended.
struct RegionTile {
    Rect16 grown;
    int32_t left, top;
    int32_t rows, columns;
    int64_t outputOffset;  // bytes from the host's output to the area's first pixel
    ResultCode result;
    bool done;
};

// The part of the output area `area` (image coordinates, at `left`, `top` of the filter rectangle) that the host
// delivered, from the area's top-left: none when the host's rectangle does not hold that corner.
void PlaceTileOutput(const UnitOutput& out, const Rect16& area, int32_t side, RegionTile* t) {
    t->rows = t->columns = 0;
    t->outputOffset = 0;
    if (RectIsEmpty(&area) || area.top < out.rect.top || area.left < out.rect.left) return;
    t->rows = std::clamp(std::min<int32_t>(area.bottom, out.rect.bottom) - area.top, 0, side);
    t->columns = std::clamp(std::min<int32_t>(area.right, out.rect.right) - area.left, 0, side);
    t->outputOffset = int64_t(area.top - out.rect.top) * out.rowBytes + int64_t(area.left - out.rect.left) * out.columnBytes;
}

// The output area `area` of a sweep that writes no host output: all of it, from its top-left.
void PlaceTileArea(const Rect16& area, int32_t side, RegionTile* t) {
    const bool empty = RectIsEmpty(&area);
    t->rows = empty ? 0 : std::clamp(RectHeight(area), 0, side);
    t->columns = empty ? 0 : std::clamp(RectWidth(area), 0, side);
    t->outputOffset = 0;
}

// Every worker's square image, made on the host's thread before the pass.
struct WorkerSquares {
    ImageBuffer image[platform::kMostWorkers];
    int32_t count = 0;
};

// Squares for up to `workers` workers; the first must be made, the others as far as the host's memory allows.
bool MakeSquares(FilterGlobals* g, WorkerSquares* squares, int32_t side, int32_t workers) {
    for (; squares->count < workers; ++squares->count) {
        ImageBuffer* square = &squares->image[squares->count];
        InitImageBuffer(square, g->host->bufferProcs, &ImagesOf(g->work)->kernelTable);
        if (!CreatePlainImage(square, side, side, HostPixelFormat(g->host), 0)) {
            FreeImageBuffer(square);
            break;
        }
    }
    return squares->count > 0;
}

void FreeSquares(WorkerSquares* squares) {
    for (int32_t k = 0; k < squares->count; ++k) FreeImageBuffer(&squares->image[k]);
    squares->count = 0;
}

// The square of `into` cut from `whole` with its top-left at (left, top); pixels past whole's right and bottom
// edges repeat them. True: the square holds pixels.
bool CutSquare(const ImageBuffer* whole, int32_t left, int32_t top, ImageBuffer* into) {
    const int32_t pixelBytes = whole->bytesPerPixel, wholeSide = whole->rowLength[0], wholeRows = whole->levelHeight[0];
    const int32_t side = into->rowLength[0];
    if (into->bytesPerPixel != pixelBytes || left < 0 || top < 0 || left >= wholeSide || top >= wholeRows) return false;
    const auto* from = static_cast<const uint8_t*>(whole->levelPixels[0]);
    auto* to = static_cast<uint8_t*>(into->levelPixels[0]);
    const int32_t inside = std::min(wholeSide - left, side);
    for (int32_t y = 0; y < into->levelHeight[0]; ++y) {
        const uint8_t* row = from + int64_t(std::min(top + y, wholeRows - 1)) * wholeSide * pixelBytes;
        uint8_t* out = to + int64_t(y) * side * pixelBytes;
        std::memcpy(out, row + int64_t(left) * pixelBytes, size_t(inside) * pixelBytes);
        for (int32_t x = inside; x < side; ++x)
            std::memcpy(out + int64_t(x) * pixelBytes, row + int64_t(wholeSide - 1) * pixelBytes, size_t(pixelBytes));
    }
    return true;
}

// A batch of a region's units on the workers. Only worker 0, the host's thread, polls the host; every job
// checks the stop flag first, so an abort or a failure stops every worker within the tile it is rendering.
struct RegionBatch {
    FilterGlobals* g;  // worker 0's abort poll
    const HostFilterRecord* host;
    const TileRenderer* renderer;
    void* run;
    WorkerSquares* squares;
    const ImageBuffer* whole;  // the square the tiles are cut from; null: each imports its own from the host
    RegionTile* tiles;  // in tile order
    int32_t sweep;
    GluePlan glue;
    UnitOutput output;
    std::atomic<bool> stop{false};
    bool pollDue = false;  // worker 0's: its first tile of a region follows the poll before the host's request
};

void RenderRegionTile(void* context, int32_t index, int32_t worker) {
    RegionBatch& b = *static_cast<RegionBatch*>(context);
    if (worker == 0 && !b.stop.load(std::memory_order_relaxed)) {
        if (b.pollDue && (HostAborted(b.g) || ExportStopRequested(b.g))) b.stop.store(true, std::memory_order_relaxed);
        b.pollDue = true;
    }
    if (b.stop.load(std::memory_order_relaxed)) return;
    RegionTile& t = b.tiles[index];
    ImageBuffer* square = &b.squares->image[worker];
    t.result = kResultOk;
    // A sweep that reads no apron needs no edges repeated into it.
    const bool apron = b.sweep == 0 || b.renderer->secondSweepApron > 0;
    const bool imported = b.whole != nullptr ? CutSquare(b.whole, t.left, t.top, square)
                          : apron            ? ImportHostRect(b.host, square, &t.grown)
                                             : ImportHostPixels(b.host, square, &t.grown);
    if (imported) {
        const TileUnit unit{.worker = worker,
                            .input = square,
                            .sweep = b.sweep,
                            .left = t.left,
                            .top = t.top,
                            .rows = t.rows,
                            .columns = t.columns,
                            .glue = b.glue,
                            .output = b.output.data != nullptr ? b.output.data + t.outputOffset : nullptr,
                            .outputRowBytes = b.output.rowBytes,
                            .outputColumnBytes = b.output.columnBytes};
        t.result = b.renderer->renderTile(b.run, unit);
        if (t.result != kResultOk) b.stop.store(true, std::memory_order_relaxed);
    }
    t.done = true;
}

// The bytes one request may have the host hold for the plug-in: what the host's memory holds beyond the
// plug-in's own request at Prepare, and no more than its buffer suite still grants.
int64_t DeliverySpace(const HostFilterRecord* h) {
    const int64_t most = h->maxSpace64 > 0 ? h->maxSpace64 : h->maxSpace;
    int64_t space = most - std::max<int64_t>(h->bufferSpace64, h->bufferSpace);
    if (h->bufferProcs != nullptr && h->bufferProcs->spaceProc != nullptr)
        space = std::min<int64_t>(space, h->bufferProcs->spaceProc());
    return space;
}

// The host's input, output and mask bytes of a band of rows x columns tiles.
int64_t BandBytes(const HostFilterRecord* h, const TileRenderer& r, int32_t rows, int32_t columns) {
    const int64_t sampleBytes = std::max(1, HostSampleBits(h) / 8);
    const int64_t width = int64_t(columns) * r.tileSide, height = int64_t(rows) * r.tileSide;
    const int64_t input = (width + 2 * r.apron) * (height + 2 * r.apron);
    return (input + width * height) * std::max<int16_t>(h->planes, 1) * sampleBytes + (h->haveMask ? width * height : 0);
}

// The tiles of a band: full rows of tiles when the workers can use more than one tile, as many rows as give
// each worker about four tiles (so that uneven tiles even out) and as the host's memory holds, else fewer tiles
// of one row; one tile when one worker renders. Larger bands would make the host hold more memory at once.
void ChooseBand(const HostFilterRecord* h, const TileRenderer& r, int32_t workers, int32_t rows, int32_t columns,
                int32_t* bandRows, int32_t* bandColumns) {
    *bandRows = *bandColumns = 1;
    if (workers < 2) return;
    const int64_t space = DeliverySpace(h);
    const int32_t wanted = 4 * workers;
    *bandColumns = columns;
    *bandRows = std::clamp((wanted + columns - 1) / columns, 1, rows);
    while (*bandRows > 1 && BandBytes(h, r, *bandRows, *bandColumns) > space) --*bandRows;
    while (*bandColumns > 1 && BandBytes(h, r, 1, *bandColumns) > space) --*bandColumns;
}

}  // namespace

void RequestTile(FilterGlobals* g, const Rect16* bounds, const Rect16* inputSource, const Rect16* outputSource) {
    HostFilterRecord* h = g->host;
    const int32_t s = std::max(1, Word(g, kWordSamplingFactor));
    const int32_t target = Word(g, kWordOutputTarget);
    SetWorkingRect(g, &h->filterRect, s);

    Rect16 input = *inputSource;
    RectClip(&input, bounds);
    Rect16 output = *outputSource;
    RectClip(&output, bounds);
    Rect16 mask;
    EmptyRectAtFilterOrigin(g, &mask);
    if (h->haveMask) mask = output;
    if (target == kTargetPreview) AlignRectTopLeft(&output, &h->filterRect);
    if (h->hostSig == FourCC("PSP8") && s >= 2) {
        RectOffset(&mask, -mask.left, -mask.top);
        RectOffset(&mask, Word(g, kWordPreviewOffsetX) / s, Word(g, kWordPreviewOffsetY) / s);
    }
    h->inRect = input;
    h->outRect = output;
    h->maskRect = mask;
    RequestAllPlanes(h);
    h->inputRate = Fixed(s) << 16;
    h->maskRate = Fixed(s) << 16;
    h->inputPadding = -2;
    h->outputPadding = -2;
    h->maskPadding = -2;

    if (target == kTargetPreview) {
        g->maskTop = g->inputTop = 0;
        g->maskBottom = g->inputBottom = g->workingHeight - 1;
    } else {
        const int32_t top = h->filterRect.top;
        g->maskTop = mask.top - top;
        g->maskBottom = mask.bottom - top - 1;
        g->inputTop = input.top - top;
        g->inputBottom = input.bottom - top - 1;
    }
}

int32_t StartTileRender(FilterGlobals* g) {
    GrowRowBuffer(g);
    const TileRenderer* tiles = Filter().tiles;
    const int32_t sweeps = tiles != nullptr && tiles->commit ? tiles->commit(Parameters(g), FilterRunRecord(g)) : 1;
    g->currentRow = 0;
    g->moreRows = 1;
    g->repeat = 0;
    g->maskWanted = 1;
    return sweeps;
}

void RunRenderPass(FilterGlobals* g, const TileRenderer& renderer, void* run, int32_t sweeps) {
    if (Word(g, kWordOutputTarget) == kTargetPreview) RunWholePass(g, renderer, run, sweeps);
    else RunTiledPass(g, renderer, run, sweeps);
}

namespace {

// Renders a region the host has delivered: its tiles on as many workers as their cost pays for (what the sweep's
// tiles cost so far), what they left for later settled, then progress in tile order for the tiles rendered before
// the first that was not. False when the region ended the pass (an abort, the filter's failure), stored as the
// result.
bool RenderRegion(FilterGlobals* g, const TileRenderer& r, void* run, WorkerSquares* squares, const ImageBuffer* whole,
                  RegionTile* tiles, int32_t count, int32_t sweep, platform::JobCost* cost, int32_t progressBase,
                  int32_t total) {
    RegionBatch b;
    b.g = g;
    b.host = g->host;
    b.renderer = &r;
    b.run = run;
    b.squares = squares;
    b.whole = whole;
    b.tiles = tiles;
    b.sweep = sweep;
    PlanGlue(g, &b.glue);
    b.output = PlanUnitOutput(g, b.glue);
    for (int32_t i = 0; i < count; ++i) tiles[i].done = false;
    platform::RunMeasuredJobs(count, squares->count, RenderRegionTile, &b, cost);
    ResultCode settled = kResultOk;
    if (r.settle != nullptr) settled = r.settle(run);
    int32_t rendered = 0;
    ResultCode failure = kResultOk;
    for (; rendered < count && tiles[rendered].done; ++rendered) {
        if (tiles[rendered].result != kResultOk) {
            failure = tiles[rendered].result;
            break;
        }
        // The progress window's stop, pressed while an earlier tile's progress showed, ends the region there.
        if (ExportStopRequested(g)) break;
        if (total > 0) ReportProgress(g, progressBase + rendered + 1, total, g->exportLayerCount);
    }
    if (failure == kResultOk) failure = settled;
    if (failure == kResultOk && rendered < count) failure = kResultCancelled;
    if (failure != kResultOk) Result(g) = failure;
    return failure == kResultOk;
}

// Asks the host for a region: advance-state with the request made, the delivery checked. False when the host
// answered with an error or delivered what its record does not describe (stored as the result).
bool RequestRegion(FilterGlobals* g, const Rect16& bounds, const Rect16& grown, const Rect16& output) {
    RequestTile(g, &bounds, &grown, &output);
    const OSErr answer = CallHostProc(g->host->advanceState);
    Result(g) = answer;
    if (answer != 0) return false;
    const ResultCode delivered = CheckHostDelivery(g->host);
    if (delivered != kResultOk) {
        Result(g) = delivered;
        return false;
    }
    return true;
}

}  // namespace

void RunWholePass(FilterGlobals* g, const TileRenderer& r, void* run, int32_t sweeps) {
    HostFilterRecord* h = g->host;
    HostRectSnapshot snapshot;
    SaveHostRects(&snapshot, g);
    if (Word(g, kWordOutputTarget) == kTargetCapture) ReportProgress(g, 0, 1, g->exportLayerCount);

    const Rect16 base = h->inRect;
    const int64_t side = std::max<int64_t>(RectWidth(base), RectHeight(base));
    const int64_t grownSide = side + 2 * int64_t(r.apron);
    if (side < 1) {
        RestoreHostRects(&snapshot, g);
        return;
    }
    if (grownSide > INT16_MAX) {
        // No host image is that large; a square this size cannot be addressed by the host's rectangles.
        Result(g) = kResultOutOfMemory;
        RestoreHostRects(&snapshot, g);
        return;
    }
    // One worker renders the square as one tile; more cut it into the filter's tiles, which give each pixel the
    // same value, since a tile's apron holds all its output reads.
    int32_t workers = platform::WorkerCount();
    const bool cut = workers > 1 && side > r.tileSide;
    const int32_t tileSide = cut ? r.tileSide : int32_t(side);
    const int32_t squareSide = tileSide + 2 * r.apron;
    if (!cut) workers = 1;
    std::unique_ptr<WorkerSquares> squares(new (std::nothrow) WorkerSquares);
    ImageBuffer whole;
    InitImageBuffer(&whole, h->bufferProcs, &ImagesOf(g->work)->kernelTable);
    if (!squares || (cut && !CreatePlainImage(&whole, int32_t(grownSide), int32_t(grownSide), HostPixelFormat(h), 0)) ||
        (cut && !MakeSquares(g, squares.get(), squareSide, 1)))
        Result(g) = kResultOutOfMemory;
    if (Result(g) == kResultOk) {
        const ResultCode begun = r.begin(g, run, squareSide, &workers);
        if (begun != kResultOk) Result(g) = begun;
    }
    if (Result(g) == kResultOk && !MakeSquares(g, squares.get(), squareSide, workers)) Result(g) = kResultOutOfMemory;

    const int32_t across = int32_t((side + tileSide - 1) / tileSide);
    std::unique_ptr<RegionTile[]> tiles(new (std::nothrow) RegionTile[size_t(across) * across]);
    if (Result(g) == kResultOk && !tiles) Result(g) = kResultOutOfMemory;
    const Rect16 grown = MakeRect(int64_t(base.left) - r.apron, int64_t(base.top) - r.apron,
                                  int64_t(base.left) + side + r.apron, int64_t(base.top) + side + r.apron);
    for (int32_t sweep = 0; sweep < sweeps && Result(g) == kResultOk; ++sweep) {
        const bool writes = SweepWritesHostOutput(g, sweep, sweeps);
        Rect16 output = base;
        if (!writes) EmptyRectAtFilterOrigin(g, &output);
        if (!RequestRegion(g, base, grown, output)) break;
        if (cut && !ImportHostRect(h, &whole, &grown)) continue;  // nothing delivered: nothing to render
        // The square's output is the host's output rectangle, from its top-left; without one, the base's area.
        GluePlan glue;
        PlanGlue(g, &glue);
        const UnitOutput delivered = PlanUnitOutput(g, glue);
        const Rect16 target = writes ? h->outRect : base;
        const int32_t rows = int32_t((std::min<int64_t>(RectHeight(target), side) + tileSide - 1) / tileSide);
        const int32_t columns = int32_t((std::min<int64_t>(RectWidth(target), side) + tileSide - 1) / tileSide);
        for (int32_t i = 0; i < rows; ++i) {
            for (int32_t j = 0; j < columns; ++j) {
                RegionTile& t = tiles[size_t(i) * columns + j];
                t.grown = grown;
                t.left = tileSide * j;
                t.top = tileSide * i;
                const int64_t areaLeft = int64_t(target.left) + t.left, areaTop = int64_t(target.top) + t.top;
                const Rect16 area = MakeRect(areaLeft, areaTop, areaLeft + tileSide, areaTop + tileSide);
                Rect16 inside;
                if (writes) PlaceTileOutput(delivered, area, tileSide, &t);
                else PlaceTileArea(RectIntersect(&target, &area, &inside) ? inside : Rect16{}, tileSide, &t);
            }
        }
        platform::JobCost cost{};
        if (!RenderRegion(g, r, run, squares.get(), cut ? &whole : nullptr, tiles.get(), rows * columns, sweep, &cost,
                          0, 0))
            break;
    }
    FreeImageBuffer(&whole);
    if (squares) FreeSquares(squares.get());
    r.end(g, run);
    RestoreHostRects(&snapshot, g);
}

void RunTiledPass(FilterGlobals* g, const TileRenderer& r, void* run, int32_t sweeps) {
    HostFilterRecord* h = g->host;
    SetWorkingRect(g, &h->filterRect, 1);
    const Rect16 filter = h->filterRect;
    const int32_t side = r.tileSide;
    const int32_t rows = int16_t(RectHeight(filter) / side + 1);
    const int32_t columns = int16_t(RectWidth(filter) / side + 1);
    const int32_t total = rows * columns * sweeps;
    ReportProgress(g, 0, total, g->exportLayerCount);
    RequestAllPlanes(h);

    const int32_t squareSide = side + 2 * r.apron;
    std::unique_ptr<WorkerSquares> squares(new (std::nothrow) WorkerSquares);
    // The first worker's square before the filter's scratch, the other workers' after it: a host short of
    // memory renders on fewer workers.
    if (!squares || !MakeSquares(g, squares.get(), squareSide, 1)) Result(g) = kResultOutOfMemory;
    int32_t workers = platform::WorkerCount();
    if (Result(g) == kResultOk) {
        const ResultCode begun = r.begin(g, run, squareSide, &workers);
        if (begun != kResultOk) Result(g) = begun;
    }
    if (Result(g) == kResultOk) MakeSquares(g, squares.get(), squareSide, workers);

    int32_t bandRows = 1, bandColumns = 1;
    if (Result(g) == kResultOk) ChooseBand(h, r, squares->count, rows, columns, &bandRows, &bandColumns);
    const int32_t bandTiles = bandRows * bandColumns;
    std::unique_ptr<RegionTile[]> tiles(new (std::nothrow) RegionTile[size_t(bandTiles)]);
    if (Result(g) == kResultOk && !tiles) Result(g) = kResultOutOfMemory;

    for (int32_t sweep = 0; sweep < sweeps && Result(g) == kResultOk; ++sweep) {
        const int32_t progressBase = sweep * rows * columns;
        platform::JobCost cost{};  // each sweep's tiles cost alike
        const bool writes = SweepWritesHostOutput(g, sweep, sweeps);
        // A second sweep reads of the host's input only what its apron reaches.
        const int32_t apron = sweep == 0 ? r.apron : std::clamp(r.secondSweepApron, 0, r.apron);
        for (int32_t row0 = 0; row0 < rows && Result(g) == kResultOk; row0 += bandRows) {
            for (int32_t column0 = 0; column0 < columns && Result(g) == kResultOk; column0 += bandColumns) {
                // The poll before the host's request stands for the first tile of the band.
                if (HostAborted(g) || ExportStopRequested(g)) {
                    Result(g) = kResultCancelled;
                    break;
                }
                const int32_t n = std::min(bandRows, rows - row0), m = std::min(bandColumns, columns - column0);
                const int64_t top = int64_t(filter.top) + int64_t(side) * row0;
                const int64_t left = int64_t(filter.left) + int64_t(side) * column0;
                const int64_t bottom = top + int64_t(side) * n, right = left + int64_t(side) * m;
                const Rect16 band = MakeRect(left, top, right, bottom);
                const Rect16 grown = MakeRect(left - apron, top - apron, right + apron, bottom + apron);
                Rect16 output;
                if (!writes || !RectIntersect(&filter, &band, &output)) EmptyRectAtFilterOrigin(g, &output);
                if (!RequestRegion(g, filter, grown, output)) break;
                GluePlan glue;
                PlanGlue(g, &glue);
                const UnitOutput delivered = PlanUnitOutput(g, glue);
                for (int32_t i = 0; i < n; ++i) {
                    for (int32_t j = 0; j < m; ++j) {
                        RegionTile& t = tiles[size_t(i) * m + j];
                        const int64_t tileTop = top + int64_t(side) * i, tileLeft = left + int64_t(side) * j;
                        const Rect16 tile = MakeRect(tileLeft, tileTop, tileLeft + side, tileTop + side);
                        t.grown = MakeRect(tileLeft - r.apron, tileTop - r.apron, tileLeft + side + r.apron,
                                           tileTop + side + r.apron);
                        t.left = side * (column0 + j);
                        t.top = side * (row0 + i);
                        Rect16 area;
                        if (!RectIntersect(&filter, &tile, &area)) area = Rect16{};
                        if (writes) PlaceTileOutput(delivered, area, side, &t);
                        else PlaceTileArea(area, side, &t);
                    }
                }
                if (!RenderRegion(g, r, run, squares.get(), nullptr, tiles.get(), n * m, sweep, &cost,
                                  progressBase + row0 * columns + column0, total))
                    break;
            }
        }
    }
    if (squares) FreeSquares(squares.get());
    r.end(g, run);
    ClearImageRects(g);
}

namespace {

// Every row of the working area is in reach of the flat passes' mask reads.
void SetWholeRowBounds(FilterGlobals* g) {
    g->maskTop = g->inputTop = 0;
    g->maskBottom = g->inputBottom = g->workingHeight - 1;
}

// A started render's pass through the filter's tiles.
void RenderTiles(FilterGlobals* g, int32_t sweeps) {
    if (const TileRenderer* tiles = Filter().tiles) RunRenderPass(g, *tiles, FilterRunRecord(g), sweeps);
}

}  // namespace

void CheckFlatWorkImages(FilterGlobals* g) {
    // The filter's images are made when a render begins; here only the size a render needs is checked.
    if (Parameters(g)->sourceLoaded) return;
    if (RectWidth(g->filterRectAtPrepare) < 1 || RectHeight(g->filterRectAtPrepare) < 1)
        Result(g) = kResultNoWorkImage;
}

void RenderFlatPreview(FilterGlobals* g) {
    CheckFlatWorkImages(g);
    SetWholeRowBounds(g);
    const int32_t sweeps = StartTileRender(g);
    if (Result(g) == kResultOk && HostCanPreview(g)) RenderTiles(g, sweeps);
}

void PrepareFlatStartRender(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    ResetPreviewOffset(g);
    SetWorkingRect(g, &h->filterRect, 1);
    SetupWholeRect(g);
    CheckFlatWorkImages(g);
    SetWholeRowBounds(g);
    const int32_t sweeps = StartTileRender(g);
    // The tiled pass needs only advance-state, so a host without display-pixels still gets its image; the
    // run always ends here, so no Continue waits for a flag nothing would clear.
    if (Result(g) == kResultOk && HostHasAdvanceState(g)) RenderTiles(g, sweeps);
    EndRun(g);
    ClearImageRects(g);
}

}  // namespace qf
