// The settings thumbnail: blocks written and read back, the older raw form, untrusted blocks that must
// change nothing, and building the picture from the host's output or a preview image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
#include "image/run_images.h"
#include "image_test_support.h"
#include "presets/jpeg_streams.h"
#include "presets/thumbnail.h"
#include "shell_test_support.h"
#include "temp_folder.h"
#include "tiled/tiled_store.h"
#include "util/streams.h"

namespace qf {
namespace {

using test::OwnedImage;

// Appends x as four big-endian bytes, the order of every word in a thumbnail block.
void PutBE(std::vector<uint8_t>& v, int32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(uint32_t(x) >> s));
}

// Each test gets a fresh shell with a sinc kernel table and a settings thumbnail of kThumbnailSide
// square in 8-bit RGBA. TearDown frees the thumbnail before the folder goes.
class Thumbnails : public test::TempFolderTest {
protected:
    test::ShellFixture shell;
    // Shorthand for the shell's globals, which hold the thumbnail and its width and height.
    FilterGlobals* g = &shell.globals;
    // Counts the block reads, so that each read writes a file with a new name.
    int reads = 0;

    void SetUp() override {
        TempFolderTest::SetUp();
        BuildSincKernel(&ImagesOf(shell.work.get())->kernelTable);
        InitImageBuffer(&ImagesOf(g)->settingsThumbnail, g->host->bufferProcs, &ImagesOf(shell.work.get())->kernelTable);
        ASSERT_TRUE(CreateImageBuffer(&ImagesOf(g)->settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false));
    }
    void TearDown() override {
        FreeImageBuffer(&ImagesOf(g)->settingsThumbnail);
        TempFolderTest::TearDown();
    }

    // Sets every pixel to one packed word. AllPixels checks the same word, which is how a test
    // proves that a refused read changed no pixel.
    void Fill(uint32_t word) {
        for (int32_t y = 0; y < kThumbnailSide; ++y)
            for (int32_t x = 0; x < kThumbnailSide; ++x) SetPixelWord(x, y, &ImagesOf(g)->settingsThumbnail, 0, word);
    }
    bool AllPixels(uint32_t word) {
        for (int32_t y = 0; y < kThumbnailSide; ++y)
            for (int32_t x = 0; x < kThumbnailSide; ++x)
                if (ReadPixelWord(x, y, &ImagesOf(g)->settingsThumbnail, 0) != word) return false;
        return true;
    }

    // The thumbnail as a block in a file of its own.
    std::vector<uint8_t> WrittenBlock() {
        const FileSpec spec = In("block.bin");
        FileHandle f;
        EXPECT_EQ(OpenFileSpec(&spec, &f, 1), kResultOk);
        // The true argument and the two nulls are passed the same way every time, so the only
        // input that changes is the thumbnail's contents.
        EXPECT_EQ(WritePreviewThumbnail(g, f, true, kThumbnailSide, kThumbnailSide, kThumbnailQuality, nullptr, nullptr),
                  kResultOk);
        platform::CloseFile(f);
        std::vector<uint8_t> bytes(static_cast<size_t>(SizeOf(spec)));
        EXPECT_EQ(ReadFileInto(&spec, bytes.data(), int32_t(bytes.size())), kResultOk);
        return bytes;
    }

    // Writes the bytes to a new file, zeroes the out flag, and reads one block from offset 0 with
    // either the current reader or the legacy one.
    int16_t ReadBlock(const std::vector<uint8_t>& bytes, uint8_t* flag, bool legacy = false) {
        char name[32];
        std::snprintf(name, sizeof name, "read %d.bin", ++reads);
        const FileSpec spec = MakeFile(name, bytes.data(), int32_t(bytes.size()));
        FileHandle f;
        EXPECT_EQ(OpenFileSpec(&spec, &f, 0), kResultOk);
        *flag = 0;
        const int16_t r = legacy ? ReadLegacyThumbnail(g, f, flag, 0) : ReadThumbnailBlock(g, f, flag, 0);
        platform::CloseFile(f);
        return r;
    }
};

// A picture with a left half of one colour and a right half of another.
void PaintHalves(ImageBuffer* b) {
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x)
            SetPixelRGBA8(x, y, b, 0, x < b->rowLength[0] / 2 ? 200 : 20, 90, x < b->rowLength[0] / 2 ? 30 : 220, 255);
}

