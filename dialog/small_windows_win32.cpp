// The about box and the info box: white windows with the plug-in's pictures.
#include <windows.h>

#include <initializer_list>

#include "dialog/dialog_calls_win32.h"
#include "dialog/file_dialogs.h"
#include "dialog/progress_window.h"
#include "dialog/small_windows.h"
#include "dialog/small_windows_layout.h"
#include "dialog/window_placement.h"
#include "platform/platform.h"

namespace qf {

namespace {

// Timer id for the info box's check, once a second, on whether its owner still exists.
constexpr UINT_PTR kInfoTimer = 997;
constexpr char kMakerWebsite[] = "https://www.quillfen.com/";

// Guards against a second copy of either box. ShowAboutBox and ShowInfoBox set them, and the
// dialog's close paths, CloseSmallWindows and ClearSmallWindowGuards clear them.
bool gAboutOpen = false;
bool gInfoOpen = false;
// The live dialog handles, set in WM_INITDIALOG and cleared in WM_DESTROY, so CloseSmallWindows
// posts only to windows that exist.
HWND gAboutWindow = nullptr;
HWND gInfoWindow = nullptr;

void SetTextFonts(HWND dialog) {
    for (const SmallWindowText& t : kSmallWindowTexts) {
        HWND item = GetDlgItem(dialog, t.id);
        // One table serves both boxes. Ids missing from this dialog are skipped, and entries with
        // zero points keep the dialog's font.
        if (item != nullptr && t.points > 0) SendMessageA(item, WM_SETFONT, WPARAM(DialogFont(dialog, t.points, t.weight)), FALSE);
    }
}

// The banner: the maker's picture with the maker's mark and the product's name and summary over it.
void DrawBanner(HWND dialog, const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT r = item.rcItem;
    // The bitmap is loaded for each paint and freed afterwards. When loading fails, the text is
    // still drawn.
    HBITMAP picture = LoadBitmapA(PluginInstance(), MAKEINTRESOURCEA(QF_BITMAP_BANNER));
    if (picture != nullptr) {
        BITMAP size = {};
        GetObjectA(picture, sizeof size, &size);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, picture);
        // HALFTONE stretching needs the brush origin set after the mode is chosen.
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0, size.bmWidth, size.bmHeight,
                   SRCCOPY);
        // The old bitmap goes back into the memory DC before the DC and the bitmap are deleted.
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(picture);
    }
    // Places are given on the picture's own 104-pixel height, right of its badge.
    constexpr int kPictureHeight = 104, kTextLeft = 96;
    const int height = r.bottom - r.top;
    // Text placement scales with the drawn height: a 208-pixel banner puts the text 96 * 208 / 104
    // = 192 pixels right of the item's left.
    const int left = r.left + MulDiv(height, kTextLeft, kPictureHeight);
    char name[128], summary[256];
    GetDlgItemTextA(dialog, QF_ID_TITLE, name, sizeof name);
    GetDlgItemTextA(dialog, QF_ID_SUBTITLE, summary, sizeof summary);
    SetBkMode(dc, TRANSPARENT);
    struct Line {
        const char* text;
        int points, weight, top;
        COLORREF colour;
    };
    // Tops are in picture pixels too: 16, 28 and 68 at height 104 become 32, 56 and 136 at 208.
    const Line lines[] = {
        {"Q U I L L F E N", 7, FW_BOLD, 16, RGB(159, 227, 236)},
        {name, 22, FW_BOLD, 28, RGB(255, 255, 255)},
        {summary, 10, FW_NORMAL, 68, RGB(214, 230, 238)},
    };
    for (const Line& line : lines) {
        HGDIOBJ old = SelectObject(dc, DialogFont(dialog, line.points, line.weight));
        SetTextColor(dc, line.colour);
        RECT place = {left, r.top + MulDiv(height, line.top, kPictureHeight), r.right - 8, r.bottom};
        // A single line cut with an ellipsis, 8 pixels short of the right edge, so a long name
        // never wraps into the next line.
        DrawTextA(dc, line.text, -1, &place, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, old);
    }
}

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR answer;
    // Messages that AnswerWhiteLook answers never reach the switch below.
    if (AnswerWhiteLook(dialog, message, wParam, lParam, &answer)) return answer;
    switch (message) {
        case WM_INITDIALOG:
            CenterWindow(dialog);
            gAboutWindow = dialog;
            gAboutOpen = true;
            SetTextFonts(dialog);
            return FALSE;
        case WM_DRAWITEM:
            // Only the banner is drawn here; other owner-drawn items are left to the system.
            if (wParam != QF_ID_BANNER) return FALSE;
            DrawBanner(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            // Only notification code 0 (a button click or menu command) ends the box; other
            // notifications are answered and ignored.
            if (HIWORD(wParam) != 0) return TRUE;
            // Any button ends the box; the website button also opens the maker's page first.
            if (LOWORD(wParam) == kAboutWebsiteButton) platform::OpenWithAssociatedProgram(kMakerWebsite);
            gAboutOpen = false;
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case WM_CLOSE:
            gAboutOpen = false;
            EndDialog(dialog, IDOK);
            return TRUE;
        case WM_DESTROY:
            gAboutWindow = nullptr;
            return FALSE;
    }
    return FALSE;
}

