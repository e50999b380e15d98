// The 2:1 pyramid: flat areas per kind, the kernel's weights, clipping and partial rebuilds.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image/pyramid.h"
#include "image_test_support.h"

namespace qf {
namespace {

using test::OwnedImage;

// For float kinds, callers pass each value's bit pattern as the int32 channel word.
void FillLevel0(ImageBuffer* b, int32_t c0, int32_t c1, int32_t c2, int32_t c3) {
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x) SetPixel(x, y, b, 0, c0, c1, c2, c3);
}


// A flat value v comes out as v times the kernel sum times the scale, truncated, then capped. The
// table marks where that first adds one (162 stays, 163 climbs) and the caps at 255 and 32768.
TEST(ImagePyramid, FlatAreasPerKind) {
    // The integer kinds scale by 1/1630, so mid-to-high values climb by one per level; the float kinds stay.
    struct Case {
        int32_t kind;
        int32_t value;
        int32_t level1, level2;
    };
    const Case cases[] = {
        {kPixelGrey8, 200, 201, 202},     {kPixelGrey8, 100, 100, 100},     {kPixelGrey8, 255, 255, 255},
        {kPixelGrey8, 162, 162, 162},     {kPixelGrey8, 163, 164, 165},     {kPixelRGBA8, 200, 201, 202},
        {kPixelGrey16, 1000, 1006, 1012}, {kPixelGrey16, 16384, 16484, 16585}, {kPixelGrey16, 32768, 32768, 32768},
        {kPixelRGBA16, 32768, 32768, 32768}, {kPixelRGBA16, 1000, 1006, 1012},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
        OwnedImage img(16, 12, c.kind);
        FillLevel0(img.get(), c.value, c.value, c.value, c.value);
        RebuildPyramid(img.get());
        EXPECT_EQ(img->pyramidState, kPyramidRebuilt);
        int32_t out[4];
        for (int32_t l = 1; l <= 2; ++l) {
            GetPixel(l, 1, img.get(), l, &out[0], &out[1], &out[2], &out[3]);
            EXPECT_EQ(out[0], l == 1 ? c.level1 : c.level2) << "level " << l;
            // For four-channel kinds every channel was filled alike, so alpha must equal channel
            // 0.
            EXPECT_EQ(out[3], c.kind == kPixelRGBA8 || c.kind == kPixelRGBA16 ? out[0] : out[3]);
        }
    }
    struct FloatCase {
        int32_t kind;
        float value, next;
    };
    const FloatCase floats[] = {{kPixelRGBAFloat, 0.5f, 0.5f}, {kPixelGreyFloat, 0.5f, 0.5f},
                                {kPixelRGBAFloat, 70000.0f, 65535.0f}, {kPixelGreyFloat, -3.0f, 0.0f}};
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " value " << c.value);
        OwnedImage img(9, 9, c.kind);
        FillLevel0(img.get(), std::bit_cast<int32_t>(c.value), std::bit_cast<int32_t>(c.value), std::bit_cast<int32_t>(c.value), std::bit_cast<int32_t>(c.value));
        RebuildPyramid(img.get());
        float f[4];
        GetPixelFloat(2, 2, img.get(), 1, f);
        EXPECT_EQ(f[0], c.next);
    }
}

TEST(ImagePyramid, AnImpulseSpreadsByTheKernelWeights) {
    OwnedImage img(12, 12, kPixelGrey16);
    FillLevel0(img.get(), 0, 0, 0, 0);
    SetPixelGrey16(6, 6, img.get(), 0, 16300);
    RebuildPyramid(img.get());
    // Target (X, Y) reads source columns 2X-2 .. 2X+3; pixel 6 sits at kernel place 6 - 2X + 2.
    for (int32_t y = 0; y < img->levelHeight[1]; ++y) {
        for (int32_t x = 0; x < img->rowLength[1]; ++x) {
            const int32_t i = 6 - 2 * y + 2, j = 6 - 2 * x + 2;
            // Worked example: level-1 pixel (3, 3) uses kernel place (2, 2). Pixel (0, 0) would
            // need place 8, which is outside the 6 x 6 kernel, so its expected value is 0.
            const int32_t w = (i >= 0 && i < 6 && j >= 0 && j < 6) ? kPyramidKernel[i][j] : 0;
            EXPECT_EQ(GetPixelGrey16(x, y, img.get(), 1), int32_t(float(16300 * w) * kPyramidIntegerScale))
                << x << ", " << y;
        }
    }
}

