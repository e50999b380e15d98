// The arithmetic of the painted controls: slider thumb and drag, dial angle and hand, light ball, level bar,
// text placement, colours, zoom and memory-dot bitmaps, including layouts too small to divide by.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dialog/control_geometry.h"

namespace qf {
namespace {

TEST(SliderGeometry, ThumbAndDragOverTheTrack) {
    const ClientRect r{10, 5, 124, 17};  // 114 wide
    struct Case {
        int32_t value, expectedX;
    };
    for (const Case& c : {Case{0, 11}, Case{100, 11 + 99}, Case{50, 11 + 49}, Case{150, 11 + 99}, Case{-20, 11}}) {
        SCOPED_TRACE(c.value);
        const ClientPoint thumb = SliderThumbOrigin(r, c.value, 0, 100);
        EXPECT_EQ(thumb.x, c.expectedX);
        EXPECT_EQ(thumb.y, 6);
    }
    // The drag reads the pointer 4 pixels to the left; the right end and beyond give the maximum.
    struct Drag {
        int32_t pointerX, expected;
    };
    for (const Drag& d : {Drag{123, 100}, Drag{400, 100}, Drag{15, 0}, Drag{-50, 0}, Drag{15 + 50, 50}}) {
        SCOPED_TRACE(d.pointerX);
        EXPECT_EQ(SliderValueAtPoint(r, ClientPoint{d.pointerX - kSliderPointerShift, 10}, 0, 100), d.expected);
    }
    // A range that does not start at 0.
    EXPECT_EQ(SliderValueAtPoint(r, ClientPoint{11 + 50, 10}, 20, 70), 45);
    EXPECT_EQ(SliderThumbOrigin(r, 45, 20, 70).x, 11 + 49);
}

TEST(SliderGeometry, VerticalSlidersRunFromTheBottomUp) {
    const ClientRect r{0, 0, 12, 115};
    ASSERT_TRUE(SliderIsVertical(r));
    EXPECT_EQ(SliderThumbOrigin(r, 0, 0, 100).y, 101);
    EXPECT_EQ(SliderThumbOrigin(r, 100, 0, 100).y, 101 - 100);
    EXPECT_EQ(SliderThumbOrigin(r, 0, 0, 100).x, 1);
    EXPECT_EQ(SliderValueAtPoint(r, ClientPoint{5, 1}, 0, 100), 100);
    EXPECT_EQ(SliderValueAtPoint(r, ClientPoint{5, 200}, 0, 100), 0);
}

TEST(SliderGeometry, DegenerateLayoutsNeitherDivideByZeroNorLeaveTheRange) {
    const ClientRect rects[] = {{0, 0, 0, 0}, {5, 5, 5, 30}, {0, 0, 14, 12}, {0, 0, 15, 12}, {0, 0, 3, 1},
                                {0, 0, 12, 12}, {40, 0, 10, 12}};
    struct Range {
        int32_t minimum, maximum;
    };
    for (const ClientRect& r : rects) {
        for (const Range& range : {Range{0, 100}, Range{7, 7}, Range{9, 3}, Range{INT32_MIN, INT32_MAX}}) {
            SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.right) + " " + std::to_string(range.minimum));
            EXPECT_GE(SliderRange(range.minimum, range.maximum), 1);
            for (int32_t x : {-1000, 0, 7, 1000}) {
                const int32_t v = SliderValueAtPoint(r, ClientPoint{x, x}, range.minimum, range.maximum);
                EXPECT_LE(v, range.maximum);
            }
            const ClientPoint thumb = SliderThumbOrigin(r, range.maximum, range.minimum, range.maximum);
            if (!SliderIsVertical(r)) EXPECT_GE(thumb.x, r.left + 1);
        }
    }
}

