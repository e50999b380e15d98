// The native build has no window system, so no dialog can be shown: a run that asks for one cannot run.
#include "dialog/dialog_services.h"
#include "dialog/main_dialog.h"

namespace qf {

bool RunMainDialogWindow(FilterGlobals* g) {
    Result(g) = kResultCannotRun;
    g->dialogExitCode = 0;
    return false;
}

WindowRef MainDialogWindow() { return nullptr; }
void ShowWaitCursor() {}
void RestoreArrowCursor() {}

}  // namespace qf
