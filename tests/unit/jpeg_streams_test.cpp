// JPEG streams: our tables and sampling, the header markers in their order, the output bound, round trips
// through the library, and damaged streams that must leave the target image as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image_test_support.h"
#include "presets/jpeg_streams.h"
#include "presets/metadata_blocks.h"
#include "temp_folder.h"

namespace qf {
namespace {

using test::OwnedImage;

// One segment read back from a stream: the code byte that follows 0xFF and the payload after the
// two length bytes.
struct Marker {
    int code;
    std::vector<uint8_t> payload;
};

// The markers before the first scan.
std::vector<Marker> HeaderMarkers(const std::vector<uint8_t>& s) {
    // Walks the segments that follow the start marker at offset 0. Each is FF, a code and a
    // big-endian length that counts its own two bytes but not the marker; with a length of 16 at
    // offset 2 the payload is bytes 6 to 17 and the next marker sits at 20.
    std::vector<Marker> out;
    EXPECT_GE(s.size(), 4u);
    EXPECT_EQ(s[0], 0xFF);
    EXPECT_EQ(s[1], 0xD8);
    size_t i = 2;
    // Four bytes are needed for the marker and its length, and a byte other than 0xFF ends the
    // walk.
    while (i + 4 <= s.size() && s[i] == 0xFF) {
        const int code = s[i + 1];
        const size_t length = size_t(s[i + 2]) << 8 | s[i + 3];
        // A segment whose length runs past the data ends the walk here rather than reading past
        // the end.
        if (i + 2 + length > s.size()) break;
        out.push_back({code, std::vector<uint8_t>(s.begin() + long(i + 4), s.begin() + long(i + 2 + length))});
        // The scan header is kept but ends the walk, since coded data without length framing
        // follows it.
        if (code == 0xDA) break;
        i += 2 + length;
    }
    return out;
}

// A smooth test picture: red follows x, green y, blue their difference; alpha varies and must not matter.
void Paint(ImageBuffer* b) {
    // The pattern wraps past 255: at x = 70 red is 280 & 255 = 24. Only level 0 is painted.
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x) SetPixelRGBA8(x, y, b, 0, x * 4 & 255, y * 3 & 255, (x - y) & 255, x & 255);
}

// The buffer is sized by JpegOutputCapacity for this image and these extras, and the rectangle
// covers the whole image.
std::vector<uint8_t> Compress(const ImageBuffer* image, int32_t quality, const JpegHeaderExtras& extras = {},
                              bool standard = false) {
    const int64_t capacity = JpegOutputCapacity(image->rowLength[0], image->levelHeight[0], &extras);
    std::vector<uint8_t> out(static_cast<size_t>(capacity));
    Rect16 rect;
    RectSet(&rect, 0, 0, image->rowLength[0], image->levelHeight[0]);
    int32_t count = -1;
    EXPECT_EQ(WriteJpegImage(image, &rect, out.data(), int32_t(out.size()), quality, standard, &count, extras.iccLength,
                             extras.iccData, extras.iptc, extras.exif),
              kResultOk);
    // Cut back to the byte count that WriteJpegImage reported.
    out.resize(size_t(count));
    return out;
}

// Decodes with the library alone, as RGB.
std::vector<uint8_t> DecodePlain(const std::vector<uint8_t>& s, int* width, int* height) {
    // Plain libjpeg decoding with the standard error manager, which has no recovery path, so this
    // helper is only given streams the writer produced.
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, s.data(), (unsigned long)s.size());
    jpeg_read_header(&info, TRUE);
    // Asks for RGB output whatever the stream's colour space, so every pixel takes three bytes.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    *width = int(info.output_width);
    *height = int(info.output_height);
    // The output size is known only after jpeg_start_decompress, so the buffer is sized here.
    std::vector<uint8_t> pixels(size_t(*width) * size_t(*height) * 3);
    // Each call decodes one scanline into its own row of the buffer.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.data() + size_t(info.output_scanline) * size_t(*width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return pixels;
}

