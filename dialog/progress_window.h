// The export progress window "ZAROD_PROGRESS": a small modal window over the main dialog that runs an
// export, shows its percentage and lets the user stop it. The export itself is handed in.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

// The export run inside the window: it reads the WorkRecord's ExportRequest (target, kind, stop byte),
// reports through ReportProgress and answers its result.
using ExportWork = ResultCode (*)(FilterGlobals* g);

// Percentage of an export of `layers` layers with `layersDone` finished and `done` of `total` steps of the
// current one: ((layersDone * total + done) * 100) / (layers * total), 0 without steps or layers.
int32_t ExportPercent(int32_t layersDone, int32_t done, int32_t total, int32_t layers);

// Opens the window over the main dialog (g->dialogWindow, disabled while it runs), clears the request's
// stop byte and, once the window shows, runs work. Answers work's result; kResultCancelled when the user
// stopped before work began; kResultCannotRun when a progress window is already open (it is brought to the
// top) or the window could not be opened (then work does not run).
ResultCode RunProgressWindow(FilterGlobals* g, ExportWork work);

bool ProgressWindowOpen();
// Asks an open progress window to stop its export and close.
void CloseProgressWindow();
// The text item 2 shows: "0%" when the window opens, then the percentage or "Cancelling...".
const char* ProgressWindowText();

// While the window is open: item 2 shows ExportPercent "%d%%" with the layers done of g, the window is
// brought to the top and its messages are answered, so it repaints and its stop button works during the
// export. Nothing otherwise.
void SetProgressPercent(FilterGlobals* g, int32_t done, int32_t total, int32_t layers);

// While the window is open: item 2 shows "Cancelling..." and the request's stop byte is raised.
void ShowProgressCancelling(FilterGlobals* g);

}  // namespace qf
