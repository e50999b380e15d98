// The parts of the dialog layer that need no window system.
#include "dialog/dialog_services.h"

#include <cstring>

#include "dialog/file_dialogs.h"
#include "dialog/main_dialog.h"
#include "ground/filter_definition.h"
#include "image/image_buffer.h"
#include "image/run_images.h"

namespace qf {

namespace {
bool gLongCommandBusy = false;
void* gOpenDialogRecord = nullptr;
DialogRenders gRenders;
}  // namespace

// The renders are held in gRenders only while the window runs; afterwards they, the file-dialog
// busy flag, the open-dialog record and the dialog window are all cleared, whichever button ended
// it.
bool RunMainDialog(FilterGlobals* g, const DialogRenders& renders) {
    g->dialogShown = 1;
    gRenders = renders;
    const bool confirmed = RunMainDialogWindow(g);
    gRenders = DialogRenders{};
    SetFileDialogBusy(false);
    gOpenDialogRecord = nullptr;
    g->dialogWindow = nullptr;
    return confirmed;
}

// Outside a run this is the empty DialogRenders that RunMainDialog leaves behind.
const DialogRenders& HandedRenders() { return gRenders; }

void RenderHandedPreview(FilterGlobals* g) {
    if (gRenders.preview != nullptr) gRenders.preview(g);
}

void ResetSpareIndex(FilterGlobals* g) {
    // -1 leaves no spare slot chosen; without a work record there is nothing to reset.
    if (g->work) g->work->spareIndex = -1;
}

void ClearMemoryDotThumbnail(FilterGlobals* g, void* dialog) {
    if (!g->work) return;
    FreeImageBuffer(&ImagesOf(g->work)->memoryDotImage);
    // Both slots go to -1 along with the freed thumbnail image, so no dot reads as shown or
    // hovered.
    g->work->memoryDots.shownSlot = -1;
    g->work->memoryDots.hoveredSlot = -1;
    (void)dialog;  // the large dot (control 119) is repainted once the dialog paints its controls
}

void ClearDialogModuleGuards() {
    ClearSmallWindowGuards();
    gLongCommandBusy = false;
    gOpenDialogRecord = nullptr;
}

void ClearOpenDialogRecord() { gOpenDialogRecord = nullptr; }

}  // namespace qf
