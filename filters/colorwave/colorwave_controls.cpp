// The colour-wave filter's control table, layout, strings, glue list, synchronisation, linked sliders and
// buttons.
#include <array>

#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/parameter_controls.h"
#include "filters/colorwave/colorwave_dialog.h"
#include "filters/colorwave/colorwave_layout.h"
#include "filters/colorwave/colorwave_rules.h"
#include "shell/rects.h"
#include "shell/parameters.h"

namespace qf {

namespace {

constexpr int32_t kGlueList = FindRow(kColorWaveParameters, kWordGlueMode)->control;
constexpr int32_t kDensityTrackBitmap = 144;
constexpr int32_t kRedTrackBitmap = 141;  // green 142, blue 143

// Controls the parameter table does not describe: the axis labels, the buttons and their icons, the list,
// the logo, the settings name and the big dot. Slider and row labels come from the parameter rows.
struct ColorWaveControlRow {
    int16_t id;
    int32_t kind;
    int32_t icon;   // bitmap 4 of an icon button, else -1
    int32_t label;  // DialogString number of a label (-1: the settings name)
    int32_t alignment;  // of a label: 1 left, 0 right
};

constexpr int32_t kLeft = 1, kRight = 0;

constexpr ColorWaveControlRow kColorWaveControlRows[] = {
    {2, kKindPushButton, -1, 0, 0},     // Cancel
    {3, kKindPushButton, -1, 0, 0},     // OK
    {4, kKindIconButton, 237, 0, 0},    // random glue mode
    {6, kKindIconButton, 243, 0, 0},    // save settings
    {7, kKindIconButton, 225, 0, 0},    // reset shifts and amplitudes
    {8, kKindIconButton, 240, 0, 0},    // load settings
    {9, kKindPopup, -1, 0, 0},          // glue mode
    {10, kKindIconButton, 5, 0, 0},     // zoom in
    {11, kKindIconButton, 169, 0, 0},   // zoom out
    {13, kKindLabel, -1, -1, kRight},   // current settings name
    {14, kKindLabel, -1, 3, kRight},    // "Red"
    {23, kKindLabel, -1, 2, kLeft},     // "Cyan"
    {26, kKindLabel, -1, 5, kRight},    // "Green"
    {35, kKindLabel, -1, 4, kLeft},     // "Magenta"
    {36, kKindLabel, -1, 7, kRight},    // "Blue"
    {45, kKindLabel, -1, 6, kLeft},     // "Yellow"
    {47, kKindIconButton, 237, 0, 0},   // random phases
    {48, kKindIconButton, 225, 0, 0},   // reset phases
    {49, kKindIconButton, 237, 0, 0},   // random shifts and amplitudes
    {50, kKindIconButton, 237, 0, 0},   // random density
    {51, kKindLabel, -1, 11, kRight},   // "Hues"
    {52, kKindLabel, -1, 12, kRight},   // "Colors"
    {54, kKindClickBitmap, -1, 0, 0},   // logo: opens the about box
    {55, kKindIconButton, 235, 0, 0},   // info window
    {57, kKindIconButton, 242, 0, 0},   // undo
    {70, kKindIconButton, 231, 0, 0},   // next glue mode
    {115, kKindIconButton, 225, 0, 0},  // reset to defaults
    {117, kKindIconButton, 232, 0, 0},  // PSD export
    {119, kKindBigDot, -1, 0, 0},       // memory-dot thumbnail
    {150, kKindIconButton, 236, 0, 0},  // HTML page of a preset folder
};

constexpr int32_t kFirstDot = 121, kLastDot = 145;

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

void LayoutColorWaveDialogControls(int32_t id, ClientRect* out) {
    *out = ClientRect{0, 0, 0, 0};
    if (id < 0 || id > 150) return;
    const LayoutRow* row = id == 0 ? &kColorWaveDialogClient : ColorWaveLayoutRow(id);
    if (row != nullptr) *out = ClientRect{row->left, row->top, row->right, row->bottom};
}

void ColorWaveControlTable(int16_t id, ControlTableEntry* out) {
    *out = DefaultControlEntry();
    if (id < 0) return;
    if (ControlEntryFromRows(kColorWaveParameters, id, TrackBitmapOf(id), out)) {
        if (out->kind == kKindSlider) out->label = 0;
        return;
    }
    for (const ColorWaveControlRow& row : kColorWaveControlRows) {
        if (row.id != id) continue;
        out->kind = row.kind;
        if (row.kind == kKindLabel) {
            out->label = row.label;
            out->minimum = row.alignment;
        } else {
            out->mainId = uint16_t(id);
            out->bitmaps[3] = row.icon;
        }
        return;
    }
    if (id >= kFirstDot && id <= kLastDot) {
        out->kind = kKindMemoryDot;
        out->mainId = uint16_t(id);
    }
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
    if (HostSampleBits(g->host) != 32) return;
    // The glue step is skipped on float data, so its controls have nothing to change.
    for (int32_t id : {kGlueList, int32_t(ThisPlugin().dialogIds.nextGlue)}) {
        SetControlEnabled(g, id, false);
        EnableControlByKind(id, dialog, g);
    }
}

void HandleColorWaveButtons(FilterGlobals* g, WindowRef dialog, uint16_t id, uint8_t* changed) {
    if (!ApplyColorWaveButton(Words(g), id)) return;
    ParametersToControls(g, dialog);
    *changed = 1;
    NameRandomSettings(g);
    RedrawControl(dialog, ThisPlugin().dialogIds.settingsName);
}

}  // namespace qf