// The reduction written out tap by tap: 32 weighted taps, coordinates clamped, the kind's scale and range.
int32_t ReferenceReduced(const ImageBuffer* b, int32_t level, int32_t x, int32_t y, int32_t channel) {
    int32_t sum = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            int32_t c[4] = {};
            // GetPixel clamps the coordinates, so taps past an edge read the edge pixel.
            GetPixel(2 * x - 2 + j, 2 * y - 2 + i, b, level, &c[0], &c[1], &c[2], &c[3]);
            sum += kPyramidKernel[i][j] * c[channel];
        }
    // The cap is 255 for one-byte kinds and 32768 for 16-bit kinds. Only the upper limit is
    // applied.
    const int32_t full = (b->kind == kPixelGrey8 || b->kind == kPixelRGBA8) ? 255 : 32768;
    const int32_t v = int32_t(float(sum) * kPyramidIntegerScale);
    return v > full ? full : v;
}

TEST(ImagePyramid, IntegerKindsMatchTheTapByTapSum) {
    uint32_t seed = 12345;
    // A linear congruential generator that returns the upper 24 bits of its state.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, int32_t(seed >> 8); };
    for (int32_t kind : {kPixelGrey8, kPixelGrey16, kPixelRGBA8, kPixelRGBA16}) {
        // The sizes include a 1 x 1 level, where every tap clamps, and a 300-wide level, so long
        // rows are covered.
        for (auto [w, h] : {std::pair{1, 1}, {3, 7}, {37, 5}, {300, 9}}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " " << w << " x " << h);
            OwnedImage img(w, h, kind);
            // 16-bit values are drawn up to 65535, above the 32768 cap, so the cap is exercised.
            const int32_t full = (kind == kPixelGrey8 || kind == kPixelRGBA8) ? 255 : 65535;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    SetPixel(x, y, img.get(), 0, next() % (full + 1), next() % (full + 1), next() % (full + 1), next() % (full + 1));
            RebuildPyramid(img.get());
            // Each level l + 1 is compared with the reduction of the stored level l, so every step
            // of the chain is checked, not only the first.
            for (int32_t l = 0; l < img->lastLevel; ++l)
                for (int32_t y = 0; y < img->levelHeight[l + 1]; ++y)
                    for (int32_t x = 0; x < img->rowLength[l + 1]; ++x) {
                        int32_t c[4];
                        GetPixel(x, y, img.get(), l + 1, &c[0], &c[1], &c[2], &c[3]);
                        for (int ch = 0; ch < (kind == kPixelRGBA8 || kind == kPixelRGBA16 ? 4 : 1); ++ch)
                            ASSERT_EQ(c[ch], ReferenceReduced(img.get(), l, x, y, ch)) << l << ": " << x << ", " << y;
                    }
        }
    }
}

// Level l of a float buffer, raw: channel `channel` of pixel (x, y), coordinates clamped.
float FloatAt(const ImageBuffer* b, int32_t level, int32_t x, int32_t y, int32_t channel) {
    // Clamps to lastX and lastY, then indexes raw floats with a stride of rowLength pixels of
    // `channels` floats each.
    x = x < 0 ? 0 : (x > b->lastX[level] ? b->lastX[level] : x);
    y = y < 0 ? 0 : (y > b->lastY[level] ? b->lastY[level] : y);
    return static_cast<const float*>(b->levelPixels[level])[(int64_t(y) * b->rowLength[level] + x) * b->channels +
                                                           channel];
}

TEST(ImagePyramid, FloatKindsMatchTheTapByTapSum) {
    // Values below 0 and above 65535 and a NaN, which the limits keep.
    uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, float(seed >> 8) / 16777216.0f; };
    for (int32_t kind : {kPixelGreyFloat, kPixelRGBAFloat}) {
        for (auto [w, h] : {std::pair{1, 1}, {3, 7}, {37, 5}, {300, 9}}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " " << w << " x " << h);
            OwnedImage img(w, h, kind);
            float* p = static_cast<float*>(img->levelPixels[0]);
            const int64_t count = int64_t(img->rowLength[0]) * h * img->channels;
            // Values span about -9000 to 81000, so both limits are hit.
            for (int64_t i = 0; i < count; ++i) p[i] = next() * 90000.0f - 9000.0f;
            p[count / 2] = std::numeric_limits<float>::quiet_NaN();
            RebuildPyramid(img.get());
            for (int32_t l = 0; l < img->lastLevel; ++l)
                for (int32_t y = 0; y < img->levelHeight[l + 1]; ++y)
                    for (int32_t x = 0; x < img->rowLength[l + 1]; ++x)
                        for (int32_t c = 0; c < img->channels; ++c) {
                            float sum = 0.0f;
                            for (int i = 0; i < 6; ++i)
                                for (int j = 0; j < 6; ++j)
                                    if (kPyramidKernel[i][j] != 0)
                                        sum = sum + float(kPyramidKernel[i][j]) * FloatAt(img.get(), l, 2 * x - 2 + j,
                                                                                          2 * y - 2 + i, c);
                            float v = sum * kPyramidFloatScale;
                            // A NaN sum fails both comparisons and stays NaN. The check then
                            // compares bit patterns, because NaN never compares equal to itself as
                            // a float.
                            v = v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v);
                            const float got = FloatAt(img.get(), l + 1, x, y, c);
                            ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(v))
                                << l << ": " << x << ", " << y << ", channel " << c;
                        }
        }
    }
}

