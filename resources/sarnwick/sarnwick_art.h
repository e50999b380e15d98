// Sarnwick's pictures: the edges on its product and info pictures and its icon; its dialog's background, laid
// around the places of its dialog's rows, and its emblem.
#pragma once

#include <string>

#include "filters/edge/edge_dialog_rows.h"
#include "resources/common/dialog_art.h"
#include "resources/common/plugin_art.h"

namespace qf::art {

// Sarnwick's panels: the parameters, the settings buttons and emblem, the memory dots, and the preview's
// controls with the settings name, OK and Cancel; hairlines between the style, how edges are found, colour,
// chrome and the rest.
inline Canvas SarnwickBackground() {
    return DialogBackground(qf::kEdgeDialog, 26,
                            {{4, 4, 300, 352}, {4, 360, 300, 544}, {304, 360, 474, 544}, {478, 390, 862, 544}}, 12,
                            292, {37.0f, 155.0f, 186.0f, 283.0f});
}

// The product emblem: an edge traced in white across a blue tile.
inline Canvas SarnwickEmblem() {
    Canvas c(32, 32, kPanel);
    c.Fill(RoundBox(1, 1, 31, 31, 6), Solid(kAccentDark));
    c.Fill(RoundBox(2, 2, 30, 30, 5), Vertical(Rgb(0x5B8ED0), kAccentDark, 2, 30));
    const float points[] = {5, 22, 10, 13, 14, 19, 19, 9, 23, 16, 27, 11};
    for (int i = 0; i + 3 < 12; i += 2)
        c.Fill(Stroke(points[i], points[i + 1], points[i + 2], points[i + 3], 2.6f), Solid(kWhite));
    c.Fill(Stroke(5, 26, 27, 26, 1.2f), Solid(Colour{1, 1, 1, 0.5f}));
    return c;
}

inline bool WriteSarnwickDialogArt(const std::string& folder) {
    return WriteBmp8(folder + "/background.bmp", SarnwickBackground(), kWindow) &&
           WriteBmp24(folder + "/emblem.bmp", SarnwickEmblem(), kPanel);
}

inline constexpr PluginArt kSarnwickArt = {Effect::Edges, WriteSarnwickDialogArt};

}  // namespace qf::art
