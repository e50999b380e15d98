// Alert windows: the plug-in's alert templates with their texts expanded.
#include <windows.h>

#include "dialog/alerts.h"
#include "dialog/dialog_calls_win32.h"
#include "dialog/window_placement.h"

namespace qf {

namespace {

// Items 99, 100 and 101 hold an alert's texts; an item the template lacks reads as empty.
void ExpandAlertItems(HWND dialog) {
    char text[kAlertTextCapacity];
    for (int item = 99; item <= 101; ++item) {
        text[0] = 0;
        if (GetDlgItemTextA(dialog, item, text, kAlertTextCapacity - 1) <= 0 || text[0] == 0) continue;
        ExpandAlertText(text, sizeof text, CurrentAlertStrings());
        SetDlgItemTextA(dialog, item, text);
    }
}

INT_PTR CALLBACK AlertDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR answer;
    if (AnswerWhiteLook(dialog, message, wParam, lParam, &answer)) return answer;
    switch (message) {
        case WM_INITDIALOG:
            CenterWindow(dialog);
            ExpandAlertItems(dialog);
            return FALSE;
        case WM_COMMAND:
            if (HIWORD(wParam) == 0) EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case WM_CLOSE:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
    }
    return FALSE;
}

}  // namespace

int32_t RunAlert(const char* templateName, void* owner) {
    const INT_PTR result = RunModalDialog(templateName, static_cast<HWND>(owner), AlertDialogProc, 0);
    return result < 0 ? kAlertFailed : int32_t(result);
}

}  // namespace qf
