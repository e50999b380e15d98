// The export render of the tiled-store plug-ins: the host's input imported into the capture image, then the
// row render over the whole capture image at sampling factor 1, with the host's request, the parameters and
// the dialog's view put back afterwards.
#include "image/import.h"
#include "image/run_images.h"
#include "run/lifecycle.h"
#include "ground/rects.h"
#include "run/render_plumbing.h"
#include "run/row_render.h"

namespace qf {

void ImportHostImage(ImageBuffer* capture, FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    const int32_t width = RectWidth(g->filterRectAtPrepare);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    if (!HasPixels(capture) || capture->channels != 4 || capture->rowLength[0] < width ||
        capture->levelHeight[0] < height || !HostHasAdvanceState(g))
        return;
    HostRectSnapshot saved;
    SaveHostRects(&saved, g);
    SetWorkingRect(g, &h->filterRect, 1);
    for (int32_t row = 0; row < height; ++row) {
        g->currentRow = row;
        SetupNextStrip(g);
        Result(g) = CallHostProc(h->advanceState);
        if (Result(g) != kResultOk) {
            g->moreRows = 0;
            break;
        }
        CopyHostRowToImage(capture, row, g->host);
    }
    // Also after an error, so that the dialog's preview request stands again.
    RestoreHostRectsKeepingError(&saved, g);
}

void RenderTiledForExport(FilterGlobals* g, ImageBuffer* capture, uint8_t* cancel) {
    // An error stored before belongs to an earlier pass and is not cleared by this one.
    if (capture == nullptr || g->work == nullptr || Result(g) != kResultOk) return;
    uint8_t unused = 0;
    if (cancel == nullptr) cancel = &unused;
    HostFilterRecord* h = g->host;
    const bool advance = HostHasAdvanceState(g);
    ImportHostImage(capture, g);
    if (Result(g) != kResultOk) return;

    HostRectSnapshot view;
    SaveHostRectsAndView(&view, g);
    const FilterParameters parameters = *Parameters(g);
    const Rect16 filterRect = h->filterRect;
    const bool pixels = HasPixels(capture);
    RectSet(&h->filterRect, 0, 0, pixels ? capture->rowLength[0] : 0, pixels ? capture->levelHeight[0] : 0);
    ResetPreviewOffset(g);
    SetupWholeRect(g);  // the working rectangle at sampling factor 1, whatever the dialog's zoom
    Word(g, kWordOutputTarget) = kTargetCapture;
    RunImages* images = g->work->images;
    ImageBuffer* const keptCapture = images->captureImage;
    images->captureImage = capture;
    StartRowRender(g);
    for (int32_t pass = 0; Result(g) == kResultOk; ++pass) {
        if (advance) {
            SetupNextStrip(g);
            Result(g) = CallHostProc(h->advanceState);
            if (Result(g) != kResultOk) break;
        }
        if (*cancel == 0) StepRowRender(g);
        if (Result(g) != kResultOk) break;
        if (pass % 8 != 0 && (PollAbort(g) || g->work->exportRequest.stop != 0)) Result(g) = kResultCancelled;
        if (g->moreRows != 1 || *cancel != 0) break;
    }
    if (Result(g) == kResultCancelled) *cancel = 1;
    FinishRowRender(g);
    images->captureImage = keptCapture;
    h->filterRect = filterRect;
    *Parameters(g) = parameters;
    RestoreHostRectsAndViewKeepingError(&view, g);
}

// The layers of an export are rendered under the export progress window, whose stop byte cancels them.
void RenderTiledExportLayer(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor*) {
    if (g->work != nullptr) RenderTiledForExport(g, exportImage, &g->work->exportRequest.stop);
}

}  // namespace qf
