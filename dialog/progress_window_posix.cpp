// Natively the export runs without a window; the text the window would show is kept for the tests.
#include "dialog/progress_window.h"
#include "dialog/progress_window_state.h"

namespace qf {

void ShowProgressText(bool) {}
void AnswerProgressMessages(bool) {}
void CloseProgressWindow() {
    if (gProgress.open) RequestProgressStop(gProgress.globals);
}

ResultCode RunProgressWindow(FilterGlobals* g, ExportWork work) {
    if (gProgress.open || work == nullptr) return kResultCannotRun;
    BeginProgress(g);
    const ResultCode result = work(g);
    EndProgress();
    return result;
}

}  // namespace qf
