// The edge filter's control table, its lists, and the synchronisation and enabling of its controls.
#include <array>

#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/parameter_controls.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_parameters.h"
#include "ground/rects.h"

namespace qf {

namespace {

constexpr int32_t kEdgeStyleList = FindRow(kEdgeParameters, kWordEdgeStyle)->control;
constexpr int32_t kChromeStyleList = FindRow(kEdgeParameters, kWordChromeStyle)->control;
constexpr int32_t kChromeStyleLabel = FindRow(kEdgeParameters, kWordChromeStyle)->labelControl;
constexpr int32_t kAngleDial = FindRow(kEdgeParameters, kWordAngle)->control;
constexpr int32_t kAngleLabel = FindRow(kEdgeParameters, kWordAngle)->labelControl;
constexpr int32_t kEdgeStyleChrome = 4;
constexpr int32_t kEdgeStyleScribble = 5;
constexpr int32_t kSliderTrackBitmap = 102;

// Controls the parameter table does not describe by itself: the kinds of the value controls, buttons and
// their icons, the logo, the settings name. Labels and sliders come from the parameter rows, the controls
// every dialog has from the framework.
constexpr std::array<int32_t, 4> kNone = kNoControlArt;
constexpr std::array<int32_t, 4> Icon(int32_t resource) { return IconArt(resource); }

constexpr ControlRow kEdgeControlRows[] = {
    {6, kKindCheckBox, kCheckBoxArt, 0},     // colorize
    {8, kKindClickBitmap, kNone, 0},         // logo: opens the about box
    {9, kKindIconButton, Icon(241), 0},      // save settings
    {12, kKindIconButton, Icon(5), 0},       // zoom in
    {13, kKindIconButton, Icon(169), 0},     // zoom out
    {15, kKindIconButton, Icon(240), 0},     // load settings
    {24, kKindIconButton, Icon(237), 0},     // random settings
    {25, kKindIconButton, Icon(242), 0},     // undo
    {26, kKindLabel, kNone, -1},             // current settings name
    {29, kKindAngleDial, kNone, 0},          // angle
    {31, kKindCheckBox, kCheckBoxArt, 0},    // remove noise
    {33, kKindPopup, kNone, 0},              // edge style
    {34, kKindPopup, kNone, 0},              // edge extent
    {35, kKindPopup, kNone, 0},              // source
    {36, kKindPopup, kNone, 0},              // chrome style
    {37, kKindPopup, kNone, 0},              // glue
    {39, kKindIconButton, Icon(235), 0},     // info window
    {41, kKindCheckBox, kCheckBoxArt, 0},    // flip
    {42, kKindIconButton, Icon(231), 0},     // next glue mode
};

// The lists in the order they are filled, each by the word its list shows.
constexpr int16_t kListFillOrder[] = {kWordEdgeGlue, kWordChromeStyle, kWordEdgeStyle, kWordExtent, kWordSource};

}  // namespace

void EdgeControlTable(int16_t id, ControlTableEntry* out) {
    ControlEntryFromTables(kEdgeParameters, kEdgeControlRows, kSliderTrackBitmap, id, out);
}

void FillEdgeParameterLists(WindowRef dialog, FilterGlobals*) {
    RestartPopupItems();
    for (int16_t word : kListFillOrder) FillRowList(dialog, *FindRow(kEdgeParameters, word), kEdgeEnumerations);
}

void SyncEdgeControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t, int32_t direction) {
    SyncRowsAndControls(dialog, g, kEdgeParameters, direction);
    if (direction == 0) UpdateEdgeControlEnabling(dialog, g);
}

void UpdateEdgeLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t id) {
    ControlsToParameters(dialog, g);
    if (id != kEdgeStyleList) return;
    UpdateEdgeControlEnabling(dialog, g);
    ParametersToControls(g, dialog);
}

void UpdateEdgeControlEnabling(WindowRef dialog, FilterGlobals* g) {
    const int32_t style = GetControlInteger(dialog, kEdgeStyleList);
    Word(g, kWordEdgeStyle) = style;
    const bool chrome = style == kEdgeStyleChrome;
    const bool dial = chrome || style == kEdgeStyleScribble;
    SetControlEnabled(g, kChromeStyleList, chrome);
    SetControlEnabled(g, kChromeStyleLabel, chrome);
    SetControlEnabled(g, kAngleDial, dial);
    SetControlEnabled(g, kAngleLabel, dial);
    EnableControlByKind(kChromeStyleList, dialog, g);
    EnableControlByKind(kAngleDial, dialog, g);
    for (int32_t id : {kChromeStyleList, kAngleDial, kChromeStyleLabel, kAngleLabel}) RedrawControl(dialog, id);
}

void DisableEdgeDeepImageControls(WindowRef dialog, FilterGlobals* g) {
    DisableGlueControlsOnFloat(dialog, g, kEdgeParameters);
}

}  // namespace qf
