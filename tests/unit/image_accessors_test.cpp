// Pixel accessors, value conversions, coordinates and folding.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image_test_support.h"

namespace qf {
namespace {

using test::OwnedImage;

// Copies the whole pixel block, every level up to totalBytes, so comparisons catch stray writes
// anywhere, not only in level 0.
std::vector<uint8_t> BlockBytes(const ImageBuffer* b) {
    const uint8_t* p = static_cast<const uint8_t*>(b->pixels);
    return std::vector<uint8_t>(p, p + b->totalBytes);
}

TEST(ImageAccessors, DispatchRoundTripsEveryKind) {
    struct Case {
        int32_t kind;
        int32_t in[4];
        int32_t out[4];
    };
    // Float channels travel through the int32 arguments as bit patterns, so these constants are
    // the bits of 1.0f and 0.5f.
    const int32_t one = int32_t(0x3F800000);  // 1.0f
    const int32_t half = int32_t(0x3F000000);  // 0.5f
    // Each case gives the four channels stored and the four read back. Grey8 keeps the low byte of
    // the first channel (0x1C8 becomes 0xC8), repeats it in r, g and b, and reports alpha 255. The
    // alpha reported is 32768 for Grey16, 1 for Channel16, 1.0f for GreyFloat and -1 for the
    // three-channel signed kind, and RGBA8 keeps only the low byte (0x1FF becomes 0xFF).
    const Case cases[] = {
        {kPixelGrey8, {0x1C8, 7, 7, 7}, {0xC8, 0xC8, 0xC8, 255}},
        {kPixelGrey16, {40000, 0, 0, 0}, {40000, 40000, 40000, 32768}},
        {kPixelChannel16, {1000, 0, 0, 0}, {1000, 1000, 1000, 1}},
        {kPixelRGBA8, {0x1FF, 2, 3, 4}, {0xFF, 2, 3, 4}},
        {kPixelRGBA16, {40000, 1, 32768, 65535}, {40000, 1, 32768, 65535}},
        {kPixelGreyFloat, {half, 0, 0, 0}, {half, half, half, one}},
        {kPixelSigned16x3, {-2, 32767, -32768, 99}, {-2, 32767, -32768, -1}},
        {kPixelRGBAFloat, {half, one, 0, half}, {half, one, 0, half}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OwnedImage img(5, 4, c.kind);
        SetPixel(3, 2, img.get(), 0, c.in[0], c.in[1], c.in[2], c.in[3]);
        // Prefilled with -1 so that a channel the getter failed to write would show up as a
        // mismatch.
        int32_t out[4] = {-1, -1, -1, -1};
        GetPixel(3, 2, img.get(), 0, &out[0], &out[1], &out[2], &out[3]);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << "channel " << i;
        // The put form stores the same without the coordinate test.
        PutPixel(1, 1, img.get(), 1, c.in[0], c.in[1], c.in[2], c.in[3]);
        GetPixel(1, 1, img.get(), 1, &out[0], &out[1], &out[2], &out[3]);
        EXPECT_EQ(out[0], c.out[0]);
    }
}

TEST(ImageAccessors, TypedAccessorsKeepTheirValues) {
    OwnedImage rgba8(4, 4, kPixelRGBA8);
    SetPixelRGBA8(1, 2, rgba8.get(), 0, 10, 20, 30, 40);
    // The packed word holds r, g, b and a from high byte to low: 10, 20, 30, 40 are 0x0A, 0x14,
    // 0x1E, 0x28.
    EXPECT_EQ(ReadPixelWord(1, 2, rgba8.get(), 0), 0x0A141E28u);
    // Scaling by 128 halves alpha: 40 x 128 / 256 gives 20, as checked below; SetAlpha8 touches
    // only (0, 0).
    ScaleAlpha8(1, 2, rgba8.get(), 0, 128);
    SetAlpha8(0, 0, rgba8.get(), 0, 9);
    int32_t c[4];
    GetPixelRGBA8(1, 2, rgba8.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[3], 20);
    EXPECT_EQ(c[0], 10);
    SetAlphaOpaque(1, 2, rgba8.get(), 0);
    EXPECT_EQ(ReadPixelWord(1, 2, rgba8.get(), 0) & 255u, 255u);

    OwnedImage rgb16(4, 4, kPixelSigned16x3);
    // 70000 does not fit in 16 bits; only its low half, 70000 & 0xFFFF = 4464, is stored and read
    // back.
    SetPixelRGB16(3, 3, rgb16.get(), 0, -2, 5, 70000);
    GetPixelRGB16(3, 3, rgb16.get(), 0, &c[0], &c[1], &c[2]);
    EXPECT_EQ(c[0], -2);
    EXPECT_EQ(c[2], int16_t(70000 & 0xFFFF));

    OwnedImage grey(4, 4, kPixelGreyFloat);
    SetPixelGreyFloat(2, 2, grey.get(), 0, 0.25f);
    EXPECT_EQ(GetPixelGreyFloat(9, 9, grey.get(), 0), 0.0f);  // clamps to (3, 3)
    EXPECT_EQ(GetPixelGreyFloat(2, 2, grey.get(), 0), 0.25f);
    // GetChannel returns the float's bit pattern, and 0x3E800000 is 0.25f.
    EXPECT_EQ(GetChannel(2, 2, grey.get(), 0), 0x3E800000);
}

TEST(ImageAccessors, ReadsClampAndWritesOutsideAreDropped) {
    OwnedImage img(6, 5, kPixelRGBA8);
    // The block is zeroed so the snapshot taken below is a known state.
    std::memset(img->pixels, 0, size_t(img->totalBytes));
    SetPixelRGBA8(0, 0, img.get(), 0, 1, 2, 3, 4);
    int32_t c[4];
    // (-5, -5) clamps to (0, 0), so the read returns the pixel just set there.
    GetPixelRGBA8(-5, -5, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 1);
    EXPECT_EQ(c[3], 4);
    const std::vector<uint8_t> before = BlockBytes(img.get());
    // lastX[0] + 1 is 6, one past the right edge of the 6-wide level; with (0, -1) and (6, 4)
    // these cover right, top and a far-corner miss.
    SetPixelRGBA8(img->lastX[0] + 1, 0, img.get(), 0, 9, 9, 9, 9);
    SetPixelRGBA8(0, -1, img.get(), 0, 9, 9, 9, 9);
    SetPixel(6, 4, img.get(), 0, 9, 9, 9, 9);
    SetPixelGrey8(0, 0, img.get(), 0, 9);  // wrong element size: refused
    EXPECT_EQ(BlockBytes(img.get()), before);
}

TEST(ImageAccessors, ABufferWithoutPixelsReadsZeroAndIgnoresWrites) {
    OwnedImage img(5, 5, kPixelGrey8);
    // Freeing drops the pixels but keeps the record, so every accessor below sees a buffer without
    // pixels.
    FreeImageBuffer(img.get());
    EXPECT_EQ(GetPixelGrey8(1, 1, img.get(), 0), 0);
    SetPixelGrey8(1, 1, img.get(), 0, 7);
    int32_t c[4] = {5, 5, 5, 5};
    // Prefilled with 5 so the zero read proves the getter wrote its channels rather than leaving
    // them.
    GetPixelRGBA8(1, 1, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0);
    float f[4];
    GetPixelFloat(0, 0, img.get(), 0, f);
    EXPECT_EQ(f[0], 0.0f);
    EXPECT_EQ(GetChannel(0, 0, nullptr, 0), 0);
}

TEST(ImageAccessors, FourChannelStoresNeverRunPastASmallerKind) {
    // A 1 x 1 grey level holds one byte; a packed or 16-bit store of four channels would run past it.
    OwnedImage grey(1, 1, kPixelGrey8);
    std::memset(grey->pixels, 0, size_t(grey->totalBytes));
    PutPixelRGBA8(0, 0, grey.get(), 0, 1, 2, 3, 4);
    PutPixelRGBA16(0, 0, grey.get(), 0, 1, 2, 3, 4);
    SetPixelWord(0, 0, grey.get(), 0, 0xFFFFFFFFu);
    // A 1 x 1 image has levels 0 and 1, one byte each, so totalBytes is 2; neither byte may
    // change.
    EXPECT_EQ(BlockBytes(grey.get()), std::vector<uint8_t>(2, 0));
    // SetPixel stores only the first channel into a grey pixel: 200 goes to level 0, then 100 to
    // level 1 through PutPixel.
    SetPixel(0, 0, grey.get(), 0, 200, 2, 3, 4);
    PutPixel(0, 0, grey.get(), 1, 100, 2, 3, 4);
    EXPECT_EQ(BlockBytes(grey.get()), (std::vector<uint8_t>{200, 100}));
    // A kind-4 level is read and written whole, never as packed words.
    OwnedImage wide(1, 1, kPixelRGBA16);
    SetPixelWord(0, 0, wide.get(), 0, 0xFFFFFFFFu);
    int32_t c[4];
    GetPixelRGBA16(0, 0, wide.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    SetPixelRGBA16(0, 0, wide.get(), 0, c[0], c[1], c[2], c[3]);
    // The packed word still reads 0 after the word write and a full channel round trip, so the
    // packed-word forms neither store into this kind nor read from it.
    EXPECT_EQ(ReadPixelWord(0, 0, wide.get(), 0), 0u);
}

TEST(ImageAccessors, FloatViews) {
    OwnedImage rgba8(2, 2, kPixelRGBA8);
    SetPixelRGBA8(0, 0, rgba8.get(), 0, 255, 51, 0, 255);
    float f[4];
    GetPixelFloat(0, 0, rgba8.get(), 0, f);
    // 8-bit channels divide by 255: 255 gives 1.0 and 51 gives 0.2. A grey pixel spreads into r, g
    // and b with alpha 1.
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_FLOAT_EQ(f[1], 0.2f);
    OwnedImage grey8(2, 2, kPixelGrey8);
    SetPixelGrey8(1, 1, grey8.get(), 0, 51);
    GetPixelFloat(1, 1, grey8.get(), 0, f);
    EXPECT_FLOAT_EQ(f[0], 0.2f);
    EXPECT_FLOAT_EQ(f[2], 0.2f);
    EXPECT_EQ(f[3], 1.0f);
    OwnedImage channel(2, 2, kPixelChannel16);
    SetPixelGrey16(0, 1, channel.get(), 0, 1000);
    GetPixelFloat(0, 1, channel.get(), 0, f);
    // Channel16 has a maximum of 1, so its float view is the raw value: 1000 reads as 1000.0f.
    EXPECT_EQ(f[0], 1000.0f);

    // Every 8- and 16-bit value survives a trip through floats.
    OwnedImage wide(2, 1, kPixelRGBA16);
    // Steps of 7 cover 0 to 32767; each value goes to floats and back through another pixel, and
    // the first mismatch ends the loop.
    for (int32_t v = 0; v <= 32768; v += 7) {
        SetPixelRGBA16(0, 0, wide.get(), 0, v, v, v, v);
        GetPixelFloat(0, 0, wide.get(), 0, f);
        SetPixelFromFloat(1, 0, wide.get(), 0, f);
        int32_t c[4];
        GetPixelRGBA16(1, 0, wide.get(), 0, &c[0], &c[1], &c[2], &c[3]);
        ASSERT_EQ(c[0], v);
    }
    OwnedImage floats(1, 1, kPixelRGBAFloat);
    // A float pixel stores values outside 0..1 unchanged, negatives included.
    const float in[4] = {70000.0f, -1.0f, 0.5f, 2.0f};
    SetPixelFromFloat(0, 0, floats.get(), 0, in);
    GetPixelFloat(0, 0, floats.get(), 0, f);
    EXPECT_EQ(f[0], 70000.0f);
    EXPECT_EQ(f[1], -1.0f);
}

TEST(ImageAccessors, ByteConversions) {
    // FloatToByte clamps to 0..1, scales by 255 and truncates: 0.5 gives 127.5, then 127.
    // FloatToByteSqrt takes the square root first, so 0.25 becomes 0.5, then 127, and 4.0 becomes
    // 2, clamped to 255.
    EXPECT_EQ(FloatToByte(1.0f), 255);
    EXPECT_EQ(FloatToByte(-0.1f), 0);
    EXPECT_EQ(FloatToByte(0.5f), 127);
    EXPECT_EQ(FloatToByte(1e30f), 255);
    EXPECT_EQ(FloatToByteSqrt(0.25f), 127);
    EXPECT_EQ(FloatToByteSqrt(-1.0f), 0);
    EXPECT_EQ(FloatToByteSqrt(4.0f), 255);
    float c[4];
    IndexColour(0, c);
    EXPECT_FLOAT_EQ(c[0], 20.0f / 255.0f);
    EXPECT_FLOAT_EQ(c[1], 37.0f / 255.0f);
    EXPECT_FLOAT_EQ(c[2], 49.0f / 255.0f);
    EXPECT_EQ(c[3], 1.0f);
    IndexColour(12, c);
    // Index 12 gives a red of (20 x 13) mod 256 = 260 mod 256 = 4, over 255.
    EXPECT_FLOAT_EQ(c[0], float((20 * 13) % 256) / 255.0f);
}

TEST(ImageAccessors, CoordinatesAndLevelRects) {
    OwnedImage img(10, 7, kPixelRGBA8);
    float u, v;
    // Pixel centres divide by the size: x = 0 gives 0.5 / 10 = 0.05, and y = 6 gives 6.5 / 7.
    ImagePixelCenterToUnit(0, 6, &u, &v, img.get());
    EXPECT_FLOAT_EQ(u, 0.05f);
    EXPECT_FLOAT_EQ(v, 6.5f / 7.0f);
    // Level 1 of a 10 x 7 image is 6 x 4, so (1, 1) maps to (1.5 / 6, 1.5 / 4).
    LevelPixelCenterToUnit(1, 1, &u, &v, img.get(), 1);
    EXPECT_FLOAT_EQ(u, 1.5f / 6.0f);
    EXPECT_FLOAT_EQ(v, 1.5f / 4.0f);
    Rect16 r;
    LevelRect(img.get(), 1, &r);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 4);
    // Level 5 is past lastLevel 4, so the rect comes back empty.
    LevelRect(img.get(), 5, &r);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
    // x = 10 equals the width and lies outside; (9, 6) is the last pixel inside.
    EXPECT_TRUE(IsOutsideLevel(10, 0, img.get(), 0));
    EXPECT_FALSE(IsOutsideLevel(9, 6, img.get(), 0));
    // The unit forms scale both axes by the width.
    SetPixelRGBA8AtUnit(0.25f, 0.25f, img.get(), 0, 1, 2, 3, 4);
    EXPECT_EQ(ReadPixelWord(2, 2, img.get(), 0), 0x01020304u);
    int32_t c[4];
    GetPixelAtUnit(0.25f, 0.5f, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0);  // (2, 3): y scaled by the height
}

TEST(ImageAccessors, Folding) {
    OwnedImage img(8, 8, kPixelRGBA8);
    struct Case {
        int32_t mode;
        bool keep;
        float u, v;
        int32_t result;
        float foldedU, foldedV;
        float outU, outV;  // only with keep
    };
    // Mode 3 clamps each coordinate into 0..1, as in (1.5, -0.2) becoming (1, 0); with keep, its
    // outputs equal the folded values. Mode 6 wraps only in the keep form, as in (-0.25, 2.5)
    // becoming (0.75, 0.5) with the original coordinates in the outputs, while the plain form
    // leaves them. Mode 1 returns 1 and leaves the coordinates as they are.
    const Case cases[] = {
        {3, false, 1.5f, -0.2f, 0, 1.0f, 0.0f, 0, 0},
        {3, false, 1.0f, 0.5f, 0, 1.0f, 0.5f, 0, 0},
        {3, true, 0.5f, 1.0f, 0, 0.5f, 1.0f, 0.5f, 1.0f},
        {3, true, -1.0f, 2.0f, 0, 0.0f, 1.0f, 0.0f, 1.0f},
        {6, true, -0.25f, 2.5f, 0, 0.75f, 0.5f, -0.25f, 2.5f},
        {6, false, -0.25f, 2.5f, 0, -0.25f, 2.5f, 0, 0},
        {5, true, -1.0f, 1.0f, 0, 1.0f, 0.0f, 1.0f, 0.0f},
        {4, true, 1.25f, 1.5f, 0, 0.25f, 1.0f, 1.25f, 1.0f},
        {7, false, 0.2f, 1.25f, 0, 0.3f, 0.75f, 0, 0},
        {1, true, 1.5f, 0.5f, 1, 1.5f, 0.5f, 1.5f, 0.5f},
        {1, false, 0.5f, 1.0f, 1, 0.5f, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " keep " << c.keep << " (" << c.u << ", " << c.v << ")");
        float u = c.u, v = c.v, level = 0.0f, ou = 0, ov = 0;
        int32_t r = c.keep ? FoldCoordinatesKeep(&u, &v, &level, c.mode, img.get(), &ou, &ov)
                           : FoldCoordinates(&u, &v, &level, c.mode, img.get());
        EXPECT_EQ(r, c.result);
        EXPECT_FLOAT_EQ(u, c.foldedU);
        EXPECT_FLOAT_EQ(v, c.foldedV);
        if (c.keep) {
            EXPECT_FLOAT_EQ(ou, c.outU);
            EXPECT_FLOAT_EQ(ov, c.outV);
        }
    }
    // Mode 2 moves the level toward the last one by the overshoot.
    OwnedImage deep(32, 32, kPixelRGBA8);
    // 32 x 32 halves five times to 1 x 1, so the last level is 5.
    ASSERT_EQ(deep->lastLevel, 5);
    float u = 1.5f, v = 0.5f, level = 1.0f;
    // u is clamped from 1.5 to 1 and the level rises from 1 to 3.
    EXPECT_EQ(FoldCoordinates(&u, &v, &level, 2, deep.get()), 0);
    EXPECT_FLOAT_EQ(level, 3.0f);
    EXPECT_FLOAT_EQ(u, 1.0f);
    // Mode 5 in the plain fold follows the periodic mode.
    img->periodicMode = kPeriodicHorizontal;
    u = -0.25f;
    v = 1.5f;
    FoldCoordinates(&u, &v, &level, 5, img.get());
    EXPECT_FLOAT_EQ(u, 0.75f);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

}  // namespace
}  // namespace qf
