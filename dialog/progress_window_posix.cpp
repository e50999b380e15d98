// Natively the export runs without a window; the text the window would show is kept for the tests, and a
// test may stand in for the user at the window.
#include "dialog/native_stand_ins.h"
#include "dialog/progress_window.h"
#include "dialog/progress_window_state.h"

namespace qf {

namespace {
std::function<void(FilterGlobals*)> gProgressStandIn;
}  // namespace

void SetProgressStandIn(std::function<void(FilterGlobals*)> standIn) { gProgressStandIn = std::move(standIn); }

void ShowProgressText(bool) {}
void AnswerProgressMessages(bool) {
    if (gProgressStandIn && gProgress.open) gProgressStandIn(gProgress.globals);
}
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
