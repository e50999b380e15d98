// Drawing primitives, labels and the preview well.
#include "dialog/drawing_win32.h"

#include <cstring>

#include "dialog/controls.h"
#include "dialog/dialog_calls_win32.h"
#include "dialog/dialog_items.h"
#include "dialog/filter_dialog.h"
#include "dialog/preview.h"

namespace qf {

namespace {

// The outline in one colour on every side.
void FrameBothSides(HDC dc, RECT r, COLORREF colour) { DrawOutline(dc, r, colour, colour); }

}  // namespace

// The rectangle starts all zero and stays so when the dialog lacks the item.
RECT ItemClientRect(HWND dialog, int32_t id) {
    ClientRect r{0, 0, 0, 0};
    GetItemClientRect(dialog, id, &r);
    return ToRect(r);
}

Rect16 ItemClientRect16(HWND dialog, int32_t id) {
    const RECT r = ItemClientRect(dialog, id);
    return Rect16{int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

RECT ToRect(const ClientRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
ClientRect ToClientRect(const RECT& r) { return ClientRect{r.left, r.top, r.right, r.bottom}; }

// Copies the whole bitmap at its own size; the previous object is selected back first, so the
// caller can still delete the bitmap.
void BlitBitmap(HDC dc, int32_t x, int32_t y, HBITMAP bitmap, DWORD rasterOperation) {
    if (dc == nullptr || bitmap == nullptr) return;
    HDC memory = CreateCompatibleDC(dc);
    if (memory == nullptr) return;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, rasterOperation);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

bool BlitModuleBitmap(HDC dc, int32_t x, int32_t y, int32_t resource) {
    if (resource <= 0) return false;
    // The bitmap is loaded for each call and deleted after drawing; false for a non-positive
    // number or a resource the module lacks.
    HBITMAP bitmap = LoadBitmapA(PluginInstance(), MAKEINTRESOURCEA(resource));
    if (bitmap == nullptr) return false;
    BlitBitmap(dc, x, y, bitmap, SRCCOPY);
    DeleteObject(bitmap);
    return true;
}

void DrawOutline(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    if (dc == nullptr) return;
    HPEN first = CreatePen(PS_SOLID, 1, topLeft);
    HPEN second = CreatePen(PS_SOLID, 1, bottomRight);
    HGDIOBJ previous = SelectObject(dc, first);
    // Because each LineTo leaves out its end point, the outline covers columns r.left and r.right
    // and rows r.top and r.bottom, one pixel past a RECT's exclusive edges.
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    // This one-pixel step paints the top-right corner pixel in the top-left colour before the
    // second pen takes over.
    LineTo(dc, r.right, r.top + 1);
    SelectObject(dc, second);
    LineTo(dc, r.right, r.bottom);
    LineTo(dc, r.left, r.bottom);
    SelectObject(dc, previous);
    DeleteObject(first);
    DeleteObject(second);
}

void DrawBevel(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight, COLORREF mask) {
    DrawOutline(dc, r, topLeft & mask, bottomRight & mask);
}

void DrawItemBevel(HWND window, const RECT& r, COLORREF topLeft, COLORREF bottomRight, COLORREF mask) {
    DialogDC dc(window);
    DrawBevel(dc.dc, r, topLeft, bottomRight, mask);
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
    if (dc == nullptr) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void DrawButtonFrame(HWND, int32_t, const DRAWITEMSTRUCT& item, COLORREF m) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    // Each ring shrinks r by one pixel on every side; a focused button gets an outer black ring
    // first.
    if (focused) {
        FrameBothSides(dc, r, 0);
        InflateRect(&r, -1, -1);
    }
    // Pressed: a black ring, then one of mask-dimmed grey. Raised otherwise: light top-left over
    // black bottom-right, then white over grey.
    if (item.itemState & ODS_SELECTED) {
        FrameBothSides(dc, r, 0);
        InflateRect(&r, -1, -1);
        FrameBothSides(dc, r, m & 0x808080);
    } else {
        DrawOutline(dc, r, m & 0xF0F0F0, 0);
        InflateRect(&r, -1, -1);
        DrawOutline(dc, r, m & 0xFFFFFF, m & 0x808080);
    }
    InflateRect(&r, -1, -1);
    // FillRect leaves out the right and bottom edges, so growing them by one makes the fill end
    // just inside the last ring.
    r.right += 1;
    r.bottom += 1;
    FillSolid(dc, r, m & 0xDEDEDE);
}

void DrawDisabledButtonFrame(HWND, int32_t, const DRAWITEMSTRUCT& item, COLORREF m) {
    RECT r = item.rcItem;
    FrameBothSides(item.hDC, r, m & kDisabledGrey);
    InflateRect(&r, -1, -1);
    r.right += 1;
    r.bottom += 1;
    FillSolid(item.hDC, r, m & 0xDEDEDE);
}

HFONT CreateLabelFont() {
    // -MulDiv(8, 96, 72) is -11: a negative height asks for an 11-pixel character height, 8 points
    // at 96 dots per inch. The caller owns the new font.
    return CreateFontA(-MulDiv(8, 96, 72), 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 1, "Arial");
}

int32_t MeasureText(HDC dc, const char* text) {
    RECT measured{0, 0, 0, 0};
    // DT_CALCRECT only measures and draws nothing; DT_NOPREFIX keeps an ampersand as text.
    DrawTextA(dc, text, -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return measured.right - measured.left;
}

void DrawTextInRect(const RECT& r, TextAlignment alignment, const char* text, int32_t verticalOffset,
                    COLORREF colour, HDC dc) {
    if (dc == nullptr || text == nullptr) return;
    const COLORREF previousColour = SetTextColor(dc, colour);
    // A fresh font for each call, deleted only after the old font, colour and background mode are
    // put back.
    HFONT font = CreateLabelFont();
    HGDIOBJ previousFont = SelectObject(dc, font);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const ClientPoint at = TextOrigin(ToClientRect(r), alignment, MeasureText(dc, text), verticalOffset);
    TextOutA(dc, at.x, at.y, text, int(std::strlen(text)));
    SetBkMode(dc, previousMode);
    SelectObject(dc, previousFont);
    DeleteObject(font);
    SetTextColor(dc, previousColour);
}

void DrawBackgroundPatch(HWND dialog, int32_t id) {
    const RECT r = ItemClientRect(dialog, id);
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    const int saved = SaveDC(dc.dc);
    // Clipping to the item lets the whole background bitmap be drawn at the client origin while
    // only the item's part of it shows.
    IntersectClipRect(dc.dc, r.left, r.top, r.right, r.bottom);
    BlitModuleBitmap(dc.dc, 0, 0, kDialogBackgroundBitmap);
    RestoreDC(dc.dc, saved);
}

void DrawLabel(HWND dialog, int32_t id, FilterGlobals* g) {
    DrawBackgroundPatch(dialog, id);
    // Null without a DialogString in the filter, and DrawTextInRect then draws nothing, leaving
    // only the patch.
    const char* text = FilterDialog().DialogString ? FilterDialog().DialogString(GetControlArt(id).label) : nullptr;
    DialogDC dc(dialog);
    DrawTextInRect(ItemClientRect(dialog, id), TextAlignmentOfLabel(GetLabelAlignment(id)), text, -2,
                   ControlEnabled(g, id) ? 0 : kDisabledGrey, dc.dc);
}

void DrawSettingsNameLabel(HWND dialog, int32_t id, FilterGlobals* g) {
    DrawBackgroundPatch(dialog, id);
    // The patch is drawn for any id, the name only for the filter's settings-name label.
    if (g == nullptr || id != FilterDialog().ids.settingsName) return;
    RECT r = ItemClientRect(dialog, id);
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    const int saved = SaveDC(dc.dc);
    IntersectClipRect(dc.dc, r.left, r.top, r.right, r.bottom);
    r.left += 1;
    // The name is kept zero-terminated in its field; a full field is shown up to its end.
    char name[kPathCapacity + 1];
    std::memcpy(name, Parameters(g)->settingsName, kPathCapacity);
    name[kPathCapacity] = 0;
    DrawTextInRect(r, kTextCentred, name, -2, 0, dc.dc);
    RestoreDC(dc.dc, saved);
}

void EraseDialogBackground(HWND dialog, HDC dc) {
    RECT r;
    GetClientRect(dialog, &r);
    // White first, so whatever the background bitmap does not cover stays white.
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BlitModuleBitmap(dc, 0, 0, kDialogBackgroundBitmap);
}

void DrawPreview(FilterGlobals* g, HWND dialog, bool erase) {
    const RECT item = ItemClientRect(dialog, kPreviewWellControl);
    RECT inner = item;
    InflateRect(&inner, -2, -2);
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    // DrawOutline paints on its right and bottom, so this frame hugs inner exactly. Example: item
    // {10,10,110,90} gives inner {12,12,108,88} and a frame on columns 11 and 108, rows 11 and 88.
    DrawOutline(dc.dc, RECT{inner.left - 1, inner.top - 1, inner.right, inner.bottom}, 0, 0);

    PSPixelMap map;
    PreviewPanePixelMap(g, &map);
    const int32_t width = map.bounds.right - map.bounds.left;
    const int32_t height = map.bounds.bottom - map.bounds.top;
    // The image is centred on the whole item, not on inner.
    const ClientPoint origin = CenteredImageOrigin(ToClientRect(item), width, height);
    const int saved = SaveDC(dc.dc);
    IntersectClipRect(dc.dc, inner.left, inner.top, inner.right, inner.bottom);
    if (width > 0 && height > 0 && map.baseAddr != nullptr) {
        const VRect source = map.bounds;
        DisplayPixelMap(g, &map, &source, origin.y, origin.x, dc.dc);
        // Cutting the image out of the clip keeps the white fill below to the margins around it;
        // with no image the whole inner area turns white.
        if (erase) ExcludeClipRect(dc.dc, origin.x, origin.y, origin.x + width, origin.y + height);
    }
    if (erase) FillRect(dc.dc, &inner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RestoreDC(dc.dc, saved);
}

}  // namespace qf