// The quality step is the quality divided by ten and clamped to 0..9: -5 and 9 give 0, 10 gives 1,
// 89 gives 8, and both 99 and 100 give 9.
TEST(JpegTables, QualityStepsTablesAndSampling) {
    const std::pair<int32_t, int32_t> steps[] = {{-5, 0}, {0, 0}, {9, 0}, {10, 1}, {80, 8}, {89, 8}, {99, 9}, {100, 9}};
    for (auto [quality, step] : steps) EXPECT_EQ(JpegQualityStep(quality), step) << quality;
    const uint16_t firstRow8[8] = {2, 2, 2, 2, 3, 4, 5, 6};
    EXPECT_EQ(std::memcmp(JpegLuminanceTable(8), firstRow8, sizeof firstRow8), 0);
    EXPECT_EQ(JpegChrominanceTable(8)[8 * 3 + 1], 13);
    // Below step 5 the luminance is sampled 2 by 2, so chroma is halved; from step 5 up it is
    // sampled 1 by 1.
    for (int32_t s = 0; s < kJpegQualitySteps; ++s) {
        EXPECT_EQ(JpegLuminanceSampling(s), s < 5 ? 2 : 1);
        for (const uint16_t* t : {JpegLuminanceTable(s), JpegChrominanceTable(s)}) {
            // Each table is laid out by rows, and t[8i+j] == t[8j+i] checks that it is symmetric.
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j < 8; ++j) EXPECT_EQ(t[8 * i + j], t[8 * j + i]) << "step " << s;
            EXPECT_EQ(t[63], s == 9 ? 8 : 12) << "step " << s;
        }
    }
    EXPECT_EQ(JpegLuminanceTable(0)[0], 20);
    EXPECT_EQ(JpegChrominanceTable(9)[3], 4);
}

// Quality 35 gives step 3 with 2 by 2 sampling and quality 80 gives step 8 with 1 by 1, so the
// stream is checked in both sampling modes.
TEST(JpegCompression, TheStreamCarriesOurTablesAndSampling) {
    OwnedImage img(40, 24, kPixelRGBA8);
    Paint(img.get());
    for (int32_t quality : {35, 80}) {
        const std::vector<uint8_t> s = Compress(img.get(), quality);
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, s.data(), (unsigned long)s.size());
        ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
        const int32_t step = JpegQualityStep(quality);
        // The luminance factors follow the step, while the chroma component stays at 1.
        EXPECT_EQ(info.comp_info[0].h_samp_factor, JpegLuminanceSampling(step));
        EXPECT_EQ(info.comp_info[0].v_samp_factor, JpegLuminanceSampling(step));
        EXPECT_EQ(info.comp_info[1].h_samp_factor, 1);
        for (int t = 0; t < 2; ++t) {
            ASSERT_NE(info.quant_tbl_ptrs[t], nullptr);
            const uint16_t* want = t == 0 ? JpegLuminanceTable(step) : JpegChrominanceTable(step);
            // The library keeps the tables in zigzag order; the first and last entries sit alike in both.
            EXPECT_EQ(info.quant_tbl_ptrs[t]->quantval[0], want[0]);
            EXPECT_EQ(info.quant_tbl_ptrs[t]->quantval[63], want[63]);
        }
        // The stream carries a JFIF marker and no Adobe marker.
        EXPECT_TRUE(info.saw_JFIF_marker);
        EXPECT_FALSE(info.saw_Adobe_marker);
        jpeg_destroy_decompress(&info);
    }
}

// A 10 by 10 image decodes at 16 by 16. The marked last column (red 250) and last row (green 240)
// must reach x = 15 and y = 15, within 12 for lossy coding.
TEST(JpegCompression, SmallImagesAreRaisedTo16WithTheirEdgeRepeated) {
    OwnedImage img(10, 10, kPixelRGBA8);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) SetPixelRGBA8(x, y, img.get(), 0, x == 9 ? 250 : 10, y == 9 ? 240 : 20, 128, 255);
    int w = 0, h = 0;
    const std::vector<uint8_t> rgb = DecodePlain(Compress(img.get(), 95), &w, &h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 16);
    auto at = [&](int x, int y, int c) { return int(rgb[size_t(3 * (y * w + x) + c)]); };
    EXPECT_NEAR(at(15, 3, 0), 250, 12) << "last column repeated";
    EXPECT_NEAR(at(3, 15, 1), 240, 12) << "last row repeated";
    EXPECT_NEAR(at(2, 2, 0), 10, 12);
}

