// The emboss filter's layout, control table, lists and the synchronisation of its controls.
#include "dialog/controls.h"
#include "dialog/parameter_controls.h"
#include "filters/emboss/emboss_dialog.h"
#include "filters/emboss/emboss_layout.h"
#include "filters/emboss/emboss_parameters.h"

namespace qf {

namespace {

constexpr int32_t kSliderTrackBitmap = 102;

// Controls the parameter table does not describe by itself: the kinds of the value controls, buttons and
// their icons, the emblem, the settings name. Labels and sliders come from the parameter rows, the controls
// every dialog has from the framework.
constexpr ControlRow kEmbossControlRows[] = {
    {6, kKindCheckBox, kCheckBoxArt, 0},       // unsparkle
    {8, kKindClickBitmap, kNoControlArt, 0},   // emblem: opens the about box
    {9, kKindIconButton, IconArt(241), 0},     // save settings
    {12, kKindIconButton, IconArt(5), 0},      // zoom in
    {13, kKindIconButton, IconArt(169), 0},    // zoom out
    {15, kKindIconButton, IconArt(240), 0},    // load settings
    {24, kKindIconButton, IconArt(237), 0},    // random settings
    {25, kKindIconButton, IconArt(242), 0},    // undo
    {26, kKindLabel, kNoControlArt, -1},       // current settings name
    {29, kKindAngleDial, kNoControlArt, 0},    // angle
    {35, kKindPopup, kNoControlArt, 0},        // source
    {36, kKindIconButton, IconArt(231), 0},    // next glue mode
    {37, kKindPopup, kNoControlArt, 0},        // glue
    {39, kKindIconButton, IconArt(235), 0},    // info window
};

// The lists in the order they are filled, each by the word its list shows.
constexpr int16_t kListFillOrder[] = {kWordGlueMode, kWordEmbossSource};

}  // namespace

void LayoutEmbossDialogControls(int32_t id, ClientRect* out) {
    LayoutFromRows(kEmbossLayout, kEmbossDialogClient, id, out);
}

void EmbossControlTable(int16_t id, ControlTableEntry* out) {
    ControlEntryFromTables(kEmbossParameters, kEmbossControlRows, kSliderTrackBitmap, id, out);
}

void FillEmbossParameterLists(WindowRef dialog, FilterGlobals*) {
    RestartPopupItems();
    for (int16_t word : kListFillOrder) FillRowList(dialog, *FindRow(kEmbossParameters, word), kEmbossEnumerations);
}

void SyncEmbossControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t, int32_t direction) {
    SyncRowsAndControls(dialog, g, kEmbossParameters, direction);
}

void UpdateEmbossLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t) { ControlsToParameters(dialog, g); }

void DisableEmbossDeepImageControls(WindowRef dialog, FilterGlobals* g) {
    DisableGlueControlsOnFloat(dialog, g, kEmbossParameters);
}

}  // namespace qf
