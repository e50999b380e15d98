/*
 * Shows a plain modal dialog from a template of the module. Its procedure centres the window on
 * its owner, or on the work area without one, when it opens. It ends the dialog with the id of the
 * button clicked, or IDCANCEL when the window is closed, and a failure to show it answers 0.
 */
#include <windows.h>

#include "dialog/dialog_windows.h"
#include "platform/platform.h"

namespace qf {

static INT_PTR CALLBACK SimpleDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // Centre on the owner, or on the screen without one.
            RECT r, area;
            GetWindowRect(window, &r);
            HWND owner = GetWindow(window, GW_OWNER);
            if (owner) GetWindowRect(owner, &area);
            else SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
            int w = r.right - r.left, h = r.bottom - r.top;
            // Example: a 200-pixel-wide window over an owner spanning x 100..700 goes to x = (100
            // + 700 - 200) / 2 = 300.
            SetWindowPos(window, nullptr, (area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
            return TRUE;
        }
        case WM_COMMAND:
            if (HIWORD(wParam) == BN_CLICKED || LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(window, LOWORD(wParam));
                return TRUE;
            }
            break;
        case WM_CLOSE:
            EndDialog(window, IDCANCEL);
            return TRUE;
    }
    return FALSE;
}

int RunModalTemplate(const char* templateName, void* owner) {
    auto instance = static_cast<HINSTANCE>(platform::ModuleInstance());
    INT_PTR r = DialogBoxParamA(instance, templateName, static_cast<HWND>(owner), SimpleDialogProc, 0);
    return r < 0 ? 0 : int(r);
}

}  // namespace qf