// One ICC segment carries at most 65535 - 2 length bytes - 14 header bytes = 65519 profile bytes,
// so 65519 fits in one segment and 65520 needs two.
TEST(JpegCompression, HeaderMarkersInOrderWithProfileSegments) {
    OwnedImage img(20, 20, kPixelRGBA8);
    Paint(img.get());
    IptcWriter iptc{};
    ByteStream exif{};
    ASSERT_GT(WriteIptcResource(&iptc, true, false), 0);
    ASSERT_GT(BuildExifBlock(&exif, true, false), 0);
    for (int32_t profileLength : {65519, 65520}) {
        std::vector<uint8_t> profile(static_cast<size_t>(profileLength));
        for (size_t i = 0; i < profile.size(); ++i) profile[i] = uint8_t(i * 7);
        const JpegHeaderExtras extras{profile.data(), profileLength, &iptc, &exif};
        const std::vector<Marker> m = HeaderMarkers(Compress(img.get(), 80, extras));
        const size_t segments = profileLength == 65519 ? 1 : 2;
        // Segments expected in order: JFIF, comment, Exif, ICC segments and IPTC, followed by at
        // least one more such as the scan header.
        ASSERT_GE(m.size(), 5 + segments);
        EXPECT_EQ(m[0].code, 0xE0);
        // Five bytes also compare the zero that ends "JFIF".
        EXPECT_EQ(std::memcmp(m[0].payload.data(), "JFIF", 5), 0);
        EXPECT_EQ(m[1].code, 0xFE);
        EXPECT_EQ(m[1].payload.size() + 2, std::strlen(kMakerAddress) + 3) << "length field = address + zero + 2";
        // The comment's payload is the address followed by a terminating zero.
        EXPECT_EQ(m[1].payload.back(), 0);
        EXPECT_EQ(m[2].code, 0xE1);
        // The Exif payload must match the built block byte for byte.
        EXPECT_EQ(m[2].payload, std::vector<uint8_t>(exif.start, exif.start + exif.count));
        std::vector<uint8_t> joined;
        for (size_t k = 0; k < segments; ++k) {
            const Marker& icc = m[3 + k];
            ASSERT_EQ(icc.code, 0xE2);
            // The first 12 bytes are "ICC_PROFILE" and its zero. Byte 12 is the segment's 1-based
            // number and byte 13 the total count.
            EXPECT_EQ(std::memcmp(icc.payload.data(), "ICC_PROFILE", 12), 0);
            EXPECT_EQ(icc.payload[12], k + 1);
            EXPECT_EQ(icc.payload[13], segments);
            // The profile bytes start after that 14-byte header and are joined across segments.
            joined.insert(joined.end(), icc.payload.begin() + 14, icc.payload.end());
        }
        if (segments == 2) {
            EXPECT_EQ(m[4].payload.size(), 14u + 1u) << "the second segment holds one byte";
        }
        EXPECT_EQ(joined, profile);
        EXPECT_EQ(m[3 + segments].code, 0xED);
        EXPECT_EQ(m[3 + segments].payload, std::vector<uint8_t>(iptc.stream.start, iptc.stream.start + iptc.stream.count));
    }
    // Both blocks are used in both loop passes, so they are released only after the loop.
    ReleaseIptcWriter(&iptc, 0);
    ReleaseByteStream(&exif);
}

