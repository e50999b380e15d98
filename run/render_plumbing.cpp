// Preview and export render plumbing, host-request snapshots, pass-through rows and host image transfer.
#include "run/render_plumbing.h"

#include <cstring>

#include "blend/glue.h"
#include "dialog/dialog_services.h"
#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/run_images.h"
#include "run/filter_render.h"
#include "run/lifecycle.h"
#include "run/render_run.h"
#include "run/row_render.h"

namespace qf {

// --- Snapshots ---

void SaveHostRects(HostRectSnapshot* s, FilterGlobals* g) {
    // The snapshot takes filterTop too, which none of the restores below writes back; the filter
    // rectangle itself is not part of it.
    const HostFilterRecord* h = g->host;
    s->inputRect = h->inRect;
    s->outputRect = h->outRect;
    s->maskRect = h->maskRect;
    s->samplingFactor = Word(g, kWordSamplingFactor);
    s->filterTop = h->filterRect.top;
    s->currentRow = g->currentRow;
}

// The view fields are filled only here, so a snapshot that RestoreHostRectsAndView reads must come
// from this function and not from SaveHostRects alone.
void SaveHostRectsAndView(HostRectSnapshot* s, FilterGlobals* g) {
    SaveHostRects(s, g);
    s->previewOffsetX = Word(g, kWordPreviewOffsetX);
    s->previewOffsetY = Word(g, kWordPreviewOffsetY);
    s->outputTarget = Word(g, kWordOutputTarget);
}

void RestoreHostRects(const HostRectSnapshot* s, FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    h->inRect = s->inputRect;
    h->outRect = s->outputRect;
    h->maskRect = s->maskRect;
    Word(g, kWordSamplingFactor) = s->samplingFactor;
    g->currentRow = s->currentRow;
    // The preview is asked for again with the restored sampling factor, so the host's next
    // delivery matches the restored rectangles.
    if (Word(g, kWordOutputTarget) == kTargetPreview) RequestPreviewImage(g, s->samplingFactor);
}

void RestoreHostRectsAndView(const HostRectSnapshot* s, FilterGlobals* g) {
    Word(g, kWordPreviewOffsetX) = s->previewOffsetX;
    Word(g, kWordPreviewOffsetY) = s->previewOffsetY;
    // The view words go back before RestoreHostRects, so its preview request is decided by the
    // restored output target rather than the one the render left behind.
    Word(g, kWordOutputTarget) = s->outputTarget;
    RestoreHostRects(s, g);
}

void RestoreHostRectsAndClip(const HostRectSnapshot* s, FilterGlobals* g) {
    RestoreHostRects(s, g);
    if (Word(g, kWordOutputTarget) == kTargetPreview) {
        // For the preview target, the input and mask rows span the working rows as they are; any
        // other target has them recomputed by SetRowBounds.
        g->maskTop = g->inputTop = g->workTop;
        g->maskBottom = g->inputBottom = g->workBottom;
    } else {
        SetRowBounds(g);
    }
}

void ResetPreviewOffset(FilterGlobals* g) {
    Word(g, kWordPreviewOffsetX) = 0;
    Word(g, kWordPreviewOffsetY) = 0;
}

// --- Renders ---

void ReportProgress(FilterGlobals* g, int32_t done, int32_t total, int32_t layerCount) {
    ReportHostProgress(g, done, total);
    if (Word(g, kWordOutputTarget) == kTargetCapture) SetProgressPercent(g, done, total, layerCount);
}

void RenderPreview(FilterGlobals* g) {
    if (!HostCanPreview(g)) return;
    if (Filter().tiles != nullptr) RenderFlatPreview(g);
    else if (Filter().rows != nullptr) RenderRowPreviewImage(g);
}

bool PreviewRedrawDue(FilterGlobals* g, int32_t row) {
    if (!HostCanPreview(g) || Word(g, kWordOutputTarget) != kTargetPreview) return false;
    const OSType signature = g->host->hostSig;
    if (signature == FourCC("8BIM") || signature == FourCC("8ELE")) return row % 100 == 99;
    return true;
}

void UpdatePreviewDuringRender(FilterGlobals* g, int32_t row) {
    if (PreviewRedrawDue(g, row)) DrawPreviewPane(g, row);
}

namespace {

// A failure of the render survives the new preview request.
void KeepingError(void (*restore)(const HostRectSnapshot*, FilterGlobals*), const HostRectSnapshot* s,
                  FilterGlobals* g) {
    // The code is read before the restore because RequestPreviewImage can write its own result.
    // Only a failure is put back, so when the render succeeded, an error from the new request
    // still stands.
    const ResultCode failure = Result(g);
    restore(s, g);
    if (failure != kResultOk) Result(g) = failure;
}

}  // namespace

void RestoreHostRectsKeepingError(const HostRectSnapshot* s, FilterGlobals* g) { KeepingError(RestoreHostRects, s, g); }

void RestoreHostRectsAndViewKeepingError(const HostRectSnapshot* s, FilterGlobals* g) {
    KeepingError(RestoreHostRectsAndView, s, g);
}

void RenderForExportFlat(FilterGlobals* g, ImageBuffer* exportImage) {
    if (exportImage == nullptr) return;
    HostFilterRecord* h = g->host;
    HostRectSnapshot snapshot;
    SaveHostRectsAndView(&snapshot, g);
    const Rect16 keptFilterRect = h->filterRect;
    // The export renders at full resolution over the area measured at Prepare, whatever rectangle
    // and factor the preview left in the request.
    Word(g, kWordSamplingFactor) = 1;
    h->filterRect = g->filterRectAtPrepare;
    SetupWholeRect(g);
    SetWorkingRect(g, &h->filterRect, 1);
    EmptyRectAtFilterOrigin(g, &h->maskRect);
    // This first start only tests whether the tiles can start; the capture pass below is entered
    // only when it returns kResultOk.
    StartTileRender(g);
    if (Result(g) == kResultOk) {
        g->maskWanted = 1;
        Word(g, kWordOutputTarget) = kTargetCapture;
        // The pass starts a render of its own for the capture target, and tiles the area so that its progress
        // shows and the progress window's stop ends it between two tiles.
        const int32_t sweeps = StartTileRender(g);
        const TileRenderer* tiles = Filter().tiles;
        if (Result(g) == kResultOk && tiles != nullptr) RunTiledPass(g, *tiles, FilterRunRecord(g), sweeps);
    }
    // Also after a failed start: the request must not be left pointing at the export.
    h->filterRect = keptFilterRect;
    RestoreHostRectsAndViewKeepingError(&snapshot, g);
}

void RenderExportLayer(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor* descriptor) {
    if (descriptor == nullptr) return;
    // The export mode is the descriptor's sixth 32-bit word.
    int32_t mode;
    // The word is copied out rather than read through a cast, so the descriptor needs no
    // alignment. Its offset is 5 × 4 = 20 bytes.
    std::memcpy(&mode, reinterpret_cast<const uint8_t*>(descriptor) + 5 * sizeof(int32_t), sizeof mode);
    if (mode != 3 && mode != 6) return;
    if (Filter().tiles != nullptr) {
        // The work images the render reads, also when no preview has made them (a host without display-pixels).
        CheckFlatWorkImages(g);
        if (Result(g) == kResultOk) RenderForExportFlat(g, exportImage);
    } else if (Filter().rows != nullptr) {
        RenderTiledExportLayer(g, exportImage, descriptor);
    }
}

// --- Host data ---

namespace {

// Bytes of a sample as the pass-through sees them: whole samples at every depth.
int32_t PassThroughSampleBytes(const HostFilterRecord* h) { return HostSampleBits(h) / 8; }

}  // namespace

void PassThroughRow(FilterGlobals* g, int32_t row) {
    const HostFilterRecord* h = g->host;
    if (h->inData == nullptr || h->outData == nullptr) {
        Result(g) = kResultOutOfMemory;
        return;
    }
    const int32_t sampleBytes = PassThroughSampleBytes(h);
    // The planes the host delivered, from its low plane to its high one inclusive. For example,
    // planes 0 to 3 give a step of 4. Only the smaller of the two steps is copied per pixel.
    const int32_t inStep = int32_t(h->inHiPlane) - h->inLoPlane + 1;
    const int32_t outStep = h->planes;
    const int32_t copied = inStep < outStep ? inStep : outStep;
    // This runs after the null check, so a missing buffer reports an error, while a bad plane
    // range or row returns without one.
    if (inStep < 1 || outStep < 1 || row < 0 || row >= RectHeight(h->inRect) || row >= RectHeight(h->outRect)) return;
    // Both rows stay within their rectangles and row bytes.
    int64_t width = OutputWidth(g);
    if (width > RectWidth(h->inRect)) width = RectWidth(h->inRect);
    if (width > RectWidth(h->outRect)) width = RectWidth(h->outRect);
    // Each row byte count bounds the width. For example, 1000 row bytes with 4 planes of 2 bytes
    // allow 1000 / 8 = 125 pixels.
    if (width > h->inRowBytes / (int64_t(inStep) * sampleBytes)) width = h->inRowBytes / (int64_t(inStep) * sampleBytes);
    if (width > h->outRowBytes / (int64_t(outStep) * sampleBytes)) width = h->outRowBytes / (int64_t(outStep) * sampleBytes);
    const uint8_t* in = static_cast<const uint8_t*>(h->inData) + int64_t(row) * h->inRowBytes;
    uint8_t* out = static_cast<uint8_t*>(h->outData) + int64_t(row) * h->outRowBytes;
    for (int64_t x = 0; x < width; ++x) {
        std::memcpy(out + x * outStep * sampleBytes, in + x * inStep * sampleBytes, size_t(copied) * sampleBytes);
    }
}

void PassThroughAll(FilterGlobals* g) {
    const int32_t height = OutputHeight(g);
    // The loop stops at the first failure. A missing buffer fails on row 0, so nothing is copied.
    for (int32_t row = 0; row < height && Result(g) == kResultOk; ++row) PassThroughRow(g, row);
}

// The rectangles and factor are kept up front because SetupNextStrip rewrites the request on every
// row.
void IterateFilterRows(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    const Rect16 input = h->inRect, output = h->outRect, mask = h->maskRect;
    const int32_t factor = Word(g, kWordSamplingFactor);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    SetWorkingRect(g, &h->filterRect, 1);
    for (int32_t row = 0; row < height; ++row) {
        g->currentRow = row;
        SetupNextStrip(g);
        // Without an advance-state proc there is no one to deliver rows, and each row counts as
        // done.
        Result(g) = h->advanceState ? CallHostProc(h->advanceState) : OSErr(kResultOk);
        // On a failure the function returns at once. The saved rectangles are not put back and
        // sourceLoaded stays 0.
        if (Result(g) != kResultOk) {
            g->moreRows = 0;
            return;
        }
        // Progress goes to the host on rows 0, 16, 32 and so on, always as 1 of 100.
        if (row % 16 == 0) ReportHostProgress(g, 1, 100);
    }
    // The source counts as loaded only once every row has been asked for without an error.
    Parameters(g)->sourceLoaded = 1;
    h->inRect = input;
    h->outRect = output;
    h->maskRect = mask;
    Word(g, kWordSamplingFactor) = factor;
    RequestPreviewImage(g, factor);
}

}  // namespace qf
