// The flat render passes: every pass asks the host for one grown square at a time, imports it with repeated
// edges and hands it to the filter as a TileUnit; a two-sweep filter gets the same squares twice.
#include "run/render_run.h"

#include <algorithm>

#include "ground/filter_definition.h"
#include "ground/host_buffers.h"
#include "ground/host_record_check.h"
#include "ground/rects.h"
#include "image/import.h"
#include "image/run_images.h"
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

// The unit the filter renders from the delivered square: its output area and where the glued pixels go.
TileUnit MakeUnit(FilterGlobals* g, const ImageBuffer* square, int32_t apron, int32_t sweep, int32_t left,
                  int32_t top) {
    const HostFilterRecord* h = g->host;
    TileUnit unit;
    unit.worker = 0;
    unit.input = square;
    unit.sweep = sweep;
    unit.left = left;
    unit.top = top;
    const int32_t side = square->rowLength[0];
    unit.rows = std::min(RectHeight(h->outRect), side - 2 * apron);
    unit.columns = std::min(RectWidth(h->outRect), side - 2 * apron);
    PlanGlue(g, &unit.glue);
    const int32_t sampleBytes = HostSampleBits(h) / 8;
    unit.output = unit.glue.target == kTargetCapture ? nullptr : static_cast<uint8_t*>(h->outData);
    unit.outputRowBytes = h->outRowBytes;
    unit.outputColumnBytes = h->outColumnBytes > 0 ? h->outColumnBytes : int64_t(unit.glue.outputStride) * sampleBytes;
    return unit;
}

// One grown square: asks the host for it, imports it and hands it to the filter. False when the host answered
// advance-state with an error or delivered what its record does not describe, or the filter failed (each
// stored as the result), or the square could not be made.
bool RenderSquare(FilterGlobals* g, const TileRenderer& r, void* run, ImageBuffer* square, const Rect16& bounds,
                  const Rect16& grown, const Rect16& output, int32_t side, int32_t sweep, int32_t left, int32_t top) {
    if (!HasPixels(square) || square->rowLength[0] != side) {
        if (!CreatePlainImage(square, side, side, HostPixelFormat(g->host), 0)) {
            Result(g) = kResultOutOfMemory;
            return false;
        }
    }
    RequestTile(g, &bounds, &grown, &output);
    const OSErr answer = CallHostProc(g->host->advanceState);
    Result(g) = answer;
    if (answer != 0) return false;
    const ResultCode delivered = CheckHostDelivery(g->host);
    if (delivered != kResultOk) {
        Result(g) = delivered;
        return false;
    }
    if (!ImportHostRect(g->host, square, &grown)) return true;
    const ResultCode rendered = r.renderTile(run, MakeUnit(g, square, r.apron, sweep, left, top));
    if (rendered != kResultOk) Result(g) = rendered;
    return rendered == kResultOk;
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
    const ResultCode begun = r.begin(g, run, int32_t(grownSide));
    if (begun != kResultOk) {
        Result(g) = begun;
    } else {
        ImageBuffer square;
        InitImageBuffer(&square, g->host->bufferProcs, &g->work->images->kernelTable);
        const Rect16 grown = MakeRect(int64_t(base.left) - r.apron, int64_t(base.top) - r.apron,
                                      int64_t(base.left) + side + r.apron, int64_t(base.top) + side + r.apron);
        for (int32_t sweep = 0; sweep < sweeps; ++sweep) {
            if (sweep > 0 && Result(g) != kResultOk) break;
            if (!RenderSquare(g, r, run, &square, base, grown, base, int32_t(grownSide), sweep, 0, 0)) break;
        }
        FreeImageBuffer(&square);
    }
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

    const ResultCode begun = r.begin(g, run, side + 2 * r.apron);
    if (begun != kResultOk) Result(g) = begun;
    ImageBuffer square;
    InitImageBuffer(&square, g->host->bufferProcs, &g->work->images->kernelTable);
    for (int32_t sweep = 0; sweep < sweeps && Result(g) == kResultOk; ++sweep) {
        const int32_t progressBase = sweep * rows * columns;
        for (int32_t row = 0; row < rows && Result(g) == kResultOk; ++row) {
            for (int32_t column = 0; column < columns; ++column) {
                if (HostAborted(g) || ExportStopRequested(g)) {
                    Result(g) = kResultCancelled;
                    break;
                }
                const int64_t top = int64_t(filter.top) + int64_t(side) * row;
                const int64_t left = int64_t(filter.left) + int64_t(side) * column;
                const Rect16 tile = MakeRect(left, top, left + side, top + side);
                const Rect16 grown = MakeRect(left - r.apron, top - r.apron, left + side + r.apron, top + side + r.apron);
                Rect16 output;
                if (!RectIntersect(&filter, &tile, &output) || RectIsEmpty(&output)) EmptyRectAtFilterOrigin(g, &output);
                if (!RenderSquare(g, r, run, &square, filter, grown, output, side + 2 * r.apron, sweep,
                                  side * column, side * row))
                    break;
                ReportProgress(g, progressBase + row * columns + column + 1, total, g->exportLayerCount);
            }
        }
    }
    FreeImageBuffer(&square);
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
