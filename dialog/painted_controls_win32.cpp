// The painted controls: sliders, angle dials, light balls, level bars, toggles, swatches, memory dots.
#include "dialog/painted_controls_win32.h"

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "dialog/dialog_buttons.h"
#include "dialog/dialog_calls_win32.h"
#include "dialog/dialog_items.h"
#include "dialog/dialog_services.h"
#include "dialog/drawing_win32.h"
#include "dialog/file_dialogs.h"
#include "dialog/filter_dialog.h"
#include "dialog/preview.h"
#include "image/run_images.h"

namespace qf {

namespace {

constexpr COLORREF kSliderFace = 0xFFDEDE;
constexpr COLORREF kSliderFaceDisabled = 0xDEDEDE;
constexpr COLORREF kDialHand = 0x804040;
constexpr COLORREF kLightInFront = 0x00FFFF;
constexpr COLORREF kLightBehind = 0xFF00FF;
// This has the same value as kBigDotSide, the side LoadMemoryDotThumbnail loads the picture at, so
// the picture fills the square drawn in DrawBigDot one to one.
constexpr int32_t kBigDotImageSide = 88;

ClientRect ItemRect(HWND dialog, int32_t id) { return ToClientRect(ItemClientRect(dialog, id)); }

// A new pen is made for each line. The previous object is selected back before the pen is deleted,
// because GDI should not delete a pen that is still selected into the DC.
void DrawLine(HDC dc, ClientPoint from, ClientPoint to, int32_t width, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// A bitmap of the control's four for a toggle or pressed-look state: bit 1 on, bit 2 pressed.
int32_t StateBitmap(int32_t id, int32_t value) {
    const ControlArt& art = GetControlArt(id);
    // Bit 1 picks the on image and the pressed bit adds 2. For example, value 1 with
    // kPressedLookBit set gives index 3, and value 0 unpressed gives index 0.
    const int32_t index = (value & 1) + ((value & kPressedLookBit) ? 2 : 0);
    // Art that lacks the wanted state (-1) falls back to the first bitmap.
    return art.bitmaps[index] != -1 ? art.bitmaps[index] : art.bitmaps[0];
}

void DrawBigDot(HWND dialog, int32_t id, FilterGlobals* g) {
    const ClientRect r = ItemRect(dialog, id);
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    // The frame is always drawn first, so without a picture the big dot shows an empty frame.
    BlitModuleBitmap(dc.dc, r.left, r.top, kBigDotFrameBitmap);
    const RunImages* images = ImagesOf(g);
    if (images == nullptr || !HasPixels(&images->memoryDotImage)) return;
    // The picture sits 4 pixels inside the frame. With r.left = 10 and r.top = 20, the square runs
    // from 14 to 102 across and from 24 to 112 down.
    const ClientRect square{r.left + 4, r.top + 4, r.left + 4 + kBigDotImageSide, r.top + 4 + kBigDotImageSide};
    DrawImageBuffer(dialog, &square, &images->memoryDotImage, 0, 0, 1, g, dc.dc);
}

void DrawColorSwatchButton(HWND dialog, int32_t id, const DRAWITEMSTRUCT& item, RGBColor16 colour) {
    if (item.itemState & ODS_DISABLED) DrawDisabledButtonFrame(dialog, id, item, 0xFFFFFF);
    else DrawButtonFrame(dialog, id, item, 0xFFFFFF);
    const bool focused = (item.itemState & ODS_FOCUS) != 0;
    RECT face = item.rcItem;
    // A focused swatch's face shrinks by 3 instead of 2, leaving a gap for the focus rectangle
    // drawn 4 in. The right and bottom then grow by one: a 0..20 item that is not focused gets a
    // face of 2..19.
    InflateRect(&face, focused ? -3 : -2, focused ? -3 : -2);
    face.right += 1;
    face.bottom += 1;
    FillSolid(item.hDC, face, Rgb16ToColorref(colour));
    if (focused) {
        RECT focus = item.rcItem;
        InflateRect(&focus, -4, -4);
        focus.right += 1;
        focus.bottom += 1;
        DrawFocusRect(item.hDC, &focus);
    }
}

}  // namespace

void RedrawControl(WindowRef dialog, int32_t id) {
    // Nothing is drawn without a window. The globals come from ActiveDialogGlobals, not from the
    // caller.
    if (dialog != nullptr) DrawControl(id, static_cast<HWND>(dialog), ActiveDialogGlobals());
}

void DrawControl(int32_t id, HWND dialog, FilterGlobals* g) {
    const DialogControlIds& ids = FilterDialog().ids;
    if (id == ids.zoomToFull) return;  // a window button whose caption shows the zoom
    if (id == ids.settingsName) {
        DrawSettingsNameLabel(dialog, id, g);
        return;
    }
    // The big dot is picked out before any kind lookup and is drawn through DrawBitmapControl with
    // kKindBigDot.
    if (id == kBigDotControl) {
        DrawBitmapControl(dialog, id, GetCachedValue(dialog, id), kKindBigDot, -1, g);
        return;
    }
    // These only receive IsMemoryDotControl's outputs in the default case; the drawing itself
    // reads the dot table again.
    bool filled = false;
    int32_t slot = -1;
    const int32_t kind = GetControlKind(id);
    switch (kind) {
        case kKindSlider: DrawSlider(dialog, id, g); break;
        case kKindLabel: DrawLabel(dialog, id, g); break;
        case kKindBackgroundPatch: DrawBackgroundPatch(dialog, id); break;
        case kKindBitmapToggle: DrawToggle(dialog, id, GetCachedValue(dialog, id)); break;
        case kKindLevelBar: DrawLevelBar(dialog, id, GetCachedValue(dialog, id)); break;
        case kKindAngleDial: DrawAngleDial(dialog, id, int16_t(GetCachedValue(dialog, id)), g); break;
        case kKindLightBall: {
            float vector[3];
            GetLightVector(id, vector);
            DrawLightBall(dialog, id, vector, g);
            break;
        }
        case kKindColorSwatch: {
            HWND item = GetDlgItem(dialog, id);
            DialogDC dc(dialog);
            if (item == nullptr || dc.dc == nullptr) break;
            // The record mimics what WM_DRAWITEM would deliver, so repaints and system draw
            // requests share OnDrawItem. Focus is never set here, so a repaint from this path
            // draws no focus rectangle.
            DRAWITEMSTRUCT record{};
            record.CtlType = ODT_BUTTON;
            record.CtlID = UINT(id);
            record.hwndItem = item;
            record.hDC = dc.dc;
            record.rcItem = ItemClientRect(dialog, id);
            record.itemState = IsWindowEnabled(item) ? 0 : ODS_DISABLED;
            OnDrawItem(dialog, id, record, g);
            break;
        }
        default:
            // Memory dots have no kind case of their own; they are recognised here by
            // IsMemoryDotControl.
            if (IsMemoryDotControl(g, id, &filled, &slot)) DrawMemoryDot(dialog, id, GetCachedValue(dialog, id), g);
            break;
    }
}

void DrawAllControls(HWND dialog, FilterGlobals* g) {
    // Every id from 0 up to kControlCount - 1 goes through the dispatcher; ids that fit no case
    // draw nothing.
    for (int32_t id = 0; id < kControlCount; ++id) DrawControl(id, dialog, g);
}

void DrawSlider(HWND dialog, int32_t id, FilterGlobals* g) {
    const ClientRect r = ItemRect(dialog, id);
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    const bool enabled = ControlEnabled(g, id);
    const int32_t track = GetControlArt(id).bitmaps[0];
    // The track bitmap is used only when it exists, the control is enabled and the blit succeeds.
    // Otherwise a plain bar 11 pixels tall, ending 2 pixels short of the right edge, is filled and
    // outlined.
    if (!(track != -1 && enabled && BlitModuleBitmap(dc.dc, r.left, r.top, track))) {
        RECT bar{r.left, r.top, r.right - 2, r.top + 11};
        FillSolid(dc.dc, bar, enabled ? kSliderFace : kSliderFaceDisabled);
        if (enabled) {
            DrawOutline(dc.dc, bar, 0, 0);
            InflateRect(&bar, -1, -1);
            DrawOutline(dc.dc, bar, kDisabledGrey, 0xFFFFFF);
        } else {
            DrawOutline(dc.dc, bar, kDisabledGrey, kDisabledGrey);
        }
    }
    // A disabled slider gets no thumb.
    if (!enabled) return;
    int32_t minimum, maximum;
    GetSliderRange(id, &minimum, &maximum);
    const ClientPoint thumb = SliderThumbOrigin(r, GetCachedValue(dialog, id), minimum, maximum);
    BlitModuleBitmap(dc.dc, thumb.x, thumb.y, SliderIsVertical(r) ? kSliderThumbVerticalBitmap : kSliderThumbBitmap);
}

void DragSlider(HWND dialog, FilterGlobals* g, int32_t x, int32_t y, int32_t id) {
    // The point is recorded shifted left by kSliderPointerShift. The value below is computed from
    // the point read back by ReadDragPoints, not from x and y directly.
    if (!RecordDragPoint(g, x - kSliderPointerShift, y)) return;
    const DragPoints points = ReadDragPoints(g);
    int32_t minimum, maximum;
    GetSliderRange(id, &minimum, &maximum);
    const int32_t value =
        SliderValueAtPoint(ItemRect(dialog, id), ClientPoint{points.currentH, points.currentV}, minimum, maximum);
    SetCachedValue(dialog, id, value);
    const ControlTableEntry entry = ControlEntry(id);
    // The edit box that pairs with the slider (its table entry's editId) is kept equal to the new
    // value.
    SetEditNumber(dialog, entry.editId, value);
    EndDragStep(g);
}

void DrawAngleDial(HWND dialog, int32_t id, int16_t degrees, FilterGlobals* g) {
    const ClientRect r = ItemRect(dialog, id);
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    const bool enabled = ControlEnabled(g, id);
    BlitModuleBitmap(dc.dc, r.left, r.top, enabled ? kDialBitmapEnabled : kDialBitmapDisabled);
    // A disabled dial shows only its disabled bitmap, with no hand.
    if (!enabled) return;
    const DialHand hand = AngleDialHand(r, degrees);
    DrawLine(dc.dc, hand.centre, hand.end, 2, kDialHand);
}

void DragAngleDial(HWND dialog, FilterGlobals* g, int32_t x, int32_t y, int32_t id) {
    if (!RecordDragPoint(g, x, y)) return;
    const int32_t degrees = AngleFromPoint(ItemClientRect16(dialog, id), x, y);
    SetCachedValue(nullptr, id, degrees);
    // The dial is redrawn here with the new angle rather than by reading the cache.
    DrawAngleDial(dialog, id, int16_t(degrees), g);
    EndDragStep(g);
}

void DrawLightBall(HWND dialog, int32_t id, const float vector[3], FilterGlobals* g) {
    const ClientRect r = ItemRect(dialog, id);
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    const bool enabled = ControlEnabled(g, id);
    const ControlArt& art = GetControlArt(id);
    // Bitmap 0 is the enabled ball and bitmap 2 the disabled one; bitmap 1 is an icon resource for
    // the line's end.
    BlitModuleBitmap(dc.dc, r.left, r.top, enabled ? art.bitmaps[0] : art.bitmaps[2]);
    if (!enabled) return;
    const LightLine line = LightBallLine(r, vector[0], vector[1], vector[2]);
    DrawLine(dc.dc, line.start, line.end, 1, line.inFront ? kLightInFront : kLightBehind);
    // A value of 0 or less means the art has no end icon.
    if (art.bitmaps[1] <= 0) return;
    HINSTANCE module = PluginInstance();
    HICON icon = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(art.bitmaps[1]), IMAGE_ICON, 0, 0, 0));
    if (icon == nullptr) return;
    // The icon goes 2 pixels up and left of the line's end. It is loaded and destroyed on every
    // draw.
    DrawIconEx(dc.dc, line.end.x - 2, line.end.y - 2, icon, 0, 0, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
}

void DragLightBall(HWND dialog, FilterGlobals* g, int32_t x, int32_t y, int32_t id) {
    if (!RecordDragPoint(g, x, y)) return;
    float vector[3];
    // The ctrl key is asked at this moment, not taken from the press.
    LightVectorFromPoint(ItemRect(dialog, id), ClientPoint{x, y}, GetKeyState(VK_CONTROL) < 0, vector);
    SetLightVector(nullptr, id, vector[0], vector[1], vector[2]);
    DrawLightBall(dialog, id, vector, g);
    EndDragStep(g);
}

void DrawLevelBar(HWND dialog, int32_t id, int32_t value) {
    const ClientRect r = ItemRect(dialog, id);
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    DrawOutline(dc.dc, ToRect(r), 0, 0);
    // The fill width is worked out over the inside width. For example, left 0 and right 101 give
    // an inside width of 100, and the dark part (colour 0, black) runs from 1 to 1 + fill, with
    // white after it.
    const int32_t fill = LevelBarFillWidth(r.right - (r.left + 1), value);
    FillSolid(dc.dc, RECT{r.left + 1, r.top + 1, r.left + 1 + fill, r.bottom}, 0);
    FillSolid(dc.dc, RECT{r.left + 1 + fill, r.top + 1, r.right, r.bottom}, 0xFFFFFF);
}

void DrawToggle(HWND dialog, int32_t id, int32_t value) {
    const ClientRect r = ItemRect(dialog, id);
    DialogDC dc(dialog);
    BlitModuleBitmap(dc.dc, r.left, r.top, StateBitmap(id, value));
}

void DrawBitmapControl(HWND dialog, int32_t id, int32_t value, int32_t kind, int32_t bitmap, FilterGlobals* g) {
    if (kind == kKindBigDot) {
        DrawBigDot(dialog, id, g);
        return;
    }
    RECT r = ItemClientRect(dialog, id);
    if (kind == kKindCheckBox) {
        // Check boxes are nudged before the early return for bitmap -1, so that adjustment only
        // matters when a bitmap is drawn.
        r.left += 1;
        r.top += 3;
        r.right += 3;
    }
    if (bitmap == -1) return;
    DialogDC dc(dialog);
    if (dc.dc == nullptr) return;
    const int saved = SaveDC(dc.dc);
    // The blit is clipped to a 32 by 32 square 2 pixels below the top. SaveDC and RestoreDC remove
    // the clip again afterwards.
    IntersectClipRect(dc.dc, r.left, r.top + 2, r.left + 32, r.top + 2 + 32);
    BlitModuleBitmap(dc.dc, r.left, r.top + 2, bitmap);
    RestoreDC(dc.dc, saved);
    (void)value;
}

void DrawMemoryDot(HWND dialog, int32_t id, int32_t value, FilterGlobals* g) {
    bool filled = false;
    int32_t slot = -1;
    if (!IsMemoryDotControl(g, id, &filled, &slot)) return;
    const MemoryDotTable& dots = g->work->memoryDots;
    // The image depends on the dot's state, its in-use flag and whether the pressed look is on.
    const int32_t bitmap = DotBitmapForState(dots.states[slot], dots.inUse[slot] != 0, (value & kPressedLookBit) != 0);
    const ClientRect r = ItemRect(dialog, id);
    DialogDC dc(dialog);
    BlitModuleBitmap(dc.dc, r.left, r.top + 2, bitmap);
}

void TrackPressedLook(HWND dialog, FilterGlobals* g, int32_t x, int32_t y, int32_t id) {
    const bool moved = RecordDragPoint(g, x, y);
    const bool inside = PointInClientRect(ItemRect(dialog, id), ClientPoint{x, y});
    // The pressed bit is worked out again from the pointer and cached on every call, even when the
    // point did not count as a move. Drawing happens only for a move.
    int32_t value = GetCachedValue(dialog, id) & ~kPressedLookBit;
    if (inside) value |= kPressedLookBit;
    SetCachedValue(nullptr, id, value);
    if (!moved) return;
    bool filled = false;
    int32_t slot = -1;
    const int32_t kind = GetControlKind(id);
    // Memory dots are tested first, then toggles; any other pressed control is drawn as a bitmap
    // control with its state bitmap.
    if (IsMemoryDotControl(g, id, &filled, &slot)) DrawMemoryDot(dialog, id, value, g);
    else if (kind == kKindBitmapToggle) DrawToggle(dialog, id, value);
    else DrawBitmapControl(dialog, id, value, kind, StateBitmap(id, value), g);
    EndDragStep(g);
}

bool OnDrawItem(HWND dialog, int32_t id, const DRAWITEMSTRUCT& item, FilterGlobals*) {
    // false lets the caller handle every kind other than a swatch.
    if (GetControlKind(id) != kKindColorSwatch) return false;
    DrawColorSwatchButton(dialog, id, item, GetSwatchColour(id));
    return true;
}

void AskColorForSwatch(FilterGlobals* g, HWND dialog, int32_t id, bool* changed) {
    if (!IsColorSwatch(id)) return;
    const int32_t label = GetControlLabelNumber(id);
    // The dialog's title comes from the control's label string when it has one and DialogString
    // exists; otherwise the title is empty.
    const char* title = label > 0 && FilterDialog().DialogString ? FilterDialog().DialogString(label) : nullptr;
    const RGBColor16 current = GetSwatchColour(id);
    RGBColor16 chosen = current;
    // If the colour dialog is cancelled, the swatch and *changed stay as they were.
    if (!AskColor(g, title ? title : "", current, &chosen, dialog)) return;
    SetSwatchColour(dialog, id, chosen);
    *changed = true;
}

}  // namespace qf
