// What the progress window shows and when it stops, shared by the window and the native stand-in.
#include "dialog/progress_window.h"

#include <cstdio>

#include "dialog/progress_window_state.h"

namespace qf {

// This single shared state means only one progress window can be open at a time.
ProgressWindowState gProgress = {};

int32_t ExportPercent(int32_t layersDone, int32_t done, int32_t total, int32_t layers) {
    // Computed in 64 bits. With 3 layers, 1 done and 50 of 100 steps, the result is (100 + 50) x
    // 100 / 300 = 50.
    const int64_t whole = int64_t(layers) * total;
    // No layers or no steps give 0 rather than dividing by zero.
    if (whole <= 0) return 0;
    return int32_t(((int64_t(layersDone) * total + done) * 100) / whole);
}

bool ProgressWindowOpen() { return gProgress.open; }

const char* ProgressWindowText() { return gProgress.text; }

void BeginProgress(FilterGlobals* g) {
    gProgress.open = true;
    gProgress.stopping = false;
    gProgress.percent = 0;
    gProgress.globals = g;
    std::snprintf(gProgress.text, sizeof gProgress.text, "0%%");
    // The stop byte is cleared so that an earlier stop does not end the new export.
    if (g->work) g->work->exportRequest.stop = 0;
}

void EndProgress() {
    gProgress.open = false;
    gProgress.globals = nullptr;
}

void SetProgressPercent(FilterGlobals* g, int32_t done, int32_t total, int32_t layers) {
    if (!gProgress.open) return;
    const int32_t percent = ExportPercent(g->exportLayersDone, done, total, layers);
    // Once stopping, new percentages no longer replace "Cancelling..."; messages are still
    // answered, immediately only when the text changed.
    const bool changed = !gProgress.stopping && percent != gProgress.percent;
    if (changed) {
        gProgress.percent = percent;
        std::snprintf(gProgress.text, sizeof gProgress.text, "%d%%", int(percent));
        ShowProgressText(true);
    }
    AnswerProgressMessages(changed);
}

void ShowProgressCancelling(FilterGlobals* g) {
    if (!gProgress.open) return;
    RequestProgressStop(g);
}

void RequestProgressStop(FilterGlobals* g) {
    // The stop byte is raised on every call, but the text is set and shown only once.
    if (g->work) g->work->exportRequest.stop = 1;
    if (gProgress.stopping) return;
    gProgress.stopping = true;
    std::snprintf(gProgress.text, sizeof gProgress.text, "Cancelling...");
    ShowProgressText(false);
}

}  // namespace qf
