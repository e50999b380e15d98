// The native build has no window system, so no dialog can be shown: a run that asks for one cannot run,
// unless a test stands in for the dialog; no file is opened with a program either.
#include "dialog/dialog_services.h"
#include "dialog/export_commands.h"
#include "dialog/main_dialog.h"
#include "dialog/native_stand_ins.h"

namespace qf {

namespace {
std::function<bool(FilterGlobals*)> gDialogStandIn;
}  // namespace

void SetDialogStandIn(std::function<bool(FilterGlobals*)> standIn) { gDialogStandIn = std::move(standIn); }

bool RunMainDialogWindow(FilterGlobals* g) {
    if (!gDialogStandIn) {
        Result(g) = kResultCannotRun;
        g->dialogExitCode = 0;
        return false;
    }
    Word(g, kWordOutputTarget) = kTargetPreview;
    const bool confirmed = gDialogStandIn(g);
    Result(g) = confirmed ? kResultOk : kResultCancelled;
    g->dialogExitCode = confirmed ? 1 : 2;
    return confirmed;
}

std::vector<std::string>& ShellOpenedPaths() {
    static std::vector<std::string> paths;
    return paths;
}

bool ShellOpenFile(const FileSpec* file) {
    if (file != nullptr) ShellOpenedPaths().push_back(file->path);
    return false;
}

WindowRef MainDialogWindow() { return nullptr; }
void DrawPreviewPane(FilterGlobals*, int32_t) {}
void ShowWaitCursor() {}
void RestoreArrowCursor() {}

}  // namespace qf
