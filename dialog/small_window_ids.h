// Item ids of the small windows, shared by their templates and the dialog code. Macros only: the resource
// compiler reads this file too.
#pragma once

// About and info boxes.
#define QF_ID_WEBSITE 5          // "Visit Quillfen's website..."
#define QF_ID_DIVIDER 106        // the line above the footer band
#define QF_ID_TITLE 100          // product name
#define QF_ID_SUBTITLE 101       // what the filter does
#define QF_ID_VERSION 102
#define QF_ID_BODY 103
#define QF_ID_COPYRIGHT 104
#define QF_ID_PRODUCT_PICTURE 107
#define QF_ID_BANNER 108
#define QF_ID_INFO_PICTURE 109
#define QF_ID_TIPS_TITLE 110
#define QF_ID_TIP_FIRST 111      // tips 111..116
#define QF_ID_TIP_LAST 116

// Export progress window.
#define QF_ID_PROGRESS_PERCENT 2
#define QF_ID_PROGRESS_CAPTION 3
#define QF_ID_PROGRESS_STOP 4
#define QF_ID_PROGRESS_BAR 5

// Open dialog's preview pane.
#define QF_ID_OPEN_PLACEHOLDER 1119  // stc32: where the standard controls go
#define QF_ID_OPEN_PREVIEW 123
#define QF_ID_OPEN_PREVIEW_LABEL 124

// Pictures and icon.
#define QF_BITMAP_BANNER 127
#define QF_BITMAP_DIVIDER 136
#define QF_ICON_PLUGIN 148
