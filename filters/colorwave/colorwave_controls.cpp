// The colour-wave filter's strings, glue list, synchronisation, linked sliders and buttons.
#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/filter_dialog.h"
#include "dialog/parameter_controls.h"
#include "filters/colorwave/colorwave_dialog.h"
#include "filters/colorwave/colorwave_dialog_rows.h"
#include "filters/colorwave/colorwave_rules.h"
#include "ground/parameters.h"
#include "ground/rects.h"

namespace qf {

namespace {

// The glue list's control id, worked out from the dialog design at compile time.
constexpr int32_t kGlueList = ControlOfWord(kColorWaveDialog, kWordGlueMode);

int32_t* Words(FilterGlobals* g) { return Parameters(g)->words; }

void ShowWord(WindowRef dialog, FilterGlobals* g, int16_t word) {
    // Pushes one stored word to its slider as a double.
    SetControlValue(dialog, ControlOfWord(kColorWaveDialog, word), double(Words(g)[word]));
}

}  // namespace

const char* ColorWaveDialogString(int32_t number) {
    // Entry 0 is never returned, since numbers below 1 take the placeholder.
    static constexpr const char* kStrings[18] = {
        nullptr, "E",     "Cyan",            "Red",  "Magenta", "Green", "Yellow", "Blue", "Density",
        "Glue",  "random settings", "Hues", "Colors", "A",     "B",      "C",    "D",    "unused",
    };
    // Any number outside 1 to 17 gives this placeholder rather than reading past the table.
    if (number < 1 || number > 17) return "-undef string-";
    return kStrings[number];
}

void FillColorWaveParameterLists(WindowRef dialog, FilterGlobals*) {
    RestartPopupItems();
    FillRowList(dialog, kColorWaveDialog, kWordGlueMode, kColorWaveEnumerations);
}

void SyncColorWaveControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t, int32_t direction) {
    SyncRowsAndControls(dialog, g, kColorWaveDialog, direction);
}

void UpdateColorWaveLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t) {
    // The controls are read first so that the rules act on the user's latest values.
    ControlsToParameters(dialog, g);
    const LinkedRuleChanges changes = ApplyLinkedRules(Words(g));
    // One cycles flag covers all channels, so it moves every channel's cycles slider; amplitude
    // and shift are flagged per channel.
    for (int32_t c = 0; c < kWaveChannels; ++c) {
        if (changes.cycles) ShowWord(dialog, g, WaveCyclesWord(c));
        if (changes.amplitude[c]) ShowWord(dialog, g, WaveAmplitudeWord(c));
        if (changes.shift[c]) ShowWord(dialog, g, WaveShiftWord(c));
    }
}

void DisableColorWaveDeepImageControls(WindowRef dialog, FilterGlobals* g) {
    // The glue list and the next-glue button; the glue's label keeps its look.
    const int32_t ids[] = {kGlueList, FilterDialog().ids.nextGlue};
    DisableControlsOnFloat(dialog, g, ids);
}

void HandleColorWaveButtons(FilterGlobals* g, WindowRef dialog, uint16_t id, uint8_t* changed) {
    // An id the filter does not own leaves the words and *changed untouched.
    if (!ApplyColorWaveButton(Words(g), id)) return;
    // All controls are refreshed, since one button can change many words.
    ParametersToControls(g, dialog);
    *changed = 1;
    NameRandomSettings(g);
    // The name is redrawn because NameRandomSettings changed the text it shows.
    RedrawControl(dialog, FilterDialog().ids.settingsName);
}

}  // namespace qf
