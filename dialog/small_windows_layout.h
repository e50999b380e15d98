// The look of the about and info boxes: their item ids and text styles.
#pragma once

#include <windows.h>

#include "dialog/small_window_ids.h"

namespace qf {

constexpr int kAboutWebsiteButton = QF_ID_WEBSITE;
constexpr int kSmallWindowDivider = QF_ID_DIVIDER;
constexpr COLORREF kFooterColour = RGB(240, 242, 245);
constexpr COLORREF kBodyTextColour = RGB(40, 44, 52);

struct SmallWindowText {
    int id;
    int points;  // 0: the dialog's font
    int weight;
    COLORREF colour;
};

inline constexpr SmallWindowText kSmallWindowTexts[] = {
    {QF_ID_VERSION, 0, FW_NORMAL, RGB(68, 68, 68)},
    {QF_ID_BODY, 0, FW_NORMAL, RGB(68, 68, 68)},
    {QF_ID_PROGRESS_CAPTION, 0, FW_NORMAL, RGB(24, 28, 36)},
    {QF_ID_COPYRIGHT, 0, FW_NORMAL, RGB(120, 120, 120)},
    {QF_ID_TIPS_TITLE, 10, FW_BOLD, RGB(24, 28, 36)},
};

}  // namespace qf
