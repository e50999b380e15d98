// The export render of the tiled-store plug-ins: the host's input imported into the capture image (a strip of
// rows at a time, its rows copied at once on every worker), then the row render over the whole capture image at
// sampling factor 1, with the host's request, the parameters and the dialog's view put back afterwards; and the
// import of the host's selection into a one-byte image.
#include <algorithm>

#include "blend/ramps.h"
#include "ground/rects.h"
#include "image/accessors.h"
#include "image/import.h"
#include "image/operations.h"
#include "image/run_images.h"
#include "platform/jobs.h"
#include "run/lifecycle.h"
#include "run/render_plumbing.h"
#include "run/row_render.h"

namespace qf {

namespace {

// What an import reads of the host's rows: their input, or their selection; never their output, which it does
// not write.
enum class StripPart { kInput, kMask };

// Asks the host for the part of rows 0 .. rows - 1 of the filter rectangle in strips of up to `strip` rows, in
// turn, and hands each strip's first row and count to `take` once the host delivered it; an advance-state error
// stops it and stays the result. The host's request is put back also after an error, so that the dialog's preview
// request stands again.
template <typename Take>
void ForEachHostStrip(FilterGlobals* g, int32_t rows, int32_t strip, StripPart part, Take take) {
    HostFilterRecord* h = g->host;
    HostRectSnapshot saved;
    SaveHostRects(&saved, g);
    const int32_t keptStrip = g->stripRows;
    g->stripRows = strip;
    SetWorkingRect(g, &h->filterRect, 1);
    for (int32_t row = 0; row < rows;) {
        g->currentRow = row;
        SetupNextStrip(g);
        EmptyRectAtFilterOrigin(g, &h->outRect);
        EmptyRectAtFilterOrigin(g, part == StripPart::kInput ? &h->maskRect : &h->inRect);
        Result(g) = CallHostProc(h->advanceState);
        if (Result(g) != kResultOk) {
            g->moreRows = 0;
            break;
        }
        const int32_t count = std::min(std::max(strip, 1), rows - row);
        take(row, count);
        row += count;
    }
    g->stripRows = keptStrip;
    RestoreHostRectsKeepingError(&saved, g);
}

// The rows of a strip the host delivered, each into its row of the capture image by a job of its own.
struct StripImport {
    ImageBuffer* capture;
    const HostFilterRecord* host;  // the strip's delivery, read and never changed by the jobs
    int32_t first;
};

void ImportStripRow(void* context, int32_t index, int32_t) {
    const StripImport& c = *static_cast<const StripImport*>(context);
    // Row `index` of the delivery, as a delivery of its own.
    HostFilterRecord row = *c.host;
    row.inData = static_cast<uint8_t*>(c.host->inData) + int64_t(index) * c.host->inRowBytes;
    row.inRect.top = int16_t(c.host->inRect.top + index);
    row.inRect.bottom = int16_t(row.inRect.top + 1);
    CopyHostRowToImage(c.capture, c.first + index, &row);
}

}  // namespace

void ImportHostImage(ImageBuffer* capture, FilterGlobals* g) {
    const int32_t width = RectWidth(g->filterRectAtPrepare);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    if (!HasPixels(capture) || capture->channels != 4 || capture->rowLength[0] < width ||
        capture->levelHeight[0] < height || !HostHasAdvanceState(g))
        return;
    const int32_t workers = platform::WorkerCount();
    platform::JobCost cost{};
    ForEachHostStrip(g, height, HostStripRows(g, width, height), StripPart::kInput, [&](int32_t first, int32_t count) {
        // Only the rows the host delivered.
        StripImport import{capture, g->host, first};
        const int32_t delivered = std::min(count, RectHeight(g->host->inRect));
        if (g->host->inData != nullptr) platform::RunMeasuredJobs(delivered, workers, ImportStripRow, &import, &cost);
    });
}

void ImportHostMask(ImageBuffer* image, FilterGlobals* g, bool border) {
    const int32_t width = RectWidth(g->filterRectAtPrepare);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    if (!HasPixels(image) || image->kind != kPixelGrey8 || image->rowLength[0] < width ||
        image->levelHeight[0] < height)
        return;
    const bool selection = g->host->haveMask != 0;
    if (!selection) FillLevelGrey(image, 0, 255);
    const int32_t b = border ? 1 : 0;
    if (border) {
        const int32_t right = image->rowLength[0] - 1, bottom = image->levelHeight[0] - 1;
        for (int32_t x = 0; x <= right; ++x) {
            SetPixelGrey8(x, 0, image, 0, 0);
            SetPixelGrey8(x, bottom, image, 0, 0);
        }
        for (int32_t y = 0; y <= bottom; ++y) {
            SetPixelGrey8(0, y, image, 0, 0);
            SetPixelGrey8(right, y, image, 0, 0);
        }
    }
    if (!selection || !HostHasAdvanceState(g)) return;
    const uint8_t maskWanted = g->maskWanted;
    g->maskWanted = 1;
    // Past the image's right or bottom edge (a bordered image as large as the rectangle) nothing is written.
    const int32_t columns = std::min(width, image->rowLength[0] - b);
    ForEachHostStrip(g, std::min(height, image->levelHeight[0] - b), 1, StripPart::kMask, [&](int32_t row, int32_t) {
        MaskPlan plan;
        PlanMask(g, &plan);
        const MaskRow values = MaskRowAt(plan, row);
        for (int32_t x = 0; x < columns; ++x) SetPixelGrey8(x + b, row + b, image, 0, uint8_t(MaskRowValue(values, x)));
    });
    g->maskWanted = maskWanted;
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
    RunImages* images = ImagesOf(g->work);
    ImageBuffer* const keptCapture = images->captureImage;
    images->captureImage = capture;
    StartRowRender(g);
    for (int32_t pass = 0; Result(g) == kResultOk; ++pass) {
        if (advance) {
            // The capture image holds every row's source and takes its output: the pass asks the host for nothing.
            SetupNextStrip(g);
            ClearImageRects(g);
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
