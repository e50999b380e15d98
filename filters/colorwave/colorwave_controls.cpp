// The colour-wave filter's control table, layout, strings, glue list, synchronisation, linked sliders and
// buttons.
#include <array>

#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/parameter_controls.h"
#include "filters/colorwave/colorwave_dialog.h"
#include "filters/colorwave/colorwave_layout.h"
#include "filters/colorwave/colorwave_rules.h"
#include "ground/parameters.h"
#include "ground/rects.h"

namespace qf {

namespace {

constexpr int32_t kGlueList = FindRow(kColorWaveParameters, kWordGlueMode)->control;
constexpr int32_t kDensityTrackBitmap = 144;
constexpr int32_t kRedTrackBitmap = 141;  // green 142, blue 143

// Controls the parameter table does not describe: the axis labels, the buttons and their icons, the list,
// the logo, the settings name. Slider and row labels come from the parameter rows, the controls every
// dialog has from the framework.
constexpr ControlRow kColorWaveControlRows[] = {
    {4, kKindIconButton, IconArt(237), 0},              // random glue mode
    {6, kKindIconButton, IconArt(243), 0},              // save settings
    {7, kKindIconButton, IconArt(225), 0},              // reset shifts and amplitudes
    {8, kKindIconButton, IconArt(240), 0},              // load settings
    {9, kKindPopup, kNoControlArt, 0},                  // glue mode
    {10, kKindIconButton, IconArt(5), 0},               // zoom in
    {11, kKindIconButton, IconArt(169), 0},             // zoom out
    {13, kKindLabel, kNoControlArt, -1, kAlignRight},   // current settings name
    {14, kKindLabel, kNoControlArt, 3, kAlignRight},    // "Red"
    {23, kKindLabel, kNoControlArt, 2, kAlignLeft},     // "Cyan"
    {26, kKindLabel, kNoControlArt, 5, kAlignRight},    // "Green"
    {35, kKindLabel, kNoControlArt, 4, kAlignLeft},     // "Magenta"
    {36, kKindLabel, kNoControlArt, 7, kAlignRight},    // "Blue"
    {45, kKindLabel, kNoControlArt, 6, kAlignLeft},     // "Yellow"
    {47, kKindIconButton, IconArt(237), 0},             // random phases
    {48, kKindIconButton, IconArt(225), 0},             // reset phases
    {49, kKindIconButton, IconArt(237), 0},             // random shifts and amplitudes
    {50, kKindIconButton, IconArt(237), 0},             // random density
    {51, kKindLabel, kNoControlArt, 11, kAlignRight},   // "Hues"
    {52, kKindLabel, kNoControlArt, 12, kAlignRight},   // "Colors"
    {54, kKindClickBitmap, kNoControlArt, 0},           // logo: opens the about box
    {55, kKindIconButton, IconArt(235), 0},             // info window
    {57, kKindIconButton, IconArt(242), 0},             // undo
    {70, kKindIconButton, IconArt(231), 0},             // next glue mode
};

// Each channel's sliders run over a track of its colour; the density's over a track of its own.
int32_t TrackBitmapOf(int32_t id) {
    for (const ParameterRow& row : kColorWaveParameters) {
        if (row.control != id && row.editPartner != id) continue;
        if (row.word == kWordWaveDensity) return kDensityTrackBitmap;
        return kRedTrackBitmap + (row.word - kWordWaveRedCycles) / 4;
    }
    return -1;
}

int32_t* Words(FilterGlobals* g) { return Parameters(g)->words; }

void ShowWord(WindowRef dialog, FilterGlobals* g, int16_t word) {
    SetControlValue(dialog, FindRow(kColorWaveParameters, word)->control, double(Words(g)[word]));
}

}  // namespace

// The layout's rows hold the places as the hook hands them out: buttons and the zoom caption already moved.
void LayoutColorWaveDialogControls(int32_t id, ClientRect* out) {
    PlaceFromRows(kColorWaveLayout, kColorWaveDialogClient, id, out);
}

void ColorWaveControlTable(int16_t id, ControlTableEntry* out) {
    ControlEntryFromTables(kColorWaveParameters, kColorWaveControlRows, TrackBitmapOf(id), id, out);
    if (out->kind == kKindSlider) out->label = 0;
}

const char* ColorWaveDialogString(int32_t number) {
    static constexpr const char* kStrings[18] = {
        nullptr, "E",     "Cyan",            "Red",  "Magenta", "Green", "Yellow", "Blue", "Density",
        "Glue",  "random settings", "Hues", "Colors", "A",     "B",      "C",    "D",    "unused",
    };
    if (number < 1 || number > 17) return "-undef string-";
    return kStrings[number];
}

void FillColorWaveParameterLists(WindowRef dialog, FilterGlobals*) {
    RestartPopupItems();
    FillRowList(dialog, *FindRow(kColorWaveParameters, kWordGlueMode), kColorWaveEnumerations);
}

void SyncColorWaveControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t, int32_t direction) {
    SyncRowsAndControls(dialog, g, kColorWaveParameters, direction);
}

void UpdateColorWaveLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t) {
    ControlsToParameters(dialog, g);
    const LinkedRuleChanges changes = ApplyLinkedRules(Words(g));
    for (int32_t c = 0; c < kWaveChannels; ++c) {
        if (changes.cycles) ShowWord(dialog, g, WaveCyclesWord(c));
        if (changes.amplitude[c]) ShowWord(dialog, g, WaveAmplitudeWord(c));
        if (changes.shift[c]) ShowWord(dialog, g, WaveShiftWord(c));
    }
}

void DisableColorWaveDeepImageControls(WindowRef dialog, FilterGlobals* g) {
    // The glue list and the next-glue button; the glue's label keeps its look.
    const int32_t ids[] = {kGlueList, ThisPlugin().dialogIds.nextGlue};
    DisableControlsOnFloat(dialog, g, ids);
}

void HandleColorWaveButtons(FilterGlobals* g, WindowRef dialog, uint16_t id, uint8_t* changed) {
    if (!ApplyColorWaveButton(Words(g), id)) return;
    ParametersToControls(g, dialog);
    *changed = 1;
    NameRandomSettings(g);
    RedrawControl(dialog, ThisPlugin().dialogIds.settingsName);
}

}  // namespace qf
