// The dialog's export commands: the PSD file of the rendered effect (button 117), and the hand-over of an
// export to the progress window. Each command asks for its file, runs its work and tells the user what went
// wrong, a stop included; success shows nothing.
#pragma once

#include <cstdint>

#include "dialog/controls.h"
#include "presets/export_files.h"
#include "shell/filter_definition.h"

namespace qf {

// The export of the kind (kExportPsd, kExportJpeg) into target under the progress window. *stopped tells
// whether the user stopped it. kResultExportStopped when it was stopped, or when a progress window is
// already open (which is brought to the top, and nothing starts); otherwise the export's result.
ResultCode RunExportProgress(FilterGlobals* g, const FileSpec* target, int32_t kind, bool* stopped);

// The work after the user chose a path: the export under the progress window and an alert for any result
// but success. The chosen folder is remembered by the file dialog.
ResultCode ExportToPath(FilterGlobals* g, WindowRef dialog, const char* path, int32_t kind);

// The PSD command: the save dialog "Save a PSD file" proposing "<product> result.psd" in the remembered
// export folder, then ExportToPath. kResultExportStopped when the dialog was cancelled (nothing else runs).
ResultCode AskAndExportPsd(FilterGlobals* g, WindowRef dialog);

// The command chain's handler of the export buttons; the exports change no parameter.
void HandleExportCommands(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed);

// The alert for a result that needs one (ExportProblemText); nothing for success.
void ShowExportProblem(WindowRef dialog, ResultCode result);

}  // namespace qf
