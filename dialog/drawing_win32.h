// The drawing layer under the painted controls (win32 only): item rectangles, bitmap blits, outlines,
// bevels and button frames, text and labels, the background patch and the preview well. Every routine draws
// at once into a device context of the dialog and releases what it took.
#pragma once

#include <windows.h>

#include <cstdint>

#include "dialog/control_geometry.h"
#include "ground/filter_definition.h"

namespace qf {

constexpr COLORREF kDisabledGrey = 0x8C8C8C;

// A device context of the dialog for one drawing, released with the object; null without a window.
struct DialogDC {
    explicit DialogDC(HWND w) : window(w), dc(w ? GetDC(w) : nullptr) {}
    ~DialogDC() {
        if (dc) ReleaseDC(window, dc);
    }
    DialogDC(const DialogDC&) = delete;
    DialogDC& operator=(const DialogDC&) = delete;
    HWND window;
    HDC dc;
};
constexpr int32_t kDialogBackgroundBitmap = 239;

// An item's rectangle in the dialog's client coordinates; empty without the item.
RECT ItemClientRect(HWND dialog, int32_t id);
Rect16 ItemClientRect16(HWND dialog, int32_t id);
RECT ToRect(const ClientRect& r);
ClientRect ToClientRect(const RECT& r);

// Blits a whole bitmap to (x, y); nothing without a context or bitmap.
void BlitBitmap(HDC dc, int32_t x, int32_t y, HBITMAP bitmap, DWORD rasterOperation);
// Loads a bitmap of the plug-in, blits it and deletes it; false when the module has no such bitmap.
bool BlitModuleBitmap(HDC dc, int32_t x, int32_t y, int32_t resource);

// The outline of (l, t, r, b): left and top edges in the first colour, right and bottom in the second.
void DrawOutline(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight);
void DrawBevel(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight, COLORREF mask);
void DrawItemBevel(HWND window, const RECT& r, COLORREF topLeft, COLORREF bottomRight, COLORREF mask);
void FillSolid(HDC dc, const RECT& r, COLORREF colour);
void DrawButtonFrame(HWND dialog, int32_t id, const DRAWITEMSTRUCT& item, COLORREF mask);
void DrawDisabledButtonFrame(HWND dialog, int32_t id, const DRAWITEMSTRUCT& item, COLORREF mask);

// The label font (8-point Arial), made for each text and deleted after it.
HFONT CreateLabelFont();
int32_t MeasureText(HDC dc, const char* text);
void DrawTextInRect(const RECT& r, TextAlignment alignment, const char* text, int32_t verticalOffset,
                    COLORREF colour, HDC dc);
void DrawLabel(HWND dialog, int32_t id, FilterGlobals* g);
void DrawSettingsNameLabel(HWND dialog, int32_t id, FilterGlobals* g);
// Restores the dialog's background under an item.
void DrawBackgroundPatch(HWND dialog, int32_t id);
// White under the whole window, then the background bitmap at the client origin.
void EraseDialogBackground(HWND dialog, HDC dc);
// The host's output after a preview render, centred in the well; with erase the margins are made white.
void DrawPreview(FilterGlobals* g, HWND dialog, bool erase);

}  // namespace qf
