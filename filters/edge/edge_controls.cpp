// The edge filter's lists, and the synchronisation and enabling of its controls.
#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/parameter_controls.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_dialog_rows.h"
#include "filters/edge/edge_parameters.h"
#include "ground/rects.h"

namespace qf {

namespace {

constexpr int32_t kEdgeStyleList = ControlOfWord(kEdgeDialog, kWordEdgeStyle);
constexpr int32_t kChromeStyleList = ControlOfWord(kEdgeDialog, kWordChromeStyle);
constexpr int32_t kChromeStyleLabel = LabelOfWord(kEdgeDialog, kWordChromeStyle);
constexpr int32_t kAngleDial = ControlOfWord(kEdgeDialog, kWordAngle);
constexpr int32_t kAngleLabel = LabelOfWord(kEdgeDialog, kWordAngle);
// Values from the edge-style list that UpdateEdgeControlEnabling compares against: 4 enables the
// chrome-style list and the angle dial with their labels, and 5 enables only the angle dial and
// its label.
constexpr int32_t kEdgeStyleChrome = 4;
constexpr int32_t kEdgeStyleScribble = 5;

// The lists in the order they are filled, each by the word its list shows.
constexpr int16_t kListFillOrder[] = {kWordEdgeGlue, kWordChromeStyle, kWordEdgeStyle, kWordExtent, kWordSource};

}  // namespace

void FillEdgeParameterLists(WindowRef dialog, FilterGlobals*) {
    RestartPopupItems();
    for (int16_t word : kListFillOrder) FillRowList(dialog, kEdgeDialog, word, kEdgeEnumerations);
}

void SyncEdgeControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t, int32_t direction) {
    SyncRowsAndControls(dialog, g, kEdgeDialog, direction);
    // Only when direction is 0 does the enabling follow the sync. Other directions leave the
    // enabled states as they were.
    if (direction == 0) UpdateEdgeControlEnabling(dialog, g);
}

void UpdateEdgeLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t id) {
    // Every control change is copied into the parameters before the id test. Only a change of the
    // edge-style list then also updates the enabling and writes the parameters back into the
    // controls.
    ControlsToParameters(dialog, g);
    if (id != kEdgeStyleList) return;
    UpdateEdgeControlEnabling(dialog, g);
    ParametersToControls(g, dialog);
}

void UpdateEdgeControlEnabling(WindowRef dialog, FilterGlobals* g) {
    const int32_t style = GetControlInteger(dialog, kEdgeStyleList);
    // The style word is stored here as well, so it matches the list even when this runs from the
    // sync path without ControlsToParameters.
    Word(g, kWordEdgeStyle) = style;
    const bool chrome = style == kEdgeStyleChrome;
    const bool dial = chrome || style == kEdgeStyleScribble;
    SetControlEnabled(g, kChromeStyleList, chrome);
    SetControlEnabled(g, kChromeStyleLabel, chrome);
    SetControlEnabled(g, kAngleDial, dial);
    SetControlEnabled(g, kAngleLabel, dial);
    // Only the list and the dial go through EnableControlByKind. The labels are not passed to it,
    // and all four controls are redrawn below.
    EnableControlByKind(kChromeStyleList, dialog, g);
    EnableControlByKind(kAngleDial, dialog, g);
    for (int32_t id : {kChromeStyleList, kAngleDial, kChromeStyleLabel, kAngleLabel}) RedrawControl(dialog, id);
}

void DisableEdgeDeepImageControls(WindowRef dialog, FilterGlobals* g) {
    DisableGlueControlsOnFloat(dialog, g, kEdgeDialog);
}

}  // namespace qf