TEST_F(Thumbnails, ABlockReadsBackAsThePictureItHolds) {
    PaintHalves(&ImagesOf(g)->settingsThumbnail);
    const std::vector<uint8_t> block = WrittenBlock();
    // The block is a 16-byte header (version 1, width 128, height 128, byte count n) followed by
    // exactly n bytes of compressed stream.
    ASSERT_GT(block.size(), 16u);
    const uint8_t header[12] = {0, 0, 0, 1, 0, 0, 0, 128, 0, 0, 0, 128};
    EXPECT_EQ(std::memcmp(block.data(), header, 12), 0);
    const int32_t n = int32_t(block[12]) << 24 | block[13] << 16 | block[14] << 8 | block[15];
    EXPECT_EQ(size_t(n) + 16, block.size());

    // The thumbnail is cleared first, so the colours checked below can only have come from the
    // block.
    Fill(0);
    uint8_t flag;
    ASSERT_EQ(ReadBlock(block, &flag), kResultOk);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(g->thumbnailWidth, 128);
    EXPECT_EQ(g->thumbnailHeight, 128);
    int32_t c[4];
    GetPixelRGBA8(10, 60, &ImagesOf(g)->settingsThumbnail, 0, &c[0], &c[1], &c[2], &c[3]);
    // The stream is lossy, so the colours of each half are checked within a tolerance, at points
    // well inside the half.
    EXPECT_NEAR(c[0], 200, 8);
    EXPECT_NEAR(c[2], 30, 8);
    GetPixelRGBA8(120, 60, &ImagesOf(g)->settingsThumbnail, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_NEAR(c[0], 20, 8);
    EXPECT_NEAR(c[2], 220, 8);

    // The dialog's pixels: resampled to the size it draws at.
    std::vector<uint8_t> rgb(88 * 88 * 3 + 5, 0xEE);
    // The last argument is the row stride in bytes; the five spare bytes after the 88 rows must
    // stay 0xEE.
    ASSERT_TRUE(ThumbnailPixels(g, 88, 88, rgb.data(), 88 * 3));
    EXPECT_NEAR(rgb[3 * (44 * 88 + 5)], 200, 10);
    EXPECT_NEAR(rgb[3 * (44 * 88 + 82) + 2], 220, 10);
    EXPECT_EQ(rgb[88 * 88 * 3], 0xEE) << "nothing past the rows";
}

TEST_F(Thumbnails, VersionZeroAndLegacyFlagZeroAreFourBytesAndClearTheSize) {
    for (bool legacy : {false, true}) {
        // Both readers must clear the size pair, so it starts at a non-zero value that would show
        // if either reader left it alone.
        g->thumbnailWidth = g->thumbnailHeight = 77;
        std::vector<uint8_t> bytes;
        PutBE(bytes, 0);
        // Only the version word belongs to the block; a reader that went on would consume this
        // word.
        PutBE(bytes, 12345);  // what follows is not the group's
        uint8_t flag;
        ASSERT_EQ(ReadBlock(bytes, &flag, legacy), kResultOk);
        EXPECT_EQ(flag, 0);
        EXPECT_EQ(g->thumbnailWidth, 0);
        EXPECT_EQ(g->thumbnailHeight, 0);
        std::vector<uint8_t> rgb(30);
        EXPECT_FALSE(ThumbnailPixels(g, 2, 2, rgb.data(), 6)) << "nothing to draw";
    }
    // Without a picture to write, the block is the single word 0.
    FreeImageBuffer(&ImagesOf(g)->settingsThumbnail);
    // With the thumbnail freed there is no picture, and the writer emits only the version word 0.
    const std::vector<uint8_t> none = WrittenBlock();
    EXPECT_EQ(none, std::vector<uint8_t>(4, 0));
}

TEST_F(Thumbnails, LegacyPixelsAndLaterVersions) {
    std::vector<uint8_t> legacy;
    // The legacy form: flag 1, width, height, and then width * height raw RGB triples with no byte
    // count.
    PutBE(legacy, 1);
    PutBE(legacy, 64);
    PutBE(legacy, 64);
    for (int i = 0; i < 64 * 64; ++i) legacy.insert(legacy.end(), {10, 150, 250});
    uint8_t flag;
    ASSERT_EQ(ReadBlock(legacy, &flag, true), kResultOk);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(g->thumbnailWidth, 64);
    int32_t c[4];
    // Pixel (100, 100) lies beyond the 64 x 64 source, so the picture was scaled up to fill the
    // thumbnail.
    GetPixelRGBA8(100, 100, &ImagesOf(g)->settingsThumbnail, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_NEAR(c[0], 10, 2);
    EXPECT_NEAR(c[1], 150, 2);
    EXPECT_NEAR(c[2], 250, 2);

    // A later form is skipped whole: the thumbnail stays, the size pair says no picture was read.
    Fill(0x11223344u);
    std::vector<uint8_t> later;
    // Version 2 is newer than the reader handles; the count word of 6 tells it how many bytes to
    // pass over.
    PutBE(later, 2);
    PutBE(later, 128);
    PutBE(later, 128);
    PutBE(later, 6);
    later.insert(later.end(), {1, 2, 3, 4, 5, 6});
    PutBE(later, 0x5A5A5A5A);
    const FileSpec spec = MakeFile("later.bin", later.data(), int32_t(later.size()));
    FileHandle f;
    ASSERT_EQ(OpenFileSpec(&spec, &f, 0), kResultOk);
    ASSERT_EQ(ReadThumbnailBlock(g, f, &flag, 0), kResultOk);
    int32_t after = 0;
    EXPECT_EQ(ReadInt32BE(&after, f), kResultOk);
    EXPECT_EQ(after, 0x5A5A5A5A) << "positioned after the skipped bytes";
    platform::CloseFile(f);
    EXPECT_TRUE(AllPixels(0x11223344u));
    EXPECT_EQ(g->thumbnailWidth, 0);
}

TEST_F(Thumbnails, AStoredWidthAbove128IsTakenAs128) {
    PaintHalves(&ImagesOf(g)->settingsThumbnail);
    std::vector<uint8_t> block = WrittenBlock();
    // Bytes 4..7 hold the width, so these two bytes change it to 500 while the stream still
    // describes 128 x 128.
    block[6] = 0x01;
    block[7] = 0xF4;  // width 500, the stream's frame still 128
    uint8_t flag;
    ASSERT_EQ(ReadBlock(block, &flag), kResultOk);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(g->thumbnailWidth, 128);
}

// Untrusted blocks: every one is refused with a result code, and the thumbnail, its size pair and the
// out flag stay exactly as they were.
TEST_F(Thumbnails, BadBlocksChangeNothing) {
    PaintHalves(&ImagesOf(g)->settingsThumbnail);
    const std::vector<uint8_t> good = WrittenBlock();
    // The stream bytes of a good block, reused below under headers that are wrong in one way each.
    const std::vector<uint8_t> stream(good.begin() + 16, good.end());
    // Builds a block from a version, a width, a height, a byte count and the bytes that follow, so
    // the count can disagree with the bytes actually supplied.
    auto block = [&](int32_t version, int32_t w, int32_t h, int32_t n, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> b;
        PutBE(b, version);
        PutBE(b, w);
        PutBE(b, h);
        PutBE(b, n);
        b.insert(b.end(), bytes.begin(), bytes.end());
        return b;
    };
    // A 200 x 200 stream: a frame larger than any block.
    OwnedImage big(200, 200, kPixelRGBA8);
    PaintHalves(big.get());
    // Encoded into a buffer of the size JpegOutputCapacity gives for 200 x 200, then trimmed to
    // the count the encoder reports.
    std::vector<uint8_t> bigStream(static_cast<size_t>(JpegOutputCapacity(200, 200, nullptr)));
    Rect16 r200;
    RectSet(&r200, 0, 0, 200, 200);
    int32_t bigCount = 0;
    ASSERT_EQ(WriteJpegImage(big.get(), &r200, bigStream.data(), int32_t(bigStream.size()), 80, false, &bigCount, 0,
                             nullptr, nullptr, nullptr),
              kResultOk);
    bigStream.resize(size_t(bigCount));
    std::vector<uint8_t> corrupt = stream;
    // The header and the first third are kept, and the rest is overwritten except the final two
    // bytes, so the stream starts well but cannot decode.
    for (size_t i = corrupt.size() / 3; i < corrupt.size() - 2; ++i) corrupt[i] = uint8_t(i * 13);
    const std::vector<uint8_t> oversized(kThumbnailByteLimit + 1, 0);
    std::vector<uint8_t> legacyShort;
    PutBE(legacyShort, 1);
    PutBE(legacyShort, 64);
    PutBE(legacyShort, 64);
    // 100 bytes of zeros where 64 * 64 * 3 pixel bytes are needed.
    legacyShort.resize(legacyShort.size() + 100);
    std::vector<uint8_t> legacyHuge;
    PutBE(legacyHuge, 1);
    PutBE(legacyHuge, 100000);
    PutBE(legacyHuge, 100000);
    std::vector<uint8_t> legacyNegative;
    PutBE(legacyNegative, 1);
    PutBE(legacyNegative, -64);
    PutBE(legacyNegative, 64);

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool legacy;
    };
    const Case cases[] = {
        {"negative byte count", block(1, 128, 128, -5, stream), false},
        {"count past the end of the file", block(1, 128, 128, int32_t(stream.size()) + 1, stream), false},
        {"count above the block limit", block(1, 128, 128, kThumbnailByteLimit + 1, oversized), false},
        {"frame larger than its block", block(1, 128, 128, int32_t(bigStream.size()), bigStream), false},
        {"frame smaller than its block", block(1, 128, 64, int32_t(stream.size()), stream), false},
        {"zero width", block(1, 0, 128, int32_t(stream.size()), stream), false},
        {"negative version", block(-1, 128, 128, int32_t(stream.size()), stream), false},
        {"damaged stream", block(1, 128, 128, int32_t(corrupt.size()), corrupt), false},
        {"stream cut short", block(1, 128, 128, int32_t(stream.size() / 2),
                                   std::vector<uint8_t>(stream.begin(), stream.begin() + long(stream.size() / 2))), false},
        {"empty stream", block(1, 128, 128, 0, {}), false},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 9), false},
        {"later form with a count past the end", block(3, 128, 128, int32_t(stream.size()) + 1, stream), false},
        {"legacy pixels cut short", legacyShort, true},
        {"legacy size beyond the reader", legacyHuge, true},
        {"legacy negative size", legacyNegative, true},
    };
    for (const Case& c : cases) {
        // Each case starts from the same pixels, sizes and flag; any field that the failed read
        // touched would then differ.
        Fill(0x0A0B0C0Du);
        g->thumbnailWidth = 33;
        g->thumbnailHeight = 44;
        uint8_t flag = 0;
        EXPECT_NE(ReadBlock(c.bytes, &flag, c.legacy), kResultOk) << c.name;
        EXPECT_EQ(flag, 0) << c.name;
        EXPECT_EQ(g->thumbnailWidth, 33) << c.name;
        EXPECT_EQ(g->thumbnailHeight, 44) << c.name;
        EXPECT_TRUE(AllPixels(0x0A0B0C0Du)) << c.name;
    }
}