INT_PTR CALLBACK InfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    INT_PTR answer;
    if (AnswerWhiteLook(dialog, message, wParam, lParam, &answer)) return answer;
    switch (message) {
        case WM_INITDIALOG:
            gInfoWindow = dialog;
            // Checks the owner once a second for as long as the box is open.
            SetTimer(dialog, kInfoTimer, 1000, nullptr);
            CenterWindow(dialog);
            SetTextFonts(dialog);
            return FALSE;
        case WM_COMMAND:
            if (HIWORD(wParam) != 0) return TRUE;
            gInfoOpen = false;
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        case WM_TIMER: {
            KillTimer(dialog, kInfoTimer);
            // An info box left open goes with the dialog it was opened from.
            HWND owner = GetWindow(dialog, GW_OWNER);
            // A box without an owner keeps polling. One whose owner was destroyed ends itself, as
            // if closed.
            if (owner == nullptr || IsWindow(owner)) {
                SetTimer(dialog, kInfoTimer, 1000, nullptr);
            } else {
                gInfoOpen = false;
                EndDialog(dialog, IDOK);
            }
            return TRUE;
        }
        case WM_CLOSE:
            gInfoOpen = false;
            EndDialog(dialog, IDOK);
            return TRUE;
        case WM_DESTROY:
            // Killed here too, since the box can end by a button or WM_CLOSE while the timer is
            // set.
            KillTimer(dialog, kInfoTimer);
            gInfoWindow = nullptr;
            return FALSE;
    }
    return FALSE;
}

}  // namespace

void ShowAboutBox(void* owner) {
    // A second call while the box is open returns at once; the flag is cleared when RunModalDialog
    // returns.
    if (gAboutOpen) return;
    gAboutOpen = true;
    RunModalDialog("ABOUTBOX", static_cast<HWND>(owner), AboutDialogProc, 0);
    gAboutOpen = false;
}

void ShowInfoBox(void* owner) {
    if (gInfoOpen) return;
    gInfoOpen = true;
    RunModalDialog("ORVEX_INFO_BOX", static_cast<HWND>(owner), InfoDialogProc, 0);
    gInfoOpen = false;
}

bool AboutBoxOpen() { return gAboutOpen; }
bool InfoBoxOpen() { return gInfoOpen; }
void ClearAboutBoxOpenFlag() { gAboutOpen = false; }

// WM_CLOSE is posted, not sent, so each box closes from its own message loop. The flags are
// cleared at once without waiting for that.
void CloseSmallWindows() {
    for (HWND w : {gAboutWindow, gInfoWindow})
        if (w != nullptr) PostMessageA(w, WM_CLOSE, 0, 0);
    CloseProgressWindow();
    gAboutOpen = gInfoOpen = false;
}

// Resets the guards and the file-dialog busy mark without closing any window.
void ClearSmallWindowGuards() {
    gAboutOpen = gInfoOpen = false;
    SetFileDialogBusy(false);
}

}  // namespace qf
