// The vocabulary of the filter dialog's controls: what kind each control id is (the entry the filter's dialog
// rows give it, asked every time), the module-wide per-id tables the dialog fills when it opens, the list-item
// commands, and the value operations through which a filter's SyncControlsAndParameters moves its words in
// and out of the dialog. Every operation accepts a missing window and then touches only the tables.
#pragma once

#include <cstdint>

#include "dialog/dialog_rows.h"
#include "ground/filter_definition.h"

namespace qf {

constexpr uint16_t kNoControlId = 65535;
// The expiry of the edit-pause timer, recorded for undo like a control of its own.
constexpr int32_t kEditPauseUndoId = 777;
constexpr uint32_t kEditPauseTimer = 8064;
constexpr uint32_t kEditPauseMilliseconds = 1000;
constexpr int32_t kFirstPopupCommand = 2000;
constexpr int32_t kPopupItemCapacity = 400;

// The pressed look of check boxes, pressed-look buttons, toggles and dots: the bit of value 2 in the cache.
constexpr int32_t kPressedLookBit = 2;

struct ControlInfo {
    uint32_t kind;
    uint32_t subKind;  // sliders: 0 asked for the slider, 2 asked for its edit partner
    uint32_t bitmaps[4];
    uint32_t label;
    int32_t minimum;
    int32_t maximum;
    uint16_t editId;
    uint16_t mainId;
};

// The entry's defaults: no ids, kind -1, no bitmaps, label 0, range 0..100.
ControlTableEntry DefaultControlEntry();
// The entry a filter's dialog rows give an id: its row's kind, bitmaps and label number, a label's alignment
// as its minimum, a slider's edit field and its word's range; an edit field answers its slider's entry. The
// defaults for a negative id, one without a row and an item the table does not describe.
ControlTableEntry ControlEntryOf(const DialogDesign& design, int32_t id);
// The place a filter's dialog rows give an id: id 0 the client area, a row's id its place, any other id an
// empty rectangle.
ClientRect PlaceOf(const DialogDesign& design, int32_t id);
// The same for the plug-in's own dialog; the defaults and empty places when it has none.
ControlTableEntry ControlEntry(int32_t id);
ClientRect ControlPlace(int32_t id);

bool ControlIdInRange(int32_t id);
int32_t GetControlKind(int32_t id);
void GetControlInfo(int32_t id, ControlInfo* info);
int32_t GetLabelAlignment(int32_t id);
int32_t GetControlLabelNumber(int32_t id);
bool IsSlider(int32_t id);
bool IsEditPartner(int32_t id);
bool IsLabel(int32_t id);
bool IsCheckBox(int32_t id);
bool IsPushButton(int32_t id);
bool IsIconButton(int32_t id);
bool IsColorSwatch(int32_t id);
bool IsLightBall(int32_t id);
bool IsPressedLookButton(int32_t id);
bool IsAngleDial(int32_t id);
bool IsBitmapToggle(int32_t id);
bool IsMemoryDotKind(int32_t id);
bool IsPopup(int32_t id);
bool IsListControl(int32_t id);
bool CapturesMouse(int32_t id);
// The press rule of the dialog: an enabled control that is the preview well or of a kind a press captures.
bool IsClickableControl(FilterGlobals* g, int32_t id);
bool IsValueChangingControl(int32_t id);
bool IsZoomButton(int32_t id);
// The slider of an entry that has an edit partner: the slider's id, or -1.
int32_t SliderWithPartner(const ControlTableEntry& entry);

// The FilterGlobals of the open dialog (null when none), through which redraws find the enable flags.
FilterGlobals* ActiveDialogGlobals();
void SetActiveDialogGlobals(FilterGlobals* g);

// --- Drags: the previous and current pointer positions live in words [18] and [19] as four 16-bit halves
// (previous vertical, previous horizontal, current vertical, current horizontal). ---

struct DragPoints {
    int16_t previousV, previousH, currentV, currentH;
};
DragPoints ReadDragPoints(FilterGlobals* g);
void WriteDragPoints(FilterGlobals* g, const DragPoints& points);
// Stores the pointer as the current point; false when it equals the previous one (nothing to do).
bool RecordDragPoint(FilterGlobals* g, int32_t x, int32_t y);
// The current point becomes the previous one, ending a drag step.
void EndDragStep(FilterGlobals* g);
// A previous horizontal position no pointer has, so that the next point always counts as a movement.
void ForgetPreviousDragPoint(FilterGlobals* g);

// --- The module-wide per-id tables (one dialog is open at a time per plug-in). ---

struct ControlArt {
    int32_t bitmaps[4];
    int32_t label;
};

const ControlArt& GetControlArt(int32_t id);
void GetSliderRange(int32_t id, int32_t* minimum, int32_t* maximum);
void RecordSliderRange(int32_t id, int32_t minimum, int32_t maximum);
void GetLightVector(int32_t id, float vector[3]);
void SetLightVector(WindowRef dialog, int32_t id, float x, float y, float z);
RGBColor16 GetSwatchColour(int32_t id);
void SetSwatchColour(WindowRef dialog, int32_t id, RGBColor16 colour);
int32_t GetCachedValue(WindowRef dialog, int32_t id);
// Stores the value a control shows; with a window the control is redrawn.
void SetCachedValue(WindowRef dialog, int32_t id, int32_t value);
// Clears every per-id table, as a freshly loaded plug-in has them.
void ClearControlTables();

// --- Enabling. ---

// The enable flag of a control: out-of-range ids are never enabled; without a run every control is.
bool ControlEnabled(FilterGlobals* g, int32_t id);
void SetControlEnabled(FilterGlobals* g, int32_t id, bool enabled);
void InitControlEnableFlags(FilterGlobals* g);
// Applies a control's flag: windows of push buttons, check boxes, kind 6 and the zoom buttons are enabled or
// disabled; painted controls are redrawn in their enabled or disabled look.
void EnableControlByKind(int32_t id, WindowRef dialog, FilterGlobals* g);

// --- The list-item commands. ---

// Control ids 1, commands and values 0, the running index at -1.
void ResetPopupItems();
// The running index back to -1 (a filter's FillParameterLists starts with this).
void RestartPopupItems();
// Records one list item (its 1-based value and its list control) and answers its command id, or -1 when the
// table is full.
int32_t AppendPopupItem(int32_t value, int32_t control);
// Adds one item to a list control and records it; the command id or -1.
int32_t AddListItem(WindowRef dialog, int32_t control, int32_t value, const char* text);
// The control of a list-item command, whose item value becomes that control's cached value; an unknown
// command takes entry 0.
int32_t PopupCommandToControl(WindowRef dialog, int32_t command);

// --- Values. ---

// The value of a slider's edit text limited to the slider's range.
double LimitToRange(double value, int32_t minimum, int32_t maximum);
// "%g" of a value.
void FormatControlNumber(double value, char* out, int32_t capacity);
// The number at the start of a text, 0 when it does not start with one (atof of at most 256 characters).
double ParseControlNumber(const char* text);

void SetEditNumber(WindowRef dialog, int32_t id, double value);
// True while SetEditNumber writes a field: the change the field reports then is not typing.
bool EditNumberSetByProgram();
double GetEditNumber(WindowRef dialog, int32_t id);
void SetControlValue(WindowRef dialog, int32_t id, double value);
double GetControlValue(WindowRef dialog, int32_t id);
int32_t GetControlInteger(WindowRef dialog, int32_t id);
void ParametersToControls(FilterGlobals* g, WindowRef dialog);
void ControlsToParameters(WindowRef dialog, FilterGlobals* g);

// The art of every control into the art table and the icons onto the icon buttons.
void SetButtonIcons(WindowRef dialog, FilterGlobals* g);
void RecordSliderRanges(WindowRef dialog, FilterGlobals* g);

}  // namespace qf
