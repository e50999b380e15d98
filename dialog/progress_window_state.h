// The progress window's state, shared by progress_window.cpp and the window or its native stand-in.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

struct ProgressWindowState {
    bool open;
    bool stopping;     // "Cancelling..." shown; later percentages are not
    int32_t percent;
    char text[32];     // item 2
    FilterGlobals* globals;
};

extern ProgressWindowState gProgress;

void BeginProgress(FilterGlobals* g);
void EndProgress();
// Raises the stop byte and shows "Cancelling..." (the stop button, Escape, the close box, the renderer).
void RequestProgressStop(FilterGlobals* g);

// Provided by the window (or the stand-in): show gProgress.text (and the percentage bar) at once,
// optionally bringing the window to the top; answer the window's pending messages, at once when `now`,
// else when some time has passed since the last answer.
void ShowProgressText(bool toTop);
void AnswerProgressMessages(bool now);

}  // namespace qf
