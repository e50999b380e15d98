/*
 * Carries out the settings commands: cycling the glue mode, random and default settings, and
 * saving and loading through file dialogs. Saving and loading use the folder remembered in the
 * parameters, and they show an alert only for a result that SettingsAlertText gives text for.
 * Loading keeps a copy of the thumbnail before the open dialog's preview may replace it, and puts
 * it back unless a load succeeded.
 */
#include "dialog/preset_commands.h"

#include <cstdio>

#include "dialog/alerts.h"
#include "dialog/file_dialogs.h"
#include "ground/parameters.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"
#include "util/strings.h"

namespace qf {

void NextGlueMode(FilterGlobals* g) {
    int32_t& glue = Word(g, kWordGlueMode);
    // Modes cycle from 1 to kGlueModeCount. For example, 5 becomes 6, kGlueModeCount becomes 1,
    // and 0 or any out-of-range value becomes 1.
    glue = glue >= 1 && glue < kGlueModeCount ? glue + 1 : 1;
}

bool RandomSettings(FilterGlobals* g, WindowRef dialog) {
    // With no randomiser, neither the parameters nor the name change.
    if (ThisPlugin().RandomizeParameters == nullptr) return false;
    ThisPlugin().RandomizeParameters(g, dialog);
    NameRandomSettings(g);
    return true;
}

void ResetToDefaults(FilterGlobals* g) {
    SetFilterDefaults(g);
    NamePlainSettings(g);
}

void PrepareSaveSettings(FilterGlobals* g, char* proposal, int32_t capacity) {
    BuildThumbnail(g);
    NormalizeSettingsName(Parameters(g)->settingsName);
    ProposedSettingsName(g, proposal, capacity);
}

ResultCode AskAndSaveSettings(FilterGlobals* g, WindowRef dialog) {
    char path[kPathCapacity];
    // path starts as the proposed name and is then handed to the dialog, which replaces it with
    // the chosen path.
    PrepareSaveSettings(g, path, kPathCapacity);
    char folder[kPathCapacity];
    StrCopy(folder, Parameters(g)->settingsFolder, kPathCapacity);
    char name[kPathCapacity] = "";
    // Cancel writes nothing, shows no alert and answers kResultOk.
    if (!AskSaveFileName(path, name, folder, kFileTypeSettings, "Save a settings file", dialog)) return kResultOk;
    const ResultCode r = SaveSettingsAs(g, path);
    ShowSettingsAlert(r, true, name, dialog);
    return r;
}

ResultCode AskAndLoadSettings(FilterGlobals* g, WindowRef dialog, bool* loaded) {
    *loaded = false;
    ThumbnailKeep keep;
    // The keep must be taken before the dialog opens because its preview borrows the thumbnail. If
    // no keep can be made, the dialog is not shown.
    if (!KeepThumbnail(g, &keep)) return kResultOutOfMemory;
    char path[kPathCapacity];
    char name[kPathCapacity] = "";
    char folder[kPathCapacity];
    StrCopy(folder, Parameters(g)->settingsFolder, kPathCapacity);
    ResultCode r = kResultOk;
    if (AskOpenFileName(path, name, folder, kFileTypeSettings, "Open a settings file", g, dialog)) {
        // The file is read over the settings as they were before the preview borrowed the thumbnail.
        RestoreThumbnail(g, &keep);
        r = LoadSettingsFrom(g, path);
        *loaded = r == kResultOk;
        ShowSettingsAlert(r, false, name, dialog);
    }
    // A cancel or a refused load gets the old thumbnail back, while a successful load keeps the
    // file's thumbnail. The keep is released on every path past its creation.
    if (!*loaded) RestoreThumbnail(g, &keep);
    ReleaseThumbnailKeep(&keep);
    return r;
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
            // Any other code, such as a partial write or a failed read, gets the general text.
            return saving ? "The settings file could not be written completely; an earlier file of that name is "
                            "unchanged."
                          : "The settings file could not be read.";
    }
}

void ShowSettingsAlert(ResultCode result, bool saving, const char* fileName, WindowRef dialog) {
    const char* text = SettingsAlertText(result, saving);
    if (text == nullptr) return;
    char message[kAlertStringCapacity];
    // The file name is put first only when one was given, giving "name: text"; otherwise the text
    // stands alone.
    if (fileName != nullptr && fileName[0] != 0) std::snprintf(message, sizeof message, "%s: %s", fileName, text);
    else std::snprintf(message, sizeof message, "%s", text);
    SetAlertStrings(message, "", "", "");
    RunAlert("SETTINGS_FILE", dialog);
}

}  // namespace qf
