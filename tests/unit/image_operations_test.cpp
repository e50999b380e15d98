// Whole-level operations: fills, alpha insertion, conversions, mean colour, dithering and the Laplacian passes.
#include <gtest/gtest.h>

#include <cstring>
#include <array>
#include <initializer_list>
#include <vector>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image/neighbourhood.h"
#include "image/operations.h"
#include "image_test_support.h"

namespace qf {
namespace {

using test::OwnedImage;

// FillLevelGrey writes only the named level and only on one-byte kinds; the RGBA8 call below
// leaves the fresh buffer at 0, and level 0 of the grey buffer stays 0.
TEST(ImageFills, GreyFillOnlyForOneByteLevels) {
    OwnedImage grey(7, 5, kPixelGrey8);
    FillLevelGrey(grey.get(), 1, 33);
    for (int32_t y = 0; y < grey->levelHeight[1]; ++y)
        for (int32_t x = 0; x < grey->rowLength[1]; ++x) EXPECT_EQ(GetPixelGrey8(x, y, grey.get(), 1), 33);
    EXPECT_EQ(GetPixelGrey8(6, 4, grey.get(), 0), 0);
    OwnedImage rgba(7, 5, kPixelRGBA8);
    FillLevelGrey(rgba.get(), 0, 33);
    EXPECT_EQ(ReadPixelWord(6, 4, rgba.get(), 0), 0u);
    // Only the low byte of 0x101 lands in channel 0, and channel 0 takes the most significant byte
    // of the pixel word, giving 0x01020304.
    FillLevel(rgba.get(), 0, 0x101, 2, 3, 4);
    EXPECT_EQ(ReadPixelWord(6, 4, rgba.get(), 0), 0x01020304u);
    FillRowSpanRGBA8(2, 5, -100, 0xAABBCCDDu, rgba.get());  // x0 > x1: nothing
    EXPECT_EQ(ReadPixelWord(0, 2, rgba.get(), 0), 0x01020304u);
    // The span is inclusive at both ends and clipped to the row: columns 0 through 5 change,
    // column 6 keeps the fill colour.
    FillRowSpanRGBA8(2, -100, 5, 0xAABBCCDDu, rgba.get());
    EXPECT_EQ(ReadPixelWord(0, 2, rgba.get(), 0), 0xAABBCCDDu);
    EXPECT_EQ(ReadPixelWord(5, 2, rgba.get(), 0), 0xAABBCCDDu);
    EXPECT_EQ(ReadPixelWord(6, 2, rgba.get(), 0), 0x01020304u);
    // The column span is clipped to the 5 rows, so rows 0 to 4 of column 6 take the new word.
    FillColumnSpanRGBA8(6, 0, 1000, 0x11111111u, rgba.get());
    EXPECT_EQ(ReadPixelWord(6, 4, rgba.get(), 0), 0x11111111u);
    OwnedImage wide(3, 3, kPixelRGBA16);
    // For RGBA16, 32768 is full scale, the same value DrawStripePattern writes into channel 0 at
    // (0, 0).
    FillLevel(wide.get(), 0, 1, 2, 3, 32768);
    int32_t c[4];
    GetPixelRGBA16(2, 2, wide.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[3], 32768);
    DrawStripePattern(wide.get(), 0);
    GetPixelRGBA16(0, 0, wide.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 32768);
}

TEST(ImageOperations, AlphaPlaneInsertion) {
    OwnedImage grey(4, 4, kPixelGrey8), rgba(4, 4, kPixelRGBA8), small(2, 3, kPixelGrey8);
    FillLevel(rgba.get(), 0, 1, 2, 3, 4);
    FillLevelGrey(grey.get(), 0, 200);
    // The grey byte (200, 0xC8) replaces only the low, alpha byte of each RGBA8 word; the colour
    // bytes 01 02 03 stay.
    InsertAlphaPlane(grey.get(), rgba.get(), 0);
    EXPECT_EQ(ReadPixelWord(3, 3, rgba.get(), 0), 0x010203C8u);
    FillLevelGrey(small.get(), 0, 7);
    // Only the part both buffers share changes: (1, 2) lies inside the 2 x 3 grey buffer, while
    // (2, 2) lies past its width and keeps 0xC8.
    InsertAlphaPlane(small.get(), rgba.get(), 0);
    EXPECT_EQ(ReadPixelWord(1, 2, rgba.get(), 0), 0x01020307u);
    EXPECT_EQ(ReadPixelWord(2, 2, rgba.get(), 0), 0x010203C8u);
    uint32_t words[2] = {0xFFFFFFFFu, 0x12345678u};
    const uint8_t bytes[2] = {0, 9};
    // Each byte replaces the low byte of the matching word, even when the byte is 0.
    MergeLowBytes(bytes, words, 2);
    EXPECT_EQ(words[0], 0xFFFFFF00u);
    EXPECT_EQ(words[1], 0x12345609u);
}

TEST(ImageOperations, ConversionsNeedEqualKinds) {
    OwnedImage a(6, 4, kPixelRGBA16), b(3, 8, kPixelRGBA16), c(6, 4, kPixelRGBA8);
    FillLevel(a.get(), 0, 100, 200, 300, 32768);
    // The 6 x 4 source and the 3 x 8 target share a 3 x 4 block. Only that block is copied.
    ConvertImageBuffer(a.get(), b.get(), 0, 0);
    int32_t p[4];
    GetPixelRGBA16(2, 3, b.get(), 0, &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[2], 300);
    GetPixelRGBA16(2, 4, b.get(), 0, &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[2], 0);  // outside the common part
    // The kinds differ (RGBA16 into RGBA8), so nothing is converted and the target keeps its
    // zeros.
    ConvertImageBuffer(a.get(), c.get(), 0, 0);
    EXPECT_EQ(ReadPixelWord(0, 0, c.get(), 0), 0u);

    OwnedImage grey(6, 4, kPixelGreyFloat);
    FillLevel(c.get(), 0, 255, 255, 255, 255);
    Rect16 r;
    RectSet(&r, -5, -5, 100, 100);
    // The rectangle is clipped to the level. Full RGBA8 white then reads back near 0.99, not 1.0,
    // even at the far corner (5, 3).
    ConvertToGreyFloat(c.get(), grey.get(), 0, &r);
    EXPECT_NEAR(GetPixelGreyFloat(5, 3, grey.get(), 0), 0.99f, 1e-5f);
    OwnedImage grey16(6, 4, kPixelGrey16);
    FillLevel(c.get(), 0, 10, 20, 30, 255);
    ConvertToGrey16Weighted(c.get(), grey16.get());
    EXPECT_EQ(GetPixelGrey16(1, 1, grey16.get(), 0), 80);
    OwnedImage words(2, 2, kPixelGreyFloat);
    // SetChannel stores the integer -6 as a raw word in a float buffer. ScaleWordsToFloat reads
    // each word as an integer, converts it and scales it: -6 * 0.5 gives -3.0.
    SetChannel(0, 0, words.get(), 0, -6);
    ScaleWordsToFloat(words.get(), 0, 0.5f);
    EXPECT_EQ(GetPixelGreyFloat(0, 0, words.get(), 0), -3.0f);
}

TEST(ImageOperations, NearestResampleAndRectCopies) {
    OwnedImage source(4, 4, kPixelRGBA8), target(8, 2, kPixelRGBA8);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) SetPixelRGBA8(x, y, source.get(), 0, x, y, 0, 255);
    // The results fit a mapping of x * 4 / 8 and y * 4 / 2, rounded down: target (7, 1) takes
    // source (3, 2), which has red 3 and green 2.
    ResampleNearest(source.get(), 0, target.get(), 0, 0);
    int32_t c[4];
    GetPixelRGBA8(7, 1, target.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(target->pyramidState, kPyramidLevel0Copied);
    Rect16 r;
    RectSet(&r, 2, 2, 4, 4);
    // The rectangle's right and bottom edges are exclusive, so source columns 2..3 of row 2 land
    // at target (6, 1) and (7, 1). Only (6, 1), with red 2, tells the copy apart from the earlier
    // resample.
    CopyRectWords(source.get(), &r, target.get(), 6, 1, 0);
    GetPixelRGBA8(7, 1, target.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 3);
    EXPECT_EQ(c[1], 2);
    GetPixelRGBA8(6, 1, target.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 2);
}

TEST(ImageOperations, MeanColourDividesByTheHeight) {
    OwnedImage img(4, 2, kPixelRGBA8);
    FillLevel(img.get(), 0, 0, 0, 0, 0);
    SetPixelRGBA8(0, 0, img.get(), 0, 100, 40, 0, 255);
    SetPixelRGBA8(1, 0, img.get(), 0, 100, 40, 0, 255);
    SetPixelRGBA8(3, 1, img.get(), 0, 100, 0, 0, 0);
    int32_t m[4];
    // Each row's sum is divided by the width and those row means are averaged. Red gives 200 / 4 =
    // 50 and 100 / 4 = 25, then (50 + 25) / 2. Alpha gives 510 / 4 = 127 and 0, then 127 / 2.
    MeanColour(img.get(), 0, &m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], (50 + 25) / 2);
    EXPECT_EQ(m[1], 20 / 2);
    EXPECT_EQ(m[3], (127 + 0) / 2);
    int32_t c[4];
    GetPixelRGBA8(0, 1, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 25);  // column 0 keeps the row means
}

// Builds the byte layout read as a ColourTable. The 8-byte header holds the entry count minus one
// as an int16 at offset 6, in host byte order. Each colour then takes 8 bytes, with its three
// components at bytes 3, 5 and 7.
std::vector<uint8_t> Palette(std::initializer_list<std::array<uint8_t, 3>> colours) {
    std::vector<uint8_t> table(8 + 8 * colours.size(), 0);
    const int16_t last = int16_t(colours.size() - 1);
    std::memcpy(table.data() + 6, &last, 2);
    size_t i = 0;
    for (const auto& c : colours) {
        uint8_t* e = table.data() + 8 + 8 * i++;
        e[3] = c[0];
        e[5] = c[1];
        e[7] = c[2];
    }
    return table;
}

TEST(ImageOperations, DitherPicksTheNearestAndTheFirstOfEquals) {
    // Spot checks of six entries pin the diffusion table's contents.
    EXPECT_EQ(kErrorDiffusionTable[0][0], 13);
    EXPECT_EQ(kErrorDiffusionTable[25][2], 685);
    EXPECT_EQ(kErrorDiffusionTable[64][1], 10);
    EXPECT_EQ(kErrorDiffusionTable[101][0], 5);
    EXPECT_EQ(kErrorDiffusionTable[126][0], 395);
    EXPECT_EQ(kErrorDiffusionTable[127][2], 1);
    const std::vector<uint8_t> palette = Palette({{0, 0, 0}, {100, 100, 100}, {120, 100, 100}, {80, 100, 100}});
    const ColourTable* table = reinterpret_cast<const ColourTable*>(palette.data());
    OwnedImage img(3, 1, kPixelRGBA8);
    FillLevel(img.get(), 0, 100, 100, 100, 9);
    SetPixelRGBA8(2, 0, img.get(), 0, 100, 100, 100, 9);
    // Red 110 lies 10 from entry 1 (100) and 10 from entry 2 (120). The first equal entry wins, so
    // red becomes 100.
    SetPixelRGBA8(1, 0, img.get(), 0, 110, 100, 100, 9);  // as near to entry 1 as to entry 2
    DitherToColourTable(img.get(), 0, table, 1, 0);
    int32_t c[4];
    GetPixelRGBA8(1, 0, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 100);
    // With these arguments the alpha channel ends at 1.
    EXPECT_EQ(c[3], 1);
    // With diffusion the mean of a flat grey is kept on a black and white palette.
    const std::vector<uint8_t> bw = Palette({{0, 0, 0}, {255, 255, 255}});
    OwnedImage flat(64, 16, kPixelRGBA16);
    // 64 * 128 is about a quarter of the 32768 full scale. Error diffusion onto black and white
    // should then turn about 64/255 of the 1024 pixels white.
    FillLevel(flat.get(), 0, 64 * 128, 64 * 128, 64 * 128, 32768);
    DitherToColourTable(flat.get(), 0, reinterpret_cast<const ColourTable*>(bw.data()), 0, 1);
    int32_t white = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            GetPixelRGBA16(x, y, flat.get(), 0, &c[0], &c[1], &c[2], &c[3]);
            // Every pixel ends at exactly black (0) or white (32768), with alpha forced to full
            // scale.
            ASSERT_TRUE(c[0] == 0 || c[0] == 32768);
            white += c[0] == 32768;
            ASSERT_EQ(c[3], 32768);
        }
    EXPECT_NEAR(white / 1024.0, 64.0 / 255.0, 0.03);
}