TEST_F(Thumbnails, BuiltFromTheCentredSquareOfAPreviewImage) {
    // 300 x 100: the square is columns 100..199, red there and blue outside.
    for (int32_t kind : {kPixelRGBA8, kPixelRGBA16, kPixelRGBAFloat}) {
        OwnedImage preview(300, 100, kind);
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 300; ++x) {
                // The centred square of a 300 x 100 image is 100 x 100 starting at column (300 -
                // 100) / 2 = 100.
                const bool inside = x >= 100 && x < 200;
                if (kind == kPixelRGBA8) SetPixelRGBA8(x, y, preview.get(), 0, inside ? 255 : 0, 0, inside ? 0 : 255, 255);
                // In the 16-bit form 32768 stands for full intensity, and the checks below expect
                // near 255 from it.
                if (kind == kPixelRGBA16) SetPixelRGBA16(x, y, preview.get(), 0, inside ? 32768 : 0, 0, inside ? 0 : 32768, 32768);
                if (kind == kPixelRGBAFloat) SetPixelRGBAFloat(x, y, preview.get(), 0, inside ? 1.0f : 0, 0, inside ? 0 : 1.0f, 1);
            }
        Fill(0);
        ASSERT_TRUE(BuildThumbnailFromImage(g, preview.get())) << kind;
        // Columns 0, 64 and 127 span the thumbnail. All of them must be red, so no blue from
        // outside the square was sampled.
        for (int32_t x : {0, 64, 127}) {
            int32_t c[4];
            GetPixelRGBA8(x, 64, &ImagesOf(g)->settingsThumbnail, 0, &c[0], &c[1], &c[2], &c[3]);
            EXPECT_GE(c[0], 250) << kind << " at " << x;
            EXPECT_LE(c[2], 5) << kind << " at " << x;
            EXPECT_EQ(c[3], 255);
        }
    }
    OwnedImage none;
    Fill(0x01010101u);
    // An image with no pixels is refused, and the thumbnail keeps its contents.
    EXPECT_FALSE(BuildThumbnailFromImage(g, none.get()));
    EXPECT_TRUE(AllPixels(0x01010101u));
}

