// Image buffer record: level sizes, block layout, creation and freeing, kinds, tiles.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "ground/rects.h"
#include "image/image_buffer.h"
#include "image_test_support.h"

namespace qf {
namespace {

using test::CountingBuffers;
using test::OwnedImage;

// pyramidPixels is the sum of the pixel counts of levels 0..lastLevel; for 10 x 7 that is 70 + 24
// + 8 + 2 + 1 = 105.
struct LevelCase {
    int32_t width, height;
    int32_t lastLevel;
    int64_t pyramidPixels;
    std::vector<std::pair<int32_t, int32_t>> sizes;  // levels 0..last
};

TEST(ImageLevels, SizesFollowTheHalvingRule) {
    // Each level halves the one before, rounds up, then rounds up to even unless the result is 1:
    // 10 to 5 to 6, 6 to 3 to 4, 4 to 2, 2 to 1. A 1 x 1 image still gets a level 1, and a side of
    // 1 stays 1.
    const LevelCase cases[] = {
        {1, 1, 1, 2, {{1, 1}, {1, 1}}},
        {2, 2, 1, 5, {{2, 2}, {1, 1}}},
        {10, 7, 4, 105, {{10, 7}, {6, 4}, {4, 2}, {2, 1}, {1, 1}}},
        {5, 5, 3, 46, {{5, 5}, {4, 4}, {2, 2}, {1, 1}}},
        {3, 1, 2, 6, {{3, 1}, {2, 1}, {1, 1}}},
        {513, 1, 10, 513 + 258 + 130 + 66 + 34 + 18 + 10 + 6 + 4 + 2 + 1,
         {{513, 1}, {258, 1}, {130, 1}, {66, 1}, {34, 1}, {18, 1}, {10, 1}, {6, 1}, {4, 1}, {2, 1}, {1, 1}}},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(LastLevel(c.width, c.height), c.lastLevel);
        Rect16 r;
        RectSet(&r, 0, 0, c.width, c.height);
        EXPECT_EQ(PyramidPixelCount(&r, false), c.pyramidPixels);
        for (int32_t l = 0; l <= c.lastLevel; ++l) {
            int32_t w, h;
            LevelSize(c.width, c.height, l, &w, &h);
            EXPECT_EQ(w, c.sizes[size_t(l)].first) << "level " << l;
            EXPECT_EQ(h, c.sizes[size_t(l)].second) << "level " << l;
        }
        int32_t w, h;
        // Levels past the last have size 0 x 0 and no pixels.
        LevelSize(c.width, c.height, c.lastLevel + 1, &w, &h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
        EXPECT_EQ(LevelPixelCount(c.width, c.height, c.lastLevel + 1), 0);
    }
}

TEST(ImageLevels, LargeImagesEndInSmallEvenLevels) {
    int32_t w, h;
    EXPECT_EQ(LastLevel(1024, 768), 10);
    const std::pair<int32_t, int32_t> tail[] = {{8, 6}, {4, 4}, {2, 2}, {1, 1}};
    for (int32_t i = 0; i < 4; ++i) {
        // The height halves exactly down to 6 at level 7 (768 / 128); then 6 halves to 3 and
        // rounds up to 4, while the width goes 8 to 4.
        LevelSize(1024, 768, 7 + i, &w, &h);
        EXPECT_EQ(w, tail[i].first);
        EXPECT_EQ(h, tail[i].second);
    }
    // The largest size a Rect16 holds stays within the twenty levels.
    EXPECT_LE(LastLevel(32767, 32767), 19);
    EXPECT_EQ(EvenUpLevelSize(7), 4);
    EXPECT_EQ(EvenUpLevelSize(5), 4);
    EXPECT_EQ(EvenUpLevelSize(3), 2);
    EXPECT_EQ(EvenUpLevelSize(1), 1);
}

TEST(ImageLevels, OffsetsAndPowers) {
    Rect16 r;
    RectSet(&r, 0, 0, 10, 7);
    EXPECT_EQ(LevelOffset(&r, 0, false), 0);
    // Level 1 starts after level 0's 70 pixels, and level 2 after 70 + 24 = 94; at 4 bytes a pixel
    // that is byte 376. A level past the last gives the full count, 105.
    EXPECT_EQ(LevelOffset(&r, 1, false), 70);
    EXPECT_EQ(LevelOffset(&r, 2, false), 94);
    EXPECT_EQ(LevelByteOffset(&r, 2, false, 4), 376);
    EXPECT_EQ(LevelOffset(&r, 25, false), 105);
    // Bordered levels are two pixels larger each way.
    EXPECT_EQ(LevelOffset(&r, 1, true), 12 * 9);
    EXPECT_EQ(NextPowerOfTwo(0), 1);
    EXPECT_EQ(NextPowerOfTwo(5), 8);
    EXPECT_EQ(NextPowerOfTwo(1 << 30), 1 << 30);
    // The next power above 2^30 would be 2^31, beyond int32, so 0 is returned.
    EXPECT_EQ(NextPowerOfTwo((1 << 30) + 1), 0);
}

TEST(ImageBuffer, CreationLaysOutEveryLevelInOneBlock) {
    OwnedImage img(10, 7, kPixelRGBA16);
    ASSERT_TRUE(HasPixels(img.get()));
    EXPECT_EQ(img->lastLevel, 4);
    EXPECT_EQ(img->coarsestSampledLevel, 1);
    // An RGBA16 pixel is 8 bytes and the pyramid has 105 pixels, so the one block is 840 bytes,
    // with level 2 starting at pixel 94.
    EXPECT_EQ(img->totalBytes, 105 * 8);
    EXPECT_EQ(img->bytesPerPixel, 8);
    EXPECT_EQ(img->channels, 4);
    EXPECT_EQ(img->bytesPerChannel, 2);
    EXPECT_EQ(img->wrapMode, kWrapClamp);
    EXPECT_EQ(img->pyramidState, kPyramidCreated);
    EXPECT_EQ(static_cast<uint8_t*>(img->levelPixels[2]) - static_cast<uint8_t*>(img->pixels), 94 * 8);
    EXPECT_EQ(img->rowLength[1], 6);
    EXPECT_EQ(img->levelHeight[1], 4);
    // Level 3 is 2 x 1, so its last x is 1 and its last y is 0.
    EXPECT_EQ(img->lastX[3], 1);
    EXPECT_EQ(img->lastY[3], 0);
    EXPECT_FLOAT_EQ(img->reciprocalWidth[1], 1.0f / 6.0f);
    // aspectX is width over height (10 / 7), with aspectY left at 1.
    EXPECT_FLOAT_EQ(img->aspectX, 10.0f / 7.0f);
    EXPECT_FLOAT_EQ(img->aspectY, 1.0f);
}

TEST(ImageBuffer, KindsCarryTheirScale) {
    struct KindCase {
        int32_t kind, bytesPerPixel, channels, bytesPerChannel;
        float maximum;
    };
    // Raw kind numbers: 8-bit kinds have a maximum of 255 and the 16-bit unsigned kinds 32768,
    // while the rest use 1; reciprocalMaximum must equal exactly 1 / maximum.
    const KindCase cases[] = {{0, 1, 1, 1, 255}, {1, 2, 1, 2, 32768}, {2, 2, 1, 2, 1},  {3, 4, 4, 1, 255},
                              {4, 8, 4, 2, 32768}, {5, 4, 1, 4, 1},     {7, 6, 3, 2, 1}, {9, 16, 4, 4, 1}};
    for (const KindCase& c : cases) {
        OwnedImage img(3, 3, c.kind);
        ASSERT_TRUE(HasPixels(img.get())) << c.kind;
        EXPECT_EQ(img->bytesPerPixel, c.bytesPerPixel) << c.kind;
        EXPECT_EQ(img->channels, c.channels) << c.kind;
        EXPECT_EQ(img->bytesPerChannel, c.bytesPerChannel) << c.kind;
        EXPECT_EQ(img->maximum, c.maximum) << c.kind;
        EXPECT_EQ(img->reciprocalMaximum, 1.0f / c.maximum) << c.kind;
    }
    EXPECT_EQ(PixelKindForHostMode(1), kPixelGrey8);
    EXPECT_EQ(PixelKindForHostMode(2), kPixelChannel16);
    EXPECT_EQ(PixelKindForHostMode(4), kPixelRGBA8);
}

TEST(ImageBuffer, BadSizesAndKindsAreRefusedWithoutTouchingTheBuffer) {
    OwnedImage img(4, 4, kPixelRGBA8);
    void* block = img->pixels;
    // Refused: a zero width, a negative height, a width of 32768 (one past what a Rect16 holds),
    // and kinds 6, 8 and 12. The earlier block and geometry must survive each refusal.
    const std::tuple<int32_t, int32_t, int32_t> refused[] = {{0, 4, 3}, {4, -1, 3}, {32768, 1, 3},
                                                             {4, 4, 6}, {4, 4, 8}, {4, 4, 12}};
    for (auto [w, h, kind] : refused) {
        EXPECT_FALSE(CreateImageBuffer(img.get(), w, h, kind, 0, false));
        EXPECT_EQ(img->pixels, block);
        EXPECT_EQ(img->rowLength[0], 4);
    }
    EXPECT_FALSE(CreateImageBuffer(nullptr, 4, 4, 3, 0, false));
}

TEST(ImageBuffer, AnImageTooLargeToHoldLeavesNoPixels) {
    // 32767 x 32767 RGBA float needs about 23 GB: the byte count is refused, not wrapped.
    OwnedImage img(4, 4, kPixelRGBA8);
    // Unlike the refusals above, this failure does leave the buffer without pixels, so reads fall
    // back to 0.
    EXPECT_FALSE(img.Create(32767, 32767, kPixelRGBAFloat));
    EXPECT_FALSE(HasPixels(img.get()));
    EXPECT_EQ(GetPixelGrey8(0, 0, img.get(), 0), 0);
}

TEST(ImageBuffer, HostBuffersAreReleasedOnRecreateAndFree) {
    // CountingBuffers records each live allocation made through its procs, so the set's size shows
    // leaks and double holds.
    CountingBuffers counting;
    ImageBuffer img{};
    InitImageBuffer(&img, nullptr, nullptr);
    img.allocator = &counting.procs;
    ASSERT_TRUE(CreateImage(&img, 20, 10, kPixelRGBA8, 0));
    EXPECT_EQ(CountingBuffers::live.size(), 1u);
    // Re-creating with another size and kind replaces the block, so one allocation stays live, not
    // two.
    ASSERT_TRUE(CreateImage(&img, 8, 30, kPixelGrey16, 0));
    EXPECT_EQ(CountingBuffers::live.size(), 1u);
    EXPECT_EQ(img.rowLength[0], 8);
    EXPECT_EQ(img.kind, kPixelGrey16);
    FreeImageBuffer(&img);
    EXPECT_TRUE(CountingBuffers::live.empty());
    EXPECT_FALSE(HasPixels(&img));
    EXPECT_EQ(img.rowLength[0], 8);  // geometry is kept
    FreeImageBuffer(&img);           // a second free is harmless
    FreeImageBuffer(nullptr);
}

TEST(ImageTiles, LayoutAndExtents) {
    // A 513 x 1 image needs two tiles at level 0 (512 + 1) and one for each of the ten coarser
    // levels, 12 in all.
    EXPECT_EQ(TileCount(513, 1, false), 12);
    EXPECT_EQ(TileExtent(0, 513), 512);
    EXPECT_EQ(TileExtent(1, 513), 1);
    EXPECT_EQ(TileExtent(0, 100), 100);
    EXPECT_EQ(TilesAcross(1024), 2);
    EXPECT_EQ(LevelTileCount(1025, 512), 3);

    CountingBuffers counting;
    ImageBuffer img{};
    InitImageBuffer(&img, nullptr, nullptr);
    img.allocator = &counting.procs;
    // Layout with host buffers: one allocation for the tile table and one per tile, 13 live in
    // all; level 1 begins at tile 2.
    ASSERT_TRUE(LayoutTiles(&img, kPixelRGBA16, 513, 1));
    EXPECT_EQ(img.tileCount, 12);
    EXPECT_EQ(img.lastLevel, 10);
    EXPECT_EQ(img.firstTile[0], 0);
    EXPECT_EQ(img.lastTile[0], 1);
    EXPECT_EQ(img.tilesPerRow[0], 2);
    EXPECT_EQ(img.firstTile[1], 2);
    EXPECT_EQ(img.tiles[1].left, 512);
    EXPECT_EQ(img.tiles[1].width, 1);
    EXPECT_EQ(TilePixelCount(&img, 1), 1);
    EXPECT_EQ(TilePixelCount(&img, 12), 0);
    // TileByteCount multiplies by channels x bytesPerChannel, set here to 4 x 2, so tile 0 is 512
    // x 8 bytes.
    img.channels = 4;
    img.bytesPerChannel = 2;
    EXPECT_EQ(TileByteCount(&img, 0), 512 * 8);
    Rect16 r;
    TileRect(&img, 1, &r);
    EXPECT_EQ(r.left, 512);
    EXPECT_EQ(r.right, 513);
    EXPECT_EQ(r.bottom, 1);
    EXPECT_EQ(CountingBuffers::live.size(), 13u);  // the table and twelve tiles
    FreeImageBuffer(&img);
    EXPECT_TRUE(CountingBuffers::live.empty());
    EXPECT_EQ(img.tileCount, 0);
}

}  // namespace
}  // namespace qf
