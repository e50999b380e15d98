// Loading JPEG and bitmap files into image buffers: well-formed files of each supported kind, and damaged,
// oversized or unsupported ones, which must come back as errors with the caller's buffer untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "image/accessors.h"
#include "image/image_files.h"
#include "image_test_support.h"
#include "presets/jpeg_streams.h"
#include "temp_folder.h"

namespace qf {
namespace {

using test::OwnedImage;

// A JPEG stream of a smooth picture: red follows x, green y, blue their sum (grey: the sum).
std::vector<uint8_t> EncodeJpeg(int32_t width, int32_t height, int32_t components, J_COLOR_SPACE space, int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The standard error manager is installed before the compressor is created, so libjpeg has
    // somewhere to report problems; a libjpeg error here ends the program rather than failing the
    // test.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With out null and size zero, libjpeg allocates and grows the output block itself and fills
    // in out and size at finish; the block is released with std::free after its bytes are copied.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = space;
    // jpeg_set_defaults reads in_color_space, so the width, height, components and colour space
    // must all be set before this call.
    jpeg_set_defaults(&info);
    // TRUE restricts the quantisation tables to baseline values, so every quality gives a stream
    // any decoder accepts.
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // One scanline buffer is refilled and written for each row, from top to bottom.
    std::vector<JSAMPLE> row(size_t(width) * components);
    while (info.next_scanline < info.image_height) {
        const int32_t y = int32_t(info.next_scanline);
        // Samples are cast to JSAMPLE; the sizes used keep them in range, e.g. at 37 by 23 the
        // last pixel (36, 22) is red 180, green 154, blue 174, and grey 16 by 8 peaks at (15 + 7)
        // * 2 = 44.
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < components; ++c)
                row[size_t(x) * components + c] = JSAMPLE(components == 1 ? (x + y) * 2 : (c == 0 ? x * 5 : c == 1 ? y * 7 : (x + y) * 3));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the compressor is destroyed and the block freed.
    std::vector<uint8_t> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

class ImageFiles : public test::TempFolderTest {
protected:
    // MakeFile takes the length as int32_t, which is enough for the small streams used here.
    FileSpec Write(const char* name, const std::vector<uint8_t>& bytes) {
        return MakeFile(name, bytes.data(), int32_t(bytes.size()));
    }
};

TEST_F(ImageFiles, JpegFilesLoadAtTheirOwnSize) {
    const FileSpec colour = Write("colour.jpg", EncodeJpeg(37, 23, 3, JCS_RGB, 95));
    int32_t w, h, c;
    EXPECT_EQ(ReadJpegFileDimensions(&colour, &w, &h, &c), kResultOk);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(c, 3);
    // The buffer starts as 3 by 3 grey, so the checks below show that a load replaces both the
    // size and the pixel kind.
    OwnedImage img(3, 3, kPixelGrey8);
    ASSERT_EQ(LoadJpegFileImage(&colour, img.get(), 0, nullptr), kResultOk);
    EXPECT_EQ(img->kind, kPixelRGBA8);
    EXPECT_EQ(img->rowLength[0], 37);
    EXPECT_EQ(img->levelHeight[0], 23);
    EXPECT_EQ(img->pyramidState, kPyramidRebuilt);
    int32_t p[4];
    for (int32_t y : {0, 11, 22}) {
        for (int32_t x : {0, 18, 36}) {
            GetPixelRGBA8(x, y, img.get(), 0, &p[0], &p[1], &p[2], &p[3]);
            // JPEG is lossy, so each channel may be up to 8 off the value encoded; e.g. at (36,
            // 22) red should be about 180.
            EXPECT_NEAR(p[0], x * 5, 8) << x << ", " << y;
            EXPECT_NEAR(p[1], y * 7, 8) << x << ", " << y;
            EXPECT_NEAR(p[2], (x + y) * 3, 8) << x << ", " << y;
            EXPECT_EQ(p[3], 255);
        }
    }
    // A grey stream becomes grey RGBA; a one-pixel file is larger than its pixels and still loads whole.
    const FileSpec grey = Write("grey.jpg", EncodeJpeg(16, 8, 1, JCS_GRAYSCALE, 95));
    ASSERT_EQ(LoadJpegFileImage(&grey, img.get(), 0, nullptr), kResultOk);
    GetPixelRGBA8(10, 4, img.get(), 0, &p[0], &p[1], &p[2], &p[3]);
    // Grey (10, 4) was encoded as (10 + 4) * 2 = 28, and all three colour channels must carry it.
    EXPECT_NEAR(p[0], 28, 4);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[0], p[2]);
    const FileSpec dot = Write("dot.jpg", EncodeJpeg(1, 1, 3, JCS_RGB, 90));
    ASSERT_EQ(LoadJpegFileImage(&dot, img.get(), 0, nullptr), kResultOk);
    EXPECT_EQ(img->rowLength[0], 1);
}

TEST_F(ImageFiles, DamagedOrUnsupportedJpegFilesAreRefused) {
    OwnedImage img(5, 5, kPixelRGBA8);
    // A marker pixel set before each failing load; untouched() reads it back to show the old
    // contents survive.
    SetPixelRGBA8(4, 4, img.get(), 0, 1, 2, 3, 4);
    // The old pixel block is kept so untouched() can tell that no failing load reallocated or
    // swapped the buffer.
    void* block = img->pixels;
    auto untouched = [&] {
        EXPECT_EQ(img->pixels, block);
        EXPECT_EQ(img->rowLength[0], 5);
        EXPECT_EQ(ReadPixelWord(4, 4, img.get(), 0), 0x01020304u);
    };
    std::vector<uint8_t> good = EncodeJpeg(64, 48, 3, JCS_RGB, 90);
    // Only the first half of a valid stream: headers that parse, followed by missing scan data.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
    const FileSpec truncated = Write("cut.jpg", cut);
    const int16_t r = LoadJpegFileImage(&truncated, img.get(), 0, nullptr);
    EXPECT_NE(r, kResultOk);
    untouched();

    const FileSpec cmyk = Write("cmyk.jpg", EncodeJpeg(8, 8, 4, JCS_CMYK, 90));
    EXPECT_NE(LoadJpegFileImage(&cmyk, img.get(), 0, nullptr), kResultOk);
    untouched();

    const char text[] = "not a picture at all";
    const FileSpec notJpeg = MakeFile("text.jpg", text, int32_t(sizeof text));
    // Text and a missing file both give the raw code 4, not a named result.
    EXPECT_EQ(LoadJpegFileImage(&notJpeg, img.get(), 0, nullptr), 4);
    const FileSpec missing = In("missing.jpg");
    EXPECT_EQ(LoadJpegFileImage(&missing, img.get(), 0, nullptr), 4);
    int32_t w = 1, h = 1, c = 1;
    EXPECT_EQ(ReadJpegFileDimensions(&missing, &w, &h, &c), kResultFileNotOpened);
    // The dimensions start at 1 and must come back as 0, so a failed read clears its outputs.
    EXPECT_EQ(w + h + c, 0);
    untouched();

    // A frame header claiming more than a Rect16 holds.
    std::vector<uint8_t> huge = good;
    // Finds the SOF0 marker FF C0; after it come length (2 bytes), precision (1), height (2) and
    // width (2), so i + 7 is the high byte of the width, and i + 9 < size keeps every access
    // inside the stream.
    for (size_t i = 2; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 7] = 0xFF;  // width 0xFFxx
            break;
        }
    }
    const FileSpec wide = Write("wide.jpg", huge);
    // Width 64 becomes 0xFF40, too wide for a Rect16 coordinate, which is reported as out of
    // memory.
    EXPECT_EQ(LoadJpegFileImage(&wide, img.get(), 0, nullptr), kResultOutOfMemory);
    untouched();
}

