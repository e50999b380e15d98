// Where the small dialogs and the main dialog are placed when they open.
#pragma once

#include <cstdint>

namespace qf {

// Screen coordinates, right and bottom exclusive.
struct ScreenRect {
    int32_t left, top, right, bottom;
};
struct ScreenPoint {
    int32_t x, y;
};

inline int32_t Width(const ScreenRect& r) { return r.right - r.left; }
inline int32_t Height(const ScreenRect& r) { return r.bottom - r.top; }

// The origin of a window centred across its parent's client area and a third of the way down it, shifted
// left by a caption button's width (two thirds of it for a window without a system menu) and kept inside
// the screen's width and height.
ScreenPoint CenterWindowOrigin(const ScreenRect& parentClient, const ScreenRect& window, int32_t screenWidth,
                               int32_t screenHeight, bool hasSystemMenu, int32_t captionButtonWidth);

// The origin of a window centred on its parent's window rectangle, never left of or above the screen origin.
ScreenPoint CenterOnParentOrigin(const ScreenRect& parent, const ScreenRect& window);

// Moves window (an HWND) by CenterWindowOrigin, its parent being its owner or the desktop.
void CenterWindow(void* window);
// Moves window (an HWND) by CenterOnParentOrigin and puts it at the top of the z-order.
void CenterOnParent(void* window);

}  // namespace qf
