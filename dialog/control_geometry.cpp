/*
 * Converts between control values and client pixels for the painted controls, using fixed offsets
 * from each control's top-left corner. Slider thumb placement and drag reading are inverses over
 * the same travel, and both go through ScaledSpan so the products stay in 64 bits. Dial and
 * light-ball drawing take angles or vectors to points, and AngleFromPoint and LightVectorFromPoint
 * take points back. Every function is independent of the others and keeps no state.
 */
#include "dialog/control_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qf {

namespace {

// Products of pixel spans and value ranges in 64 bits, divided as the window system's integers divide.
int32_t ScaledSpan(int64_t a, int64_t b, int64_t divisor) {
    // A divisor of zero or less is treated as 1 rather than dividing by it. The quotient is
    // clamped into 32 bits, so ScaledSpan(50, 100, 100) gives 50 and huge products stop at
    // INT32_MAX.
    if (divisor <= 0) divisor = 1;
    return int32_t(std::clamp<int64_t>(a * b / divisor, INT32_MIN, INT32_MAX));
}

int32_t Trunc(double v) { return int32_t(v); }

}  // namespace

// A square rectangle counts as horizontal.
bool SliderIsVertical(const ClientRect& r) { return r.bottom - r.top > r.right - r.left; }

int32_t SliderRange(int32_t minimum, int32_t maximum) {
    // The subtraction is done in 64 bits so a range like INT32_MIN..INT32_MAX clamps instead of
    // overflowing. An empty or reversed range becomes 1, which keeps it usable as a divisor.
    return int32_t(std::clamp<int64_t>(int64_t(maximum) - minimum, 1, INT32_MAX));
}

// Horizontal travel is the width less one border pixel and the 14-pixel thumb. For a rect from 0
// to 115 and values 0..100, value 50 gives travel 100 and x = 1 + 50·100/100 = 51. A vertical
// thumb starts at the bottom and rises as the value grows.
ClientPoint SliderThumbOrigin(const ClientRect& r, int32_t value, int32_t minimum, int32_t maximum) {
    const int32_t range = SliderRange(minimum, maximum);
    const int64_t offset = std::clamp<int64_t>(int64_t(value) - minimum, 0, range);
    if (SliderIsVertical(r)) {
        const int32_t travel = std::max((r.bottom - 14) - r.top - 1, 0);
        return {r.left + 1, (r.bottom - 14) - ScaledSpan(offset, travel, range)};
    }
    const int32_t travel = std::max(r.right - (r.left + 1) - 14, 0);
    return {r.left + 1 + ScaledSpan(offset, travel, range), r.top + 1};
}

int32_t SliderValueAtPoint(const ClientRect& r, ClientPoint p, int32_t minimum, int32_t maximum) {
    const int32_t range = SliderRange(minimum, maximum);
    int64_t v;
    if (SliderIsVertical(r))
        v = int64_t(maximum) - ScaledSpan(int64_t(p.y) - (r.top + 1), range, int64_t(r.bottom) - (r.top + 1) - 11);
    else
        v = ScaledSpan(int64_t(p.x) - (r.left + 1), range, int64_t(r.right) - (r.left + 1) - 13) + int64_t(minimum);
    // The lower bound is min(minimum, maximum) so std::clamp never gets a low bound above its high
    // bound when the range is reversed.
    return int32_t(std::clamp<int64_t>(v, std::min(minimum, maximum), maximum));
}

DialHand AngleDialHand(const ClientRect& r, int32_t degrees) {
    // Dividing by about 57.3 turns degrees into radians. The hand is 24 pixels long from a centre
    // fixed at (26, 27). At 90 degrees the end is (26 + 24, 27 - 0), pointing right; at 0 degrees
    // it is (26, 3), pointing up.
    const double a = degrees / 57.295779524;
    DialHand hand;
    hand.centre = {r.left + 26, r.top + 27};
    hand.end = {r.left + 26 - Trunc(-24.0 * std::sin(a)), r.top + 27 - Trunc(24.0 * std::cos(a))};
    return hand;
}

int32_t AngleFromPoint(const Rect16& r, int32_t h, int32_t v) {
    const int32_t cx = (int32_t(r.left) + r.right) / 2;
    const int32_t cy = (int32_t(r.top) + r.bottom) / 2;
    // The vertical offset is scaled by the width and the horizontal offset by the height, so both
    // share one scale and an oval reads like a circle.
    const int64_t a = int64_t(v - cy) * (int32_t(r.right) - r.left);
    const int64_t b = int64_t(h - cx) * (int32_t(r.bottom) - r.top);
    if (a == 0) return b > 0 ? 90 : (b < 0 ? 270 : 0);
    double d = double(std::atan(float(b) / float(-a))) * 57.29577951308232;
    // The atan term is measured from straight up, so a point below the centre (a > 0) needs 180
    // added. A point down and to the left reads 45 + 180 = 225. A point up and to the left reads
    // -45, which wraps to 315.
    if (a > 0) d += 180.0;
    int32_t result = Trunc(d);
    if (result < 0) result += 360;
    return result;
}

