// Item calls on a real dialog window.
#include <windows.h>

#include <algorithm>

#include "dialog/controls.h"
#include "dialog/dialog_calls_win32.h"
#include "dialog/dialog_items.h"

namespace qf {

namespace {

// Resolves an id to its child window; a null dialog or an id outside 0..0xFFFF gives null, which
// turns every call below into a no-op.
HWND Item(WindowRef dialog, int32_t id) {
    if (dialog == nullptr || id < 0 || id > 0xFFFF) return nullptr;
    return GetDlgItem(static_cast<HWND>(dialog), id);
}

// The smallest icon size that fills a button less its frame: 12, 16, 24 or 32 pixels.
int32_t IconSizeFor(HWND button) {
    RECT r;
    GetClientRect(button, &r);
    // Four pixels are left for the frame. Example: a client area of 28 x 22 leaves min(28, 22) - 4
    // = 18, so the loop answers 16; room under 16 falls through to 12.
    const int32_t room = std::min(r.right - r.left, r.bottom - r.top) - 4;
    for (int32_t size : {32, 24, 16})
        if (room >= size) return size;
    return 12;
}

}  // namespace

bool GetItemClientRect(WindowRef dialog, int32_t id, ClientRect* out) {
    HWND item = Item(dialog, id);
    if (item == nullptr) return false;
    RECT r;
    GetWindowRect(item, &r);
    // The window rectangle is in screen coordinates; mapping its two corners, read as two POINTs,
    // into the dialog turns it into client coordinates.
    MapWindowPoints(HWND_DESKTOP, static_cast<HWND>(dialog), reinterpret_cast<POINT*>(&r), 2);
    *out = ClientRect{r.left, r.top, r.right, r.bottom};
    return true;
}

void SetItemText(WindowRef dialog, int32_t id, const char* text) {
    HWND item = Item(dialog, id);
    if (item != nullptr && text != nullptr) SetWindowTextA(item, text);
}

void GetItemText(WindowRef dialog, int32_t id, char* out, int32_t capacity) {
    if (capacity <= 0) return;
    // The buffer is emptied before the item is looked up, so it reads as empty when the item is
    // missing.
    out[0] = 0;
    HWND item = Item(dialog, id);
    if (item != nullptr) GetWindowTextA(item, out, capacity);
}

void SetItemChecked(WindowRef dialog, int32_t id, bool checked) {
    HWND item = Item(dialog, id);
    if (item != nullptr) SendMessageA(item, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool IsItemChecked(WindowRef dialog, int32_t id) {
    HWND item = Item(dialog, id);
    return item != nullptr && SendMessageA(item, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetListSelection(WindowRef dialog, int32_t id, int32_t index) {
    HWND item = Item(dialog, id);
    // The index goes to CB_SETCURSEL unchanged, so -1 clears the selection.
    if (item != nullptr) SendMessageA(item, CB_SETCURSEL, WPARAM(index), 0);
}

int32_t GetListSelection(WindowRef dialog, int32_t id) {
    HWND item = Item(dialog, id);
    if (item == nullptr) return -1;
    const LRESULT selected = SendMessageA(item, CB_GETCURSEL, 0, 0);
    return selected == CB_ERR ? -1 : int32_t(selected);
}

void AppendListText(WindowRef dialog, int32_t id, const char* text) {
    HWND item = Item(dialog, id);
    // A null text adds an empty entry instead of handing null to the box.
    if (item != nullptr) SendMessageA(item, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

void EnableItem(WindowRef dialog, int32_t id, bool enabled) {
    HWND item = Item(dialog, id);
    if (item != nullptr) EnableWindow(item, enabled ? TRUE : FALSE);
}

void SetButtonIcon(WindowRef dialog, int32_t id, int32_t iconResource) {
    HWND item = Item(dialog, id);
    if (item == nullptr || iconResource <= 0) return;
    const int32_t size = IconSizeFor(item);
    HINSTANCE module = PluginInstance();
    // Shared icons stay with the module; the button only borrows them.
    HANDLE icon = LoadImageA(module, MAKEINTRESOURCEA(iconResource), IMAGE_ICON, size, size, LR_SHARED);
    // When the icon fails to load the button keeps its old image, yet its caption is still
    // emptied.
    if (icon != nullptr) SendMessageA(item, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
    SetWindowTextA(item, "");
}

void StartEditPauseTimer(WindowRef dialog) {
    // SetTimer with an id the window already runs replaces that timer, so each call starts the
    // pause over.
    if (dialog != nullptr) SetTimer(static_cast<HWND>(dialog), kEditPauseTimer, kEditPauseMilliseconds, nullptr);
}

void KillEditPauseTimer(WindowRef dialog) {
    if (dialog != nullptr) KillTimer(static_cast<HWND>(dialog), kEditPauseTimer);
}

}  // namespace qf
