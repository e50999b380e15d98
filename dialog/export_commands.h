// The dialog's export commands: the PSD file of the rendered effect (button 117), the page of a preset folder
// (150), and on the big dot (119) the page of the memory dots (right button) and the re-save of a preset
// folder (ctrl); and the hand-over of an export to the progress window. Each command asks for its files,
// runs its work and tells the user what went wrong, a stop included; a written page is opened with the
// shell, and nothing else shows on success.
#pragma once

#include <cstdint>

#include "dialog/controls.h"
#include "ground/filter_definition.h"
#include "presets/export_files.h"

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

// The page commands: the folder (for the preset page, through the open dialog "Choose any file in the source
// folder"), then the save dialog "Save an HTML page" proposing "<product> presets.html" or "<product> memory
// dots.html" in the remembered export folder, then ExportPageToPath. kResultExportStopped when a dialog was
// cancelled or the command is already running.
ResultCode AskAndExportPresetFolderPage(FilterGlobals* g, WindowRef dialog);
ResultCode AskAndExportMemoryDotsPage(FilterGlobals* g, WindowRef dialog);
// The work after the user chose the page's path (given ".html" when it has another extension): the preset
// page of sourceFolder under the wait cursor, or the memory-dot page (sourceFolder null) under the progress
// window; the written page, and only it, opened with the shell; an alert for any result but success.
ResultCode ExportPageToPath(FilterGlobals* g, WindowRef dialog, const char* path, const FileSpec* sourceFolder);

// The re-save: the open dialog "Choose any file in the source folder", then ResavePresetFiles and an alert
// when any preset was left as it was. Nothing when cancelled or already running.
void ResavePresetFolder(FilterGlobals* g, WindowRef dialog);
// Every preset of the folder whose name carries the marker "q9q" or "q5q" (case ignored) and that is not
// read-only is read, shown in the dialog, rendered for a fresh thumbnail and saved in place; one whose name
// carries "q9q" then takes the extension ".q5q", unless a file of that name exists. Only this plug-in's own
// settings files are touched; a file that does not read whole is left as it was. The dialog's settings
// are as they were afterwards.
struct ResaveOutcome {
    int32_t resaved, unread, unwritten, kept;  // kept: re-saved, but not renamed onto an existing file
};
ResaveOutcome ResavePresetFiles(FilterGlobals* g, WindowRef dialog, const FileSpec* folder);
// The alert's text for an outcome in which something was left as it was; false when there is none.
bool ResaveProblemText(const ResaveOutcome& outcome, char* text, int32_t capacity);

// Opens a file with its associated program (the shell's "open"); false when none could be started.
bool ShellOpenFile(const FileSpec* file);

// The command chain's handler of the export buttons; the exports change no parameter.
void HandleExportCommands(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed);

// The alert for a result that needs one (ExportProblemText); nothing for success.
void ShowExportProblem(WindowRef dialog, ResultCode result);

}  // namespace qf