TEST(DialGeometry, AnglesAroundTheCentre) {
    const Rect16 r{0, 0, 54, 54};  // top, left, bottom, right; centre (27, 27)
    struct Case {
        int32_t h, v, degrees;
    };
    const Case cases[] = {
        {50, 27, 90}, {27, 50, 180}, {10, 10, 315}, {27, 3, 0}, {3, 27, 270}, {27, 27, 0}, {40, 14, 45}, {14, 40, 225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
        EXPECT_EQ(AngleFromPoint(r, c.h, c.v), c.degrees);
    }
    // An oval item weighs each offset by the other side, so it behaves like a circle.
    const Rect16 oval{0, 0, 20, 80};  // centre (40, 10)
    EXPECT_EQ(AngleFromPoint(oval, 80, 0), 45);
    // An item without width or height answers without dividing by zero.
    EXPECT_EQ(AngleFromPoint(Rect16{5, 5, 5, 5}, 9, 9), 0);
    for (int32_t degrees = 0; degrees < 360; ++degrees) {
        const float a = float(degrees) / 57.29578f;
        const int32_t got = AngleFromPoint(r, 27 + int32_t(std::lround(1000 * std::sin(a))),
                                           27 - int32_t(std::lround(1000 * std::cos(a))));
        EXPECT_TRUE(got >= 0 && got <= 359);
        EXPECT_LE(std::abs(got - degrees) % 359, 1) << degrees;
    }
}

TEST(DialGeometry, HandPointsUpAtZeroAndTurnsClockwise) {
    const ClientRect r{100, 200, 154, 254};
    const DialHand up = AngleDialHand(r, 0);
    EXPECT_EQ(up.centre.x, 126);
    EXPECT_EQ(up.centre.y, 227);
    EXPECT_EQ(up.end.x, 126);
    EXPECT_EQ(up.end.y, 227 - 24);
    // 24 sin 45 degrees is 16.97: the hand's ends are truncated toward the centre.
    const DialHand upRight = AngleDialHand(r, 45);
    EXPECT_EQ(upRight.end.x, 126 + 16);
    EXPECT_EQ(upRight.end.y, 227 - 16);
    const DialHand downRight = AngleDialHand(r, 135);
    EXPECT_EQ(downRight.end.x, 126 + 16);
    EXPECT_EQ(downRight.end.y, 227 + 16);
    const DialHand downLeft = AngleDialHand(r, 225);
    EXPECT_EQ(downLeft.end.x, 126 - 16);
    EXPECT_EQ(downLeft.end.y, 227 + 16);
}

TEST(LightBallGeometry, LinesAndDraggedVectors) {
    const ClientRect r{10, 20, 96, 102};
    float v[3];
    // With ctrl held the light points straight out: a one-pixel stub.
    LightVectorFromPoint(r, ClientPoint{80, 90}, true, v);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
    EXPECT_FLOAT_EQ(v[1], 0.0f);
    EXPECT_FLOAT_EQ(v[2], 1.0f);
    const LightLine stub = LightBallLine(r, v[0], v[1], v[2]);
    EXPECT_EQ(stub.start.x, 51);
    EXPECT_EQ(stub.start.y, 60);
    EXPECT_EQ(stub.end.x, 52);
    EXPECT_EQ(stub.end.y, 61);
    EXPECT_TRUE(stub.inFront);
    // Outside the 33-pixel radius the light lies on the rim.
    LightVectorFromPoint(r, ClientPoint{10 + 43 + 100, 20 + 41}, false, v);
    EXPECT_FLOAT_EQ(v[0], 1.0f);
    EXPECT_NEAR(v[2], 0.0f, 1e-6);
    // Inside it the vector has unit length with the light in front.
    LightVectorFromPoint(r, ClientPoint{10 + 43 + 10, 20 + 41 - 10}, false, v);
    EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-5);
    EXPECT_GT(v[2], 0.0f);
    EXPECT_FALSE(LightBallLine(r, 0.5f, 0.5f, -0.7f).inFront);
}

TEST(LevelBarGeometry, ValuesOutsideAreLimited) {
    EXPECT_EQ(LevelBarFillWidth(100, 150), 100);
    EXPECT_EQ(LevelBarFillWidth(100, -5), 0);
    EXPECT_EQ(LevelBarFillWidth(80, 50), 40);
    EXPECT_EQ(LevelBarFillWidth(-3, 50), 0);
}

