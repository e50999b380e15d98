// Placing windows on the screen.
#include <windows.h>

#include "dialog/window_placement.h"

namespace qf {

namespace {

ScreenRect FromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// For a popup, GetParent gives its owner; with neither parent nor owner the desktop stands in.
HWND ParentOrDesktop(HWND window) {
    HWND parent = GetParent(window);
    return parent ? parent : GetDesktopWindow();
}

}  // namespace

void CenterWindow(void* handle) {
    HWND window = static_cast<HWND>(handle);
    HWND parent = ParentOrDesktop(window);
    RECT client, own;
    GetClientRect(parent, &client);
    // A RECT is two POINTs, so mapping 2 points turns the client rectangle's corners into screen
    // coordinates.
    MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
    GetWindowRect(window, &own);
    // The system menu decides whether the whole caption-button width or two thirds of it is the
    // leftward shift.
    const bool systemMenu = (GetWindowLongPtrA(window, GWL_STYLE) & WS_SYSMENU) != 0;
    const ScreenPoint p = CenterWindowOrigin(FromRect(client), FromRect(own), GetSystemMetrics(SM_CXSCREEN),
                                             GetSystemMetrics(SM_CYSCREEN), systemMenu, GetSystemMetrics(SM_CXSIZE));
    // Only moves the window: its size, z-order and activation stay as they are.
    SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CenterOnParent(void* handle) {
    HWND window = static_cast<HWND>(handle);
    RECT parent, own;
    // Uses the parent's whole window rectangle, frame included, not its client area.
    GetWindowRect(ParentOrDesktop(window), &parent);
    GetWindowRect(window, &own);
    const ScreenPoint p = CenterOnParentOrigin(FromRect(parent), FromRect(own));
    // HWND_TOP also lifts the window above its siblings; activation is not suppressed here.
    SetWindowPos(window, HWND_TOP, p.x, p.y, 0, 0, SWP_NOSIZE);
}

}  // namespace qf