TEST_F(ImageFiles, JpegStreamsDecodeOnlyInsideTheirTarget) {
    std::vector<uint8_t> bytes = EncodeJpeg(40, 30, 3, JCS_RGB, 90);
    // A rectangle narrower than the stream and a buffer smaller than both.
    OwnedImage small(10, 5, kPixelRGBA8);
    // Fields run top, left, bottom, right: 8 columns by 30 rows, cut further by the 10 by 5 buffer
    // to 8 by 5.
    Rect16 rect{0, 0, 30, 8};
    EXPECT_EQ(ReadJpegImage(small.get(), &rect, bytes.data(), int32_t(bytes.size())), kResultOk);
    int32_t p[4];
    GetPixelRGBA8(7, 4, small.get(), 0, &p[0], &p[1], &p[2], &p[3]);
    // Pixel (7, 4) was encoded with red 7 * 5 = 35.
    EXPECT_NEAR(p[0], 35, 8);
    GetPixelRGBA8(9, 4, small.get(), 0, &p[0], &p[1], &p[2], &p[3]);
    // Column 9 is inside the buffer but right of the rectangle, so it keeps the buffer's initial
    // zero.
    EXPECT_EQ(p[0], 0);  // beyond the rectangle's width
    OwnedImage grey(40, 30, kPixelGrey8);
    EXPECT_EQ(ReadJpegImage(grey.get(), &rect, bytes.data(), int32_t(bytes.size())), kResultOk);
    // A colour stream into grey uses weights 77, 150, 28 over 256: pixel (5, 5) has red 25, green
    // 35, blue 30, giving 8015 >> 8 = 31.
    EXPECT_NEAR(GetPixelGrey8(5, 5, grey.get(), 0), (77 * 25 + 150 * 35 + 28 * 30) >> 8, 8);
    // A stream cut short is an error, not a picture with a grey tail.
    EXPECT_EQ(ReadJpegImage(grey.get(), &rect, bytes.data(), int32_t(bytes.size() - 40)), kResultReadError);
    OwnedImage wide(4, 4, kPixelRGBA16);
    // A 16-bit RGBA target and a null target are both refused with code 1.
    EXPECT_EQ(ReadJpegImage(wide.get(), &rect, bytes.data(), int32_t(bytes.size())), 1);
    EXPECT_EQ(ReadJpegImage(nullptr, &rect, bytes.data(), int32_t(bytes.size())), 1);
}

