// Quentrel's pictures: the pattern on its product and info pictures and its icon; its dialog's background, laid
// around the places of its dialog's rows, its emblem and the first slider track.
#pragma once

#include <string>

#include "filters/pattern/pattern_dialog_rows.h"
#include "resources/common/dialog_art.h"
#include "resources/common/plugin_art.h"

namespace qf::art {

// Quentrel's panels: the three mixers; the colour buttons, switches, lists, settings buttons and emblem; the
// memory dots; the preview's controls with the right-hand sliders, the settings name, OK and Cancel. Hairlines
// between the mixers, between the colour rows and the lists, and above the settings buttons.
inline Canvas QuentrelBackground() {
    Canvas c = DialogBackground(qf::kPatternDialog, 13,
                                {{4, 4, 302, 402}, {4, 406, 298, 736}, {296, 494, 460, 650}, {462, 494, 830, 736}},
                                12, 290, {147.0f, 271.0f, 515.0f, 590.0f});
    c.Fill(Box(470, 569, 822, 570), Solid(Rgb(0xE2DFD9)));  // between the preview's controls and the sliders
    return c;
}

// Quentrel's emblem: a six-petalled rosette in white on a blue tile.
inline Canvas QuentrelEmblem() {
    Canvas c(32, 32, kPanel);
    c.Fill(RoundBox(1, 1, 31, 31, 6), Solid(kAccentDark));
    c.Fill(RoundBox(2, 2, 30, 30, 5), Vertical(Rgb(0x5B8ED0), kAccentDark, 2, 30));
    const float cx = 16.0f, cy = 16.0f;
    for (int32_t i = 0; i < 6; ++i) {
        const float a = float(i) * 60.0f / 57.29578f;
        c.Fill(Circle(cx + std::sin(a) * 6.5f, cy - std::cos(a) * 6.5f, 4.6f), Solid(Colour{1, 1, 1, 0.55f}));
    }
    c.Fill(Circle(cx, cy, 4.2f), Solid(kWhite));
    c.Fill(Circle(cx, cy, 1.8f), Solid(kAmber));
    return c;
}

inline bool WriteQuentrelDialogArt(const std::string& folder) {
    return WriteBmp8(folder + "/background.bmp", QuentrelBackground(), kWindow) &&
           WriteBmp24(folder + "/emblem.bmp", QuentrelEmblem(), kPanel) &&
           WriteBmp24(folder + "/slider_track_first.bmp", SliderTrackTinted(), kPanel);
}

inline constexpr PluginArt kQuentrelArt = {Effect::Pattern, WriteQuentrelDialogArt};

}  // namespace qf::art
