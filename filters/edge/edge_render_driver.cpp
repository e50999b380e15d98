// Render passes of the edge filter. Every pass asks the host for one grown square at a time, imports it with
// repeated edges and hands it to the tile pipeline; the canvas styles sweep the same squares twice.
#include "filters/edge/edge_render_driver.h"

#include <algorithm>

#include "filters/edge/edge_parameters.h"
#include "filters/edge/edge_tile.h"
#include "filters/edge/gaussian.h"
#include "image/image_buffer.h"
#include "image/import.h"
#include "image/operations.h"
#include "shell/host_buffers.h"
#include "shell/lifecycle.h"
#include "shell/rects.h"
#include "shell/render_plumbing.h"

namespace qf {

namespace {

constexpr int32_t kTileSide = 256;
constexpr int32_t kApron = 41;

int16_t ToCoordinate(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A rectangle of Rect16 from 64-bit edges, held inside the coordinate range.
Rect16 MakeRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return Rect16{ToCoordinate(top), ToCoordinate(left), ToCoordinate(bottom), ToCoordinate(right)};
}

bool CanvasStyle(FilterGlobals* g) { return IsCanvasStyleIndex(Word(g, kWordRenderStyle)); }

void RequestAllPlanes(HostFilterRecord* h) {
    h->inLoPlane = 0;
    h->inHiPlane = int16_t(h->planes - 1);
    h->outLoPlane = 0;
    h->outHiPlane = int16_t(h->planes - 1);
}

// One grown square: asks the host for it, imports it and runs the sweep's tile entry. False when the host
// answered advance-state with an error (stored as the result) or the tile image could not be made.
bool RenderSquare(FilterGlobals* g, ImageBuffer* tile, const Rect16& bounds, const Rect16& grown,
                  const Rect16& output, int32_t side, bool canvasSweep) {
    if (!HasPixels(tile) || tile->rowLength[0] != side) {
        if (!CreatePlainImage(tile, side, side, ImportPixelKind(g), 0)) {
            Result(g) = kResultOutOfMemory;
            return false;
        }
    }
    SetupTileRects(g, &bounds, &grown, &output);
    const OSErr answer = CallHostProc(g->host->advanceState);
    Result(g) = answer;
    if (answer != 0) return false;
    if (ImportHostRect(g, tile, &grown)) {
        if (canvasSweep) RenderCanvasTile(g, tile);
        else RenderEdgeTile(g, tile);
    }
    return true;
}

}  // namespace

void SetupTileRects(FilterGlobals* g, const Rect16* bounds, const Rect16* inputSource, const Rect16* outputSource) {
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

void RunRenderPass(FilterGlobals* g) {
    if (Word(g, kWordOutputTarget) == kTargetPreview) RenderWholePass(g);
    else RenderTiledPass(g);
}

void RenderWholePass(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    ImageBuffer tile;
    InitImageBuffer(&tile, g, &g->work->kernelTable);
    HostRectSnapshot snapshot;
    SaveHostRects(&snapshot, g);
    const bool canvas = CanvasStyle(g);
    if (canvas) FillLevelGrey(&g->workingCanvas, 0, 0);
    if (Word(g, kWordOutputTarget) == kTargetCapture) ReportProgress(g, 0, 1, g->exportLayerCount);

    g->tileTop = 0;
    g->tileLeft = 0;
    const Rect16 base = h->inRect;
    const int64_t side = std::max<int64_t>(RectWidth(base), RectHeight(base));
    const int64_t grownSide = side + 2 * kApron;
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
    const Rect16 grown = MakeRect(int64_t(base.left) - kApron, int64_t(base.top) - kApron,
                                  int64_t(base.left) + side + kApron, int64_t(base.top) + side + kApron);
    if (RenderSquare(g, &tile, base, grown, base, int32_t(grownSide), false) && canvas && Result(g) == 0)
        RenderSquare(g, &tile, base, grown, base, int32_t(grownSide), true);
    FreeImageBuffer(&tile);
    RestoreHostRects(&snapshot, g);
}

void RenderTiledPass(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    ImageBuffer tile;
    InitImageBuffer(&tile, g, &g->work->kernelTable);
    SetWorkingRect(g, &h->filterRect, 1);
    const Rect16 filter = h->filterRect;
    const int32_t width = RectWidth(filter);
    const int32_t height = RectHeight(filter);
    const int32_t rows = int16_t(height / kTileSide + 1);
    const int32_t columns = int16_t(width / kTileSide + 1);
    const bool canvas = CanvasStyle(g);
    const int32_t total = rows * columns * (canvas ? 2 : 1);
    ReportProgress(g, 0, total, g->exportLayerCount);
    RequestAllPlanes(h);
    if (canvas) FillLevelGrey(&g->workingCanvas, 0, 0);

    const int32_t sweeps = canvas ? 2 : 1;
    for (int32_t sweep = 0; sweep < sweeps; ++sweep) {
        if (sweep == 1 && Result(g) != 0) break;
        const int32_t progressBase = sweep == 0 ? 0 : total / 2;
        for (int32_t r = 0; r < rows && Result(g) == 0; ++r) {
            for (int32_t c = 0; c < columns; ++c) {
                if (HostAborted(g)) {
                    Result(g) = kResultCancelled;
                    break;
                }
                if (Result(g) != 0) break;
                g->tileTop = kTileSide * r;
                g->tileLeft = kTileSide * c;
                const int64_t top = int64_t(filter.top) + kTileSide * int64_t(r);
                const int64_t left = int64_t(filter.left) + kTileSide * int64_t(c);
                const Rect16 square = MakeRect(left, top, left + kTileSide, top + kTileSide);
                const Rect16 grown =
                    MakeRect(left - kApron, top - kApron, left + kTileSide + kApron, top + kTileSide + kApron);
                Rect16 output;
                if (!RectIntersect(&filter, &square, &output) || RectIsEmpty(&output))
                    EmptyRectAtFilterOrigin(g, &output);
                if (!RenderSquare(g, &tile, filter, grown, output, kTileSide + 2 * kApron, sweep == 1)) break;
                ReportProgress(g, progressBase + r * columns + c + 1, total, g->exportLayerCount);
            }
        }
    }

    FreeImageBuffer(&tile);
    FreeBufferPair(g, &g->smoothingPair);
    FreeBufferPair(g, &g->derivativePair);
    ClearImageRects(g);
}

}  // namespace qf
