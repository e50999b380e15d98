// Draws the dialog art every plug-in's dialog uses (slider track and thumbs, the angle dial, the memory dots
// and the big dot's frame, the icons of the icon buttons, the hand cursors) and each plug-in's own pieces
// (its background, laid out around its dialog's controls, and its emblem):
//   qf_artgen <output folder>   ->   <output folder>/common/art/*, <output folder>/<plug-in>/art/*
// Built for the build machine in both builds, like the PiPL generator.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <sys/stat.h>

#include "filters/colorwave/colorwave_dialog_rows.h"
#include "filters/edge/edge_dialog_rows.h"
#include "filters/emboss/emboss_dialog_rows.h"
#include "filters/pattern/pattern_dialog_rows.h"
#include "tools/art_canvas.h"

namespace {

using namespace qf::art;

// The house palette: warm light greys, a blue accent, dark slate ink.
const Colour kWindow = Rgb(0xE6E3DD);
const Colour kPanel = Rgb(0xF5F4F1);
const Colour kPanelEdge = Rgb(0xC4BFB6);
const Colour kPanelShadow = Rgb(0xD6D2CA);
const Colour kAccent = Rgb(0x2F6DB5);
const Colour kAccentDark = Rgb(0x1D4F8C);
const Colour kAccentLight = Rgb(0x8DB3E2);
const Colour kInk = Rgb(0x34404D);
const Colour kAmber = Rgb(0xE3A03A);
const Colour kWhite = Rgb(0xFFFFFF);

bool gFailed = false;

void Check(bool ok, const std::string& path) {
    if (!ok) {
        std::fprintf(stderr, "qf_artgen: cannot write %s\n", path.c_str());
        gFailed = true;
    }
}

void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0755); }

// --- Controls ---

