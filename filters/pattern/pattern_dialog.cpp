// The pattern filter's dialog: its control table, layout, strings and lists, the synchronisation of its
// controls with its words, and its dice and reset buttons.
#include "filters/pattern/pattern_dialog.h"

#include <array>

#include "blend/glue.h"
#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/parameter_controls.h"
#include "filters/pattern/pattern_buttons.h"
#include "filters/pattern/pattern_layout.h"
#include "filters/pattern/pattern_parameters.h"
#include "ground/parameters.h"

namespace qf {

namespace {

constexpr int32_t kSymmetryList = FindRow(kPatternParameters, kWordPatternSymmetry)->control;

// The two slider tracks: the columns of mixers 1 and 3 on one, mixer 2 and the right-hand sliders on the other.
constexpr int32_t kTrackOfMixersOneAndThree = 101, kTrackOfTheOthers = 102;
constexpr int32_t kLabelAlignedLeft = 1;

// Controls the parameter table does not describe by itself: the kinds of the value controls, the buttons
// and their icons, the emblem, the settings name, the labels of the colour buttons. Labels and sliders come
// from the parameter rows, the controls every dialog has from the framework.
constexpr std::array<int32_t, 4> kNone = kNoControlArt;
constexpr std::array<int32_t, 4> Icon(int32_t resource) { return IconArt(resource); }

constexpr ControlRow kPatternControlRows[] = {
    {6, kKindIconButton, Icon(243), 0},    // save settings
    {7, kKindIconButton, Icon(225), 0},    // colour reset
    {8, kKindIconButton, Icon(240), 0},    // load settings
    {9, kKindPopup, kNone, 0},             // glue
    {10, kKindIconButton, Icon(5), 0},     // zoom in
    {11, kKindIconButton, Icon(169), 0},   // zoom out
    {13, kKindLabel, kNone, -1},           // current settings name
    {47, kKindIconButton, Icon(237), 0},   // phase dice
    {48, kKindIconButton, Icon(225), 0},   // phase reset
    {49, kKindIconButton, Icon(237), 0},   // colour dice
    {50, kKindIconButton, Icon(237), 0},   // density dice
    {51, kKindLabel, kNone, 16},           // "Hues"
    {52, kKindLabel, kNone, 17},           // "Color"
    {54, kKindClickBitmap, kNone, 0},      // emblem: opens the about box
    {55, kKindIconButton, Icon(235), 0},   // info window
    {56, kKindCheckBox, kCheckBoxArt, 0},  // invert 1
    {58, kKindCheckBox, kCheckBoxArt, 0},  // mirror
    {60, kKindCheckBox, kCheckBoxArt, 0},  // weave
    {65, kKindCheckBox, kCheckBoxArt, 0},  // invert 2
    {67, kKindCheckBox, kCheckBoxArt, 0},  // invert 3
    {69, kKindIconButton, Icon(237), 0},   // dice: a random pattern
    {70, kKindIconButton, Icon(242), 0},   // undo
    {74, kKindCheckBox, kCheckBoxArt, 0},  // aspect
    {77, kKindPopup, kNone, 0},            // symmetry
    {79, kKindCheckBox, kCheckBoxArt, 0},  // smooth
    {80, kKindIconButton, Icon(231), 0},   // next glue mode
};

// The rows whose sliders run on the first track: mixers 1 and 3 with their sharpness and amounts.
constexpr bool OnFirstTrack(int16_t word) {
    for (int32_t i : {0, 2})
        if (word == kWordPatternFirstMixer + i || word == kWordPatternFirstSharpness + i ||
            word == kWordPatternFirstAmountC + i || word == kWordPatternFirstAmountD + i)
            return true;
    return false;
}

// Numbers 1..44; the placeholders are texts no control asks for.
constexpr const char* kDialogStrings[45] = {
    nullptr,     "E",         "Auto preview", "Mixer 1",   "Sharpness", "Invert",    "Mixer 2",   "Sharpness",
    "Invert",    "Mixer 3",   "Sharpness",    "Invert",    "Density",   "Sharpness", "Mirror",    "Weave",
    "Hues",      "Color",     "Glue",         "Zoom",      "Aspect",    "Symmetry",  "Smooth",    "String 23",
    "String 24", "String 25", "String 26",    "String 27", "String 28", "Quentrel",  "Quentrel",
    "An error occurred while translating a document on a locked disk.",
    "An error occurred while translating a document.",
    "random settings", "String 34", "String 35", "String 36", "String 37", "String 38", "String 39",
    "String 40", "String 41", "String 42", "String 43", "String 44",
};

// The symmetry list shows the fold count alone.
constexpr const char* kSymmetryListItems[] = {"2", "3", "4", "5"};

}  // namespace

void LayoutPatternDialogControls(int32_t id, ClientRect* out) {
    LayoutFromRows(kPatternLayout, kPatternDialogClient, id, out);
}

void PatternControlTable(int16_t id, ControlTableEntry* out) {
    ControlEntryFromTables(kPatternParameters, kPatternControlRows, kTrackOfTheOthers, id, out);
    // The sliders of mixers 1 and 3 run on the first track and carry no label number; the labels of the check
    // boxes stand to their right.
    for (const ParameterRow& row : kPatternParameters) {
        if (id < 0 || (row.control != id && row.editPartner != id && row.labelControl != id)) continue;
        if (out->kind == kKindSlider && OnFirstTrack(row.word)) out->bitmaps[0] = kTrackOfMixersOneAndThree;
        else if (out->kind == kKindSlider) out->label = 1;
        if (out->kind == kKindLabel && row.script == ScriptKind::Boolean) out->minimum = kLabelAlignedLeft;
        break;
    }
}

const char* PatternDialogString(int32_t number) {
    if (number < 1 || number > 44) return "-undef string-";
    return kDialogStrings[number];
}

void FillPatternParameterLists(WindowRef dialog, FilterGlobals*) {
    RestartPopupItems();
    FillRowList(dialog, *FindRow(kPatternParameters, kWordGlueMode), kPatternEnumerations);
    for (int32_t n = 1; n <= 4; ++n) AddListItem(dialog, kSymmetryList, n, kSymmetryListItems[n - 1]);
}

void SyncPatternControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t, int32_t direction) {
    SyncRowsAndControls(dialog, g, kPatternParameters, direction);
}

void DisablePatternDeepImageControls(WindowRef dialog, FilterGlobals* g) {
    DisableGlueControlsOnFloat(dialog, g, kPatternParameters);
}

void HandlePatternButtons(FilterGlobals* g, WindowRef dialog, uint16_t id, uint8_t* changed) {
    if (!ApplyPatternButton(Parameters(g)->words, id)) return;
    ParametersToControls(g, dialog);
    *changed = 1;
    NameRandomSettings(g);
    RedrawControl(dialog, kPatternDialogIds.settingsName);
}

}  // namespace qf