TEST(ImagePyramid, ARectangleReducesAsTheWholeLevelDoes) {
    // A rectangle that starts at an odd column inside the level and ends short of its right edge.
    for (int32_t kind : {kPixelGrey8, kPixelGrey16, kPixelRGBA8, kPixelRGBA16, kPixelGreyFloat, kPixelRGBAFloat}) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        OwnedImage img(300, 40, kind);
        uint8_t* p = static_cast<uint8_t*>(img->levelPixels[0]);
        uint32_t seed = 99;
        for (int64_t i = 0; i < int64_t(img->rowLength[0]) * 40 * img->bytesPerPixel; ++i) {
            seed = seed * 1664525u + 1013904223u;
            p[i] = uint8_t(seed >> 24 & 0x3F);  // small floats and 16-bit values alike
        }
        RebuildPyramid(img.get());
        const int64_t rowBytes = int64_t(img->rowLength[1]) * img->bytesPerPixel;
        std::vector<uint8_t> whole(static_cast<uint8_t*>(img->levelPixels[1]),
                                   static_cast<uint8_t*>(img->levelPixels[1]) + rowBytes * img->levelHeight[1]);
        std::memset(img->levelPixels[1], 0, whole.size());
        // The aggregate order puts top first, then left, bottom and right, as the test at 410
        // reads it. The rectangle is in level-1 coordinates and starts at the odd column 37.
        Rect16 r{3, 37, 11, 141};
        ReduceLevel(img.get(), 0, &r);
        const uint8_t* level1 = static_cast<const uint8_t*>(img->levelPixels[1]);
        for (int32_t y = 0; y < img->levelHeight[1]; ++y)
            for (int64_t i = 0; i < rowBytes; ++i) {
                const int32_t x = int32_t(i / img->bytesPerPixel);
                const bool inside = y >= 3 && y < 11 && x >= 37 && x < 141;
                // Bytes inside the rectangle must match the whole-level rebuild; bytes outside
                // must keep the zeros written above.
                ASSERT_EQ(level1[y * rowBytes + i], inside ? whole[y * rowBytes + i] : 0) << x << ", " << y;
            }
    }
}

TEST(ImagePyramid, EdgesRepeatInsideTheLevel) {
    // A one-pixel-wide level: every tap reads column 0.
    OwnedImage column(1, 8, kPixelGrey8);
    for (int32_t y = 0; y < 8; ++y) SetPixelGrey8(0, y, column.get(), 0, uint8_t(y < 4 ? 0 : 160));
    RebuildPyramid(column.get());
    EXPECT_EQ(GetPixelGrey8(0, 0, column.get(), 1), 0);
    // Level-1 row 0 reads rows -2..3, which clamp to rows 0..3, all 0. Row 3 reads rows 4..9,
    // which clamp into rows 4..7, all 160, and a flat 160 stays 160.
    EXPECT_EQ(GetPixelGrey8(0, 3, column.get(), 1), 160);
    // At X = 0 the two missing left columns are column 0: a left edge of 100 next to 0 gives a heavy left.
    OwnedImage step(8, 1, kPixelGrey8);
    SetPixelGrey8(0, 0, step.get(), 0, 100);
    RebuildPyramid(step.get());
    int32_t left = 0;  // every row reads row 0; columns -2, -1 and 0 read the 100
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) left += kPyramidKernel[i][j] * 100;
    EXPECT_EQ(GetPixelGrey8(0, 0, step.get(), 1), int32_t(float(left) * kPyramidIntegerScale));
}