TEST_F(Thumbnails, BuiltFromTheHostsOutputAtEachDepth) {
    // A 6 x 4 output of 16-bit RGB: the centred square is columns 1..4; its pixel (1, 0) is bright.
    std::vector<uint16_t> out(6 * 4 * 3, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) out[size_t(3 * (y * 6 + x))] = x >= 1 && x < 5 ? 32768 : 0;
    shell.host.outData = out.data();
    shell.host.outRowBytes = 6 * 3 * 2;
    shell.host.outLoPlane = 0;
    shell.host.outHiPlane = 2;
    shell.host.imageMode = kModeRGB48;
    shell.host.depth = 16;
    RectSet(&shell.host.outRect, 0, 0, 6, 4);
    // BuildThumbnail does nothing unless an advance-state callback is present, so a stub that
    // reports success is installed.
    shell.host.advanceState = [](void) -> OSErr { return 0; };
    BuildThumbnail(g);
    int32_t c[4];
    GetPixelRGBA8(64, 64, &ImagesOf(g)->settingsThumbnail, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], 255) << "(32768 + 1) >> 7 limited to 255";
    EXPECT_EQ(c[1], 0);

    // The grab reads the host's pixels by the stride, planes and depth; grey hosts repeat their one plane.
    std::vector<uint8_t> grey = {0, 10, 20, 30, 40, 50};
    shell.host.outData = grey.data();
    shell.host.outRowBytes = 3;
    shell.host.outHiPlane = 0;
    shell.host.imageMode = kModeGrayScale;
    shell.host.depth = 8;
    RectSet(&shell.host.outRect, 0, 0, 3, 2);
    OwnedImage grabbed(3, 2, kPixelRGBA8);
    Rect16 all;
    RectSet(&all, 0, 0, 3, 2);
    // One byte per pixel with a stride of 3. Pixel (2, 1) reads grey 50 (0x32), repeated into R, G
    // and B, with alpha 255.
    GrabThumbnail(g, &all, grabbed.get());
    EXPECT_EQ(ReadPixelWord(2, 1, grabbed.get(), 0), 0x323232FFu);
    // A rectangle reaching past the host's buffer reads nothing outside it.
    OwnedImage wide(5, 5, kPixelRGBA8);
    Rect16 past;
    RectSet(&past, 1, 1, 6, 6);
    GrabThumbnail(g, &past, wide.get());
    // The rectangle starts at (1, 1), so output (0, 0) is host pixel (1, 1), grey 40 (0x28).
    // Pixels that fall outside the 3 x 2 buffer stay 0.
    EXPECT_EQ(ReadPixelWord(0, 0, wide.get(), 0), 0x282828FFu);
    EXPECT_EQ(ReadPixelWord(4, 4, wide.get(), 0), 0u);

    // Without advance-state nothing happens.
    shell.host.advanceState = nullptr;
    Fill(0x01020304u);
    BuildThumbnail(g);
    EXPECT_TRUE(AllPixels(0x01020304u));
}

