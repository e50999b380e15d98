#include "dialog/export_commands.h"

#include <cstdio>

#include "dialog/alerts.h"
#include "dialog/file_dialogs.h"
#include "dialog/progress_window.h"

namespace qf {

namespace {

constexpr char kExportAlert[] = "EXPORT_PROBLEM";

// The work the progress window runs: the export its request names.
ResultCode RunRequestedExport(FilterGlobals* g) {
    const ExportRequest& request = g->work->exportRequest;
    switch (request.kind) {
        case kExportPsd: return ExportPsd(g, &request.target);
        case kExportJpeg: return ExportJpeg(g, &request.target);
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
    ExportRequest& request = g->work->exportRequest;
    request.target = *target;
    request.kind = kind;
    request.stop = 0;
    const ResultCode result = RunProgressWindow(g, RunRequestedExport);
    if (request.stop != 0 || result == kResultExportStopped || result == kResultCancelled) {
        *stopped = true;
        return kResultExportStopped;
    }
    return result;
}

ResultCode ExportToPath(FilterGlobals* g, WindowRef dialog, const char* path, int32_t kind) {
    FileSpec target = {};
    ResultCode result = StrCopy(target.path, path, kPathCapacity) ? kResultOk : kResultFileNotOpened;
    bool stopped = false;
    if (result == kResultOk) result = RunExportProgress(g, &target, kind, &stopped);
    // An export already running tells nothing more; its own window is on top.
    if (result != kResultExportStopped || stopped) ShowExportProblem(dialog, result);
    return result;
}

ResultCode AskAndExportPsd(FilterGlobals* g, WindowRef dialog) {
    char path[kPathCapacity];
    std::snprintf(path, sizeof path, "%s result.psd", ThisPlugin().productName);
    if (!AskSaveFileName(path, nullptr, Parameters(g)->exportFolder, kFileTypePsd, "Save a PSD file", dialog))
        return kResultExportStopped;
    return ExportToPath(g, dialog, path, kExportPsd);
}

void HandleExportCommands(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed) {
    (void)changed;
    if (id == kPsdExportControl) AskAndExportPsd(g, dialog);
}

void ShowExportProblem(WindowRef dialog, ResultCode result) {
    const char* text = ExportProblemText(result);
    if (text == nullptr) return;
    SetAlertStrings(text, "", "", "");
    RunAlert(kExportAlert, dialog);
}

}  // namespace qf
