// What the shell asks of the dialog layer.
#pragma once

#include <cstdint>

#include "shell/records.h"

namespace qf {

void ShowAboutBox();
void ClearAboutBoxOpenFlag();
void ShowRefusal2();
// Runs the main dialog; true when OK ended it. Cancel restores the parameters and stores -128.
bool RunMainDialog(FilterGlobals* g);
void StoreUndoSlot(FilterGlobals* g, bool writeFile);
void ResetSpareIndex(FilterGlobals* g);
void ClearMemoryDotThumbnail(FilterGlobals* g, void* dialog);
void SetProgressPercent(FilterGlobals* g, int32_t done, int32_t total, int32_t layerCount);
// The module guards against re-entering long commands, the about box and the file dialogs.
void ClearDialogModuleGuards();
// The module record of the open dialog window.
void ClearOpenDialogRecord();

}  // namespace qf
