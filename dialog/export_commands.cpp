/*
 * Carries the dialog's export buttons through to files: HandleExportCommands picks a command by
 * control id and modifier, each command gets its paths from the file dialogs, and ExportToPath or
 * ExportPageToPath does the work and reports problems. The PSD and memory-dot exports go through
 * RunExportProgress, which fills g->work->exportRequest that RunRequestedExport reads back inside
 * the progress window. The re-save lists a folder first, then swaps each preset into the dialog's
 * parameters and restores the parked settings at the end. File-scope busy flags keep the
 * preset-page and re-save commands from starting again while their own dialogs run.
 */
#include "dialog/export_commands.h"

#include <cstdio>

#include "dialog/alerts.h"
#include "dialog/dialog_items.h"
#include "dialog/dialog_services.h"
#include "dialog/file_dialogs.h"
#include "dialog/progress_window.h"
#include "ground/parameters.h"
#include "presets/preset_pages.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"

namespace qf {

namespace {

// The alert template shared by export problems and the re-save report.
constexpr char kExportAlert[] = "EXPORT_PROBLEM";
// Set for the whole of AskAndExportPresetFolderPage, so a second click while its dialogs or page
// export run returns at once; cleared on every way out.
bool gPresetPageBusy = false;
// The same guard for ResavePresetFolder.
bool gResaveBusy = false;

// A negative answer from FindSubstring means not found; the true argument makes the search ignore
// case.
bool HasResaveMarker(const char* name) {
    return FindSubstring("q9q", name, true) >= 0 || FindSubstring("q5q", name, true) >= 0;
}

// The filter ListFolder applies: preset entries that are writable and carry either marker.
bool IsResaveEntry(const FolderEntry& entry) {
    return IsPresetEntry(entry) && !entry.isReadOnly && HasResaveMarker(entry.name);
}

// The save dialog proposing "<product><name>" in the remembered export folder.
bool AskExportPath(FilterGlobals* g, WindowRef dialog, const char* name, int32_t type, const char* title,
                   char path[kPathCapacity]) {
    // The name brings its own leading space, so the proposal reads "<product> result.psd";
    // snprintf cuts it at kPathCapacity.
    std::snprintf(path, kPathCapacity, "%s%s", ThisPlugin().productName, name);
    // exportFolder is passed as the folder buffer, so the folder of a chosen file is written back
    // into the parameters and proposed next time.
    return AskSaveFileName(path, nullptr, Parameters(g)->exportFolder, type, title, dialog);
}

// The folder of the file the user picks, remembered as the source folder.
bool ChooseSourceFolder(FilterGlobals* g, WindowRef dialog, FileSpec* folder) {
    char chosen[kPathCapacity];
    // sourceFolder is both the starting folder and the place the dialog writes the chosen file's
    // folder.
    if (!AskOpenFileName(chosen, nullptr, Parameters(g)->sourceFolder, kFileTypeSettings,
                         "Choose any file in the source folder", g, dialog))
        return false;
    *folder = FileSpec{};
    // Only the folder of the picked file is kept; the file itself does not matter.
    FolderOfPath(folder->path, chosen);
    return true;
}

// A preset's file read into the dialog, rendered, given a fresh thumbnail and saved where it was.
ResultCode ResaveOne(FilterGlobals* g, WindowRef dialog, const FileSpec* preset, const char* name, bool* unread) {
    *unread = false;
    PaintThumbnailPlaceholder(g);
    // A whole copy of the parameters, put back when the read fails, so a half-read file leaves
    // none of its values behind.
    const FilterParameters before = *Parameters(g);
    // Defaults first, so any field the file does not hold takes its default rather than the
    // previous preset's value.
    SetFilterDefaults(g);
    const ResultCode read = LoadSettingsFile(g, preset);
    if (read != kResultOk) {
        // Saved now, it would lose what it held: it stays as it is.
        *Parameters(g) = before;
        *unread = true;
        return read;
    }
    // The file's own listed name becomes the settings name saved into it.
    StrCopy(Parameters(g)->settingsName, name, kPathCapacity);
    // The round trip through the controls leaves the parameters as the controls would make them
    // before rendering and saving.
    ParametersToControls(g, dialog);
    ControlsToParameters(dialog, g);
    // Without a possible preview the thumbnail is built without a fresh render.
    if (Parameters(g)->previewPossible) {
        RenderHandedPreview(g);
        RedrawControl(dialog, kPreviewWellControl);
    }
    BuildThumbnail(g);
    // Its result decides whether the caller counts the preset as re-saved or unwritten.
    return SaveSettingsFile(g, preset);
}

// The work the progress window runs: the export its request names.
ResultCode RunRequestedExport(FilterGlobals* g) {
    // Filled by RunExportProgress just before RunProgressWindow calls this; every export writes
    // HandedRenders().exportLayer.
    const ExportRequest& request = g->work->exportRequest;
    switch (request.kind) {
        case kExportPsd: return ExportPsd(g, &request.target, HandedRenders().exportLayer);
        case kExportJpeg: return ExportJpeg(g, &request.target, HandedRenders().exportLayer);
        case kExportMemoryDotsPage: return ExportMemoryDotsPage(g, &request.target, HandedRenders().exportLayer);
        // An unknown kind ends as kResultCannotRun, which ExportToPath then shows as an alert.
        default: return kResultCannotRun;
    }
}

}  // namespace

ResultCode RunExportProgress(FilterGlobals* g, const FileSpec* target, int32_t kind, bool* stopped) {
    *stopped = false;
    if (g == nullptr || g->work == nullptr || target == nullptr) return kResultNoWorkBuffers;
    if (ProgressWindowOpen()) {
        RunProgressWindow(g, RunRequestedExport);  // brings the open one to the top, starts nothing
        return kResultExportStopped;
    }
    // The request is written only when no window is open, so an export already running keeps its
    // own request.
    ExportRequest& request = g->work->exportRequest;
    request.target = *target;
    request.kind = kind;
    // Cleared so a stop left from an earlier export cannot mark this one stopped.
    request.stop = 0;
    const ResultCode result = RunProgressWindow(g, RunRequestedExport);
    // Three signs of a stop fold into kResultExportStopped with *stopped true; a busy window gives
    // the same code with *stopped false, which is how callers tell them apart.
    if (request.stop != 0 || result == kResultExportStopped || result == kResultCancelled) {
        *stopped = true;
        return kResultExportStopped;
    }
    return result;
}

ResultCode ExportToPath(FilterGlobals* g, WindowRef dialog, const char* path, int32_t kind) {
    FileSpec target = {};
    // A path too long for the spec fails as kResultFileNotOpened and is shown as an alert.
    ResultCode result = StrCopy(target.path, path, kPathCapacity) ? kResultOk : kResultFileNotOpened;
    bool stopped = false;
    if (result == kResultOk) result = RunExportProgress(g, &target, kind, &stopped);
    // An export already running tells nothing more; its own window is on top.
    if (result != kResultExportStopped || stopped) ShowExportProblem(dialog, result);
    return result;
}

ResultCode AskAndExportPsd(FilterGlobals* g, WindowRef dialog) {
    char path[kPathCapacity];
    // A cancelled save dialog returns kResultExportStopped with no alert.
    if (!AskExportPath(g, dialog, " result.psd", kFileTypePsd, "Save a PSD file", path)) return kResultExportStopped;
    return ExportToPath(g, dialog, path, kExportPsd);
}

ResultCode ExportPageToPath(FilterGlobals* g, WindowRef dialog, const char* path, const FileSpec* sourceFolder) {
    FileSpec page = {};
    ResultCode result = kResultOk;
    // Either a path that does not fit or a failing MakePagePath stops the page before any export.
    if (!StrCopy(page.path, path, kPathCapacity) || !MakePagePath(page.path)) result = kResultFileNotOpened;
    bool stopped = false;
    // A source folder selects the preset page, written synchronously under the wait cursor; none
    // selects the memory-dot page under the progress window.
    if (result == kResultOk && sourceFolder != nullptr) {
        ShowWaitCursor();
        result = ExportPresetFolderPage(g, sourceFolder, &page);
        RestoreArrowCursor();
    } else if (result == kResultOk) {
        result = RunExportProgress(g, &page, kExportMemoryDotsPage, &stopped);
        // With another export already running nothing is opened and no alert is shown.
        if (result == kResultExportStopped && !stopped) return result;  // one runs already
    }
    // Only a successful write is opened; ShowExportProblem shows nothing on success.
    if (result == kResultOk) ShellOpenFile(&page);
    ShowExportProblem(dialog, result);
    return result;
}

ResultCode AskAndExportPresetFolderPage(FilterGlobals* g, WindowRef dialog) {
    if (gPresetPageBusy) return kResultExportStopped;
    gPresetPageBusy = true;
    ResultCode result = kResultExportStopped;
    FileSpec folder;
    char path[kPathCapacity];
    if (ChooseSourceFolder(g, dialog, &folder) &&
        AskExportPath(g, dialog, " presets.html", kFileTypeHtml, "Save an HTML page", path))
        result = ExportPageToPath(g, dialog, path, &folder);
    // Reached on every path, cancel included.
    gPresetPageBusy = false;
    return result;
}

ResultCode AskAndExportMemoryDotsPage(FilterGlobals* g, WindowRef dialog) {
    char path[kPathCapacity];
    if (!AskExportPath(g, dialog, " memory dots.html", kFileTypeHtml, "Save an HTML page", path))
        return kResultExportStopped;
    return ExportPageToPath(g, dialog, path, nullptr);
}

ResaveOutcome ResavePresetFiles(FilterGlobals* g, WindowRef dialog, const FileSpec* folder) {
    // All counters start at zero; an outcome returned early stays all zero, so ResaveProblemText
    // reports nothing.
    ResaveOutcome outcome = {0, 0, 0, 0};
    NameList names;
    InitNameList(&names, g);
    // The names first: the saves and renames below change the folder.
    if (ListFolder(folder, IsResaveEntry, &names) != kResultOk) {
        FreeNameList(&names);
        return outcome;
    }
    ParkedSettings parked;
    // The dialog's own settings are parked here and restored after the loop, since every ResaveOne
    // overwrites them.
    ParkSettings(g, &parked);
    Word(g, kWordResaveFlag) = 1;
    RedrawControl(dialog, kPreviewWellControl);
    for (int32_t i = 0; i < names.count; ++i) {
        ShowWaitCursor();
        const char* name = names.names[i];
        FileSpec preset;
        bool unread = false;
        ResultCode r = FileSpecInFolder(folder, name, &preset);
        if (r == kResultOk) r = ResaveOne(g, dialog, &preset, name, &unread);
        if (r != kResultOk) {
            // A failed read counts as unread; a failed spec or a failed save counts as unwritten,
            // and either skips the rename.
            ++(unread ? outcome.unread : outcome.unwritten);
            continue;
        }
        ++outcome.resaved;
        // Only "q9q" names are renamed; a "q5q" name is re-saved and left named as it is.
        if (FindSubstring("q9q", name, true) < 0) continue;
        char renamed[kPathCapacity];
        StrCopy(renamed, name, kPathCapacity);
        // For example "Sky q9q.abc" becomes "Sky q9q" and then "Sky q9q.q5q"; the marker stays in
        // the name.
        StripExtension(renamed);
        FileSpec target;
        // Any failure here (name too long, no spec, target already present, move failed) counts as
        // kept; the preset has still been re-saved and counted.
        if (!StrAppend(renamed, ".q5q", kPathCapacity) || FileSpecInFolder(folder, renamed, &target) != kResultOk ||
            platform::FileExists(target.path) || MoveFileSpec(&preset, &target) != kResultOk)
            ++outcome.kept;
    }
    RestoreParkedSettings(g, &parked);
    FreeNameList(&names);
    RestoreArrowCursor();
    return outcome;
}

// False when every listed preset was re-saved and renamed as needed; the re-saved count always
// opens the text.
bool ResaveProblemText(const ResaveOutcome& o, char* text, int32_t capacity) {
    if (o.unread == 0 && o.unwritten == 0 && o.kept == 0) return false;
    // n holds what snprintf would have written, so a cut text leaves n at or above capacity and
    // the add step below then appends nothing; a negative n from an encoding failure stops it too.
    int32_t n = std::snprintf(text, size_t(capacity), "%d presets were re-saved.", int(o.resaved));
    const auto add = [&](int32_t count, const char* what) {
        if (count > 0 && n >= 0 && n < capacity) n += std::snprintf(text + n, size_t(capacity - n), " %d %s", int(count), what);
    };
    add(o.unread, "could not be read and were left as they were.");
    add(o.unwritten, "could not be written and were left as they were.");
    add(o.kept, "kept their names: a file of the new name is already in the folder.");
    return true;
}

void ResavePresetFolder(FilterGlobals* g, WindowRef dialog) {
    if (gResaveBusy) return;
    gResaveBusy = true;
    FileSpec folder;
    if (ChooseSourceFolder(g, dialog, &folder)) {
        const ResaveOutcome outcome = ResavePresetFiles(g, dialog, &folder);
        // Shows the restored settings in the controls again.
        ParametersToControls(g, dialog);
        char text[kAlertStringCapacity];
        if (ResaveProblemText(outcome, text, int32_t(sizeof text))) {
            SetAlertStrings(text, "", "", "");
            RunAlert(kExportAlert, dialog);
        }
    }
    gResaveBusy = false;
}

// The two checks on kBigDotControl are independent: with the right button and ctrl both set, the
// page export runs and then the re-save.
void HandleExportCommands(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed) {
    if (g == nullptr || g->work == nullptr) return;
    if (id == kPsdExportControl) AskAndExportPsd(g, dialog);
    if (id == kPresetPageControl) AskAndExportPresetFolderPage(g, dialog);
    if (id == kBigDotControl && g->rightButton) AskAndExportMemoryDotsPage(g, dialog);
    if (id == kBigDotControl && g->ctrlKey) {
        ResavePresetFolder(g, dialog);
        *changed = true;  // the preview shows the dialog's own settings again
    }
}

void ShowExportProblem(WindowRef dialog, ResultCode result) {
    // ExportProblemText answers null for results that need no alert.
    const char* text = ExportProblemText(result);
    if (text == nullptr) return;
    SetAlertStrings(text, "", "", "");
    RunAlert(kExportAlert, dialog);
}

}  // namespace qf
