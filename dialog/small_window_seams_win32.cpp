#include <windows.h>

#include <algorithm>

#include "dialog/dialog_services.h"

namespace qf {

// Over the middle of the screen's work area, kept on the screen.
void CenterWindow(WindowRef window) {
    HWND w = static_cast<HWND>(window);
    RECT r, area;
    if (w == nullptr || !GetWindowRect(w, &r) || !SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) return;
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    const LONG x = area.left + std::max<LONG>((area.right - area.left - width) / 2, 0);
    const LONG y = area.top + std::max<LONG>((area.bottom - area.top - height) / 2, 0);
    SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace qf
