/*
 * Works out where a window's top-left corner goes, using plain screen rectangles and no
 * window-system calls. The Win32 CenterWindow and CenterOnParent measure the windows, call these
 * functions and then move the window.
 */
#include "dialog/window_placement.h"

#include <algorithm>

namespace qf {

ScreenPoint CenterWindowOrigin(const ScreenRect& parentClient, const ScreenRect& window, int32_t screenWidth,
                               int32_t screenHeight, bool hasSystemMenu, int32_t captionButtonWidth) {
    // The leftward shift: with an 18-pixel caption button it is 18 with a system menu, and 18 - 6
    // = 12 without one.
    const int32_t k = hasSystemMenu ? captionButtonWidth : captionButtonWidth - captionButtonWidth / 3;
    const int32_t w = Width(window), h = Height(window);
    ScreenPoint p;
    // Spare width below zero counts as zero. Example: parent client from 100, 800 wide, window
    // 400, shift 18: x = 100 + 200 - 18 = 282.
    p.x = parentClient.left + std::max(Width(parentClient) - w, 0) / 2 - k;
    if (p.x + w > screenWidth) p.x = std::max(screenWidth - w, 0);
    // A third of the spare height, not half: parent top 50, 600 high, window 300 gives y = 50 +
    // 100 = 150.
    p.y = parentClient.top + std::max(Height(parentClient) - h, 0) / 3;
    if (p.y + h > screenHeight) p.y = std::max(screenHeight - h, 0);
    return p;
}

ScreenPoint CenterOnParentOrigin(const ScreenRect& parent, const ScreenRect& window) {
    return {std::max(parent.left + (Width(parent) - Width(window)) / 2, 0),
            std::max(parent.top + (Height(parent) - Height(window)) / 2, 0)};
}

}  // namespace qf
