// What the shell asks of the dialog layer.
#pragma once

#include <cstdint>

#include "dialog/alerts.h"
#include "dialog/progress_window.h"
#include "dialog/small_windows.h"
#include "ground/filter_definition.h"
#include "ground/records.h"
#include "presets/export_files.h"

namespace qf {

// The run's renders, handed to the dialog for as long as it is open: the preview after every change, and the
// whole-area render its exports and pages ask for.
struct DialogRenders {
    void (*preview)(FilterGlobals* g) = nullptr;
    ExportRender exportLayer = nullptr;
};

// Runs the main dialog with the run's renders; true when OK ended it. Cancel restores the parameters and stores
// -128.
bool RunMainDialog(FilterGlobals* g, const DialogRenders& renders);
// The renders the open dialog was handed; none outside it.
const DialogRenders& HandedRenders();
// The handed preview render, when there is one.
void RenderHandedPreview(FilterGlobals* g);
void StoreUndoSlot(FilterGlobals* g, bool writeFile);
void ResetSpareIndex(FilterGlobals* g);
void ClearMemoryDotThumbnail(FilterGlobals* g, void* dialog);
// The module guards against re-entering long commands, the about box and the file dialogs.
void ClearDialogModuleGuards();
// The module record of the open dialog window.
void ClearOpenDialogRecord();

// The main dialog's window while it is open, else null: the owner of the windows it opens.
WindowRef MainDialogWindow();
// Draws the host's output buffer into the open dialog's preview pane while a preview renders row by row, so
// the pane fills as the rows come; row 0 clears the pane around the image first. Nothing without the dialog.
void DrawPreviewPane(FilterGlobals* g, int32_t row);
// The system's wait cursor, and the arrow again once the wait is over.
void ShowWaitCursor();
void RestoreArrowCursor();

}  // namespace qf
