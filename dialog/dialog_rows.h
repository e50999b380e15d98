// A filter's dialog as rows, one per control: the item the template "DISSOLVESANSPARAM" holds for it (window
// class, style, text), the place the dialog gives it, and what the filter's control table answers for it
// (kind, the parameter word it shows or labels, a slider's edit field, bitmaps, label number, alignment). The
// resource generator writes the template from the rows and draws the dialog's background around their places;
// the framework answers each control's entry of the control table and its place from them.
// Self-contained (the standard library and ground/parameter_table.h) so the native generator can include it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "ground/parameter_table.h"

namespace qf {

enum ControlKind : int32_t {
    kKindNone = -1,
    kKindSlider = 0,
    kKindLabel = 1,
    kKindEditPartner = 2,  // derived from a slider entry, never stored in a table
    kKindCheckBox = 3,
    kKindPushButton = 4,
    kKindReserved5 = 5,
    kKindReserved6 = 6,
    kKindIconButton = 7,
    kKindColorSwatch = 8,
    kKindLightBall = 9,
    kKindReserved10 = 10,
    kKindList11 = 11,
    kKindList12 = 12,
    kKindPopup = 13,
    kKindPressedLook = 14,
    kKindLevelBar = 15,
    kKindBackgroundPatch = 16,
    kKindAngleDial = 17,
    kKindClickBitmap = 18,
    kKindReserved19 = 19,
    kKindReserved20 = 20,
    kKindReserved21 = 21,
    kKindReserved22 = 22,
    kKindBitmapToggle = 23,
    kKindReserved24 = 24,
    kKindMemoryDot = 25,
    kKindBigDot = 26,
};

// The controls every filter's dialog has, at the same ids.
constexpr int32_t kCancelControl = 2;
constexpr int32_t kOkControl = 3;
constexpr int32_t kPreviewWellControl = 5;
constexpr int32_t kBigDotControl = 119;
constexpr int32_t kResetControl = 115;
constexpr int32_t kPsdExportControl = 117;
constexpr int32_t kPresetPageControl = 150;

// A label's alignment, its entry's minimum.
inline constexpr int32_t kAlignRight = 0, kAlignLeft = 1;
inline constexpr std::array<int32_t, 4> kNoControlArt = {-1, -1, -1, -1};
// Check boxes carry four bitmaps the framework does not draw.
inline constexpr std::array<int32_t, 4> kCheckBoxArt = {148, 149, 150, 151};

// The style bits of the template (the values of the Windows headers, which the native generator lacks).
namespace item_style {
inline constexpr uint32_t kPopup = 0x80000000, kChild = 0x40000000, kVisible = 0x10000000, kCaption = 0x00C00000;
inline constexpr uint32_t kBorder = 0x00800000, kVerticalScroll = 0x00200000, kGroup = 0x00020000;
inline constexpr uint32_t kTabStop = 0x00010000, kModalFrame = 0x80, kSetFont = 0x40, kStaticEdge = 0x00020000;
inline constexpr uint32_t kStaticCentre = 0x1, kStaticBitmap = 0xE, kStaticSunken = 0x1000;
inline constexpr uint32_t kDefaultPushButton = 0x1, kAutoCheckBox = 0x3, kIcon = 0x40, kNotify = 0x4000;
inline constexpr uint32_t kAutoHorizontalScroll = 0x80, kDropDownList = 0x3, kNoIntegralHeight = 0x400;
}  // namespace item_style

// A template item's window class and style.
enum class ItemClass : uint8_t { Button, Edit, Static, ComboBox };
struct ItemStyle {
    ItemClass itemClass;
    uint32_t style;
};

namespace item_style {
inline constexpr uint32_t kShown = kChild | kVisible;
// An invisible static the framework paints its own control over, or leaves alone.
inline constexpr ItemStyle kPlaceholder = {ItemClass::Static, kChild | kGroup | kStaticSunken | kStaticCentre};
inline constexpr ItemStyle kField = {ItemClass::Edit, kShown | kBorder | kTabStop | kAutoHorizontalScroll};
inline constexpr ItemStyle kList = {ItemClass::ComboBox,
                                    kShown | kVerticalScroll | kTabStop | kDropDownList | kNoIntegralHeight};
inline constexpr ItemStyle kCheck = {ItemClass::Button, kShown | kTabStop | kAutoCheckBox};
inline constexpr ItemStyle kPicture = {ItemClass::Static, kShown | kStaticBitmap};
inline constexpr ItemStyle kPlainButton = {ItemClass::Button, kShown};
inline constexpr ItemStyle kIconButton = {ItemClass::Button, kShown | kIcon};
inline constexpr ItemStyle kTabIconButton = {ItemClass::Button, kShown | kTabStop | kIcon};
inline constexpr ItemStyle kNotifyIconButton = {ItemClass::Button, kShown | kTabStop | kNotify | kIcon};
inline constexpr ItemStyle kPushButton = {ItemClass::Button, kShown | kTabStop | kNotify};
// The button the Enter key presses.
inline constexpr ItemStyle kDefaultButton = {ItemClass::Button, kShown | kTabStop | kNotify | kDefaultPushButton};
}  // namespace item_style

// Left, top, right, bottom in client pixels, right and bottom exclusive: where the dialog puts an item.
struct Place {
    int16_t left, top, right, bottom;
};

inline constexpr int16_t kNoWord = -1;

struct DialogRow {
    int16_t id;
    int32_t kind;  // kKindNone: an item the control table does not describe
    ItemStyle item;
    Place place;
    const char* text = "";
    uint16_t picture = 0;       // a picture's bitmap, which the template names instead of a text
    int16_t word = kNoWord;     // the parameter word the control shows, or the one a label's control shows
    uint16_t field = kNoControl;  // a slider's edit field, whose entry is the slider's
    std::array<int32_t, 4> bitmaps = kNoControlArt;
    int32_t label = 0;          // a label's DialogString number; a slider's label number
    int32_t alignment = kAlignRight;  // a label's
};

// --- Rows of the controls the framework paints over placeholders. ---

// An item without an entry: the preview well, or a static nothing paints.
constexpr DialogRow Placeholder(int16_t id, Place p) { return {id, kKindNone, item_style::kPlaceholder, p}; }
constexpr DialogRow Label(int16_t id, int32_t number, Place p, int16_t word = kNoWord,
                          int32_t alignment = kAlignRight) {
    DialogRow r{id, kKindLabel, item_style::kPlaceholder, p};
    r.label = number;
    r.word = word;
    r.alignment = alignment;
    return r;
}
constexpr DialogRow Slider(int16_t id, int16_t word, uint16_t field, int32_t track, int32_t labelNumber, Place p) {
    DialogRow r{id, kKindSlider, item_style::kPlaceholder, p};
    r.word = word;
    r.field = field;
    r.bitmaps = {track, -1, -1, -1};
    r.label = labelNumber;
    return r;
}
constexpr DialogRow AngleDial(int16_t id, int16_t word, Place p) {
    DialogRow r{id, kKindAngleDial, item_style::kPlaceholder, p};
    r.word = word;
    return r;
}
// The memory-dot thumbnail, and the 25 dots of 12 x 12 pixels around it.
constexpr DialogRow BigDot(Place p) { return {kBigDotControl, kKindBigDot, item_style::kPlaceholder, p}; }
constexpr DialogRow MemoryDot(int16_t id, int16_t left, int16_t top) {
    return {id, kKindMemoryDot, item_style::kPlaceholder, {left, top, int16_t(left + 12), int16_t(top + 12)}};
}

// --- Rows of window controls. ---

// A slider's edit field: the table answers it with its slider's entry.
constexpr DialogRow Field(int16_t id, Place p) { return {id, kKindNone, item_style::kField, p}; }
constexpr DialogRow List(int16_t id, int16_t word, Place p) {
    DialogRow r{id, kKindPopup, item_style::kList, p};
    r.word = word;
    return r;
}
constexpr DialogRow CheckBox(int16_t id, int16_t word, Place p) {
    DialogRow r{id, kKindCheckBox, item_style::kCheck, p};
    r.word = word;
    r.bitmaps = kCheckBoxArt;
    return r;
}
constexpr DialogRow IconButton(int16_t id, int32_t icon, Place p, const char* text,
                               ItemStyle item = item_style::kIconButton) {
    DialogRow r{id, kKindIconButton, item, p, text};
    r.bitmaps = {-1, -1, -1, icon};
    return r;
}
constexpr DialogRow PushButton(int16_t id, const char* text, Place p, ItemStyle item) {
    return {id, kKindPushButton, item, p, text};
}
// A button without an entry: the zoom percentage.
constexpr DialogRow PlainButton(int16_t id, const char* text, Place p) {
    return {id, kKindNone, item_style::kPlainButton, p, text};
}
// The emblem or logo, a bitmap a click on which opens the about box.
constexpr DialogRow Picture(int16_t id, uint16_t bitmap, Place p) {
    DialogRow r{id, kKindClickBitmap, item_style::kPicture, p};
    r.picture = bitmap;
    return r;
}

// The framework's buttons every dialog has; their texts and styles differ between plug-ins.
constexpr DialogRow CancelButton(Place p) { return PushButton(kCancelControl, "&Cancel", p, item_style::kPushButton); }
constexpr DialogRow OkButton(Place p, ItemStyle item) { return PushButton(kOkControl, "&OK", p, item); }
constexpr DialogRow ResetButton(Place p, const char* text, ItemStyle item = item_style::kIconButton) {
    return IconButton(kResetControl, 225, p, text, item);
}
constexpr DialogRow PsdExportButton(Place p, const char* text, ItemStyle item = item_style::kIconButton) {
    return IconButton(kPsdExportControl, 232, p, text, item);
}
// The HTML page of a preset folder.
constexpr DialogRow PresetPageButton(Place p, const char* text, ItemStyle item = item_style::kIconButton) {
    return IconButton(kPresetPageControl, 236, p, text, item);
}

// The template's own place and size in dialog units: the layout replaces them when the dialog opens.
struct DialogFrame {
    int16_t x, y, width, height;
};

struct DialogDesign {
    std::span<const ParameterRow> parameters;  // the words the controls show, with their ranges
    Place client;                              // the dialog's client area, the place of id 0
    DialogFrame frame;
    std::span<const DialogRow> rows;           // in the template's order, which is the tab order
};

constexpr const DialogRow* FindDialogRow(const DialogDesign& d, int32_t id) {
    for (const DialogRow& row : d.rows)
        if (row.id == id) return &row;
    return nullptr;
}

// The slider whose edit field the id is, or null.
constexpr const DialogRow* SliderOfField(const DialogDesign& d, int32_t id) {
    for (const DialogRow& row : d.rows)
        if (row.kind == kKindSlider && row.field == id) return &row;
    return nullptr;
}

// The control that shows a word, and the label of that control; kNoControl when none.
constexpr uint16_t ControlOfWord(const DialogDesign& d, int16_t word) {
    for (const DialogRow& row : d.rows)
        if (row.word == word && row.kind != kKindLabel) return uint16_t(row.id);
    return kNoControl;
}
constexpr uint16_t LabelOfWord(const DialogDesign& d, int16_t word) {
    for (const DialogRow& row : d.rows)
        if (row.word == word && row.kind == kKindLabel) return uint16_t(row.id);
    return kNoControl;
}

// --- Checks of a design, for static_assert beside it. ---

// Ids are unique and inside 1..150; every place lies inside the client area (row labels may reach a few
// pixels past its left edge) and is not empty.
constexpr bool RowsArePlaced(const DialogDesign& d, int16_t minimumLeft = 0) {
    for (size_t i = 0; i < d.rows.size(); ++i) {
        const DialogRow& a = d.rows[i];
        if (a.id < 1 || a.id > 150) return false;
        for (size_t j = i + 1; j < d.rows.size(); ++j)
            if (d.rows[j].id == a.id) return false;
        const Place& p = a.place;
        if (p.left < minimumLeft || p.top < 0 || p.right > d.client.right || p.bottom > d.client.bottom ||
            p.right <= p.left || p.bottom <= p.top)
            return false;
    }
    return true;
}

// Every word a control shows has a parameter row, and a word has one control; every slider's field is an
// edit field of the rows that no other slider names, and every edit field belongs to a slider. (Counted
// rather than compared by address, which some compilers refuse in a constant expression.)
constexpr bool RowsMeetTheirWords(const DialogDesign& d) {
    auto hasWord = [&](int16_t word) {
        for (const ParameterRow& p : d.parameters)
            if (p.word == word) return true;
        return false;
    };
    auto slidersOf = [&](int32_t field) {
        int32_t n = 0;
        for (const DialogRow& row : d.rows) n += row.kind == kKindSlider && row.field == field ? 1 : 0;
        return n;
    };
    auto isEditField = [&](int32_t id) {
        for (const DialogRow& row : d.rows)
            if (row.id == id) return row.item.itemClass == ItemClass::Edit;
        return false;
    };
    for (const DialogRow& row : d.rows) {
        if (row.word != kNoWord && !hasWord(row.word)) return false;
        if (row.word != kNoWord && row.kind != kKindLabel && ControlOfWord(d, row.word) != uint16_t(row.id))
            return false;
        if (row.kind == kKindSlider && (!isEditField(row.field) || slidersOf(row.field) != 1)) return false;
        if (row.item.itemClass == ItemClass::Edit && slidersOf(row.id) != 1) return false;
    }
    return true;
}

}  // namespace qf
