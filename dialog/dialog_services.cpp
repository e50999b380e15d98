// The parts of the dialog layer that need no window system.
#include "dialog/dialog_services.h"

#include <cstring>

#include "dialog/dialog_windows.h"
#include "dialog/main_dialog.h"
#include "image/image_buffer.h"
#include "shell/filter_definition.h"

namespace qf {

namespace {
bool gAboutBoxOpen = false;
bool gFileDialogBusy = false;
bool gLongCommandBusy = false;
void* gOpenDialogRecord = nullptr;
}  // namespace

void ClearAboutBoxOpenFlag() { gAboutBoxOpen = false; }

void ShowAboutBox() {
    if (gAboutBoxOpen) return;
    gAboutBoxOpen = true;
    RunModalTemplate("ABOUTBOX", nullptr);
    gAboutBoxOpen = false;
}

void ShowRefusal2() { RunModalTemplate("REFUSAL2", nullptr); }

bool RunMainDialog(FilterGlobals* g) {
    g->dialogShown = 1;
    const bool confirmed = RunMainDialogWindow(g);
    gFileDialogBusy = false;
    gOpenDialogRecord = nullptr;
    g->dialogWindow = nullptr;
    return confirmed;
}

void StoreUndoSlot(FilterGlobals* g, bool writeFile) {
    if (!g->work) return;
    g->undoSlot = g->undoSlot == 0 ? 1 : 0;
    ParameterSnapshot& slot = g->work->undo[g->undoSlot];
    std::memcpy(&slot.parameters, Parameters(g), sizeof(FilterParameters));
    slot.filled = 1;
    (void)writeFile;  // the undo file is written by the settings layer once it exists
}

void ResetSpareIndex(FilterGlobals* g) {
    if (g->work) g->work->spareIndex = -1;
}

void ClearMemoryDotThumbnail(FilterGlobals* g, void* dialog) {
    if (!g->work) return;
    FreeImageBuffer(&g->work->memoryDotImage);
    g->work->memoryDots.shownSlot = -1;
    g->work->memoryDots.hoveredSlot = -1;
    (void)dialog;  // the large dot (control 119) is repainted once the dialog paints its controls
}

void SetProgressPercent(FilterGlobals* g, int32_t done, int32_t total, int32_t layerCount) {
    (void)g, (void)done, (void)total, (void)layerCount;  // no export progress window yet
}

void ClearDialogModuleGuards() {
    gAboutBoxOpen = false;
    gFileDialogBusy = false;
    gLongCommandBusy = false;
    gOpenDialogRecord = nullptr;
}

void ClearOpenDialogRecord() { gOpenDialogRecord = nullptr; }

}  // namespace qf
