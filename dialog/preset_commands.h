// The framework buttons that change the parameters wholesale or move them through files: next glue mode,
// random settings, the factory reset, save and load. The dialog asks for the file names and shows the
// alerts; these do the parameter and file work and answer what happened.
#pragma once

#include <cstdint>

#include "blend/glue_modes.h"
#include "ground/filter_definition.h"
#include "ground/records.h"

namespace qf {

// [52] := [52] + 1, and 1 after 62 (or after any value outside the modes).
void NextGlueMode(FilterGlobals* g);
// The filter's RandomizeParameters, then the name "random settings" with the plug-in's extension. False when
// the filter draws no random settings.
bool RandomSettings(FilterGlobals* g, WindowRef dialog);
// The filter's defaults and the name "plain settings" with the plug-in's extension.
void ResetToDefaults(FilterGlobals* g);
// Before the save dialog: the thumbnail from the preview, the settings name normalised; proposal receives what
// the dialog proposes (that name without its extension).
void PrepareSaveSettings(FilterGlobals* g, char* proposal, int32_t capacity);

// The save command: the save dialog ("Save a settings file", this plug-in's settings files) proposes the
// settings name and starts in the remembered folder; the chosen file is written, and a failure is shown as
// an alert. Cancel writes nothing and answers 0.
ResultCode AskAndSaveSettings(FilterGlobals* g, WindowRef dialog);
// The load command: the open dialog ("Open a settings file", with its preview) and the chosen file read as
// LoadSettingsFrom does, a refusal shown as an alert. *loaded is true when the parameters changed. The
// preview borrows the settings thumbnail; cancelled or refused, the thumbnail is given back as it was.
ResultCode AskAndLoadSettings(FilterGlobals* g, WindowRef dialog, bool* loaded);

// The text of the alert for a failed save or load, or null when the result needs none.
const char* SettingsAlertText(ResultCode result, bool saving);
// The alert "SETTINGS_FILE" over the dialog with that text and the file's name; nothing for a result that
// needs none.
void ShowSettingsAlert(ResultCode result, bool saving, const char* fileName, WindowRef dialog);

}  // namespace qf
