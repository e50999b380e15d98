// The framework buttons that change the parameters wholesale or move them through files: next glue mode,
// random settings, the factory reset, save and load. The dialog asks for the file names and shows the
// alerts; these do the parameter and file work and answer what happened.
#pragma once

#include <cstdint>

#include "blend/glue_modes.h"
#include "shell/filter_definition.h"
#include "shell/records.h"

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

// The text of the alert for a failed save or load, or null when the result needs none.
const char* SettingsAlertText(ResultCode result, bool saving);

}  // namespace qf