// The groove the slider's thumb runs in, on the panel's colour (it also erases the thumb's last place), with
// its rim, its face from top to bottom and its ticks.
Canvas SliderTrack(Colour rim, Colour top, Colour bottom, Colour tick) {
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
Canvas SliderTrack() { return SliderTrack(Rgb(0xB9B4AA), Rgb(0xCFCAC1), Rgb(0xE4E0D9), Rgb(0xB0AAA0)); }
Canvas SliderTrackTinted() { return SliderTrack(Rgb(0x9FB2C9), Rgb(0xBCCBDD), Rgb(0xDCE4EE), Rgb(0xA0ACBB)); }

Canvas SliderThumb(int32_t w, int32_t h) {
    Canvas c(w, h);
    c.Fill(RoundBox(0, 0, float(w), float(h), 3.0f), Solid(kAccentDark));
    c.Fill(RoundBox(1, 1, float(w) - 1, float(h) - 1, 2.2f), Vertical(Rgb(0x6E9DD6), kAccent, 1, float(h)));
    c.Fill(RoundBox(2, 1.5f, float(w) - 2, 3.5f, 1.0f), Solid(Colour{1, 1, 1, 0.45f}));
    return c;
}

// The dial face; the dialog draws the hand from the centre (26, 27) with a length of 24.
Canvas Dial(bool enabled) {
    Canvas c(54, 54, kPanel);
    const float cx = 26.5f, cy = 27.5f;
    const Colour rim = enabled ? Rgb(0x9C968B) : Rgb(0xC4C0B8);
    c.Fill(Circle(cx + 0.6f, cy + 0.8f, 25.5f), Solid(kPanelShadow));
    c.Fill(Circle(cx, cy, 25.5f), Solid(rim));
    c.Fill(Circle(cx, cy, 24.5f), enabled ? Vertical(kWhite, Rgb(0xE9E6E0), 3, 52) : Solid(Rgb(0xEEECE8)));
    for (int32_t i = 0; i < 12; ++i) {
        const float a = float(i) * 30.0f / 57.29578f;
        const float inner = i % 3 == 0 ? 17.5f : 20.0f;
        c.Fill(Stroke(cx + std::sin(a) * inner, cy - std::cos(a) * inner, cx + std::sin(a) * 22.5f,
                      cy - std::cos(a) * 22.5f, i % 3 == 0 ? 1.6f : 1.0f),
               Solid(enabled ? Rgb(0x8A857B) : Rgb(0xCBC7C0)));
    }
    c.Fill(Circle(cx, cy, 3.2f), Solid(enabled ? kAccentDark : Rgb(0xC4C0B8)));
    return c;
}

// A memory dot (12 x 10): empty ring, filled (in use or free) or current (an amber ring), pressed darker.
Canvas Dot(int32_t state, bool inUse, bool pressed) {
    Canvas c(12, 10, kPanel);
    const float cx = 6.0f, cy = 5.0f;
    if (state == 0) {
        c.Fill(Circle(cx, cy, 4.4f), Solid(pressed ? Rgb(0x8A857B) : Rgb(0xADA89F)));
        c.Fill(Circle(cx, cy, 3.3f), Solid(pressed ? Rgb(0xDAD6CF) : kPanel));
        return c;
    }
    Colour fill = inUse ? kAccent : kAccentLight;
    if (pressed) fill = Mix(fill, Rgb(0x0B1F3A), 0.35f);
    if (state == 2) c.Fill(Circle(cx, cy, 5.0f), Solid(kAmber));
    c.Fill(Circle(cx, cy, state == 2 ? 3.6f : 4.4f), Solid(fill));
    c.Fill(Circle(cx - 1.2f, cy - 1.3f, 1.2f), Solid(Colour{1, 1, 1, 0.55f}));
    return c;
}

// The big dot's frame: the thumbnail fills the 88 x 88 square at (4, 4).
Canvas BigDotFrame() {
    Canvas c(96, 96, kPanel);
    c.Fill(RoundBox(1, 1, 96, 96, 5), Solid(kPanelShadow));
    c.Fill(RoundBox(0, 0, 95, 95, 5), Solid(Rgb(0xA39E94)));
    c.Fill(RoundBox(1, 1, 94, 94, 4), Solid(Rgb(0xEDEBE7)));
    c.Fill(Box(4, 4, 92, 92), Solid(kWhite));
    // An empty thumbnail shows a faint diagonal pattern.
    c.Fill([](float x, float y) { return x >= 4 && x < 92 && y >= 4 && y < 92 && int(x + y) % 8 == 0; },
           Solid(Rgb(0xE8E5E0)));
    return c;
}

// --- Icons, drawn on a 24-unit square ---

using IconDrawing = void (*)(Canvas& c, float scale);

void SaveIcon(Canvas& c, float s) {
    c.Fill(RoundBox(3, 3, 21, 21, 2.5f), Solid(kAccentDark), s);
    c.Fill(RoundBox(4, 4, 20, 20, 1.8f), Vertical(Rgb(0x5B8ED0), kAccent, 4, 20), s);
    c.Fill(Box(7.5f, 4, 16.5f, 9.5f), Solid(Rgb(0xDCE3EC)), s);
    c.Fill(Box(13, 5, 15.2f, 8.5f), Solid(kAccentDark), s);
    c.Fill(RoundBox(6.5f, 12.5f, 17.5f, 20, 1), Solid(kWhite), s);
    c.Fill(Box(8.5f, 15, 15.5f, 16), Solid(Rgb(0xB8C4D3)), s);
}

void LoadIcon(Canvas& c, float s) {
    const Colour back = Rgb(0xC98A22), body = Rgb(0xF0B850);
    c.Fill(RoundBox(2, 4.5f, 10.5f, 9, 1.5f), Solid(back), s);
    c.Fill(RoundBox(2, 6.5f, 21, 20, 1.5f), Solid(back), s);
    c.Fill(Polygon({5.5f, 10, 23, 10, 20.5f, 20, 2, 20}), Vertical(Rgb(0xF7CE78), body, 10, 20), s);
}

void RandomIcon(Canvas& c, float s) {
    c.Fill(RoundBox(3, 3, 21, 21, 4.5f), Solid(kInk), s);
    c.Fill(RoundBox(4.3f, 4.3f, 19.7f, 19.7f, 3.4f), Vertical(kWhite, Rgb(0xE4E8EE), 4, 20), s);
    for (auto [x, y] : {std::pair{8.2f, 8.2f}, {15.8f, 8.2f}, {12.0f, 12.0f}, {8.2f, 15.8f}, {15.8f, 15.8f}})
        c.Fill(Circle(x, y, 1.9f), Solid(kAccentDark), s);
}

void UndoIcon(Canvas& c, float s) {
    c.Fill(Arc(12.5f, 13.5f, 5.0f, 8.2f, 180, 60), Solid(kAccent), s);
    c.Fill(Polygon({1.5f, 11.5f, 11.0f, 11.5f, 6.3f, 18.5f}), Solid(kAccent), s);
}

void ResetIcon(Canvas& c, float s) {
    c.Fill(Arc(12, 12, 5.5f, 8.7f, 320, 250), Solid(kInk), s);
    c.Fill(Polygon({13.0f, 0.8f, 19.5f, 4.6f, 13.0f, 8.6f}), Solid(kInk), s);
    c.Fill(Circle(12, 12, 2.6f), Solid(kAccent), s);
}

void LayersIcon(Canvas& c, float s) {
    auto layer = [&](float dy, Colour colour) {
        c.Fill(Polygon({12, 4 + dy, 21.5f, 8.5f + dy, 12, 13 + dy, 2.5f, 8.5f + dy}), Solid(kAccentDark), s);
        c.Fill(Polygon({12, 5.3f + dy, 19.5f, 8.5f + dy, 12, 11.7f + dy, 4.5f, 8.5f + dy}), Solid(colour), s);
    };
    layer(8, Rgb(0xC9D9EE));
    layer(4, kAccentLight);
    layer(0, kAccent);
}

void NextIcon(Canvas& c, float s) {
    c.Fill(Polygon({4, 4, 16, 12, 4, 20}), Solid(kAccent), s);
    c.Fill(Box(16.5f, 4, 20.5f, 20), Solid(kAccent), s);
}

void InfoIcon(Canvas& c, float s) {
    c.Fill(Circle(12, 12, 10.5f), Solid(kAccentDark), s);
    c.Fill(Circle(12, 12, 9.5f), Vertical(Rgb(0x5B8ED0), kAccent, 2, 22), s);
    c.Fill(Circle(12, 7, 1.9f), Solid(kWhite), s);
    c.Fill(RoundBox(10.3f, 10, 13.7f, 18.5f, 1.2f), Solid(kWhite), s);
}

void PageIcon(Canvas& c, float s) {
    c.Fill(Polygon({4, 1.5f, 15, 1.5f, 20.5f, 7, 20.5f, 22.5f, 4, 22.5f}), Solid(kInk), s);
    c.Fill(Polygon({5.3f, 2.8f, 14.4f, 2.8f, 19.2f, 7.6f, 19.2f, 21.2f, 5.3f, 21.2f}), Solid(kWhite), s);
    c.Fill(Polygon({14.4f, 2.8f, 19.2f, 7.6f, 14.4f, 7.6f}), Solid(Rgb(0xC9CFD8)), s);
    for (float y : {11.0f, 14.5f, 18.0f}) c.Fill(Box(8, y, 16.5f, y + 1.6f), Solid(kAccent), s);
}

void Magnifier(Canvas& c, float s) {
    c.Fill(Stroke(15, 15, 21, 21, 4.2f), Solid(kInk), s);
    c.Fill(Circle(10, 10, 8.2f), Solid(kInk), s);
    c.Fill(Circle(10, 10, 6.0f), Solid(kWhite), s);
}

void ZoomInIcon(Canvas& c, float s) {
    Magnifier(c, s);
    c.Fill(Box(6.2f, 8.8f, 13.8f, 11.2f), Solid(kAccent), s);
    c.Fill(Box(8.8f, 6.2f, 11.2f, 13.8f), Solid(kAccent), s);
}

void ZoomOutIcon(Canvas& c, float s) {
    Magnifier(c, s);
    c.Fill(Box(6.2f, 8.8f, 13.8f, 11.2f), Solid(kAccent), s);
}

void WriteIcon(const std::string& folder, int32_t id, IconDrawing draw) {
    std::vector<Canvas> images;
    for (int32_t size : {32, 24, 16, 12}) {
        Canvas c(size, size);
        draw(c, float(size) / 24.0f);
        images.push_back(std::move(c));
    }
    const std::string path = folder + "/icon" + std::to_string(id) + ".ico";
    Check(WriteIconFile(path, images, 1), path);
}

// --- Cursors: white hands with a dark outline, 32 x 32, hot spot in the palm ---

using HandShape = Shape (*)(float grow);

Shape OpenHand(float g) {
    Shape palm = RoundBox(9 - g, 14 - g, 23 + g, 27 + g, 5 + g);
    for (auto [x, top] : {std::pair{9.5f, 6.0f}, {13.0f, 4.0f}, {16.5f, 4.5f}, {20.0f, 7.0f}})
        palm = Union(palm, RoundBox(x - g, top - g, x + 3.2f + g, 18 + g, 1.6f + g));
    return Union(palm, Stroke(9, 20, 4, 14, 3.4f + 2 * g));
}

Shape ClosedHand(float g) {
    Shape palm = RoundBox(9 - g, 12 - g, 23 + g, 26 + g, 5 + g);
    for (float x : {9.5f, 13.0f, 16.5f, 20.0f}) palm = Union(palm, RoundBox(x - g, 10 - g, x + 3.2f + g, 16 + g, 1.6f + g));
    return Union(palm, Stroke(9, 19, 6, 16, 3.2f + 2 * g));
}

Shape PointingHand(float g) {
    Shape hand = RoundBox(10 - g, 15 - g, 24 + g, 28 + g, 5 + g);
    hand = Union(hand, RoundBox(11 - g, 3 - g, 14.4f + g, 19 + g, 1.7f + g));
    for (float x : {14.5f, 18.0f}) hand = Union(hand, RoundBox(x - g, 13 - g, x + 3.2f + g, 19 + g, 1.6f + g));
    return Union(hand, Stroke(10, 21, 6, 17, 3.2f + 2 * g));
}

void WriteCursor(const std::string& folder, int32_t id, HandShape shape, int32_t hotX, int32_t hotY) {
    Canvas c(32, 32);
    c.Fill(shape(1.1f), Solid(Rgb(0x111111)));
    c.Fill(shape(0.0f), Solid(kWhite));
    const std::string path = folder + "/cursor" + std::to_string(id) + ".cur";
    Check(WriteIconFile(path, {c}, 2, hotX, hotY), path);
}

// --- Sarnwick's own pieces ---

void Panel(Canvas& c, float x0, float y0, float x1, float y1) {
    c.Fill(RoundBox(x0 + 1, y0 + 1, x1 + 1, y1 + 1, 6), Solid(kPanelShadow));
    c.Fill(RoundBox(x0, y0, x1, y1, 6), Solid(kPanelEdge));
    c.Fill(RoundBox(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 5), Solid(kPanel));
}

struct PanelBox {
    float x0, y0, x1, y1;
};

// A dialog's background laid around its controls: panels for its groups, a frame around the preview well, a
// field for the settings name and hairlines across the parameter panel between its groups.
Canvas DialogBackground(const qf::DialogDesign& dialog, int32_t settingsName, std::initializer_list<PanelBox> panels,
                        float hairlineX0, float hairlineX1, std::initializer_list<float> hairlines) {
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

// Sarnwick's panels: the parameters, the settings buttons and emblem, the memory dots, and the preview's
// controls with the settings name, OK and Cancel; hairlines between the style, how edges are found, colour,
// chrome and the rest.
Canvas SarnwickBackground() {
    return DialogBackground(qf::kEdgeDialog, 26,
                            {{4, 4, 300, 352}, {4, 360, 300, 544}, {304, 360, 474, 544}, {478, 390, 862, 544}}, 12,
                            292, {37.0f, 155.0f, 186.0f, 283.0f});
}

// Drellmoor's panels likewise; hairlines between the light, the surface, the source, the melt, unsparkle and
// the glue.
Canvas DrellmoorBackground() {
    return DialogBackground(qf::kEmbossDialog, 26,
                            {{4, 4, 266, 340}, {4, 346, 264, 489}, {270, 331, 430, 489}, {434, 340, 774, 489}}, 12,
                            258, {128.0f, 207.0f, 240.0f, 274.0f, 307.0f});
}

// Quentrel's panels: the three mixers; the colour buttons, switches, lists, settings buttons and emblem; the
// memory dots; the preview's controls with the right-hand sliders, the settings name, OK and Cancel. Hairlines
// between the mixers, between the colour rows and the lists, and above the settings buttons.
Canvas QuentrelBackground() {
    Canvas c = DialogBackground(qf::kPatternDialog, 13,
                                {{4, 4, 302, 402}, {4, 406, 298, 736}, {296, 494, 460, 650}, {462, 494, 830, 736}},
                                12, 290, {147.0f, 271.0f, 515.0f, 590.0f});
    c.Fill(Box(470, 569, 822, 570), Solid(Rgb(0xE2DFD9)));  // between the preview's controls and the sliders
    return c;
}

// The product emblem: an edge traced in white across a blue tile.
Canvas SarnwickEmblem() {
    Canvas c(32, 32, kPanel);
    c.Fill(RoundBox(1, 1, 31, 31, 6), Solid(kAccentDark));
    c.Fill(RoundBox(2, 2, 30, 30, 5), Vertical(Rgb(0x5B8ED0), kAccentDark, 2, 30));
    const float points[] = {5, 22, 10, 13, 14, 19, 19, 9, 23, 16, 27, 11};
    for (int i = 0; i + 3 < 12; i += 2)
        c.Fill(Stroke(points[i], points[i + 1], points[i + 2], points[i + 3], 2.6f), Solid(kWhite));
    c.Fill(Stroke(5, 26, 27, 26, 1.2f), Solid(Colour{1, 1, 1, 0.5f}));
    return c;
}

// Drellmoor's emblem: a wave raised from a copper tile, lit from the top left.
Canvas DrellmoorEmblem() {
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

// Quentrel's emblem: a six-petalled rosette in white on a blue tile.
Canvas QuentrelEmblem() {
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

// --- Lussomer's own pieces ---

// A channel's slider track: the groove runs from the colour at the axis's left end to the one at its right.
Canvas ChannelTrack(Colour left, Colour right) {
    Canvas c(135, 12, kPanel);
    c.Fill(RoundBox(1, 3, 134, 10, 3.0f), Solid(Rgb(0x9C968B)));
    c.Fill(RoundBox(2, 4, 133, 9, 2.5f), [left, right](float x, float) { return Mix(left, right, Clamp01((x - 2) / 131)); });
    return c;
}

// The density's track: a wave whose cycles crowd towards the right, as the tables' do.
Canvas DensityTrack() {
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
Canvas LussomerBackground() {
    Canvas c = DialogBackground(qf::kColorWaveDialog, 13,
                                {{4, 4, 232, 416}, {4, 464, 232, 608}, {238, 322, 396, 470}, {400, 384, 764, 608}},
                                408, 756, {429.0f, 473.0f, 517.0f, 561.0f});
    const Colour channels[3] = {Rgb(0xC8483C), Rgb(0x4C9A4A), Rgb(0x3B66B8)};
    const float groupTops[3] = {7.0f, 148.0f, 290.0f};
    for (int32_t k = 0; k < 3; ++k) c.Fill(RoundBox(10, groupTops[k], 226, groupTops[k] + 2.0f, 1), Solid(channels[k]));
    return c;
}

// The product logo: three waves, red, green and blue, across a dark tile.
Canvas LussomerLogo() {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qf_artgen <output folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string common = out + "/common/art", sarnwick = out + "/sarnwick/art";
    const std::string drellmoor = out + "/drellmoor/art", lussomer = out + "/lussomer/art";
    const std::string quentrel = out + "/quentrel/art";
    MakeFolder(out);
    MakeFolder(out + "/common");
    MakeFolder(common);
    MakeFolder(out + "/sarnwick");
    MakeFolder(sarnwick);
    MakeFolder(out + "/drellmoor");
    MakeFolder(drellmoor);
    MakeFolder(out + "/quentrel");
    MakeFolder(quentrel);
    MakeFolder(out + "/lussomer");
    MakeFolder(lussomer);

    auto bitmap = [](const std::string& path, const Canvas& c) { Check(WriteBmp24(path, c, kPanel), path); };
    bitmap(common + "/slider_track.bmp", SliderTrack());
    bitmap(common + "/slider_thumb.bmp", SliderThumb(14, 10));
    bitmap(common + "/slider_thumb_vertical.bmp", SliderThumb(10, 14));
    bitmap(common + "/dial.bmp", Dial(true));
    bitmap(common + "/dial_disabled.bmp", Dial(false));
    bitmap(common + "/big_dot.bmp", BigDotFrame());
    struct DotArt {
        int32_t id, state;
        bool inUse, pressed;
    };
    const DotArt dots[] = {{203, 0, false, false}, {210, 0, false, true}, {215, 1, true, false},
                           {216, 1, true, true},   {213, 1, false, false}, {214, 1, false, true},
                           {208, 2, true, false},  {212, 2, true, true},   {202, 2, false, false},
                           {211, 2, false, true}};
    for (const DotArt& d : dots) bitmap(common + "/dot" + std::to_string(d.id) + ".bmp", Dot(d.state, d.inUse, d.pressed));

    WriteIcon(common, 5, ZoomInIcon);
    WriteIcon(common, 169, ZoomOutIcon);
    WriteIcon(common, 225, ResetIcon);
    WriteIcon(common, 231, NextIcon);
    WriteIcon(common, 232, LayersIcon);
    WriteIcon(common, 235, InfoIcon);
    WriteIcon(common, 236, PageIcon);
    WriteIcon(common, 237, RandomIcon);
    WriteIcon(common, 240, LoadIcon);
    WriteIcon(common, 241, SaveIcon);
    WriteIcon(common, 242, UndoIcon);
    WriteCursor(common, 107, ClosedHand, 16, 18);
    WriteCursor(common, 108, OpenHand, 16, 18);
    WriteCursor(common, 109, PointingHand, 12, 3);

    const std::string background = sarnwick + "/background.bmp";
    Check(WriteBmp8(background, SarnwickBackground(), kWindow), background);
    bitmap(sarnwick + "/emblem.bmp", SarnwickEmblem());
    const std::string drellmoorBackground = drellmoor + "/background.bmp";
    Check(WriteBmp8(drellmoorBackground, DrellmoorBackground(), kWindow), drellmoorBackground);
    bitmap(drellmoor + "/emblem.bmp", DrellmoorEmblem());

    const std::string quentrelBackground = quentrel + "/background.bmp";
    Check(WriteBmp8(quentrelBackground, QuentrelBackground(), kWindow), quentrelBackground);
    bitmap(quentrel + "/emblem.bmp", QuentrelEmblem());
    bitmap(quentrel + "/slider_track_first.bmp", SliderTrackTinted());

    // Lussomer's tracks run between the ends its axis labels name: cyan to red, magenta to green, yellow to blue.
    bitmap(lussomer + "/track_red.bmp", ChannelTrack(Rgb(0x3FC7D0), Rgb(0xD8413A)));
    bitmap(lussomer + "/track_green.bmp", ChannelTrack(Rgb(0xC84AB8), Rgb(0x45A845)));
    bitmap(lussomer + "/track_blue.bmp", ChannelTrack(Rgb(0xE8C53A), Rgb(0x3A62C8)));
    bitmap(lussomer + "/track_density.bmp", DensityTrack());
    bitmap(lussomer + "/logo.bmp", LussomerLogo());
    WriteIcon(lussomer, 243, SaveIcon);
    const std::string lussomerBackground = lussomer + "/background.bmp";
    Check(WriteBmp8(lussomerBackground, LussomerBackground(), kWindow), lussomerBackground);
    return gFailed ? 1 : 0;
}
