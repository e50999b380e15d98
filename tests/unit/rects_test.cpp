/*
 * Tests the Rect16 helpers that intersect, clip, scale, centre, move and fit rectangles and test
 * points against them, then the host requests that fill the host record's input, output and mask
 * rectangles for one strip, for a preview and for a choice of sampling factor. Rectangles are
 * written {top, left, bottom, right}, and intersection treats bottom and right as exclusive. In
 * the ShellFixture the filter rectangle is top 10, left 20, bottom 110, right 220, so many
 * expected values are that rectangle plus an offset. The globals' mask rows are relative to the
 * filter top, with an inclusive bottom.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ground/rects.h"
#include "shell_test_support.h"

namespace qf {
namespace {

// Same lets literal rectangles be passed to RectEqual, which takes pointers.
bool Same(const Rect16& a, const Rect16& b) { return RectEqual(&a, &b); }

TEST(Rect16, TouchingRectanglesDoNotIntersect) {
    Rect16 a{0, 0, 10, 10}, b{0, 10, 10, 20}, d{1, 1, 1, 1};
    // a covers columns 0..10 and b covers 10..20; sharing the edge at column 10 is not an overlap,
    // and the failed call overwrites d with all zeros.
    EXPECT_FALSE(RectIntersect(&a, &b, &d));
    EXPECT_TRUE(Same(d, Rect16{0, 0, 0, 0}));
    Rect16 c{5, 5, 20, 20};
    EXPECT_TRUE(RectIntersect(&a, &c, &d));
    // The overlap is rows 5..10 and columns 5..10.
    EXPECT_TRUE(Same(d, Rect16{5, 5, 10, 10}));
}

TEST(Rect16, ClipOutsideBoundsGivesAnEmptyInvertedRectangle) {
    Rect16 r{50, 50, 60, 60}, bounds{0, 0, 10, 10};
    RectClip(&r, &bounds);
    EXPECT_TRUE(RectIsEmpty(&r));
    // A rectangle wholly outside the bounds is clipped to top past bottom, and RectIsEmpty must
    // accept that inverted form.
    EXPECT_GT(r.top, r.bottom);
}

TEST(Rect16, ScaleTruncatesTowardZeroAndTreatsZeroDenominatorAsOne) {
    Rect16 r{-3, 5, 7, 9};
    RectScale(&r, 1, 2);
    // Halving truncates toward zero: -3 / 2 gives -1 and not -2, and 5, 7, 9 give 2, 3, 4.
    EXPECT_TRUE(Same(r, Rect16{-1, 2, 3, 4}));
    RectScale(&r, 3, 0);
    // A zero denominator acts as 1, so each edge is multiplied by 3: -1, 2, 3, 4 become -3, 6, 9,
    // 12.
    EXPECT_TRUE(Same(r, Rect16{-3, 6, 9, 12}));
}

TEST(Rect16, CenterMoveInsideAndCap) {
    Rect16 r{0, 0, 1, 5}, ref{0, 0, 0, 10};
    CenterRect(&r, &ref);
    // A width of 5 in a width of 10 leaves 2.5 on each side; the half pixel goes to the left,
    // giving 3..8.
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.right, 8);

    Rect16 big{0, -5, 30, 25}, box{0, 0, 20, 20};
    MoveRectInside(&big, &box);  // larger than the box: ends aligned right and bottom
    // Height 30 in a box of 20 ends at bottom 20, so top is -10; width 30 ends at right 20, so
    // left is -10.
    EXPECT_TRUE(Same(big, Rect16{-10, -10, 20, 20}));

    Rect16 image{0, 0, 50, 40}, preview{0, 0, 100, 100}, fitted{};
    // The 40 x 50 image fits inside the 100 x 100 preview, keeps its size and is offset by 2 at
    // top and left.
    FitPreviewRect(&image, &preview, &fitted);
    EXPECT_TRUE(Same(fitted, Rect16{2, 2, 52, 42}));  // image is 40 wide, 50 high
}

TEST(Rect16, PointInRectIncludesEveryEdge) {
    Rect16 r{10, 20, 30, 40};
    // The horizontal coordinate goes in the high 16 bits and the vertical one in the low 16 bits.
    auto packed = [](int h, int v) { return uint32_t(uint16_t(h)) << 16 | uint16_t(v); };
    EXPECT_TRUE(PointInRectInclusive(packed(20, 10), &r));
    // The corner h 40, v 30 lies on both the right and bottom edges and still counts as inside,
    // unlike the exclusive edges of intersection.
    EXPECT_TRUE(PointInRectInclusive(packed(40, 30), &r));
    EXPECT_FALSE(PointInRectInclusive(packed(41, 30), &r));
    EXPECT_FALSE(PointInRectInclusive(packed(20, 10), nullptr));
}

TEST(HostRequests, NextStripClampsTheRowAndLimitsTheMask) {
    test::ShellFixture f;
    f.host.haveMask = 1;
    f.globals.maskWanted = 1;
    struct Case {
        int32_t row;
        int16_t expectedTop;
    } cases[] = {{-5, 10}, {0, 10}, {42, 52}, {1000, 109}};
    for (const Case& c : cases) {
        f.globals.currentRow = c.row;
        SetupNextStrip(&f.globals);
        EXPECT_EQ(f.host.inRect.top, c.expectedTop) << c.row;
        EXPECT_EQ(f.host.inRect.bottom, c.expectedTop + 1) << c.row;
        EXPECT_EQ(f.host.outRect.left, 20);
        // The output rectangle always spans the full filter width, 20..220.
        EXPECT_EQ(f.host.outRect.right, 220);
        EXPECT_EQ(f.host.inHiPlane, 2);
        // The rate is the factor shifted left 16, so 0x10000 is factor 1.
        EXPECT_EQ(f.host.inputRate, 0x10000);
        EXPECT_EQ(f.host.inputPadding, -1);
    }
    f.globals.currentRow = 0;
    SetupNextStrip(&f.globals);
    EXPECT_EQ(f.host.maskRect.top, 10);
    // The host mask rectangle covers rows 10..12, while maskTop and maskBottom are 0 and 1:
    // relative to the filter top, with an inclusive bottom.
    EXPECT_EQ(f.host.maskRect.bottom, 12);
    EXPECT_EQ(f.globals.maskTop, 0);
    EXPECT_EQ(f.globals.maskBottom, 1);

    f.globals.maskWanted = 0;
    SetupNextStrip(&f.globals);
    EXPECT_TRUE(RectIsEmpty(&f.host.maskRect));
    EXPECT_EQ(f.host.maskRect.left, 20);
    EXPECT_EQ(f.globals.maskTop, 0);
    // When no mask is wanted, maskBottom is below maskTop, so no row falls between them.
    EXPECT_EQ(f.globals.maskBottom, -1);
}

TEST(HostRequests, SamplingFactorFitsTheImageIntoTheBox) {
    test::ShellFixture f;
    Rect16 image{0, 0, 400, 1000}, box{0, 0, 300, 300};
    int32_t factor = 0;
    f.host.advanceState = [] { return OSErr(0); };
    f.host.displayPixels = [](const PSPixelMap*, const VRect*, int32_t, int32_t, void*) { return OSErr(0); };
    f.host.samplingSupport = 1;
    ComputeSamplingFactor(&f.globals, &image, &box, &factor);
    // 1000 / 3 is still wider than 300, while 1000 / 4 = 250 fits; the box is rewritten to 400 / 4
    // by 1000 / 4.
    EXPECT_EQ(factor, 4);
    EXPECT_TRUE(Same(box, Rect16{0, 0, 100, 250}));

    Rect16 small{0, 0, 200, 200}, box2{0, 0, 300, 300};
    ComputeSamplingFactor(&f.globals, &small, &box2, &factor);
    // A 200 x 200 image already fits, so no sampling is needed.
    EXPECT_EQ(factor, 1);

    f.host.samplingSupport = 0;  // a host that cannot sample always gets factor 1
    Rect16 box3{0, 0, 300, 300};
    ComputeSamplingFactor(&f.globals, &image, &box3, &factor);
    EXPECT_EQ(factor, 1);
    // The computed factor is still stored in the globals even though the caller receives 1.
    EXPECT_EQ(f.globals.previewSamplingFactor, 4);
}


// The advanceState lambdas capture nothing so they can convert to function pointers; this global
// is how a test changes their answer.
OSErr gPreviewAnswer = 0;

TEST(HostRequests, PreviewRequestIsSampledCappedAndPlacesThePsp8Mask) {
    struct Case {
        const char* name;
        OSType sig;
        char samplingSupport;
        int32_t factor;
        // in, out and mask are the host rectangles expected after the request for a 30 x 60
        // preview box with offsets x 30 and y 20.
        Rect16 in, out, mask;
    } cases[] = {
        {"sampled", FourCC("8BIM"), 1, 2, {15, 25, 45, 85}, {10, 20, 40, 80}, {15, 25, 45, 85}},
        {"sampled on PSP8", FourCC("PSP8"), 1, 2, {15, 25, 45, 85}, {10, 20, 40, 80}, {10, 15, 40, 75}},
        {"PSP9 is not PSP8", FourCC("PSP9"), 1, 2, {15, 25, 45, 85}, {10, 20, 40, 80}, {15, 25, 45, 85}},
        {"no sampling on PSP8", FourCC("PSP8"), 0, 1, {30, 50, 60, 110}, {10, 20, 40, 80}, {30, 50, 60, 110}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ShellFixture f;  // filter rectangle: top 10, left 20, bottom 110, right 220
        f.host.advanceState = [] { return gPreviewAnswer; };
        // What the host delivers: rows of RGB bytes as wide as any request here.
        std::vector<uint8_t> delivered(size_t(100) * 200 * 3);
        f.host.imageMode = kModeRGB;
        f.host.inData = f.host.outData = delivered.data();
        f.host.inRowBytes = f.host.outRowBytes = 200 * 3;
        f.host.displayPixels = [](const PSPixelMap*, const VRect*, int32_t, int32_t, void*) { return OSErr(0); };
        f.host.samplingSupport = c.samplingSupport;
        f.host.hostSig = c.sig;
        f.globals.previewBox = Rect16{0, 0, 30, 60};
        f.parameters.words[kWordPreviewOffsetX] = 30;
        f.parameters.words[kWordPreviewOffsetY] = 20;
        gPreviewAnswer = 0;
        RequestPreviewImage(&f.globals, 2);
        // Without sampling, in starts at (10 + 20, 20 + 30) = (30, 50); with factor 2 that origin
        // is halved to (15, 25), and the size stays 30 x 60.
        EXPECT_TRUE(Same(f.host.inRect, c.in));
        EXPECT_TRUE(Same(f.host.outRect, c.out));
        // Only for the PSP8 signature with sampling is the mask moved from the input rectangle by
        // (5, 10), half the filter origin (10, 20).
        EXPECT_TRUE(Same(f.host.maskRect, c.mask));
        EXPECT_EQ(f.host.inputRate, c.factor << 16);
        EXPECT_EQ(f.host.maskRate, c.factor << 16);
        EXPECT_EQ(f.host.maskPadding, -1);
        EXPECT_EQ(f.host.inHiPlane, 2);
        EXPECT_EQ(f.parameters.words[kWordSamplingFactor], c.factor);
        EXPECT_EQ(f.globals.workingWidth, 60);
        EXPECT_EQ(f.globals.workingHeight, 30);
        EXPECT_EQ(f.globals.inputTop, c.in.top - 10);
        // inputTop and maskBottom are relative to the filter top 10, and maskBottom is inclusive,
        // hence the extra -1.
        EXPECT_EQ(f.globals.maskBottom, c.mask.bottom - 10 - 1);

        // The host's refusal is the result, and the working area stays as it was.
        gPreviewAnswer = -108;
        f.globals.previewBox = Rect16{0, 0, 10, 10};
        // The 10 x 10 box must not replace the 60 x 30 working size after a refusal.
        RequestPreviewImage(&f.globals, 2);
        EXPECT_EQ(f.result, -108);
        EXPECT_EQ(f.globals.workingWidth, 60);
        EXPECT_EQ(f.globals.workingHeight, 30);

        // So is a delivery whose rows are shorter than the rectangle the host says they hold.
        gPreviewAnswer = 0;
        f.result = 0;
        // Three bytes cannot hold a 60-pixel RGB row of 180 bytes.
        f.host.inRowBytes = 3;
        RequestPreviewImage(&f.globals, 2);
        EXPECT_EQ(f.result, 1);
        EXPECT_EQ(f.globals.workingWidth, 60);
        EXPECT_EQ(f.globals.workingHeight, 30);
    }
}

}  // namespace
}  // namespace qf

namespace qf {
namespace {

TEST(HostRequests, SampleWidthFollowsTheModeWhenOldHostsLeaveTheDepthZero) {
    struct Case {
        int16_t mode;
        int32_t depth, bits;
    } cases[] = {{kModeGrayScale, 8, 8}, {kModeRGB, 0, 8},      {kModeGray16, 0, 16}, {kModeRGB48, 16, 16},
                 {kModeRGB96, 0, 32},    {kModeGray32, 32, 32}, {kModeRGB, 32, 32}};
    for (const Case& c : cases) {
        HostFilterRecord host{};
        host.imageMode = c.mode;
        host.depth = c.depth;
        // A depth of 0 takes the width from the mode (RGB 8, Gray16 16, RGB96 32); a nonzero depth
        // is used as given, even 32 with RGB.
        EXPECT_EQ(HostSampleBits(&host), c.bits) << c.mode << "/" << c.depth;
    }
}

}  // namespace
}  // namespace qf