// A tiled plug-in's thumbnail is kept and put back as a flat one is.
TEST_F(Thumbnails, KeptAndPutBackInEitherStorageForm) {
    for (const bool tiled : {false, true}) {
        SCOPED_TRACE(tiled);
        FreeImageBuffer(&ImagesOf(g)->settingsThumbnail);
        // The thumbnail is rebuilt in the storage form of this pass before it is filled, so keep
        // and restore are checked on each form.
        if (tiled) InitTiledImageBuffer(&ImagesOf(g)->settingsThumbnail, g->host->bufferProcs, &ImagesOf(shell.work.get())->kernelTable);
        else InitImageBuffer(&ImagesOf(g)->settingsThumbnail, g->host->bufferProcs, &ImagesOf(shell.work.get())->kernelTable);
        ASSERT_TRUE(CreateImageBuffer(&ImagesOf(g)->settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false));
        Fill(0x11223344u);
        g->thumbnailWidth = g->thumbnailHeight = kThumbnailSide;
        ThumbnailKeep keep;
        ASSERT_TRUE(KeepThumbnail(g, &keep));
        Fill(0x55667788u);
        g->thumbnailWidth = g->thumbnailHeight = 0;
        // Restoring must bring back both the pixels and the size pair that were kept.
        RestoreThumbnail(g, &keep);
        ReleaseThumbnailKeep(&keep);
        EXPECT_TRUE(AllPixels(0x11223344u));
        EXPECT_EQ(g->thumbnailWidth, kThumbnailSide);
    }
}

