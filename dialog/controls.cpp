// Control classification, the per-id tables, list-item commands and control values.
#include "dialog/controls.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dialog/dialog_items.h"
#include "dialog/filter_dialog.h"

namespace qf {

namespace {

// Per-id arrays indexed by control id. Every accessor below checks ControlIdInRange before
// touching an entry. Art is filled by SetButtonIcons, slider ranges by RecordSliderRanges, and
// value holds each control's cached value.
struct DialogControlTables {
    ControlArt art[kControlCount];
    int32_t sliderMinimum[kControlCount];
    int32_t sliderMaximum[kControlCount];
    float lightVector[kControlCount][3];
    RGBColor16 swatchColour[kControlCount];
    int32_t value[kControlCount];
    int32_t popupItemData[kControlCount];
};

// Parallel arrays that map the command numbers handed out for list items back to their control and
// value. last is the index of the newest entry, -1 when none.
struct PopupItemTable {
    int32_t command[kPopupItemCapacity];
    int32_t control[kPopupItemCapacity];
    int32_t value[kPopupItemCapacity];
    int32_t last;
};

// Module storage, zero at load; filled when a dialog opens and kept after it closes.
DialogControlTables gTables;
PopupItemTable gPopupItems = {{}, {}, {}, -1};
FilterGlobals* gDialogGlobals = nullptr;

// Returned for ids outside the tables: no bitmaps and label 0.
const ControlArt kNoArt = {{-1, -1, -1, -1}, 0};

// A double as a 32-bit word, truncated toward zero; values beyond the range stop at its ends.
int32_t TruncateToWord(double v) {
    // The range checks come before the conversion, because converting an out-of-range double to
    // int is undefined. NaN becomes 0.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

bool KindIn(int32_t kind, std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds)
        if (k == kind) return true;
    return false;
}

}  // namespace

// An entry that matches no row: no ids, no kind, every bitmap -1, label 0, range 0..100.
ControlTableEntry DefaultControlEntry() {
    ControlTableEntry e{};
    e.editId = kNoControlId;
    e.mainId = kNoControlId;
    e.kind = kKindNone;
    for (int32_t& b : e.bitmaps) b = -1;
    e.label = 0;
    e.minimum = 0;
    e.maximum = 100;
    return e;
}

ControlTableEntry ControlEntryOf(const DialogDesign& design, int32_t id) {
    ControlTableEntry e = DefaultControlEntry();
    const DialogRow* row = id < 0 ? nullptr : FindDialogRow(design, id);
    // An edit field's id is redirected to the slider that owns it, so the field gets the slider's
    // entry, with its own id in editId.
    if (row != nullptr && row->item.itemClass == ItemClass::Edit) row = SliderOfField(design, id);
    if (row == nullptr || row->kind == kKindNone) return e;
    e.kind = row->kind;
    if (row->kind != kKindLabel) e.mainId = uint16_t(row->id);
    for (int32_t i = 0; i < 4; ++i) e.bitmaps[i] = row->bitmaps[size_t(i)];
    e.label = row->label;
    // A label carries its alignment in minimum, which is what GetLabelAlignment reads. A label
    // gets no mainId. A slider takes its range from the parameter row named by its word.
    if (row->kind == kKindLabel) e.minimum = row->alignment;
    if (row->kind == kKindSlider) {
        e.editId = row->field;
        const ParameterRow* word = FindRow(design.parameters, row->word);
        e.minimum = word->minimum;
        e.maximum = word->maximum;
    }
    return e;
}

ClientRect PlaceOf(const DialogDesign& design, int32_t id) {
    // Id 0 stands for the dialog's client area. A negative id, or one with no row, gives an empty
    // rectangle.
    const Place* place = id == 0 ? &design.client : nullptr;
    if (const DialogRow* row = id > 0 ? FindDialogRow(design, id) : nullptr) place = &row->place;
    if (place == nullptr) return ClientRect{0, 0, 0, 0};
    return ClientRect{place->left, place->top, place->right, place->bottom};
}

ControlTableEntry ControlEntry(int32_t id) {
    if (FilterDialog().design == nullptr) return DefaultControlEntry();
    return ControlEntryOf(*FilterDialog().design, id);
}

ClientRect ControlPlace(int32_t id) {
    if (FilterDialog().design == nullptr) return ClientRect{0, 0, 0, 0};
    return PlaceOf(*FilterDialog().design, id);
}

bool ControlIdInRange(int32_t id) { return id >= 0 && id < kControlCount; }

int32_t GetControlKind(int32_t id) {
    const ControlTableEntry e = ControlEntry(id);
    // Because ControlEntryOf answers a field id with its slider's entry, the field is told apart
    // here: its id equals editId but not mainId.
    if (e.kind == kKindSlider && id != e.mainId && id == e.editId) return kKindEditPartner;
    return e.kind;
}

void GetControlInfo(int32_t id, ControlInfo* info) {
    const ControlTableEntry e = ControlEntry(id);
    info->kind = uint32_t(e.kind);
    // subKind is written only for sliders; for other kinds it keeps whatever the caller put there.
    if (e.kind == kKindSlider) info->subKind = id == e.editId && id != e.mainId ? kKindEditPartner : kKindSlider;
    for (int32_t i = 0; i < 4; ++i) info->bitmaps[i] = uint32_t(e.bitmaps[i]);
    info->label = uint32_t(e.label);
    info->minimum = e.minimum;
    info->maximum = e.maximum;
    info->editId = e.editId;
    info->mainId = e.mainId;
}

int32_t GetLabelAlignment(int32_t id) { return ControlEntry(id).minimum; }
int32_t GetControlLabelNumber(int32_t id) { return ControlEntry(id).label; }

bool IsSlider(int32_t id) { return GetControlKind(id) == kKindSlider; }
bool IsEditPartner(int32_t id) { return GetControlKind(id) == kKindEditPartner; }
bool IsLabel(int32_t id) { return GetControlKind(id) == kKindLabel; }
bool IsCheckBox(int32_t id) { return GetControlKind(id) == kKindCheckBox; }
bool IsPushButton(int32_t id) { return GetControlKind(id) == kKindPushButton; }
bool IsIconButton(int32_t id) { return GetControlKind(id) == kKindIconButton; }
bool IsColorSwatch(int32_t id) { return GetControlKind(id) == kKindColorSwatch; }
bool IsLightBall(int32_t id) { return GetControlKind(id) == kKindLightBall; }
bool IsPressedLookButton(int32_t id) { return GetControlKind(id) == kKindPressedLook; }
bool IsAngleDial(int32_t id) { return GetControlKind(id) == kKindAngleDial; }
bool IsBitmapToggle(int32_t id) { return GetControlKind(id) == kKindBitmapToggle; }
bool IsMemoryDotKind(int32_t id) { return GetControlKind(id) == kKindMemoryDot; }
bool IsPopup(int32_t id) { return GetControlKind(id) == kKindPopup; }
bool IsListControl(int32_t id) { return KindIn(GetControlKind(id), {kKindList11, kKindList12, kKindPopup}); }

// The same kinds as IsClickableControl plus kKindReserved22, without the enabled check or the
// preview well.
bool CapturesMouse(int32_t id) {
    return KindIn(GetControlKind(id), {kKindSlider, kKindLightBall, kKindReserved10, kKindPressedLook, kKindAngleDial,
                                       kKindClickBitmap, kKindReserved19, kKindReserved22, kKindBitmapToggle,
                                       kKindMemoryDot, kKindBigDot});
}

bool IsClickableControl(FilterGlobals* g, int32_t id) {
    if (!ControlEnabled(g, id)) return false;
    // The preview well is clickable even though its kind is not in the list.
    if (id == kPreviewWellControl) return true;
    return KindIn(GetControlKind(id), {kKindSlider, kKindLightBall, kKindReserved10, kKindPressedLook,
                                       kKindAngleDial, kKindClickBitmap, kKindReserved19, kKindBitmapToggle,
                                       kKindMemoryDot, kKindBigDot});
}

bool IsValueChangingControl(int32_t id) {
    const DialogControlIds& ids = FilterDialog().ids;
    // OK, Cancel, save and load never count as value-changing, whatever their kind. The
    // kKindCheckBox..kKindPressedLook test relies on the numeric order of the kind constants.
    if (id == kCancelControl || id == kOkControl || id == ids.saveSettings || id == ids.loadSettings) return false;
    const int32_t kind = GetControlKind(id);
    return kind == kKindSlider || (kind >= kKindCheckBox && kind <= kKindPressedLook) || kind == kKindAngleDial ||
           kind == kKindReserved20 || kind == kKindReserved21 || kind == kKindBitmapToggle;
}

bool IsZoomButton(int32_t id) {
    const DialogControlIds& ids = FilterDialog().ids;
    return id == ids.zoomIn || id == ids.zoomOut;
}

// Answers the slider's id only when the entry is a slider with an edit field, else -1. The value
// and enabling code use this to treat the pair as one control.
int32_t SliderWithPartner(const ControlTableEntry& entry) {
    if (entry.kind != kKindSlider || entry.editId == kNoControlId) return -1;
    return entry.mainId;
}

DragPoints ReadDragPoints(FilterGlobals* g) {
    DragPoints points;
    // The two drag points live in the parameter words starting at kWordDragPrevious and are copied
    // out byte for byte; the static_assert below pins that layout.
    std::memcpy(&points, &Parameters(g)->words[kWordDragPrevious], sizeof points);
    return points;
}

void WriteDragPoints(FilterGlobals* g, const DragPoints& points) {
    static_assert(sizeof(DragPoints) == 2 * sizeof(int32_t) && kWordDragCurrent == kWordDragPrevious + 1);
    std::memcpy(&Parameters(g)->words[kWordDragPrevious], &points, sizeof points);
}

bool RecordDragPoint(FilterGlobals* g, int32_t x, int32_t y) {
    // Coordinates are cut to 16 bits. The answer says whether the point moved since the last
    // EndDragStep.
    DragPoints points = ReadDragPoints(g);
    points.currentH = int16_t(x);
    points.currentV = int16_t(y);
    WriteDragPoints(g, points);
    return points.currentH != points.previousH || points.currentV != points.previousV;
}

void EndDragStep(FilterGlobals* g) {
    DragPoints points = ReadDragPoints(g);
    points.previousH = points.currentH;
    points.previousV = points.currentV;
    WriteDragPoints(g, points);
}

// Setting previousH to -999 makes the next RecordDragPoint report a move unless its x is also
// -999.
void ForgetPreviousDragPoint(FilterGlobals* g) {
    DragPoints points = ReadDragPoints(g);
    points.previousH = -999;
    WriteDragPoints(g, points);
}

FilterGlobals* ActiveDialogGlobals() { return gDialogGlobals; }
void SetActiveDialogGlobals(FilterGlobals* g) { gDialogGlobals = g; }

// --- Tables ---

const ControlArt& GetControlArt(int32_t id) { return ControlIdInRange(id) ? gTables.art[id] : kNoArt; }

// An id outside the tables reads as the range 0..0.
void GetSliderRange(int32_t id, int32_t* minimum, int32_t* maximum) {
    *minimum = ControlIdInRange(id) ? gTables.sliderMinimum[id] : 0;
    *maximum = ControlIdInRange(id) ? gTables.sliderMaximum[id] : 0;
}

void RecordSliderRange(int32_t id, int32_t minimum, int32_t maximum) {
    if (!ControlIdInRange(id)) return;
    gTables.sliderMinimum[id] = minimum;
    gTables.sliderMaximum[id] = maximum;
}

void GetLightVector(int32_t id, float vector[3]) {
    for (int32_t i = 0; i < 3; ++i) vector[i] = ControlIdInRange(id) ? gTables.lightVector[id][i] : 0.0f;
}

// Each setter stores the value first and then redraws the control, so its painting reads the new
// value.
void SetLightVector(WindowRef dialog, int32_t id, float x, float y, float z) {
    if (!ControlIdInRange(id)) return;
    gTables.lightVector[id][0] = x;
    gTables.lightVector[id][1] = y;
    gTables.lightVector[id][2] = z;
    RedrawControl(dialog, id);
}

RGBColor16 GetSwatchColour(int32_t id) { return ControlIdInRange(id) ? gTables.swatchColour[id] : RGBColor16{}; }

void SetSwatchColour(WindowRef dialog, int32_t id, RGBColor16 colour) {
    if (!ControlIdInRange(id)) return;
    gTables.swatchColour[id] = colour;
    RedrawControl(dialog, id);
}

int32_t GetCachedValue(WindowRef, int32_t id) { return ControlIdInRange(id) ? gTables.value[id] : 0; }

void SetCachedValue(WindowRef dialog, int32_t id, int32_t value) {
    if (!ControlIdInRange(id)) return;
    gTables.value[id] = value;
    RedrawControl(dialog, id);
}

// Clears art, ranges, light vectors, swatches, values and list-item commands together.
void ClearControlTables() {
    std::memset(&gTables, 0, sizeof gTables);
    ResetPopupItems();
}

// --- Enabling ---

bool ControlEnabled(FilterGlobals* g, int32_t id) {
    // Without globals or a work area, every id in range counts as enabled.
    if (!ControlIdInRange(id)) return false;
    if (g == nullptr || g->work == nullptr) return true;
    return g->work->controlEnabled[id] != 0;
}

void SetControlEnabled(FilterGlobals* g, int32_t id, bool enabled) {
    if (!ControlIdInRange(id) || g == nullptr || g->work == nullptr) return;
    g->work->controlEnabled[id] = enabled ? 1 : 0;
}

// Enables every control. The list-item data is zeroed even when there are no globals.
void InitControlEnableFlags(FilterGlobals* g) {
    if (g != nullptr && g->work != nullptr)
        for (uint32_t& flag : g->work->controlEnabled) flag = 1;
    for (int32_t& data : gTables.popupItemData) data = 0;
}

void EnableControlByKind(int32_t id, WindowRef dialog, FilterGlobals* g) {
    const ControlTableEntry entry = ControlEntry(id);
    const int32_t kind = GetControlKind(id);
    const bool enabled = ControlEnabled(g, id);
    // Every control that is a window of its own is enabled or disabled as a window, so a disabled list or
    // button cannot be used; a painted control shows its look, and a slider takes its edit field along.
    if (KindIn(kind, {kKindCheckBox, kKindPushButton, kKindReserved6, kKindIconButton, kKindList11, kKindList12,
                      kKindPopup, kKindEditPartner}) ||
        IsZoomButton(id)) {
        EnableItem(dialog, id, enabled);
        return;
    }
    // A slider that owns an edit field enables or disables the field along with it, then is
    // redrawn so its look follows the flag.
    if (SliderWithPartner(entry) == id) EnableItem(dialog, entry.editId, enabled);
    RedrawControl(dialog, id);
}

// --- List-item commands ---

void ResetPopupItems() {
    // Empty entries point at control 1 with value 0.
    for (int32_t n = 0; n < kPopupItemCapacity; ++n) {
        gPopupItems.command[n] = 0;
        gPopupItems.control[n] = 1;
        gPopupItems.value[n] = 0;
    }
    gPopupItems.last = -1;
}

// Unlike ResetPopupItems, old entries stay in place; new appends overwrite them from index 0.
void RestartPopupItems() { gPopupItems.last = -1; }

int32_t AppendPopupItem(int32_t value, int32_t control) {
    const int32_t n = gPopupItems.last + 1;
    // When the table is full the answer is -1 and last is unchanged. Otherwise commands count up
    // from kFirstPopupCommand, so the first append answers kFirstPopupCommand and the third
    // answers kFirstPopupCommand + 2.
    if (n < 0 || n >= kPopupItemCapacity) return -1;
    gPopupItems.last = n;
    gPopupItems.command[n] = kFirstPopupCommand + n;
    gPopupItems.control[n] = control;
    gPopupItems.value[n] = value;
    return kFirstPopupCommand + n;
}

int32_t AddListItem(WindowRef dialog, int32_t control, int32_t value, const char* text) {
    // The list shows every item even when the command table is full: a selection is read by its place.
    AppendListText(dialog, control, text);
    return AppendPopupItem(value, control);
}

// Finds the entry whose command matches, stores its value as that control's cached value (which
// redraws it), and answers the control's id.
int32_t PopupCommandToControl(WindowRef dialog, int32_t command) {
    int32_t found = 0;
    for (int32_t n = 0; n <= gPopupItems.last && n < kPopupItemCapacity; ++n) {
        if (gPopupItems.command[n] == command) {
            found = n;
            break;
        }
    }
    SetCachedValue(dialog, gPopupItems.control[found], gPopupItems.value[found]);
    return gPopupItems.control[found];
}

// --- Values ---

double LimitToRange(double value, int32_t minimum, int32_t maximum) {
    if (value < minimum) return minimum;
    if (value > maximum) return maximum;
    return value;
}

// %g keeps at most six significant digits: 12.5 prints "12.5", 1234567 prints "1.23457e+06".
void FormatControlNumber(double value, char* out, int32_t capacity) {
    if (capacity <= 0) return;
    std::snprintf(out, size_t(capacity), "%g", value);
}

double ParseControlNumber(const char* text) {
    char bounded[257];
    // At most 256 characters are parsed. Null reads as empty, and atof gives 0 for text that is
    // not a number.
    std::snprintf(bounded, sizeof bounded, "%s", text ? text : "");
    return std::atof(bounded);
}

namespace {
// A counter rather than a flag, so a nested set still counts as programmatic.
int32_t gEditNumbersBeingSet = 0;
}  // namespace

bool EditNumberSetByProgram() { return gEditNumbersBeingSet > 0; }

void SetEditNumber(WindowRef dialog, int32_t id, double value) {
    // Does nothing without a dialog or with no id.
    if (dialog == nullptr || id < 0 || id == kNoControlId) return;
    char text[64];
    FormatControlNumber(value, text, int32_t(sizeof text));
    ++gEditNumbersBeingSet;
    SetItemText(dialog, id, text);
    --gEditNumbersBeingSet;
    // Setting the text reports an edit change at once, which starts the typing timer: a programmatic change
    // is not typing.
    KillEditPauseTimer(dialog);
}

double GetEditNumber(WindowRef dialog, int32_t id) {
    if (dialog == nullptr || id < 0 || id == kNoControlId) return 0;
    char text[257];
    GetItemText(dialog, id, text, int32_t(sizeof text));
    return ParseControlNumber(text);
}

// A slider with a field caches the truncated value, while the field shows the full double.
void SetControlValue(WindowRef dialog, int32_t id, double value) {
    const ControlTableEntry entry = ControlEntry(id);
    const int32_t slider = SliderWithPartner(entry);
    if (slider >= 0) {
        SetCachedValue(dialog, slider, TruncateToWord(value));
        SetEditNumber(dialog, entry.editId, value);
        return;
    }
    const int32_t kind = GetControlKind(id);
    if (kind == kKindCheckBox) {
        SetCachedValue(dialog, id, TruncateToWord(value));
        SetItemChecked(dialog, id, value != 0);
    } else if (kind == kKindPopup) {
        const int32_t v = TruncateToWord(value);
        SetCachedValue(dialog, id, v);
        SetListSelection(dialog, id, v >= 1 ? v - 1 : -1);
    } else {
        SetCachedValue(dialog, id, TruncateToWord(value));
    }
}

double GetControlValue(WindowRef dialog, int32_t id) {
    const ControlTableEntry entry = ControlEntry(id);
    if (SliderWithPartner(entry) >= 0) {
        // The field's text is the source of a slider pair's value. With range 0..100, typing 150
        // rewrites the field to 100 and answers 100.
        const double typed = GetEditNumber(dialog, entry.editId);
        const double limited = LimitToRange(typed, entry.minimum, entry.maximum);
        if (limited != typed) SetEditNumber(dialog, entry.editId, limited);
        return limited;
    }
    const int32_t kind = GetControlKind(id);
    // Without a window a check box and a list read what the tables hold.
    if (dialog == nullptr) return GetCachedValue(dialog, id);
    // A check box or popup is read from its window, and the reading refreshes the cache.
    if (kind == kKindCheckBox) {
        const int32_t checked = IsItemChecked(dialog, id) ? 1 : 0;
        if (ControlIdInRange(id)) gTables.value[id] = checked;
        return checked;
    }
    if (kind == kKindPopup) {
        const int32_t selected = GetListSelection(dialog, id) + 1;
        if (ControlIdInRange(id)) gTables.value[id] = selected;
        return selected;
    }
    return GetCachedValue(dialog, id);
}

// Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
int32_t GetControlInteger(WindowRef dialog, int32_t id) { return TruncateToWord(GetControlValue(dialog, id)); }

void ParametersToControls(FilterGlobals* g, WindowRef dialog) {
    // Calls the dialog's sync callback with last argument 0, and ControlsToParameters calls it
    // with 1. Nothing happens when the dialog has no callback.
    if (FilterDialog().SyncControlsAndParameters) FilterDialog().SyncControlsAndParameters(dialog, g, 0, 0);
}

void ControlsToParameters(WindowRef dialog, FilterGlobals* g) {
    if (FilterDialog().SyncControlsAndParameters) FilterDialog().SyncControlsAndParameters(dialog, g, 0, 1);
}

void SetButtonIcons(WindowRef dialog, FilterGlobals*) {
    // Copies every id's bitmaps and label from the design into the art table. Icon buttons also
    // get bitmaps[3] as their icon.
    for (int32_t id = 0; id < kControlCount; ++id) {
        const ControlTableEntry entry = ControlEntry(id);
        ControlArt& art = gTables.art[id];
        for (int32_t i = 0; i < 4; ++i) art.bitmaps[i] = entry.bitmaps[i];
        art.label = entry.label;
        if (entry.kind == kKindIconButton) SetButtonIcon(dialog, id, entry.bitmaps[3]);
    }
}

void RecordSliderRanges(WindowRef, FilterGlobals*) {
    for (int32_t id = 0; id < kControlCount; ++id) {
        // Only slider ids are recorded: an edit field reports kKindEditPartner and is skipped.
        if (GetControlKind(id) != kKindSlider) continue;
        const ControlTableEntry entry = ControlEntry(id);
        RecordSliderRange(id, entry.minimum, entry.maximum);
    }
}

}  // namespace qf
