// Lussomer's pictures: the colour waves on its product and info pictures and its icon; its dialog's background,
// laid around the places of its dialog's rows, its logo, its slider tracks and its save button's icon.
#pragma once

#include <string>

#include "filters/colorwave/colorwave_dialog_rows.h"
#include "resources/common/dialog_art.h"
#include "resources/common/plugin_art.h"

namespace qf::art {

// A channel's slider track: the groove runs from the colour at the axis's left end to the one at its right.
inline Canvas ChannelTrack(Colour left, Colour right) {
    Canvas c(135, 12, kPanel);
    c.Fill(RoundBox(1, 3, 134, 10, 3.0f), Solid(Rgb(0x9C968B)));
    c.Fill(RoundBox(2, 4, 133, 9, 2.5f),
           [left, right](float x, float) { return Mix(left, right, Clamp01((x - 2) / 131)); });
    return c;
}

// The density's track: a wave whose cycles crowd towards the right, as the tables' do.
inline Canvas DensityTrack() {
    Canvas c(135, 12, kPanel);
    c.Fill(RoundBox(1, 3, 134, 10, 3.0f), Solid(Rgb(0x9C968B)));
    c.Fill(RoundBox(2, 4, 133, 9, 2.5f), [](float x, float) {
        const float t = Clamp01((x - 2) / 131);
        const float wave = 0.5f + 0.5f * std::sin(t * t * 40.0f);
        return Mix(Rgb(0xD9D4CB), kAccent, wave);
    });
    return c;
}

// Lussomer's panels: the three channels, the settings buttons and logo, the memory dots, and the density,
// hues, colours and glue with OK and Cancel, hairlines between those four; a coloured rule opens each
// channel's group.
inline Canvas LussomerBackground() {
    Canvas c = DialogBackground(qf::kColorWaveDialog, 13,
                                {{4, 4, 232, 416}, {4, 464, 232, 608}, {238, 322, 396, 470}, {400, 384, 764, 608}},
                                408, 756, {429.0f, 473.0f, 517.0f, 561.0f});
    const Colour channels[3] = {Rgb(0xC8483C), Rgb(0x4C9A4A), Rgb(0x3B66B8)};
    const float groupTops[3] = {7.0f, 148.0f, 290.0f};
    for (int32_t k = 0; k < 3; ++k) c.Fill(RoundBox(10, groupTops[k], 226, groupTops[k] + 2.0f, 1), Solid(channels[k]));
    return c;
}

// The product logo: three waves, red, green and blue, across a dark tile.
inline Canvas LussomerLogo() {
    Canvas c(32, 32, kPanel);
    c.Fill(RoundBox(1, 1, 31, 31, 6), Solid(kInk));
    const Colour waves[3] = {Rgb(0xF0604F), Rgb(0x6CCB63), Rgb(0x6C9BF0)};
    for (int32_t k = 0; k < 3; ++k) {
        const float base = 10.0f + 6.0f * float(k), phase = float(k) * 1.3f;
        for (float x = 4; x < 28; x += 0.5f) {
            const float y0 = base + 3.0f * std::sin(x * 0.45f + phase);
            const float y1 = base + 3.0f * std::sin((x + 0.5f) * 0.45f + phase);
            c.Fill(Stroke(x, y0, x + 0.5f, y1, 2.0f), Solid(waves[k]));
        }
    }
    return c;
}

inline bool WriteLussomerDialogArt(const std::string& folder) {
    // The channels' tracks run between the ends their axis labels name: cyan to red, magenta to green, yellow
    // to blue.
    return WriteBmp8(folder + "/background.bmp", LussomerBackground(), kWindow) &&
           WriteBmp24(folder + "/logo.bmp", LussomerLogo(), kPanel) &&
           WriteBmp24(folder + "/track_red.bmp", ChannelTrack(Rgb(0x3FC7D0), Rgb(0xD8413A)), kPanel) &&
           WriteBmp24(folder + "/track_green.bmp", ChannelTrack(Rgb(0xC84AB8), Rgb(0x45A845)), kPanel) &&
           WriteBmp24(folder + "/track_blue.bmp", ChannelTrack(Rgb(0xE8C53A), Rgb(0x3A62C8)), kPanel) &&
           WriteBmp24(folder + "/track_density.bmp", DensityTrack(), kPanel) &&
           WriteIcon(folder + "/icon243.ico", SaveIcon);
}

inline constexpr PluginArt kLussomerArt = {Effect::ColourWave, WriteLussomerDialogArt};

}  // namespace qf::art
