// The parts of the dialog layer that need no window system.
#include "dialog/dialog_services.h"

#include <cstring>

#include "dialog/dialog_windows.h"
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
    // The interactive dialog is not built yet: the run goes on as if OK had been pressed on the
    // parameters the dialog was opened with.
    g->dialogShown = 1;
    Result(g) = 0;
    g->dialogExitCode = 1;
    gFileDialogBusy = false;
    gOpenDialogRecord = nullptr;
    g->dialogWindow = nullptr;
    return true;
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
