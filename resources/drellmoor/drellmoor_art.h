// Drellmoor's pictures: the relief on its product and info pictures and its icon; its dialog's background, laid
// around the places of its dialog's rows, and its emblem.
#pragma once

#include <string>

#include "filters/emboss/emboss_dialog_rows.h"
#include "resources/common/dialog_art.h"
#include "resources/common/plugin_art.h"

namespace qf::art {

// Drellmoor's panels likewise; hairlines between the light, the surface, the source, the melt, unsparkle and
// the glue.
inline Canvas DrellmoorBackground() {
    return DialogBackground(qf::kEmbossDialog, 26,
                            {{4, 4, 266, 340}, {4, 346, 264, 489}, {270, 331, 430, 489}, {434, 340, 774, 489}}, 12,
                            258, {128.0f, 207.0f, 240.0f, 274.0f, 307.0f});
}

// Drellmoor's emblem: a wave raised from a copper tile, lit from the top left.
inline Canvas DrellmoorEmblem() {
    Canvas c(32, 32, kPanel);
    c.Fill(RoundBox(1, 1, 31, 31, 6), Solid(Rgb(0x5A3B22)));
    c.Fill(RoundBox(2, 2, 30, 30, 5), Vertical(Rgb(0xC69463), Rgb(0x7A5233), 2, 30));
    const float points[] = {5, 21, 10, 12, 16, 19, 21, 10, 27, 17};
    for (int i = 0; i + 3 < 10; i += 2) {
        c.Fill(Stroke(points[i] - 1, points[i + 1] - 1, points[i + 2] - 1, points[i + 3] - 1, 3.0f),
               Solid(Colour{1, 1, 1, 0.75f}));
        c.Fill(Stroke(points[i] + 1, points[i + 1] + 1, points[i + 2] + 1, points[i + 3] + 1, 3.0f),
               Solid(Rgb(0x3A2412)));
    }
    for (int i = 0; i + 3 < 10; i += 2)
        c.Fill(Stroke(points[i], points[i + 1], points[i + 2], points[i + 3], 3.0f), Solid(Rgb(0xA87A4E)));
    return c;
}

inline bool WriteDrellmoorDialogArt(const std::string& folder) {
    return WriteBmp8(folder + "/background.bmp", DrellmoorBackground(), kWindow) &&
           WriteBmp24(folder + "/emblem.bmp", DrellmoorEmblem(), kPanel);
}

inline constexpr PluginArt kDrellmoorArt = {Effect::Emboss, WriteDrellmoorDialogArt};

}  // namespace qf::art