LightLine LightBallLine(const ClientRect& r, float x, float y, float z) {
    LightLine line;
    // The end lies 33·x, 33·y from the centre (42, 41); the start lies about a third of that from
    // (41, 40). For x = 1 the end is at left + 75 and the start at left + 41 + Trunc(33.5 / 2.9) =
    // left + 52.
    line.end = {r.left + 42 - Trunc(-33.0f * x), r.top + 41 - Trunc(-33.0f * y)};
    line.start = {r.left + 41 - Trunc((33.0f * x + 0.5) / -2.9), r.top + 40 - Trunc((33.0f * y + 0.5) / -2.9)};
    line.inFront = z >= 0;
    return line;
}

void LightVectorFromPoint(const ClientRect& r, ClientPoint p, bool ctrlHeld, float vector[3]) {
    const float dx = float(p.x - r.left - 43);
    const float dy = float(p.y - r.top - 41);
    // Inside the 33-pixel radius the offset is divided by 33 and z takes up the rest. Outside it
    // the offset is divided by its own length, so x² + y² = 1 and z = 0. The final normalising
    // absorbs float rounding. For example dx = 33, dy = 0 gives (1, 0, 0).
    const float d = std::max(33.0f, std::sqrt(dx * dx + dy * dy));
    float x = dx / d, y = dy / d;
    if (ctrlHeld) x = y = 0.0f;
    float z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
}

int32_t LevelBarFillWidth(int32_t innerWidth, int32_t value) {
    // For an inner width of 80 and a value of 50, the fill is 40 pixels.
    return ScaledSpan(std::max(innerWidth, 0), std::clamp(value, 0, 100), 100);
}

TextAlignment TextAlignmentOfLabel(int32_t labelMinimum) {
    if (labelMinimum == 1) return kTextLeft;
    if (labelMinimum == 0) return kTextRight;
    return kTextCentred;
}

ClientPoint TextOrigin(const ClientRect& r, TextAlignment alignment, int32_t textWidth, int32_t verticalOffset) {
    const int32_t bottom = r.bottom - 2;
    // With top 10, bottom 30 and offset 0, the line's top is 10 + (28 - 10 - 14)/2 = 12. A text
    // wider than the rectangle makes the slack negative, so right or centred text starts left of
    // r.left.
    const int32_t top = r.top + verticalOffset + (bottom - r.top - 14) / 2;
    const int32_t slack = (r.right - r.left) - textWidth;
    int32_t left = r.left;
    if (alignment == kTextRight) left += slack;
    if (alignment == kTextCentred) left += slack / 2;
    return {left, top};
}

uint32_t Rgb16ToColorref(RGBColor16 c) {
    // Only the high byte of each 16-bit channel is kept.
    return uint32_t(c.red >> 8) | (uint32_t(c.green >> 8) << 8) | (uint32_t(c.blue >> 8) << 16);
}

RGBColor16 ColorrefToRgb16(uint32_t colorref) {
    // A byte times 256 gives 0xFF00 for 0xFF, not 0xFFFF; converting back to a colorref returns
    // the same bytes.
    return RGBColor16{uint16_t((colorref & 0xFF) * 256), uint16_t(((colorref >> 8) & 0xFF) * 256),
                      uint16_t(((colorref >> 16) & 0xFF) * 256)};
}

ClientPoint CenteredImageOrigin(const ClientRect& item, int32_t width, int32_t height) {
    // The result is left of or above the item when the image is larger than it.
    return {(item.left + item.right - width) / 2, (item.top + item.bottom - height) / 2};
}

ZoomButtonStates ZoomButtonsFor(int32_t factor, int32_t maximalLevel, bool hostCannotSample) {
    if (hostCannotSample) return {false, false, false};
    // Zoom to full is off only when both the factor and the largest level are 1.
    return {factor > 1, factor < maximalLevel, !(maximalLevel == 1 && factor == 1)};
}

void ZoomCaption(int32_t factor, char* out, int32_t capacity) {
    if (capacity <= 0) return;
    std::snprintf(out, size_t(capacity), "%d%%", 100 / std::max(factor, 1));
}

int32_t DotBitmapForState(int32_t state, bool inUse, bool pressed) {
    if (state == 1) return inUse ? (pressed ? 216 : 215) : (pressed ? 214 : 213);
    if (state == 2) return inUse ? (pressed ? 212 : 208) : (pressed ? 211 : 202);
    // Any state other than 1 or 2 is drawn as empty whatever the in-use flag says.
    return pressed ? 210 : 203;
}

}  // namespace qf