// A bitmap file: BITMAPFILEHEADER, a 40-byte BITMAPINFOHEADER, an optional palette or masks, the rows.
struct Bitmap {
    // height is stored signed: a negative value marks top-down rows.
    int32_t width, height, bits;
    uint32_t compression = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint32_t> masks;    // red, green, blue for bit fields
    std::vector<uint8_t> rows;      // stored rows, bottom-up unless height < 0

    // Rows are padded to a whole number of 32-bit words, e.g. 3 pixels at 24 bits take 72 bits,
    // rounded to 96, which is 12 bytes.
    int64_t Stride() const { return ((int64_t(width) * bits + 31) / 32) * 4; }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        auto put16 = [&](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
        auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
        // The pixel data begins after the 14-byte file header, the 40-byte info header, then 4
        // bytes per mask and per palette entry.
        const uint32_t offset = uint32_t(14 + 40 + 4 * palette.size() + 4 * masks.size());
        out.push_back('B');
        out.push_back('M');
        // Total file size, followed by a zero reserved field and the pixel data offset.
        put32(uint32_t(offset + rows.size()));
        put32(0);
        put32(offset);
        put32(40);
        put32(uint32_t(width));
        put32(uint32_t(height));
        put16(1);
        put16(uint32_t(bits));
        put32(compression);
        put32(uint32_t(rows.size()));
        // Horizontal and vertical resolution in pixels per metre.
        put32(2835);
        put32(2835);
        // Number of colours used equals the palette length, and the number of important colours is
        // left at 0.
        put32(uint32_t(palette.size()));
        put32(0);
        // The masks are written right after the info header, before any palette entry.
        for (uint32_t m : masks) put32(m);
        for (uint32_t c : palette) put32(c);
        out.insert(out.end(), rows.begin(), rows.end());
        return out;
    }
};

uint32_t Word(const ImageBuffer* b, int32_t x, int32_t y) { return ReadPixelWord(x, y, b, 0); }