TEST(ImagePyramid, SignedThreeChannelBlocks) {
    OwnedImage img(2, 2, kPixelSigned16x3);
    SetPixelRGB16(0, 0, img.get(), 0, 3, -3, 3);
    SetPixelRGB16(1, 0, img.get(), 0, 4, 0, 4);
    SetPixelRGB16(0, 1, img.get(), 0, 5, 0, 5);
    SetPixelRGB16(1, 1, img.get(), 0, 6, 0, 6);
    RebuildPyramid(img.get());
    int32_t c[3];
    GetPixelRGB16(0, 0, img.get(), 1, &c[0], &c[1], &c[2]);
    // The 2 x 2 level reduces to one pixel. Channel 1 shows a negative value surviving the
    // reduction (-3 in, -1 out).
    EXPECT_EQ(c[0], 9);
    EXPECT_EQ(c[1], -1);
    EXPECT_EQ(c[2], 4);
    // The RGB16 form leaves channel 2 alone.
    SetPixelRGB16(0, 0, img.get(), 1, 0, 0, 77);
    Rect16 r;
    RectSet(&r, 0, 0, 1, 1);
    // ReduceLevelRGB16 recomputes channels 0 and 1 of the level-1 pixel (back to 9) but keeps the
    // 77 written into channel 2.
    ReduceLevelRGB16(img.get(), 0, &r);
    GetPixelRGB16(0, 0, img.get(), 1, &c[0], &c[1], &c[2]);
    EXPECT_EQ(c[0], 9);
    EXPECT_EQ(c[2], 77);
}

TEST(ImagePyramid, RectanglesAreClippedAndPartialRebuildsShrink) {
    OwnedImage img(100, 100, kPixelGrey8);
    Rect16 r;
    RectSet(&r, -10, -10, 10000, 10000);
    // The rectangle is in level-1 coordinates and is clipped in place to 0..50, the size of level
    // 1 of a 100 x 100 image.
    ReduceLevel(img.get(), 0, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 50);

    RectSet(&r, 10, 10, 20, 20);
    // Level-1 pixel X reads source columns 2X-2..2X+3, so source columns 10..19 reach X = 4..10.
    // The result, 3..12, covers them. Shrinking again gives 0..8 at level 2.
    ShrinkRectToNextLevel(img.get(), 0, &r);
    EXPECT_EQ(r.left, 3);
    EXPECT_EQ(r.right, 12);
    ShrinkRectToNextLevel(img.get(), 1, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 8);

    // Only the shrunk area of each level changes.
    FillLevel0(img.get(), 200, 0, 0, 0);
    RectSet(&r, 10, 10, 20, 20);
    // The rebuild works on a copy of the rectangle and shrinks it level by level as above. Level 1
    // changes only inside 3..12 and level 2 only inside 0..8; elsewhere the zeros stay.
    RebuildPyramidRect(img.get(), &r, 0, 99);
    EXPECT_EQ(img->pyramidState, kPyramidRectRebuilt);
    EXPECT_EQ(r.left, 10);  // the caller's rectangle is not changed
    EXPECT_EQ(GetPixelGrey8(3, 3, img.get(), 1), 201);
    EXPECT_EQ(GetPixelGrey8(11, 11, img.get(), 1), 201);
    EXPECT_EQ(GetPixelGrey8(12, 12, img.get(), 1), 0);
    EXPECT_EQ(GetPixelGrey8(2, 3, img.get(), 1), 0);
    EXPECT_EQ(GetPixelGrey8(3, 3, img.get(), 2), 202);
    EXPECT_EQ(GetPixelGrey8(8, 8, img.get(), 2), 0);
}

TEST(ImagePyramid, BuffersWithoutAPyramidOrAReducibleKindStayAsTheyAre) {
    OwnedImage img(8, 8, kPixelGrey8);
    FillLevel0(img.get(), 200, 0, 0, 0);
    // With kPeriodicNoPyramid, RebuildPyramid writes nothing and leaves the state at
    // kPyramidCreated.
    img->periodicMode = kPeriodicNoPyramid;
    RebuildPyramid(img.get());
    EXPECT_EQ(GetPixelGrey8(0, 0, img.get(), 1), 0);
    EXPECT_EQ(img->pyramidState, kPyramidCreated);
    RebuildPyramidFrom(img.get(), 0);  // does not look at the periodic mode
    EXPECT_EQ(GetPixelGrey8(0, 0, img.get(), 1), 201);

    OwnedImage channel(8, 8, kPixelChannel16);
    // The level-1 value is written before the rebuild. Its survival at 501 shows the rebuild skips
    // kPixelChannel16.
    SetPixelGrey16(0, 0, channel.get(), 1, 1234);
    FillLevel0(channel.get(), 500, 0, 0, 0);
    RebuildPyramid(channel.get());
    EXPECT_EQ(GetPixelGrey16(0, 0, channel.get(), 1), 1234);
}

}  // namespace
}  // namespace qf
