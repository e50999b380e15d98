// What the shell asks of the dialog layer.
#pragma once

#include <cstdint>

#include "shell/filter_definition.h"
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

// The main dialog's window while it is open, else null: the owner of the windows it opens.
WindowRef MainDialogWindow();
// The system's wait cursor, and the arrow again once the wait is over.
void ShowWaitCursor();
void RestoreArrowCursor();

// Small windows the main dialog opens or closes.
void ShowInfoBox();
// Centres a dialog over its owner (or the screen) when it opens.
void CenterWindow(WindowRef window);
// The texts that replace the markers "^0".."^3" of alert items.
void SetAlertStrings(const char* t0, const char* t1, const char* t2, const char* t3);
// Asks for a colour under a length-prefixed title; true with the chosen colour, false when cancelled.
bool AskColor(FilterGlobals* g, const unsigned char* title, const RGBColor16* colour, RGBColor16* chosen);
// Closes every small window still open (about, info and the others) when the main dialog ends.
void CloseSmallWindows();

}  // namespace qf