TEST(BitmapDecoder, EverySupportedDepth) {
    // One zero-initialised buffer is decoded into again and again and freed at the end, so each
    // decode must replace the previous image.
    ImageBuffer img{};
    InitImageBuffer(&img, nullptr, nullptr);

    Bitmap rgb{3, 2, 24};
    rgb.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0,  // bottom row: BGR, BGR, BGR, padding
                10, 20, 30, 40, 50, 60, 70, 80, 90, 0, 0, 0};
    std::vector<uint8_t> bytes = rgb.Bytes();
    ASSERT_EQ(DecodeBitmapFile(bytes.data(), int64_t(bytes.size()), &img), kBitmapLoaded);
    // Rows are stored bottom-up, so the first row lands at y = 1; its B, G, R bytes 1, 2, 3 become
    // red 3, green 2, blue 1 with alpha 0xFF in the low byte.
    EXPECT_EQ(Word(&img, 0, 1), 0x030201FFu);
    // Top row, pixel 2: B 70, G 80, R 90 gives 0x5A5046FF.
    EXPECT_EQ(Word(&img, 2, 0), 0x5A5046FFu);

    Bitmap topDown = rgb;
    topDown.height = -2;
    bytes = topDown.Bytes();
    ASSERT_EQ(DecodeBitmapFile(bytes.data(), int64_t(bytes.size()), &img), kBitmapLoaded);
    // With a negative height the first stored row lands at y = 0.
    EXPECT_EQ(Word(&img, 0, 0), 0x030201FFu);

    Bitmap indexed{5, 1, 4};
    indexed.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // In 4-bit rows the high nibble is the left pixel; the palette is 0x00RRGGBB, so index 1
    // (0xFF0000) reads back as 0xFF0000FF.
    indexed.rows = {0x12, 0x30, 0x10, 0};  // 1, 2, 3, 0, 1
    bytes = indexed.Bytes();
    ASSERT_EQ(DecodeBitmapFile(bytes.data(), int64_t(bytes.size()), &img), kBitmapLoaded);
    EXPECT_EQ(Word(&img, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Word(&img, 2, 0), 0x0000FFFFu);
    EXPECT_EQ(Word(&img, 3, 0), 0x000000FFu);
    EXPECT_EQ(Word(&img, 4, 0), 0xFF0000FFu);

    Bitmap mono{10, 1, 1};
    mono.palette = {0x102030, 0xFFFFFF};
    mono.rows = {0xA0, 0x40, 0, 0};  // 1 0 1 0 0 0 0 0 0 1
    bytes = mono.Bytes();
    ASSERT_EQ(DecodeBitmapFile(bytes.data(), int64_t(bytes.size()), &img), kBitmapLoaded);
    EXPECT_EQ(Word(&img, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Word(&img, 1, 0), 0x102030FFu);
    EXPECT_EQ(Word(&img, 9, 0), 0xFFFFFFFFu);

    Bitmap indexed8{2, 1, 8};
    indexed8.palette = {0x112233};
    indexed8.rows = {0, 7, 0, 0};  // index 7 lies past the palette: black
    bytes = indexed8.Bytes();
    ASSERT_EQ(DecodeBitmapFile(bytes.data(), int64_t(bytes.size()), &img), kBitmapLoaded);
    EXPECT_EQ(Word(&img, 0, 0), 0x112233FFu);
    EXPECT_EQ(Word(&img, 1, 0), 0x000000FFu);

    Bitmap r555{2, 1, 16};
    // 16 bits without masks is 5-5-5: the little-endian word 0x7C00 has all five red bits, which
    // widen to 255; 0x001F is full blue.
    r555.rows = {0x00, 0x7C, 0x1F, 0x00};  // pure red, pure blue
    bytes = r555.Bytes();
    ASSERT_EQ(DecodeBitmapFile(bytes.data(), int64_t(bytes.size()), &img), kBitmapLoaded);
    EXPECT_EQ(Word(&img, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(Word(&img, 1, 0), 0x0000FFFFu);

    Bitmap fields{1, 1, 32};
    // Compression 3 takes the masks: red from the lowest byte (0x11), green 0x22, blue 0x33; the
    // fourth byte is ignored and alpha is 0xFF.
    fields.compression = 3;
    fields.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    fields.rows = {0x11, 0x22, 0x33, 0x44};
    bytes = fields.Bytes();
    ASSERT_EQ(DecodeBitmapFile(bytes.data(), int64_t(bytes.size()), &img), kBitmapLoaded);
    EXPECT_EQ(Word(&img, 0, 0), 0x112233FFu);
    FreeImageBuffer(&img);
}

TEST(BitmapDecoder, DamagedOrUnsupportedFilesAreRefused) {
    OwnedImage img(2, 2, kPixelRGBA8);
    void* block = img->pixels;
    Bitmap rgb{4, 4, 24};
    // Four rows of 12 bytes each, every byte 7.
    rgb.rows.assign(size_t(rgb.Stride()) * 4, 7);
    const std::vector<uint8_t> good = rgb.Bytes();

    // One byte short of the declared pixel data.
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    EXPECT_EQ(DecodeBitmapFile(cut.data(), int64_t(cut.size()), img.get()), kBitmapNotLoaded);
    std::vector<uint8_t> offset = good;
    // The pixel data offset becomes 0xFFF0, far past the end of the file.
    offset[10] = 0xF0;
    offset[11] = 0xFF;
    EXPECT_EQ(DecodeBitmapFile(offset.data(), int64_t(offset.size()), img.get()), kBitmapNotLoaded);
    Bitmap rle = rgb;
    rle.bits = 8;
    // Compression 1 (8-bit run-length) is refused rather than decoded.
    rle.compression = 1;
    std::vector<uint8_t> rleBytes = rle.Bytes();
    EXPECT_EQ(DecodeBitmapFile(rleBytes.data(), int64_t(rleBytes.size()), img.get()), kBitmapNotLoaded);
    Bitmap tooWide = rgb;
    tooWide.width = 40000;
    std::vector<uint8_t> wideBytes = tooWide.Bytes();
    // A width of 40000 does not fit a 16-bit coordinate and is reported as out of memory.
    EXPECT_EQ(DecodeBitmapFile(wideBytes.data(), int64_t(wideBytes.size()), img.get()), kResultOutOfMemory);
    // Rows that would need more bytes than the file has, even with a product beyond 32 bits.
    Bitmap tall = rgb;
    // A stride of 90000 bytes over 30000 rows is 2.7 billion bytes, past a signed 32-bit int,
    // while the file still holds only 48 bytes of rows.
    tall.width = 30000;
    tall.height = -30000;
    std::vector<uint8_t> tallBytes = tall.Bytes();
    EXPECT_EQ(DecodeBitmapFile(tallBytes.data(), int64_t(tallBytes.size()), img.get()), kBitmapNotLoaded);
    // 30 bytes end in the middle of the 54 bytes of headers.
    std::vector<uint8_t> header(good.begin(), good.begin() + 30);
    EXPECT_EQ(DecodeBitmapFile(header.data(), int64_t(header.size()), img.get()), kBitmapNotLoaded);
    Bitmap zero = rgb;
    zero.width = 0;
    std::vector<uint8_t> zeroBytes = zero.Bytes();
    EXPECT_EQ(DecodeBitmapFile(zeroBytes.data(), int64_t(zeroBytes.size()), img.get()), kBitmapNotLoaded);
    // None of the refusals replaced the buffer's pixel block.
    EXPECT_EQ(img->pixels, block);
}

TEST_F(ImageFiles, BitmapFilesAreFittedToTheMaximumWidth) {
    Bitmap landscape{1000, 500, 24};
    landscape.rows.assign(size_t(landscape.Stride()) * 500, 0x80);
    const FileSpec wideFile = Write("wide.bmp", landscape.Bytes());
    OwnedImage img;
    // 1000 by 500 with a maximum width of 250 is scaled to 250 by 500 * 250 / 1000 = 125, keeping
    // the aspect ratio.
    ASSERT_EQ(LoadBitmapFileImage(&wideFile, img.get(), 250), kBitmapLoaded);
    EXPECT_EQ(img->rowLength[0], 250);
    EXPECT_EQ(img->levelHeight[0], 125);
    EXPECT_EQ(Word(img.get(), 100, 100), 0x808080FFu);
    EXPECT_EQ(img->pyramidState, kPyramidRebuilt);

    Bitmap portrait{200, 900, 24};
    portrait.rows.assign(size_t(portrait.Stride()) * 900, 0);
    // Byte 2 of each stored row is the first pixel's red, set to the stored row number.
    for (int32_t y = 0; y < 900; ++y) portrait.rows[size_t(y) * size_t(portrait.Stride()) + 2] = uint8_t(y);
    const FileSpec tallFile = Write("tall.bmp", portrait.Bytes());
    ASSERT_EQ(LoadBitmapFileImage(&tallFile, img.get(), 250), kBitmapLoaded);
    EXPECT_EQ(img->rowLength[0], 200);
    EXPECT_EQ(img->levelHeight[0], 900);
    // Stored row 5 is image row 899 - 5 = 894, so its red is 5.
    EXPECT_EQ(Word(img.get(), 0, 899 - 5), 0x050000FFu);  // bottom-up rows

    EXPECT_EQ(LoadBitmapFileImage(nullptr, img.get(), 250), kBitmapNoFileSpec);
    FileSpec empty{};
    EXPECT_EQ(LoadBitmapFileImage(&empty, img.get(), 250), kBitmapEmptyPath);
    EXPECT_EQ(LoadBitmapFileImage(&tallFile, nullptr, 250), kBitmapNoBuffer);
    const FileSpec missing = In("missing.bmp");
    EXPECT_EQ(LoadBitmapFileImage(&missing, img.get(), 250), kBitmapNotLoaded);
    const char text[] = "BM but nothing else";
    const FileSpec broken = MakeFile("broken.bmp", text, int32_t(sizeof text));
    EXPECT_EQ(LoadBitmapFileImage(&broken, img.get(), 250), kBitmapNotLoaded);
    // None of the failed loads above changed the 200-wide image from the last successful one.
    EXPECT_EQ(img->rowLength[0], 200);  // the last good image is still there
}

}  // namespace
}  // namespace qf
