// The tiled image store: tile layout and addressing, creation and its failures, the byte need, the same
// pixels, pyramids, samples and copies as the flat store, and its own accessors and conversions.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/filtered_sampling.h"
#include "image/pixel_address.h"
#include "image/pyramid.h"
#include "image/sampling.h"
#include "image_test_support.h"
#include "tiled/median.h"
#include "tiled/tiled_store.h"

namespace qf {
namespace {

using test::CountingBuffers;
using test::OwnedImage;
using test::SincTable;
using test::Store;

constexpr int32_t kKinds[] = {kPixelGrey8,  kPixelGrey16,    kPixelChannel16,  kPixelRGBA8,
                              kPixelRGBA16, kPixelGreyFloat, kPixelSigned16x3, kPixelRGBAFloat};

// Level 0 filled with values over the kind's whole range (floats a little beyond 0..1), the same sequence
// for every buffer of one seed.
void FillRandom(ImageBuffer* b, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < b->levelHeight[0]; ++y) {
        for (int32_t x = 0; x < b->rowLength[0]; ++x) {
            const uint32_t r = rng();
            const auto unit = [](uint32_t v) { return float(v % 14000) / 10000.0f - 0.2f; };
            switch (b->kind) {
                case kPixelGrey8:
                    SetPixelGrey8(x, y, b, 0, uint8_t(r));
                    break;
                case kPixelGrey16:
                    SetPixelGrey16(x, y, b, 0, uint16_t(r % 32769));
                    break;
                case kPixelChannel16:
                    SetPixelGrey16(x, y, b, 0, uint16_t(r));
                    break;
                case kPixelRGBA8:
                    SetPixelRGBA8(x, y, b, 0, int32_t(r), int32_t(r >> 8), int32_t(r >> 16), int32_t(r >> 24));
                    break;
                case kPixelRGBA16:
                    SetPixelRGBA16(x, y, b, 0, r % 32769, (r >> 4) % 32769, (r >> 8) % 32769, (r >> 12) % 32769);
                    break;
                case kPixelGreyFloat:
                    SetPixelGreyFloat(x, y, b, 0, unit(r));
                    break;
                case kPixelSigned16x3:
                    SetPixelRGB16(x, y, b, 0, int16_t(r), int16_t(r >> 8), int16_t(r >> 16));
                    break;
                case kPixelRGBAFloat:
                    SetPixelRGBAFloat(x, y, b, 0, unit(r), unit(r >> 3), unit(r >> 6), unit(r >> 9));
                    break;
            }
        }
    }
}

// Every pixel of the level byte for byte; the first difference is reported.
testing::AssertionResult SameLevel(const ImageBuffer* a, const ImageBuffer* b, int32_t level) {
    if (a->rowLength[level] != b->rowLength[level] || a->levelHeight[level] != b->levelHeight[level])
        return testing::AssertionFailure() << "level " << level << " sizes differ";
    for (int32_t y = 0; y < a->levelHeight[level]; ++y)
        for (int32_t x = 0; x < a->rowLength[level]; ++x)
            if (std::memcmp(PixelBytes(a, level, x, y), PixelBytes(b, level, x, y), size_t(a->bytesPerPixel)) != 0)
                return testing::AssertionFailure() << "level " << level << " differs at (" << x << ", " << y << ")";
    return testing::AssertionSuccess();
}

testing::AssertionResult SamePyramid(const ImageBuffer* a, const ImageBuffer* b) {
    for (int32_t l = 0; l <= a->lastLevel; ++l) {
        testing::AssertionResult same = SameLevel(a, b, l);
        if (!same) return same;
    }
    return testing::AssertionSuccess();
}

// Positions around the edges of a level and of its 512-pixel tiles, in pixel units of that level.
std::vector<float> Positions(int32_t last) {
    std::vector<float> p = {
        -3.7f, -0.5f, 0.3f, 1.4f, 2.0f, float(last) / 2.0f + 0.37f, float(last) - 1.6f, float(last) + 0.4f};
    for (float tile : {507.6f, 509.5f, 510.49f, 511.0f, 511.5f, 512.2f, 1021.9f, 1023.7f, 1024.5f})
        if (tile < float(last)) p.push_back(tile);
    return p;
}

// The samples the store gives for a kind at one position of a level: filtered, bilinear and trilinear.
std::vector<int32_t> Samples(const ImageBuffer* b, int32_t level, float x, float y) {
    std::vector<int32_t> out;
    float f[4] = {};
    switch (b->kind) {
        case kPixelGrey8:
            f[0] = SampleFilteredGrey8(b, level, x, y);
            break;
        case kPixelRGBA8:
            SampleFilteredRGBA8(b, level, x, y, &f[0], &f[1], &f[2], &f[3]);
            break;
        case kPixelRGBA16:
            SampleFiltered16(b, level, x, y, &f[0], &f[1], &f[2], &f[3]);
            break;
        case kPixelRGBAFloat:
            SampleFilteredFloat(b, level, x, y, &f[0], &f[1], &f[2], &f[3]);
            break;
    }
    for (float v : f) out.push_back(std::bit_cast<int32_t>(v));
    int32_t c[4] = {};
    SampleBilinear(x, y, b, level, &c[0], &c[1], &c[2], &c[3]);
    out.insert(out.end(), c, c + 4);
    const float u = (x + 0.5f) * b->reciprocalWidth[level];
    const float v = (y + 0.5f) * b->reciprocalHeight[level];
    float n[4];
    SampleNormalised(b, level, 0.3f, u, v, n);
    for (float s : n) out.push_back(std::bit_cast<int32_t>(s));
    return out;
}

TEST(TiledStore, LevelsAndTilesAreLaidOutLevelByLevel) {
    struct Case {
        int32_t width, height;
        int32_t levels, tiles;
    };
    // A 1 x 1 image has the two 1 x 1 levels of the halving rule that both stores share.
    const Case cases[] = {{1, 1, 2, 2}, {512, 512, 10, 10}, {1000, 700, 11, 14}, {513, 1, 11, 12}, {513, 512, 11, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        OwnedImage img(c.width, c.height, kPixelRGBA8, nullptr, Store::Tiled);
        ASSERT_TRUE(IsTiled(img.get()));
        EXPECT_EQ(img->pixels, nullptr);
        EXPECT_EQ(img->lastLevel + 1, c.levels);
        EXPECT_EQ(img->tileCount, c.tiles);
        EXPECT_EQ(img->lastTile[img->lastLevel], c.tiles - 1);
        for (int32_t l = 0; l <= img->lastLevel; ++l) {
            const int32_t across = (img->rowLength[l] + 511) / 512;
            EXPECT_EQ(img->tilesPerRow[l], across);
            EXPECT_EQ(img->lastTile[l] - img->firstTile[l] + 1, across * ((img->levelHeight[l] + 511) / 512));
            if (l > 0) EXPECT_EQ(img->firstTile[l], img->lastTile[l - 1] + 1);
        }
    }
    // 1000 x 700: level 0 is tiles 0..3, two a row; the right column is 488 wide, the bottom row 188 high.
    OwnedImage img(1000, 700, kPixelRGBA8, nullptr, Store::Tiled);
    const int32_t expected[4][4] = {{0, 0, 512, 512}, {0, 512, 488, 512}, {512, 0, 512, 188}, {512, 512, 488, 188}};
    for (int32_t i = 0; i < 4; ++i) {
        const ImageTile& t = img->tiles[i];
        EXPECT_EQ(t.top, expected[i][0]);
        EXPECT_EQ(t.left, expected[i][1]);
        EXPECT_EQ(t.width, expected[i][2]);
        EXPECT_EQ(t.height, expected[i][3]);
    }
    EXPECT_EQ(img->firstTile[1], 4);
    EXPECT_EQ(img->firstTile[10], 13);
    EXPECT_EQ(img->tiles[13].width, 1);
    // The pixel (600, 650) lies in tile 3 at (88, 138), found the same way by every accessor.
    EXPECT_EQ(TileIndexAt(600, 650, img.get(), 0), 3);
    EXPECT_EQ(TileRowLengthAt(600, 650, img.get(), 0), 488);
    EXPECT_EQ(PixelAddress(600, 650, img.get(), 0), static_cast<uint8_t*>(img->tiles[3].pixels) + (488 * 138 + 88) * 4);
    EXPECT_EQ(TileIndexAt(-5, 99999, img.get(), 0), 2);  // clamped to (0, 699)
    SetPixelRGBA8(600, 650, img.get(), 0, 1, 2, 3, 4);
    uint32_t word;
    std::memcpy(&word, PixelAddress(600, 650, img.get(), 0), 4);
    EXPECT_EQ(word, 0x01020304u);
}

TEST(TiledStore, ReadsClampWritesOutsideAreSkipped) {
    OwnedImage img(100, 100, kPixelChannel16, nullptr, Store::Tiled);
    SetPixelGrey16(0, 99, img.get(), 0, 4321);
    EXPECT_EQ(GetPixelGrey16(-5, 10000, img.get(), 0), 4321);
    SetPixelGrey16(-5, 10000, img.get(), 0, 7);
    EXPECT_EQ(GetPixelGrey16(0, 99, img.get(), 0), 4321);
    // A kind-2 plane reads back unscaled through the float view, with full alpha.
    float f[4];
    GetPixelFloat(0, 99, img.get(), 0, f);
    EXPECT_EQ(f[0], 4321.0f);
    EXPECT_EQ(f[3], 1.0f);
    // Setters keep the low byte of every channel.
    OwnedImage rgba(600, 3, kPixelRGBA8, nullptr, Store::Tiled);
    SetPixelRGBA8(555, 2, rgba.get(), 0, 0x1FF, 0x102, 0x203, 0x304);
    EXPECT_EQ(ReadPixelWord(555, 2, rgba.get(), 0), 0xFF020304u);
}

// Every kind of access on a record without tiles reads zeros and writes nothing.
void ExpectNothingHeld(ImageBuffer* img) {
    int32_t c[4] = {1, 1, 1, 1};
    float f[4] = {1, 1, 1, 1};
    EXPECT_FALSE(HasPixels(img));
    EXPECT_EQ(ReadPixelWord(3, 3, img, 0), 0u);
    EXPECT_EQ(GetPixelGrey16(3, 3, img, 0), 0);
    EXPECT_EQ(GetChannel(3, 3, img, 0), 0);
    GetPixelRGBA16(3, 3, img, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0);
    SetPixelRGBA16(3, 3, img, 0, 1, 2, 3, 4);
    PutPixelRGBA16(3, 3, img, 0, 1, 2, 3, 4);
    PutPixelRGBA8(3, 3, img, 0, 1, 2, 3, 4);
    SetPixel(3, 3, img, 0, 1, 2, 3, 4);
    PutPixel(3, 3, img, 0, 1, 2, 3, 4);
    SetChannel(3, 3, img, 0, 5);
    PutTexelWord(3, 3, img, 0, 5);
    GetPixelFloat(3, 3, img, 0, f);
    EXPECT_EQ(f[0], 0.0f);
    FillLevel(img, 0, 1, 2, 3, 4);
    FillLevelRGBA8(img, 0, 1, 2, 3, 4);
    RebuildPyramid(img);
    SampleFiltered16(img, 0, 3.0f, 3.0f, &f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ(f[0], 0.0f);
    SampleNormalised(img, 0, 0.5f, 0.5f, 0.5f, f);
    SampleBilinear(3.5f, 3.5f, img, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 0);
    EXPECT_EQ(PixelAddress(3, 3, img, 0), nullptr);
    EXPECT_EQ(TileRowLengthAt(3, 3, img, 0), 0);
    OwnedImage plane(1000, 700, kPixelChannel16, nullptr, Store::Tiled);
    MedianFilterRow(img, plane.get(), 0, 5, 3, 0, 1000);
    MedianFilterRow(plane.get(), img, 0, 5, 3, 0, 1000);
    CopyImageBuffer(plane.get(), img);
    CopySameLayout(plane.get(), img);
}

TEST(TiledStore, ARecordWithoutTilesIsSafeToUseAndToCreateAgain) {
    CountingBuffers host;
    ImageBuffer img{};
    InitTiledImageBuffer(&img, nullptr, SincTable());
    img.allocator = &host.procs;
    ExpectNothingHeld(&img);  // bound, never created
    ASSERT_TRUE(CreateImageBuffer(&img, 1000, 700, kPixelRGBA8, 0, false));
    EXPECT_EQ(int32_t(host.live.size()), 15);  // 14 tiles and the table
    // Width 0 is refused and changes nothing, tiles included.
    void* first = img.tiles[0].pixels;
    EXPECT_FALSE(CreateImageBuffer(&img, 0, 700, kPixelRGBA8, 0, false));
    EXPECT_EQ(img.tiles[0].pixels, first);
    // Recreating releases the old tiles first.
    ASSERT_TRUE(CreateImageBuffer(&img, 600, 20, kPixelRGBA16, 0, false));
    EXPECT_EQ(int32_t(host.live.size()), 13);  // two level-0 tiles, ten above, the table
    FreeImageBuffer(&img);
    EXPECT_TRUE(host.live.empty());
    ExpectNothingHeld(&img);  // freed; its geometry is kept
    EXPECT_EQ(img.rowLength[0], 600);
    FreeImageBuffer(&img);
    FreeImageBuffer(nullptr);
    ASSERT_TRUE(CreateImageBuffer(&img, 20, 10, kPixelRGBA8, 0, false));
    EXPECT_TRUE(IsTiled(&img));
    FreeImageBuffer(&img);
    EXPECT_TRUE(host.live.empty());
}

TEST(TiledStore, TheByteNeedIsWhatCreationTakes) {
    for (int32_t kind : kKinds) {
        SCOPED_TRACE(kind);
        CountingBuffers host;
        ImageBuffer img{};
        InitTiledImageBuffer(&img, nullptr, nullptr);
        img.allocator = &host.procs;
        ASSERT_TRUE(CreateImageBuffer(&img, 1031, 517, kind, 0, false));
        int64_t taken = int64_t(img.tileCount) * int64_t(sizeof(ImageTile));
        for (int32_t i = 0; i < img.tileCount; ++i) taken += TilePixelCount(&img, i) * img.bytesPerPixel;
        int64_t need = -1;
        EXPECT_EQ(TiledImageByteNeed(1031, 517, kind, &need), kResultOk);
        EXPECT_EQ(need, taken);
        EXPECT_EQ(img.totalBytes, taken - int64_t(img.tileCount) * int64_t(sizeof(ImageTile)));
        FreeImageBuffer(&img);
    }
    // The largest image the 16-bit rectangles carry: counts in 64 bits, no 32-bit product wraps.
    int64_t need = 0;
    EXPECT_EQ(TiledImageByteNeed(32767, 32767, kPixelRGBAFloat, &need), kResultOk);
    EXPECT_GT(need, int64_t(32767) * 32767 * 16);
    EXPECT_EQ(TiledImageByteNeed(32768, 10, kPixelRGBA8, &need), kResultOutOfMemory);
    EXPECT_EQ(need, 0);
    EXPECT_EQ(TiledImageByteNeed(0, 10, kPixelRGBA8, &need), kResultOk);
    EXPECT_EQ(need, 0);
    OwnedImage tooWide(32768, 1, kPixelGrey8, nullptr, Store::Tiled);
    EXPECT_FALSE(HasPixels(tooWide.get()));
}

TEST(TiledStore, FlatAndTiledGiveTheSamePixelsPyramidsAndSamples) {
    // Sizes around the 512 and 1024 tile edges, and an odd large one.
    const int32_t sizes[][2] = {{1, 1}, {511, 513}, {512, 512}, {513, 511}, {1025, 3}, {3, 1025}, {1031, 1029}};
    for (int32_t kind : kKinds) {
        for (const auto& size : sizes) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << size[0] << " x " << size[1]);
            OwnedImage flat(size[0], size[1], kind, SincTable(), Store::Flat);
            OwnedImage tiled(size[0], size[1], kind, SincTable(), Store::Tiled);
            ASSERT_TRUE(HasPixels(flat.get()) && IsTiled(tiled.get()));
            FillRandom(flat.get(), 11);
            FillRandom(tiled.get(), 11);
            ASSERT_TRUE(SameLevel(flat.get(), tiled.get(), 0));
            RebuildPyramid(flat.get());
            RebuildPyramid(tiled.get());
            ASSERT_TRUE(SamePyramid(flat.get(), tiled.get()));
            for (int32_t periodic : {0, 1, 2}) {
                flat->periodicMode = tiled->periodicMode = periodic;
                for (int32_t l : {0, 1}) {
                    for (float y : Positions(flat->lastY[l]))
                        for (float x : Positions(flat->lastX[l]))
                            ASSERT_EQ(Samples(flat.get(), l, x, y), Samples(tiled.get(), l, x, y))
                                << "level " << l << " at (" << x << ", " << y << ") periodic " << periodic;
                }
            }
            // A partial rebuild over a rectangle that starts inside a tile and crosses tile edges.
            FillRandom(flat.get(), 12);
            FillRandom(tiled.get(), 12);
            const Rect16 rect{int16_t(size[1] / 3), int16_t(size[0] / 5), int16_t(size[1] - 1), int16_t(size[0] - 2)};
            RebuildPyramidRect(flat.get(), &rect, 0, 99);
            RebuildPyramidRect(tiled.get(), &rect, 0, 99);
            ASSERT_TRUE(SamePyramid(flat.get(), tiled.get()));
        }
    }
}

TEST(TiledStore, CopiesMatchTheFlatStore) {
    for (int32_t kind : {kPixelRGBA8, kPixelRGBA16, kPixelRGBAFloat, kPixelGrey8}) {
        SCOPED_TRACE(kind);
        OwnedImage flat(1100, 530, kind, SincTable(), Store::Flat);
        OwnedImage tiled(1100, 530, kind, SincTable(), Store::Tiled);
        FillRandom(flat.get(), 5);
        FillRandom(tiled.get(), 5);
        RebuildPyramid(flat.get());
        RebuildPyramid(tiled.get());
        // Same size: level 0 copied and the pyramid rebuilt.
        OwnedImage flatCopy(1100, 530, kind, SincTable(), Store::Flat);
        OwnedImage tiledCopy(1100, 530, kind, SincTable(), Store::Tiled);
        CopyImageBuffer(flat.get(), flatCopy.get());
        CopyImageBuffer(tiled.get(), tiledCopy.get());
        EXPECT_EQ(tiledCopy->pyramidState, kPyramidRebuilt);
        EXPECT_TRUE(SamePyramid(tiled.get(), tiledCopy.get()));
        // Another size: resampled into packed RGBA 8-bit, or converted into a target of another kind.
        for (int32_t targetKind : {kPixelRGBA8, kPixelGrey8, kPixelRGBAFloat}) {
            OwnedImage flatSmall(517, 300, targetKind, SincTable(), Store::Flat);
            OwnedImage tiledSmall(517, 300, targetKind, SincTable(), Store::Tiled);
            CopyImageBuffer(flat.get(), flatSmall.get());
            CopyImageBuffer(tiled.get(), tiledSmall.get());
            EXPECT_TRUE(SamePyramid(flatSmall.get(), tiledSmall.get())) << "into kind " << targetKind;
        }
        // Between the forms, one tile or one run at a time.
        OwnedImage mixed(1100, 530, kind, SincTable(), Store::Tiled);
        CopySameLayout(flat.get(), mixed.get());
        EXPECT_TRUE(SamePyramid(flat.get(), mixed.get()));
    }
    // Equal layouts of different kinds are not copied; the target's pyramid is still rebuilt.
    OwnedImage rgba8(600, 20, kPixelRGBA8, SincTable(), Store::Tiled);
    OwnedImage rgba16(600, 20, kPixelRGBA16, SincTable(), Store::Tiled);
    FillRandom(rgba8.get(), 1);
    FillLevel(rgba16.get(), 0, 7, 7, 7, 7);
    CopyImageBuffer(rgba8.get(), rgba16.get());
    int32_t c[4];
    GetPixelRGBA16(550, 10, rgba16.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 7);
    EXPECT_EQ(rgba16->pyramidState, kPyramidRebuilt);
}

TEST(TiledStore, LayoutCopiesAndSwapsWorkTileByTile) {
    OwnedImage a(700, 600, kPixelRGBA8, nullptr, Store::Tiled);
    OwnedImage b(700, 600, kPixelRGBA8, nullptr, Store::Tiled);
    FillRandom(a.get(), 3);
    RebuildPyramid(a.get());
    CopySameLayout(a.get(), b.get());
    EXPECT_TRUE(SamePyramid(a.get(), b.get()));
    EXPECT_EQ(b->pyramidState, kPyramidRebuilt);
    SetPixelRGBA8(650, 550, b.get(), 0, 9, 9, 9, 9);
    void* tileOfA = a->tiles[3].pixels;
    SwapImageBuffers(a.get(), b.get());
    EXPECT_EQ(b->tiles[3].pixels, tileOfA);
    EXPECT_EQ(ReadPixelWord(650, 550, a.get(), 0), 0x09090909u);
    // Different layouts, or a flat and a tiled buffer, are left alone.
    OwnedImage flat(700, 600, kPixelRGBA8, nullptr, Store::Flat);
    void* block = flat->pixels;
    SwapImageBuffers(a.get(), flat.get());
    EXPECT_EQ(flat->pixels, block);
    EXPECT_EQ(ReadPixelWord(650, 550, a.get(), 0), 0x09090909u);
}

TEST(TiledStore, NormalisedAccessorsScaleEachAxisByItsOwnExtent) {
    OwnedImage img(8, 4, kPixelGrey8, nullptr, Store::Tiled);
    SetPixelGrey8(3, 2, img.get(), 0, 77);
    EXPECT_EQ(GetPixelGrey8AtUV(img.get(), 0, 0.5f, 0.75f), 77);  // (trunc(8 * 0.5 - 0.5), trunc(4 * 0.75 - 0.5))
    OwnedImage rgba(8, 4, kPixelRGBA8, nullptr, Store::Tiled);
    SetPixelRGBA8AtUV(0.5f, 0.75f, rgba.get(), 0, 1, 2, 3, 4);
    EXPECT_EQ(ReadPixelWord(3, 2, rgba.get(), 0), 0x01020304u);
    SetPixelRGBA8AtUV(0.5f, 1.5f, rgba.get(), 0, 5, 6, 7, 8);  // row 5: outside, skipped
    EXPECT_EQ(ReadPixelWord(3, 3, rgba.get(), 0), 0u);
}

TEST(TiledStore, GreyWeightsOfAColourImage) {
    OwnedImage colour(600, 3, kPixelRGBA8, nullptr, Store::Tiled);
    OwnedImage grey(600, 3, kPixelGrey8, nullptr, Store::Tiled);
    SetPixelRGBA8(520, 1, colour.get(), 0, 200, 100, 40, 255);
    struct Case {
        uint16_t w0, w1, w2;
        int32_t expected;
    };
    // Each channel's share is truncated on its own, so a sum can end one below the exact mix.
    const Case cases[] = {
        {65535, 0, 0, 200},       // red alone
        {0, 0, 0, 66 + 33 + 13},  // no weight: the three channels equally, each third truncated
        {65535, 65535, 0, 150},   // red and green halfway
    };
    for (const Case& c : cases) {
        ConvertToGreyWeighted(colour.get(), grey.get(), c.w0, c.w1, c.w2);
        EXPECT_NEAR(GetPixelGrey8(520, 1, grey.get(), 0), c.expected, 1) << c.w0 << " " << c.w1 << " " << c.w2;
        EXPECT_EQ(grey->pyramidState, kPyramidRebuilt);
    }
}

}  // namespace
}  // namespace qf