TEST(NeighbourhoodPasses, LaplacianIntoAlpha) {
    OwnedImage img(7, 7, kPixelRGBA8);
    FillLevel(img.get(), 0, 0, 0, 0, 0);
    SetPixelRGBA8(3, 3, img.get(), 0, 100, 100, 100, 0);
    // The pass keeps the colour channels and writes a neighbour difference into alpha. The centre
    // clamps to 255, an edge neighbour gets 99, and a diagonal neighbour gets nothing.
    NeighbourhoodPassLevel(nullptr, img.get(), 0, 0);
    int32_t c[4];
    GetPixelRGBA8(3, 3, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 100);
    EXPECT_EQ(c[3], 255);
    GetPixelRGBA8(3, 2, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[3], 99);
    GetPixelRGBA8(2, 2, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[3], 0);
    // With the level factor, level 2 multiplies by 4.
    OwnedImage deep(16, 16, kPixelRGBA8);
    FillLevel(deep.get(), 2, 0, 0, 0, 0);
    SetPixelRGBA8(1, 1, deep.get(), 2, 100, 100, 100, 0);
    Rect16 r;
    RectSet(&r, -3, -3, 99, 99);
    // The rectangle is clipped to the level. The edge neighbour's 99 at level 0, times 4, clamps
    // to 255.
    NeighbourhoodPass3x3(deep.get(), 2, 1, 1, &r);
    GetPixelRGBA8(1, 0, deep.get(), 2, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[3], 255);
    // A flat level touching the edges gives 0 everywhere.
    FillLevel(img.get(), 0, 50, 60, 70, 5);
    NeighbourhoodPassLevel(nullptr, img.get(), 0, 0);
    GetPixelRGBA8(0, 0, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    // Edge pixels repeat their own value as neighbours, so a flat level gives alpha 0 even in the
    // corners.
    EXPECT_EQ(c[3], 0);

    OwnedImage grey(6, 1, kPixelGrey8), target(6, 1, kPixelRGBA8);
    for (int32_t x = 0; x < 6; ++x) SetPixelGrey8(x, 0, grey.get(), 0, uint8_t(x < 3 ? 10 : 20));
    FillLevel(target.get(), 0, 1, 2, 3, 0);
    RectSet(&r, 0, 0, 6, 1);
    // The grey step between columns 2 and 3 (10 to 20) puts 0x14 in the alpha of both sides. The
    // flat start gets 0, and the colour bytes 01 02 03 are kept.
    NeighbourhoodPassToAlpha(nullptr, grey.get(), 0, 2, &r, target.get());
    EXPECT_EQ(ReadPixelWord(2, 0, target.get(), 0), 0x01020314u);
    EXPECT_EQ(ReadPixelWord(3, 0, target.get(), 0), 0x01020314u);
    EXPECT_EQ(ReadPixelWord(0, 0, target.get(), 0), 0x01020300u);
    // The one-channel kinds are not read as four channels.
    OwnedImage one(4, 4, kPixelGrey8);
    FillLevelGrey(one.get(), 0, 50);
    NeighbourhoodPassLevel(nullptr, one.get(), 0, 0);
    // A one-channel buffer comes through unchanged: 50 stays 50.
    EXPECT_EQ(GetPixelGrey8(3, 3, one.get(), 0), 50);
}

}  // namespace
}  // namespace qf