TEST_F(Thumbnails, PlaceholderIsAVerticalGreyRamp) {
    PaintThumbnailPlaceholder(g);
    // Each row is grey 255 - y in R, G and B with alpha 255. For example, row 64 is 0xBFBFBFFF.
    for (int32_t y : {0, 1, 64, 127}) EXPECT_EQ(ReadPixelWord(5, y, &ImagesOf(g)->settingsThumbnail, 0), uint32_t(255 - y) * 0x01010100u + 255u);
}

// The plug-ins that keep their images in the tiled store keep the thumbnail in tiles too: what a read lends
// out comes back whole.
TEST(ThumbnailKeeping, AThumbnailInTilesIsKeptAndPutBack) {
    test::ShellFixture shell;
    FilterGlobals* g = &shell.globals;
    BuildSincKernel(&ImagesOf(shell.work.get())->kernelTable);
    InitTiledImageBuffer(&ImagesOf(g)->settingsThumbnail, g->host->bufferProcs, &ImagesOf(shell.work.get())->kernelTable);
    ASSERT_TRUE(CreateImageBuffer(&ImagesOf(g)->settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false));
    // A null pixel pointer shows that the buffer is held in tiles, so keeping it must go through
    // the tile reads.
    ASSERT_EQ(ImagesOf(g)->settingsThumbnail.pixels, nullptr);  // tiles, not a block
    auto paint = [g](uint32_t seed) {
        for (int32_t y = 0; y < kThumbnailSide; ++y)
            for (int32_t x = 0; x < kThumbnailSide; ++x)
                SetPixelRGBA8(x, y, &ImagesOf(g)->settingsThumbnail, 0, int32_t((x + seed) & 255), y, int32_t(seed & 255), 255);
    };
    paint(7);
    g->thumbnailWidth = g->thumbnailHeight = 128;
    ThumbnailKeep keep;
    ASSERT_TRUE(KeepThumbnail(g, &keep));
    paint(99);
    g->thumbnailWidth = g->thumbnailHeight = 0;
    RestoreThumbnail(g, &keep);
    ReleaseThumbnailKeep(&keep);
    EXPECT_EQ(g->thumbnailWidth, 128);
    int32_t wrong = 0;
    for (int32_t y = 0; y < kThumbnailSide; ++y)
        for (int32_t x = 0; x < kThumbnailSide; ++x) {
            int32_t c[4];
            GetPixelRGBA8(x, y, &ImagesOf(g)->settingsThumbnail, 0, &c[0], &c[1], &c[2], &c[3]);
            // Counts every pixel that differs from the first painting instead of stopping at the
            // first, so a partly restored picture reports how much is wrong.
            wrong += c[0] != ((x + 7) & 255) || c[1] != y || c[2] != 7;
        }
    EXPECT_EQ(wrong, 0);
    // This test has no fixture TearDown, so it frees the thumbnail itself.
    FreeImageBuffer(&ImagesOf(g)->settingsThumbnail);
}

}  // namespace
}  // namespace qf