// Multiplying by large primes makes noise that codes large at quality 99. The target allows only
// half of the full stream and has 64 spare bytes.
TEST(JpegCompression, OutputThatDoesNotFitStopsAtTheCapacity) {
    OwnedImage img(64, 64, kPixelRGBA8);
    for (int32_t y = 0; y < 64; ++y)  // noise codes large
        for (int32_t x = 0; x < 64; ++x) SetPixelRGBA8(x, y, img.get(), 0, (x * 7919 + y * 104729) & 255, (x * y * 31) & 255, (x ^ y) * 9 & 255, 255);
    const size_t full = Compress(img.get(), 99).size();
    std::vector<uint8_t> target(full + 64, 0xA5);
    const int32_t capacity = int32_t(full / 2);
    Rect16 rect;
    RectSet(&rect, 0, 0, 64, 64);
    // The count starts at 77 so that the check below shows the failed write set it to 0.
    int32_t count = 77;
    EXPECT_EQ(WriteJpegImage(img.get(), &rect, target.data(), capacity, 99, false, &count, 0, nullptr, nullptr, nullptr),
              kResultWriteError);
    EXPECT_EQ(count, 0);
    // No byte at or past the capacity may change from its 0xA5 filler.
    for (size_t i = size_t(capacity); i < target.size(); ++i) ASSERT_EQ(target[i], 0xA5) << "byte " << i;
    // A buffer with no pixels created makes the write return 1.
    OwnedImage none;
    EXPECT_EQ(WriteJpegImage(none.get(), &rect, target.data(), capacity, 80, false, &count, 0, nullptr, nullptr, nullptr), 1);
}

// The stream is coded once with the project's tables and once with the standard tables (standard
// true), and each is read into an RGBA8 target and a Grey8 target.
TEST(JpegRoundTrip, ColourAndGreyTargetsAndTheStandardTables) {
    OwnedImage img(48, 32, kPixelRGBA8);
    Paint(img.get());
    for (bool standard : {false, true}) {
        const std::vector<uint8_t> s = Compress(img.get(), 90, {}, standard);
        OwnedImage rgba(48, 32, kPixelRGBA8), grey(48, 32, kPixelGrey8);
        Rect16 rect;
        RectSet(&rect, 0, 0, 48, 32);
        ASSERT_EQ(ReadJpegImage(rgba.get(), &rect, s.data(), int32_t(s.size())), kResultOk);
        ASSERT_EQ(ReadJpegImage(grey.get(), &rect, s.data(), int32_t(s.size())), kResultOk);
        // The sample points keep x*4 at most 184 and y*3 at most 90, so the painted values do not
        // wrap here.
        for (int32_t y : {1, 16, 30})
            for (int32_t x : {1, 24, 46}) {
                int32_t c[4];
                GetPixelRGBA8(x, y, rgba.get(), 0, &c[0], &c[1], &c[2], &c[3]);
                EXPECT_NEAR(c[0], x * 4, 10) << x << "," << y;
                EXPECT_NEAR(c[1], y * 3, 10) << x << "," << y;
                // Alpha reads back as 255, since the stream stores no alpha.
                EXPECT_EQ(c[3], 255);
                // The grey weights 77, 150 and 28 add up to 255. At (24,16) the colour is about
                // 96, 48, 8, which gives 14816 >> 8 = 57.
                EXPECT_NEAR(GetPixelGrey8(x, y, grey.get(), 0), (77 * c[0] + 150 * c[1] + 28 * c[2]) >> 8, 3);
            }
    }
}

// The test expects 255 from a 16-bit value of 32768 and 127 from 16384. Float 2.0 clamps to 255,
// 0.5 gives 127 and -1.0 gives 0.
TEST(JpegRoundTrip, DeepAndFloatImagesAreCodedFromTheirValues) {
    OwnedImage deep(16, 16, kPixelRGBA16), flt(16, 16, kPixelRGBAFloat);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            PutPixelRGBA16(x, y, deep.get(), 0, 32768, 16384, 0, 32768);
            PutPixelRGBAFloat(x, y, flt.get(), 0, 2.0f, 0.5f, -1.0f, 1.0f);  // clamped to 0..1
        }
    for (ImageBuffer* b : {deep.get(), flt.get()}) {
        int w, h;
        const std::vector<uint8_t> rgb = DecodePlain(Compress(b, 95), &w, &h);
        // Byte 3*40 is pixel 40 of the 16-wide decode, at x = 8 and y = 2.
        EXPECT_NEAR(rgb[3 * 40], 255, 3);
        EXPECT_NEAR(rgb[3 * 40 + 1], 127, 3);
        EXPECT_NEAR(rgb[3 * 40 + 2], 0, 3);
    }
}

