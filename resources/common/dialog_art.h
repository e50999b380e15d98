// What the dialogs' art shares: the house palette, the slider tracks, the save icon, and a dialog's background
// laid around its controls. Header-only, for the art generator and each plug-in's own pictures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "dialog/dialog_rows.h"
#include "resources/common/art_canvas.h"

namespace qf::art {

// The house palette: warm light greys, a blue accent, dark slate ink.
inline constexpr Colour kWindow = Rgb(0xE6E3DD);
inline constexpr Colour kPanel = Rgb(0xF5F4F1);
inline constexpr Colour kPanelEdge = Rgb(0xC4BFB6);
inline constexpr Colour kPanelShadow = Rgb(0xD6D2CA);
inline constexpr Colour kAccent = Rgb(0x2F6DB5);
inline constexpr Colour kAccentDark = Rgb(0x1D4F8C);
inline constexpr Colour kAccentLight = Rgb(0x8DB3E2);
inline constexpr Colour kInk = Rgb(0x34404D);
inline constexpr Colour kAmber = Rgb(0xE3A03A);
inline constexpr Colour kWhite = Rgb(0xFFFFFF);

// The groove the slider's thumb runs in, on the panel's colour (it also erases the thumb's last place), with
// its rim, its face from top to bottom and its ticks.
inline Canvas SliderTrack(Colour rim, Colour top, Colour bottom, Colour tick) {
    Canvas c(135, 12, kPanel);
    c.Fill(RoundBox(1, 4, 134, 9, 2.5f), Solid(rim));
    c.Fill(RoundBox(2, 5, 133, 9, 2.0f), Vertical(top, bottom, 5, 9));
    for (int32_t i = 0; i <= 10; ++i) {
        const float x = 8.0f + float(i) * (133.0f - 16.0f) / 10.0f;
        c.Fill(Box(x - 0.5f, 10.2f, x + 0.5f, 12), Solid(tick));
    }
    return c;
}
// The plain groove, and the one tinted with the accent that Quentrel runs the sliders of mixers 1 and 3 on.
inline Canvas SliderTrack() { return SliderTrack(Rgb(0xB9B4AA), Rgb(0xCFCAC1), Rgb(0xE4E0D9), Rgb(0xB0AAA0)); }
inline Canvas SliderTrackTinted() { return SliderTrack(Rgb(0x9FB2C9), Rgb(0xBCCBDD), Rgb(0xDCE4EE), Rgb(0xA0ACBB)); }

// --- Icons, drawn on a 24-unit square ---

using IconDrawing = void (*)(Canvas& c, float scale);

inline void SaveIcon(Canvas& c, float s) {
    c.Fill(RoundBox(3, 3, 21, 21, 2.5f), Solid(kAccentDark), s);
    c.Fill(RoundBox(4, 4, 20, 20, 1.8f), Vertical(Rgb(0x5B8ED0), kAccent, 4, 20), s);
    c.Fill(Box(7.5f, 4, 16.5f, 9.5f), Solid(Rgb(0xDCE3EC)), s);
    c.Fill(Box(13, 5, 15.2f, 8.5f), Solid(kAccentDark), s);
    c.Fill(RoundBox(6.5f, 12.5f, 17.5f, 20, 1), Solid(kWhite), s);
    c.Fill(Box(8.5f, 15, 15.5f, 16), Solid(Rgb(0xB8C4D3)), s);
}

// An icon file of one drawing at 32, 24, 16 and 12 pixels.
inline bool WriteIcon(const std::string& path, IconDrawing draw) {
    std::vector<Canvas> images;
    for (int32_t size : {32, 24, 16, 12}) {
        Canvas c(size, size);
        draw(c, float(size) / 24.0f);
        images.push_back(std::move(c));
    }
    return WriteIconFile(path, images, 1);
}

// --- Backgrounds ---

inline void Panel(Canvas& c, float x0, float y0, float x1, float y1) {
    c.Fill(RoundBox(x0 + 1, y0 + 1, x1 + 1, y1 + 1, 6), Solid(kPanelShadow));
    c.Fill(RoundBox(x0, y0, x1, y1, 6), Solid(kPanelEdge));
    c.Fill(RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5), Solid(kPanel));
}

struct PanelBox {
    float x0, y0, x1, y1;
};

// A dialog's background laid around its controls: panels for its groups, a frame around the preview well, a
// field for the settings name and hairlines across the parameter panel between its groups.
inline Canvas DialogBackground(const qf::DialogDesign& dialog, int32_t settingsName,
                               std::initializer_list<PanelBox> panels, float hairlineX0, float hairlineX1,
                               std::initializer_list<float> hairlines) {
    const qf::Place& client = dialog.client;
    const qf::Place& well = qf::FindDialogRow(dialog, qf::kPreviewWellControl)->place;
    const qf::Place& name = qf::FindDialogRow(dialog, settingsName)->place;
    Canvas c(client.right, client.bottom, kWindow);
    c.Fill(Box(0, 0, float(client.right), float(client.bottom)),
           Vertical(Rgb(0xEAE7E2), Rgb(0xDFDBD4), 0, float(client.bottom)));
    for (const PanelBox& p : panels) Panel(c, p.x0, p.y0, p.x1, p.y1);
    c.Fill(Box(well.left - 3.0f, well.top - 1.0f, well.right + 4.0f, well.bottom + 4.0f), Solid(kPanelShadow));
    c.Fill(Box(well.left - 2.0f, well.top, well.right + 2.0f, well.bottom + 2.0f), Solid(Rgb(0x8F8A80)));
    c.Fill(Box(float(well.left), well.top + 1.0f, float(well.right), float(well.bottom)), Solid(kWhite));
    c.Fill(RoundBox(name.left - 2.0f, name.top - 2.0f, name.right + 2.0f, name.bottom + 2.0f, 3), Solid(kPanelEdge));
    c.Fill(RoundBox(name.left - 1.0f, name.top - 1.0f, name.right + 1.0f, name.bottom + 1.0f, 2), Solid(kWhite));
    for (float y : hairlines) c.Fill(Box(hairlineX0, y, hairlineX1, y + 1), Solid(Rgb(0xE2DFD9)));
    return c;
}

}  // namespace qf::art
