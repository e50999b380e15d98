// The pattern filter's dialog: its strings and lists, the synchronisation of its controls with its words, and
// its dice and reset buttons.
#include "filters/pattern/pattern_dialog.h"

#include "blend/glue.h"
#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/parameter_controls.h"
#include "filters/pattern/pattern_buttons.h"
#include "filters/pattern/pattern_dialog_rows.h"
#include "filters/pattern/pattern_parameters.h"
#include "ground/parameters.h"

namespace qf {

namespace {

// The symmetry list's control is found at compile time from the dialog design by its word.
constexpr int32_t kSymmetryList = ControlOfWord(kPatternDialog, kWordPatternSymmetry);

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

const char* PatternDialogString(int32_t number) {
    // Numbers outside 1..44 get a marker string instead of reading past the table; entry 0 is
    // never returned.
    if (number < 1 || number > 44) return "-undef string-";
    return kDialogStrings[number];
}

void FillPatternParameterLists(WindowRef dialog, FilterGlobals*) {
    // Item numbering restarts before the lists are filled. The glue list comes from the parameter
    // enumerations. Symmetry item n shows n + 1 folds (item 1 shows "2"), as PatternKeyword maps
    // 1..4 to symmetry2..5.
    RestartPopupItems();
    FillRowList(dialog, kPatternDialog, kWordGlueMode, kPatternEnumerations);
    for (int32_t n = 1; n <= 4; ++n) AddListItem(dialog, kSymmetryList, n, kSymmetryListItems[n - 1]);
}

void SyncPatternControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t, int32_t direction) {
    // The flag is ignored; the direction is passed on unchanged to the row synchronisation.
    SyncRowsAndControls(dialog, g, kPatternDialog, direction);
}

void DisablePatternDeepImageControls(WindowRef dialog, FilterGlobals* g) {
    // For float images only the glue controls are disabled.
    DisableGlueControlsOnFloat(dialog, g, kPatternDialog);
}

void HandlePatternButtons(FilterGlobals* g, WindowRef dialog, uint16_t id, uint8_t* changed) {
    // The words change in place in the parameter block. An unknown id returns before the controls
    // or the changed flag are touched.
    if (!ApplyPatternButton(Parameters(g)->words, id)) return;
    // The words change first, so that the controls read back the new values.
    ParametersToControls(g, dialog);
    *changed = 1;
    NameRandomSettings(g);
    // The name is redrawn after the settings are renamed, so the label shows the new name.
    RedrawControl(dialog, kPatternDialogIds.settingsName);
}

}  // namespace qf
