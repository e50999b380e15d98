#include "dialog/preset_commands.h"

#include "presets/settings_files.h"
#include "presets/thumbnail.h"
#include "shell/parameters.h"

namespace qf {

void NextGlueMode(FilterGlobals* g) {
    int32_t& glue = Word(g, kWordGlueMode);
    glue = glue >= 1 && glue < kGlueModeCount ? glue + 1 : 1;
}

bool RandomSettings(FilterGlobals* g, WindowRef dialog) {
    if (Filter().RandomizeParameters == nullptr) return false;
    Filter().RandomizeParameters(g, dialog);
    NameRandomSettings(g);
    return true;
}

void ResetToDefaults(FilterGlobals* g) {
    if (Filter().SetDefaultParameters) Filter().SetDefaultParameters(g);
    NamePlainSettings(g);
}

void PrepareSaveSettings(FilterGlobals* g, char* proposal, int32_t capacity) {
    BuildThumbnail(g);
    NormalizeSettingsName(Parameters(g)->settingsName);
    ProposedSettingsName(g, proposal, capacity);
}

const char* SettingsAlertText(ResultCode result, bool saving) {
    switch (result) {
        case kResultOk: return nullptr;
        case kResultForeignSettings: return "This file holds no settings of this filter.";
        case kResultDamagedSettings: return "This settings file is damaged and was not loaded.";
        case kResultOutOfMemory: return "There is not enough memory to read this settings file.";
        case kResultFileNotOpened:
            return saving ? "The settings file could not be created." : "The settings file could not be opened.";
        default:
            return saving ? "The settings file could not be written completely; an earlier file of that name is "
                            "unchanged."
                          : "The settings file could not be read.";
    }
}

}  // namespace qf
