// Draws the dialog art every plug-in's dialog uses (slider track and thumbs, the angle dial, the memory dots
// and the big dot's frame, the icons of the icon buttons, the hand cursors); each plug-in's own pieces are
// drawn with its other pictures by the resource generator:
//   qf_artgen <output folder>   ->   <output folder>/common/art/*
// Built for the build machine in both builds, like the PiPL generator.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "resources/common/art_canvas.h"
#include "resources/common/dialog_art.h"

namespace {

using namespace qf::art;

// Set by Check when any write fails; main reads it only at the end, so one failed file does not
// stop the rest from being written.
bool gFailed = false;

// Every write in main reports through here: the path goes to stderr and gFailed is set, but
// drawing and writing go on.
void Check(bool ok, const std::string& path) {
    if (!ok) {
        std::fprintf(stderr, "qf_artgen: cannot write %s\n", path.c_str());
        gFailed = true;
    }
}

// The result of mkdir is ignored, so a folder that already exists is fine; a folder that could not
// be made shows up later as failed writes of the files inside it.
void MakeFolder(const std::string& path) { mkdir(path.c_str(), 0755); }

// --- Controls ---

Canvas SliderThumb(int32_t w, int32_t h) {
    Canvas c(w, h);
    // Three layers, each drawn over the last: a dark rounded outline of the full size, a gradient
    // body inset by one pixel, then a translucent white band from y 1.5 to 3.5 as a highlight.
    // main calls it as 14 x 10 and as 10 x 14 for the horizontal and vertical thumbs.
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
    // The shadow is the rim's circle moved by (0.6, 0.8) and drawn first, so the rim covers all of
    // it but a sliver at the lower right.
    c.Fill(Circle(cx + 0.6f, cy + 0.8f, 25.5f), Solid(kPanelShadow));
    c.Fill(Circle(cx, cy, 25.5f), Solid(rim));
    c.Fill(Circle(cx, cy, 24.5f), enabled ? Vertical(kWhite, Rgb(0xE9E6E0), 3, 52) : Solid(Rgb(0xEEECE8)));
    // Twelve ticks 30 degrees apart, measured clockwise from the top (x uses sin, y uses -cos);
    // 57.29578 is degrees per radian. Ticks 0, 3, 6 and 9 are longer and thicker. Example: i = 3
    // gives a = 90 degrees and a tick from (44, 27.5) to (49, 27.5).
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
    // State 0 is a ring: a circle of radius 4.4 covered by one of 3.3 in the panel colour (a pale
    // grey when pressed); inUse plays no part here.
    if (state == 0) {
        c.Fill(Circle(cx, cy, 4.4f), Solid(pressed ? Rgb(0x8A857B) : Rgb(0xADA89F)));
        c.Fill(Circle(cx, cy, 3.3f), Solid(pressed ? Rgb(0xDAD6CF) : kPanel));
        return c;
    }
    Colour fill = inUse ? kAccent : kAccentLight;
    if (pressed) fill = Mix(fill, Rgb(0x0B1F3A), 0.35f);
    // For state 2 an amber disc of radius 5 goes down first and the fill shrinks to 3.6, leaving
    // an amber ring 1.4 wide; states other than 0 and 2 fill to 4.4.
    if (state == 2) c.Fill(Circle(cx, cy, 5.0f), Solid(kAmber));
    c.Fill(Circle(cx, cy, state == 2 ? 3.6f : 4.4f), Solid(fill));
    c.Fill(Circle(cx - 1.2f, cy - 1.3f, 1.2f), Solid(Colour{1, 1, 1, 0.55f}));
    return c;
}

// The big dot's frame: the thumbnail fills the 88 x 88 square at (4, 4).
Canvas BigDotFrame() {
    Canvas c(96, 96, kPanel);
    // Drawn back to front: a shadow one pixel down and right, the grey border, a light inner box,
    // then the white square the thumbnail covers.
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

void LoadIcon(Canvas& c, float s) {
    const Colour back = Rgb(0xC98A22), body = Rgb(0xF0B850);
    c.Fill(RoundBox(2, 4.5f, 10.5f, 9, 1.5f), Solid(back), s);
    c.Fill(RoundBox(2, 6.5f, 21, 20, 1.5f), Solid(back), s);
    c.Fill(Polygon({5.5f, 10, 23, 10, 20.5f, 20, 2, 20}), Vertical(Rgb(0xF7CE78), body, 10, 20), s);
}

void RandomIcon(Canvas& c, float s) {
    c.Fill(RoundBox(3, 3, 21, 21, 4.5f), Solid(kInk), s);
    c.Fill(RoundBox(4.3f, 4.3f, 19.7f, 19.7f, 3.4f), Vertical(kWhite, Rgb(0xE4E8EE), 4, 20), s);
    // Five dots placed as on the five-face of a die.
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
    // Each layer is a dark diamond with a smaller coloured diamond inside; dy moves it down.
    // Layers are drawn lowest first (dy 8, 4, 0) so each higher one covers the one beneath.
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
    // The handle goes down first; the dark ring then covers its inner end and the white lens is
    // drawn last.
    c.Fill(Stroke(15, 15, 21, 21, 4.2f), Solid(kInk), s);
    c.Fill(Circle(10, 10, 8.2f), Solid(kInk), s);
    c.Fill(Circle(10, 10, 6.0f), Solid(kWhite), s);
}

void ZoomInIcon(Canvas& c, float s) {
    Magnifier(c, s);
    // Both bars span 6.2 to 13.8, crossing on the lens centre (10, 10); ZoomOutIcon draws only the
    // horizontal one.
    c.Fill(Box(6.2f, 8.8f, 13.8f, 11.2f), Solid(kAccent), s);
    c.Fill(Box(8.8f, 6.2f, 11.2f, 13.8f), Solid(kAccent), s);
}

void ZoomOutIcon(Canvas& c, float s) {
    Magnifier(c, s);
    c.Fill(Box(6.2f, 8.8f, 13.8f, 11.2f), Solid(kAccent), s);
}

void WriteCommonIcon(const std::string& folder, int32_t id, IconDrawing draw) {
    // Example: id 5 gives "<folder>/icon5.ico".
    const std::string path = folder + "/icon" + std::to_string(id) + ".ico";
    Check(WriteIcon(path, draw), path);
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
    // The index finger alone reaches up to y 3; main puts this cursor's hot spot at (12, 3),
    // inside that fingertip.
    hand = Union(hand, RoundBox(11 - g, 3 - g, 14.4f + g, 19 + g, 1.7f + g));
    for (float x : {14.5f, 18.0f}) hand = Union(hand, RoundBox(x - g, 13 - g, x + 3.2f + g, 19 + g, 1.6f + g));
    return Union(hand, Stroke(10, 21, 6, 17, 3.2f + 2 * g));
}

void WriteCursor(const std::string& folder, int32_t id, HandShape shape, int32_t hotX, int32_t hotY) {
    Canvas c(32, 32);
    // The hand grown by 1.1 is filled dark first and the ungrown hand in white over it, leaving a
    // dark outline about 1.1 wide.
    c.Fill(shape(1.1f), Solid(Rgb(0x111111)));
    c.Fill(shape(0.0f), Solid(kWhite));
    const std::string path = folder + "/cursor" + std::to_string(id) + ".cur";
    Check(WriteIconFile(path, {c}, 2, hotX, hotY), path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qf_artgen <output folder>\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string common = out + "/common/art";
    // Folders are made from the outside in, one level per call.
    MakeFolder(out);
    MakeFolder(out + "/common");
    MakeFolder(common);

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
    // Each entry pairs a resource id with a look: state 0 pressed or not, and states 1 and 2 each
    // in all four combinations of inUse and pressed. Example: dot208 is current, in use and not
    // pressed.
    const DotArt dots[] = {{203, 0, false, false}, {210, 0, false, true}, {215, 1, true, false},
                           {216, 1, true, true},   {213, 1, false, false}, {214, 1, false, true},
                           {208, 2, true, false},  {212, 2, true, true},   {202, 2, false, false},
                           {211, 2, false, true}};
    for (const DotArt& d : dots) bitmap(common + "/dot" + std::to_string(d.id) + ".bmp", Dot(d.state, d.inUse, d.pressed));

    WriteCommonIcon(common, 5, ZoomInIcon);
    WriteCommonIcon(common, 169, ZoomOutIcon);
    WriteCommonIcon(common, 225, ResetIcon);
    WriteCommonIcon(common, 231, NextIcon);
    WriteCommonIcon(common, 232, LayersIcon);
    WriteCommonIcon(common, 235, InfoIcon);
    WriteCommonIcon(common, 236, PageIcon);
    WriteCommonIcon(common, 237, RandomIcon);
    WriteCommonIcon(common, 240, LoadIcon);
    WriteCommonIcon(common, 241, SaveIcon);
    WriteCommonIcon(common, 242, UndoIcon);
    // The open and closed hands share a hot spot at (16, 18), inside both palms.
    WriteCursor(common, 107, ClosedHand, 16, 18);
    WriteCursor(common, 108, OpenHand, 16, 18);
    WriteCursor(common, 109, PointingHand, 12, 3);

    // Exit code 1 means at least one file could not be written; 2 is kept for wrong usage.
    return gFailed ? 1 : 0;
}