TEST(JpegRoundTrip, TiledImagesCodeAndDecodeAsFlatOnes) {
    // Wider than a tile, so that rows cross tile edges.
    using test::Store;
    OwnedImage flat(600, 24, kPixelRGBA8), tiled(600, 24, kPixelRGBA8, nullptr, Store::Tiled);
    Paint(flat.get());
    Paint(tiled.get());
    const std::vector<uint8_t> stream = Compress(flat.get(), 90);
    // Tiled and flat sources of the same pixels must give byte-identical streams.
    EXPECT_EQ(Compress(tiled.get(), 90), stream);
    for (int32_t kind : {kPixelRGBA8, kPixelGrey8}) {
        SCOPED_TRACE(kind);
        OwnedImage intoFlat(600, 24, kind), intoTiled(600, 24, kind, nullptr, Store::Tiled);
        Rect16 rect;
        RectSet(&rect, 0, 0, 600, 24);
        ASSERT_EQ(ReadJpegImage(intoFlat.get(), &rect, stream.data(), int32_t(stream.size())), kResultOk);
        ASSERT_EQ(ReadJpegImage(intoTiled.get(), &rect, stream.data(), int32_t(stream.size())), kResultOk);
        // Every pixel is compared through GetPixelAnyKind, so the same loop serves both the RGBA8
        // and the Grey8 targets.
        for (int32_t y = 0; y < 24; ++y)
            for (int32_t x = 0; x < 600; ++x) {
                int32_t a[4], b[4];
                GetPixelAnyKind(x, y, intoFlat.get(), 0, &a[0], &a[1], &a[2], &a[3]);
                GetPixelAnyKind(x, y, intoTiled.get(), 0, &b[0], &b[1], &b[2], &b[3]);
                ASSERT_TRUE(std::equal(a, a + 4, b)) << x << "," << y;
            }
    }
}

// Streams that lie or stop short: each is refused and the image keeps every pixel it had.
TEST(JpegDecompression, DamagedStreamsChangeNothing) {
    // The frame header holds the precision at +4, the rows at +5 and the columns at +7, counted
    // from its marker. The cases below overwrite those fields, and 0x0FA0 is 4000.
    OwnedImage src(32, 32, kPixelRGBA8);
    Paint(src.get());
    const std::vector<uint8_t> good = Compress(src.get(), 80);
    // Where the frame header sits: walk the segments from the start marker.
    size_t sof = 0;
    // Jumps from segment to segment by their lengths until a baseline (C0) or extended (C1) frame
    // marker turns up. The start marker fills offset 0, so a sof still at 0 means none was found.
    for (size_t i = 2; sof == 0 && i + 4 <= good.size() && good[i] == 0xFF; i += 2 + (size_t(good[i + 2]) << 8 | good[i + 3]))
        if (good[i + 1] == 0xC0 || good[i + 1] == 0xC1) sof = i;
    ASSERT_GT(sof, 0u);
    // Returns a copy of the good stream with the given bytes written starting at the given offset.
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> s = good;
        size_t i = at;
        for (uint8_t b : bytes) s[i++] = b;
        return s;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
    };
    const Case cases[] = {
        {"cut in the middle of the scan", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"cut before the frame", std::vector<uint8_t>(good.begin(), good.begin() + long(sof))},
        {"frame claims 65535 rows", with(sof + 5, {0xFF, 0xFF})},
        {"frame claims 4000 columns", with(sof + 7, {0x0F, 0xA0})},
        {"frame claims no rows", with(sof + 5, {0x00, 0x00})},
        {"segment length past the end", with(4, {0xFF, 0xF0})},
        {"not a JPEG", std::vector<uint8_t>(100, 0x42)},
        {"only the start marker", {0xFF, 0xD8}},
    };
    for (const Case& c : cases) {
        OwnedImage target(32, 32, kPixelRGBA8);
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) SetPixelRGBA8(x, y, target.get(), 0, 1, 2, 3, 4);
        Rect16 rect;
        RectSet(&rect, 0, 0, 32, 32);
        // Every target starts as 1, 2, 3, 4 in every pixel, and ReadPixelWord must still show
        // 0x01020304 everywhere after the refused read.
        EXPECT_EQ(ReadJpegImage(target.get(), &rect, c.stream.data(), int32_t(c.stream.size())), kResultReadError) << c.name;
        bool untouched = true;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 32; ++x) untouched = untouched && ReadPixelWord(x, y, target.get(), 0) == 0x01020304u;
        EXPECT_TRUE(untouched) << c.name;
    }
    OwnedImage target(32, 32, kPixelRGBA8);
    Rect16 rect;
    RectSet(&rect, 0, 0, 32, 32);
    // A zero or negative length is a read error, and a null image gives 1.
    EXPECT_EQ(ReadJpegImage(target.get(), &rect, good.data(), 0), kResultReadError);
    EXPECT_EQ(ReadJpegImage(target.get(), &rect, good.data(), -4), kResultReadError);
    EXPECT_EQ(ReadJpegImage(nullptr, &rect, good.data(), int32_t(good.size())), 1);
}

