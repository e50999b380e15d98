// The export progress window: the export runs on its first timer tick inside the window's own modal loop;
// the progress updates answer the window's messages, so it repaints and its stop button works meanwhile.
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>

#include "dialog/dialog_calls_win32.h"
#include "dialog/dialog_services.h"
#include "dialog/progress_window.h"
#include "dialog/progress_window_state.h"
#include "dialog/small_windows_layout.h"
#include "dialog/window_placement.h"

namespace qf {

namespace {

constexpr UINT_PTR kStartTimer = 993;
constexpr DWORD kMessageInterval = 30;  // ms between two rounds of answering messages during the export

struct ProgressRun {
    HWND window;
    ExportWork work;
    ResultCode result;
    bool started;  // the export began
    bool busy;     // the export is running inside the timer tick
    DWORD lastAnswer;
};

ProgressRun gRun = {};

void FinishWindow(HWND window) {
    KillTimer(window, kStartTimer);
    RestoreArrowCursor();
    EndDialog(window, 1);
}

void Stop(HWND window) {
    RequestProgressStop(gProgress.globals);
    EnableWindow(GetDlgItem(window, QF_ID_PROGRESS_STOP), FALSE);
    // Before the export began there is nothing to wait for.
    if (!gRun.busy) FinishWindow(window);
}

INT_PTR CALLBACK ProgressDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR answer;
    if (AnswerWhiteLook(window, message, wParam, lParam, &answer)) return answer;
    switch (message) {
        case WM_INITDIALOG:
            gRun.window = window;
            CenterWindow(window);
            ShowWindow(window, SW_SHOWNORMAL);
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            SendDlgItemMessageA(window, QF_ID_PROGRESS_BAR, PBM_SETRANGE32, 0, 100);
            SendDlgItemMessageA(window, QF_ID_PROGRESS_CAPTION, WM_SETFONT,
                                WPARAM(DialogFont(window, 9, FW_BOLD)), FALSE);
            ShowWaitCursor();
            SetTimer(window, kStartTimer, 1000, nullptr);
            return FALSE;
        case WM_SETCURSOR:
            // The wait cursor over the window, the arrow over the stop button.
            if (reinterpret_cast<HWND>(wParam) == GetDlgItem(window, QF_ID_PROGRESS_STOP)) return FALSE;
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            SetWindowLongPtrA(window, DWLP_MSGRESULT, TRUE);
            return TRUE;
        case WM_TIMER:
            if (wParam != kStartTimer || gRun.started) return TRUE;
            KillTimer(window, kStartTimer);
            gRun.started = gRun.busy = true;
            gRun.lastAnswer = GetTickCount();
            gRun.result = gRun.work(gProgress.globals);
            gRun.busy = false;
            FinishWindow(window);
            return TRUE;
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == QF_ID_PROGRESS_STOP || LOWORD(wParam) == IDCANCEL))
                Stop(window);
            return TRUE;
        case WM_CLOSE:
            // The close box and the main dialog's ending stop the export; the window ends when it returns.
            Stop(window);
            return TRUE;
        case WM_DESTROY:
            gRun.window = nullptr;
            return FALSE;
    }
    return FALSE;
}

}  // namespace

void ShowProgressText(bool toTop) {
    if (gRun.window == nullptr) return;
    SetDlgItemTextA(gRun.window, QF_ID_PROGRESS_PERCENT, gProgress.text);
    SendDlgItemMessageA(gRun.window, QF_ID_PROGRESS_BAR, PBM_SETPOS, WPARAM(gProgress.percent), 0);
    // Shown now, even while the export keeps the window's messages waiting.
    for (int id : {QF_ID_PROGRESS_PERCENT, QF_ID_PROGRESS_BAR}) UpdateWindow(GetDlgItem(gRun.window, id));
    if (toTop) SetWindowPos(gRun.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void AnswerProgressMessages(bool now) {
    if (gRun.window == nullptr || !gRun.busy) return;
    const DWORD ticks = GetTickCount();
    if (!now && ticks - gRun.lastAnswer < kMessageInterval) return;
    gRun.lastAnswer = ticks;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Leave the quit for the outer loop, and the export with it.
            PostQuitMessage(int(msg.wParam));
            RequestProgressStop(gProgress.globals);
            break;
        }
        // Other windows' timers wait until the export is over: the main dialog's edit-pause timer
        // would otherwise render its preview in the middle of the export. The thread's own timers (the
        // host's) run as in any message loop.
        if (msg.message == WM_TIMER && msg.hwnd != nullptr && msg.hwnd != gRun.window) continue;
        if (gRun.window != nullptr && IsDialogMessageA(gRun.window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

ResultCode RunProgressWindow(FilterGlobals* g, ExportWork work) {
    if (gProgress.open) {
        if (gRun.window != nullptr) SetWindowPos(gRun.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return kResultCannotRun;
    }
    if (work == nullptr) return kResultCannotRun;
    static const bool controls = [] {
        INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS};
        ActivationScope scope;
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)controls;
    gRun = {nullptr, work, kResultOk, false, false, 0};
    BeginProgress(g);
    const INT_PTR shown = RunModalDialog("ZAROD_PROGRESS", static_cast<HWND>(g->dialogWindow), ProgressDialogProc,
                                         reinterpret_cast<LPARAM>(g));
    EndProgress();
    if (shown < 0) return kResultCannotRun;
    if (!gRun.started) return kResultCancelled;
    return gRun.result;
}

void CloseProgressWindow() {
    if (gRun.window != nullptr) PostMessageA(gRun.window, WM_CLOSE, 0, 0);
}

}  // namespace qf