TEST(TextPlacement, AlignmentAndTheFourteenPixelLine) {
    struct Case {
        TextAlignment alignment;
        int32_t left;
    };
    const ClientRect r{10, 30, 110, 50};  // 100 wide, 20 high
    for (const Case& c : {Case{kTextRight, 50}, Case{kTextCentred, 30}, Case{kTextLeft, 10}}) {
        const ClientPoint at = TextOrigin(r, c.alignment, 60, -2);
        EXPECT_EQ(at.x, c.left);
        EXPECT_EQ(at.y, 30);  // up 2 by the offset, down 2 to centre the line
    }
    EXPECT_EQ(TextAlignmentOfLabel(1), kTextLeft);
    EXPECT_EQ(TextAlignmentOfLabel(0), kTextRight);
    EXPECT_EQ(TextAlignmentOfLabel(2), kTextCentred);
    EXPECT_EQ(TextAlignmentOfLabel(-7), kTextCentred);
    // Text wider than its rectangle starts left of it when right-aligned.
    EXPECT_EQ(TextOrigin(r, kTextRight, 130, 0).x, -20);
    // A short item moves the line up by a truncated half.
    EXPECT_EQ(TextOrigin(ClientRect{0, 0, 10, 11}, kTextLeft, 4, 0).y, -2);
}

TEST(Colours, SixteenBitChannelsAndWindowColours) {
    EXPECT_EQ(Rgb16ToColorref(RGBColor16{0x1234, 0xABCD, 0xFF00}), 0x00FFAB12u);
    const RGBColor16 back = ColorrefToRgb16(0x00FFAB12);
    EXPECT_EQ(back.red, 0x1200);
    EXPECT_EQ(back.green, 0xAB00);
    EXPECT_EQ(back.blue, 0xFF00);
}

TEST(PreviewGeometry, ImagesCentreInTheirItem) {
    const ClientPoint at = CenteredImageOrigin(ClientRect{326, 2, 848, 383}, 400, 300);
    EXPECT_EQ(at.x, (326 + 848 - 400) / 2);
    EXPECT_EQ(at.y, (2 + 383 - 300) / 2);
}

TEST(ZoomButtons, StatesAndCaptions) {
    struct Case {
        int32_t factor, maximal;
        bool cannotSample;
        ZoomButtonStates states;
        const char* caption;
    };
    const Case cases[] = {
        {3, 3, false, {true, false, true}, "33%"},  {1, 3, false, {false, true, true}, "100%"},
        {2, 3, false, {true, true, true}, "50%"},   {1, 1, false, {false, false, false}, "100%"},
        {2, 4, true, {false, false, false}, "50%"}, {0, 3, false, {false, true, true}, "100%"},
        {-4, 3, false, {false, true, true}, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        const ZoomButtonStates s = ZoomButtonsFor(c.factor, c.maximal, c.cannotSample);
        EXPECT_EQ(s.zoomIn, c.states.zoomIn);
        EXPECT_EQ(s.zoomOut, c.states.zoomOut);
        EXPECT_EQ(s.zoomToFull, c.states.zoomToFull);
        char caption[16];
        ZoomCaption(c.factor, caption, int32_t(sizeof caption));
        EXPECT_STREQ(caption, c.caption);
    }
}

TEST(MemoryDotArt, BitmapByStateUseAndPress) {
    struct Case {
        int32_t state;
        bool inUse;
        int32_t normal, pressed;
    };
    const Case cases[] = {{0, false, 203, 210}, {0, true, 203, 210}, {1, true, 215, 216},
                          {1, false, 213, 214}, {2, true, 208, 212}, {2, false, 202, 211}};
    for (const Case& c : cases) {
        EXPECT_EQ(DotBitmapForState(c.state, c.inUse, false), c.normal);
        EXPECT_EQ(DotBitmapForState(c.state, c.inUse, true), c.pressed);
    }
}

}  // namespace
}  // namespace qf