// The reported size must be 37 by 23 with three components.
TEST(JpegDimensions, StreamScanNeverReadsPastItsData) {
    OwnedImage src(37, 23, kPixelRGBA8);
    Paint(src.get());
    const std::vector<uint8_t> good = Compress(src.get(), 80);
    int32_t w, h, c;
    ASSERT_EQ(ReadJpegStreamDimensions(good.data(), int32_t(good.size()), &w, &h, &c), kResultOk);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(c, 3);
    // Every cut before the frame's fields is refused with all outputs 0; copies on the heap let the
    // sanitizers see any read past the end.
    for (size_t cut = 0; cut < 200 && cut < good.size(); ++cut) {
        // Each cut is a separate heap copy. At cut 0 the vector may hand over a null data pointer
        // with a length of 0.
        std::vector<uint8_t> s(good.begin(), good.begin() + long(cut));
        const int16_t r = ReadJpegStreamDimensions(s.data(), int32_t(s.size()), &w, &h, &c);
        // A cut that already reaches the frame fields may succeed, so only refusals are checked
        // for zeroed outputs.
        if (r != kResultOk) {
            EXPECT_TRUE(w == 0 && h == 0 && c == 0) << cut;
        }
    }
}

// The temporary-folder fixture supplies MakeFile, SizeOf and the folder that is searched below.
class JpegFiles : public test::TempFolderTest {};

TEST_F(JpegFiles, AFailedWriteKeepsTheEarlierFile) {
    OwnedImage img(30, 20, kPixelRGBA8);
    Paint(img.get());
    const char earlier[] = "the user's earlier picture";
    const FileSpec target = MakeFile("picture.jpg", earlier, int32_t(sizeof earlier));
    OwnedImage empty;
    // Writing an image with no pixels returns 2, and the earlier file keeps its size.
    EXPECT_EQ(WriteJpegImageFile(empty.get(), &target, 80, 0, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(SizeOf(target), int64_t(sizeof earlier));

    IptcWriter iptc{};
    ByteStream exif{};
    // The IPTC and Exif blocks are passed empty, and after the file is written both have a null
    // start.
    ASSERT_EQ(WriteJpegImageFile(img.get(), &target, 80, 0, nullptr, &iptc, &exif), kResultOk);
    EXPECT_EQ(iptc.stream.start, nullptr) << "blocks released after the file";
    EXPECT_EQ(exif.start, nullptr);
    int32_t w, h, c;
    ASSERT_EQ(ReadJpegFileDimensions(&target, &w, &h, &c), kResultOk);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    int files = 0;
    // Counts the entries that are not folders, returning true for each one. A single file means
    // that only the target remains.
    SearchFolder(&folder, "*", [](const FolderEntry& e, void* n) {
        if (!e.isFolder) ++*static_cast<int*>(n);
        return true;
    }, &files);
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

}  // namespace
}  // namespace qf
