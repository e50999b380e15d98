// The arithmetic of the painted controls, as plain functions of rectangles, points and values: slider thumb
// and drag, dial hand and angle, light ball, level bar, text placement, colour conversion, the preview's
// origin in its well, the zoom buttons and the memory-dot bitmaps. All rectangles are dialog client pixels
// with right and bottom exclusive; every division is integer and truncates toward zero.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

struct ClientPoint {
    int32_t x, y;
};

inline bool PointInClientRect(const ClientRect& r, ClientPoint p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// --- Sliders: a horizontal track with a 14-pixel thumb, or a vertical one when taller than wide. ---

constexpr int32_t kSliderThumbBitmap = 120;
constexpr int32_t kSliderThumbVerticalBitmap = 121;
// The drag reads the pointer this far left of where it is, so the thumb follows its own middle.
constexpr int32_t kSliderPointerShift = 4;

bool SliderIsVertical(const ClientRect& r);
// The span a value moves over: maximum - minimum, at least 1.
int32_t SliderRange(int32_t minimum, int32_t maximum);
// The thumb's top-left corner for a value (limited to the range, so no thumb leaves its track).
ClientPoint SliderThumbOrigin(const ClientRect& r, int32_t value, int32_t minimum, int32_t maximum);
// The value under a drag point (already shifted by kSliderPointerShift), limited to the range.
int32_t SliderValueAtPoint(const ClientRect& r, ClientPoint p, int32_t minimum, int32_t maximum);

// --- Angle dial: 0 degrees points up, angles grow clockwise. ---

constexpr int32_t kDialBitmapEnabled = 110;
constexpr int32_t kDialBitmapDisabled = 109;

struct DialHand {
    ClientPoint centre, end;
};
DialHand AngleDialHand(const ClientRect& r, int32_t degrees);
// Whole degrees 0..359 of a point around the item's centre; an oval item behaves like a circle.
int32_t AngleFromPoint(const Rect16& r, int32_t h, int32_t v);

// --- Light ball: a light direction drawn as a line from near the centre to the light's place. ---

struct LightLine {
    ClientPoint start, end;
    bool inFront;  // z >= 0
};
LightLine LightBallLine(const ClientRect& r, float x, float y, float z);
// The unit light vector a drag point gives: inside the 33-pixel radius a light in front of the ball, outside
// it a light at the rim; with ctrl held the light points straight out.
void LightVectorFromPoint(const ClientRect& r, ClientPoint p, bool ctrlHeld, float vector[3]);

// --- Level bar: 0..100, values outside limited. ---

// Width of the black part inside a frame whose inner width is given.
int32_t LevelBarFillWidth(int32_t innerWidth, int32_t value);

// --- Text ---

enum TextAlignment : int32_t { kTextLeft = 0, kTextCentred = 1, kTextRight = 2 };
// A label entry's minimum field: 1 left, 0 right, anything else centred.
TextAlignment TextAlignmentOfLabel(int32_t labelMinimum);
// Where a text of the given width starts in a rectangle: a 14-pixel line centred in the rectangle less two
// pixels at the bottom, moved down by the offset, and placed by the alignment.
ClientPoint TextOrigin(const ClientRect& r, TextAlignment alignment, int32_t textWidth, int32_t verticalOffset);

// --- Colours: the host's 16-bit channels and the window system's 0x00BBGGRR. ---

uint32_t Rgb16ToColorref(RGBColor16 c);
RGBColor16 ColorrefToRgb16(uint32_t colorref);

// --- Preview well and zoom ---

// The top-left corner that centres a w x h image in an item.
ClientPoint CenteredImageOrigin(const ClientRect& item, int32_t width, int32_t height);

struct ZoomButtonStates {
    bool zoomIn, zoomOut, zoomToFull;
};
// Zoom in needs a factor above 1, zoom out one below the largest level; nothing zooms on a host that cannot
// sample.
ZoomButtonStates ZoomButtonsFor(int32_t factor, int32_t maximalLevel, bool hostCannotSample);
// The 100 % button's caption: 100 / factor as "%d%%" ("50%" at 2, "33%" at 3); a factor below 1 counts as 1.
void ZoomCaption(int32_t factor, char* out, int32_t capacity);

// --- Memory dots ---

constexpr int32_t kBigDotFrameBitmap = 217;
// The dot bitmap of a state (0 empty, 1 filled, 2 current), its in-use flag and the pressed look.
int32_t DotBitmapForState(int32_t state, bool inUse, bool pressed);

}  // namespace qf
