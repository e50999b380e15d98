// The PSD writer: section sizes at each depth, the resources in order, the layer and composite pixels, and
// documents the format cannot hold, refused before a byte is written.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "image/accessors.h"
#include "image_test_support.h"
#include "presets/metadata_blocks.h"
#include "presets/psd_writer.h"
#include "temp_folder.h"

namespace qf {
namespace {

using test::OwnedImage;

// Big-endian cursor over a byte vector it references, so the vector must outlive it; each read
// starts at at and moves it past the bytes read.
struct Reader {
    const std::vector<uint8_t>& b;
    size_t at = 0;
    uint32_t U32() {
        const uint32_t v = uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
        at += 4;
        return v;
    }
    uint16_t U16() {
        const uint16_t v = uint16_t(b[at] << 8 | b[at + 1]);
        at += 2;
        return v;
    }
    std::string Text(size_t n) {
        std::string s(reinterpret_cast<const char*>(&b[at]), n);
        at += n;
        return s;
    }
};

struct Parsed {
    uint16_t channels = 0, depth = 0;
    uint32_t width = 0, height = 0;
    std::vector<uint16_t> resources;
    uint32_t layerSection = 0, layerInfo = 0;
    size_t layerRecordsAt = 0;  // where the layer count sits
    size_t compositeAt = 0;     // where the composite's compression word sits
};

// Walks the file in order, checking fixed words as it goes: signature, version 1, six skipped
// bytes, channels, height before width, depth, colour mode 3, then the colour mode data skipped by
// its length. The layer section's length alone fixes where the composite starts.
Parsed Parse(const std::vector<uint8_t>& bytes) {
    Parsed p;
    Reader r{bytes};
    EXPECT_EQ(r.Text(4), "8BPS");
    EXPECT_EQ(r.U16(), 1);
    r.at += 6;
    p.channels = r.U16();
    p.height = r.U32();
    p.width = r.U32();
    p.depth = r.U16();
    EXPECT_EQ(r.U16(), 3);
    r.at += r.U32();  // colour mode data
    const uint32_t resources = r.U32();
    const size_t end = r.at + resources;
    while (r.at < end) {
        EXPECT_EQ(r.Text(4), "8BIM");
        p.resources.push_back(r.U16());
        EXPECT_EQ(r.U16(), 0);
        const uint32_t length = r.U32();
        // Data is padded to an even length: the 5-byte profile takes 6 bytes.
        r.at += length + (length & 1);
    }
    EXPECT_EQ(r.at, end);
    p.layerSection = r.U32();
    const size_t sectionEnd = r.at + p.layerSection;
    p.layerInfo = r.U32();
    // At 8 bits the records follow the layer info length directly; at 16 and 32 bits that length
    // is 0 and the records sit in an Lr16 or Lr32 block after an empty global mask and Mt block.
    if (p.depth == 8) {
        p.layerRecordsAt = r.at;
    } else {
        EXPECT_EQ(r.U32(), 0u);  // global mask
        EXPECT_EQ(r.Text(8), p.depth == 16 ? "8BIMMt16" : "8BIMMt32");
        EXPECT_EQ(r.U32(), 0u);
        EXPECT_EQ(r.Text(8), p.depth == 16 ? "8BIMLr16" : "8BIMLr32");
        r.U32();
        p.layerRecordsAt = r.at;
    }
    p.compositeAt = sectionEnd;
    return p;
}

std::vector<uint8_t> ReadAll(const FileSpec& spec) {
    FileHandle f;
    EXPECT_EQ(OpenFileSpec(&spec, &f, 0), kResultOk);
    std::vector<uint8_t> bytes(static_cast<size_t>(platform::FileSize(f)));
    EXPECT_EQ(platform::ReadFile(f, bytes.data(), int64_t(bytes.size())), int64_t(bytes.size()));
    platform::CloseFile(f);
    return bytes;
}

class PsdFiles : public test::TempFolderTest {};

// For 100 by 50 at one byte a plane is 5000 bytes; each of four layer channels takes 5002, a
// 2-byte compression word plus the plane, and 116 bytes more make 20124; the section adds 8 to
// give 20132.
TEST(PsdLayout, SizesAtEachDepth) {
    PsdLayout l;
    ASSERT_TRUE(ComputePsdLayout(100, 50, 1, 0, &l));
    EXPECT_EQ(l.planeBytes, 5000);
    EXPECT_EQ(l.layerRecords, 4 * 5002 + 116);
    EXPECT_EQ(l.layerSectionLength, 20132);
    ASSERT_TRUE(ComputePsdLayout(100, 50, 2, 0, &l));
    EXPECT_EQ(l.layerRecords, 4 * 10002 + 116);
    EXPECT_EQ(l.layerSectionLength, 20 + 8 + (l.layerRecords + 4));
    ASSERT_TRUE(ComputePsdLayout(100, 50, 4, 0, &l));
    EXPECT_EQ(l.layerSectionLength, 20 + 48 + (l.layerRecords + 4));
    // The largest side the format names, and the lengths in 64 bits: a 30000 x 30000 float layer needs
    // more than 32 bits and is refused, an 8-bit one fits.
    EXPECT_FALSE(ComputePsdLayout(30001, 10, 1, 0, &l));
    EXPECT_FALSE(ComputePsdLayout(10, 0, 1, 0, &l));
    // Counting four planes: 30000² × 1 × 4 is 3.6e9, above INT32_MAX yet within 32 unsigned bits;
    // × 2 gives 7.2e9 and is refused, while 20000² × 2 × 4 is 3.2e9 and fits.
    EXPECT_TRUE(ComputePsdLayout(30000, 30000, 1, 0, &l));
    EXPECT_GT(l.layerRecords, int64_t(INT32_MAX));
    EXPECT_FALSE(ComputePsdLayout(30000, 30000, 4, 0, &l));
    EXPECT_TRUE(ComputePsdLayout(20000, 20000, 2, 0, &l));
    EXPECT_FALSE(ComputePsdLayout(30000, 30000, 2, 0, &l));
}

// Left half opaque, right half transparent, one pixel at x 60 half covered; the metadata has a
// 5-byte profile, one keyword and empty Exif, and the IPTC stream's start must be null afterwards.
TEST_F(PsdFiles, EightBitDocumentWithResourcesLayerAndComposite) {
    OwnedImage img(100, 50, kPixelRGBA8);
    for (int32_t y = 0; y < 50; ++y)
        for (int32_t x = 0; x < 100; ++x) SetPixelRGBA8(x, y, img.get(), 0, 10, 100, 200, x < 50 ? 255 : 0);
    SetPixelRGBA8(60, 0, img.get(), 0, 10, 100, 200, 128);
    const uint8_t profile[5] = {1, 2, 3, 4, 5};
    IptcWriter iptc{};
    ByteStream exif{};
    AddKeyword(&iptc, "edges");
    const PsdMetadata m{profile, 5, &iptc, &exif};
    const FileSpec target = In("result.psd");
    ASSERT_EQ(WritePsdImage(img.get(), &m, &target), kResultOk);
    EXPECT_EQ(iptc.stream.start, nullptr) << "blocks released";
    const std::vector<uint8_t> b = ReadAll(target);
    const Parsed p = Parse(b);
    EXPECT_EQ(p.channels, 3);
    EXPECT_EQ(p.depth, 8);
    EXPECT_EQ(p.width, 100u);
    EXPECT_EQ(p.height, 50u);
    const std::vector<uint16_t> ids = {1001, 1005, 1011, 1016, 1035, 1039, 1028, 1058, 1024, 1026};
    EXPECT_EQ(p.resources, ids);
    EXPECT_EQ(p.layerSection, 20132u);
    EXPECT_EQ(p.layerInfo, 20124u);
    // Layer record: count, bounds, four channels of P + 2, blend mode, name.
    Reader r{b, p.layerRecordsAt};
    EXPECT_EQ(r.U16(), 1);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), 50u);
    EXPECT_EQ(r.U32(), 100u);
    EXPECT_EQ(r.U16(), 4);
    for (int16_t id : {-1, 0, 1, 2}) {
        EXPECT_EQ(int16_t(r.U16()), id);
        EXPECT_EQ(r.U32(), 5002u);
    }
    EXPECT_EQ(r.Text(8), "8BIMnorm");
    EXPECT_EQ(r.U32(), 0xFF002800u);
    // Extra data 56 = mask length 4 + blending ranges length 4 + ranges 40 + the 8-byte name,
    // which the next line skips to.
    EXPECT_EQ(r.U32(), 56u);
    r.at += 4 + 4 + 40;
    EXPECT_EQ(r.Text(8), std::string("\7layer 1"));
    // Channel data: alpha first, not composited.
    EXPECT_EQ(r.U16(), 0);
    // Compression 0 then raw alpha: offset 10 is x 10 in row 0, offset 60 the pixel set to 128.
    EXPECT_EQ(b[r.at + 10], 255);
    EXPECT_EQ(b[r.at + 60], 128);
    r.at += 5000;
    EXPECT_EQ(r.U16(), 0);
    EXPECT_EQ(b[r.at + 99], 10) << "red of a transparent pixel kept in the layer";
    // Composite: 2 + 3 x 5000 bytes to the end; opaque keeps its colour, transparent shows the squares.
    Reader c{b, p.compositeAt};
    EXPECT_EQ(c.U16(), 0);
    EXPECT_EQ(b.size() - c.at, 3u * 5000u);
    // Squares of 8 pixels fit these checks: x 50 is in column 6 and light, x 58 in column 7 and
    // dark, and row 8 flips it back.
    const size_t red = c.at, green = c.at + 5000;
    EXPECT_EQ(b[red + 5], 10);
    EXPECT_EQ(b[green + 5], 100);
    EXPECT_EQ(b[red + 50], 255) << "x 50, y 0: light square";
    EXPECT_EQ(b[red + 58], 204) << "x 58, y 0: dark square";
    EXPECT_EQ(b[red + 100 * 8 + 58], 255) << "x 58, y 8: light again";
    // x 60 lies over a dark square with alpha 128: (204 × 127 + 10 × 128) / 255 = 27188 / 255,
    // truncated to 106.
    EXPECT_EQ(b[red + 60], (204 * 127 + 10 * 128) / 255);
}

// 16-bit data is written with no metadata, float data with empty metadata and no profile; the
// resource lists show what each adds.
TEST_F(PsdFiles, SixteenAndThirtyTwoBitDocuments) {
    OwnedImage deep(20, 10, kPixelRGBA16), flt(20, 10, kPixelRGBAFloat);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            PutPixelRGBA16(x, y, deep.get(), 0, 32768, 1000, 0, x < 10 ? 32768 : 0);
            PutPixelRGBAFloat(x, y, flt.get(), 0, 1.5f, 0.25f, -0.5f, x < 10 ? 1.0f : 0.0f);
        }
    const FileSpec sixteen = In("deep.psd"), thirtyTwo = In("float.psd");
    ASSERT_EQ(WritePsdImage(deep.get(), nullptr, &sixteen), kResultOk);
    IptcWriter iptc{};
    ByteStream exif{};
    const PsdMetadata m{nullptr, 0, &iptc, &exif};
    ASSERT_EQ(WritePsdImage(flt.get(), &m, &thirtyTwo), kResultOk);

    const std::vector<uint8_t> b16 = ReadAll(sixteen);
    const Parsed p16 = Parse(b16);
    EXPECT_EQ(p16.channels, 4);
    EXPECT_EQ(p16.depth, 16);
    EXPECT_EQ(p16.layerInfo, 0u);
    const std::vector<uint16_t> ids16 = {1001, 1005, 1011, 1016, 1035, 1024, 1026};
    EXPECT_EQ(p16.resources, ids16);
    Reader c16{b16, p16.compositeAt};
    EXPECT_EQ(c16.U16(), 0);
    const size_t plane = 20 * 10 * 2;
    ASSERT_EQ(b16.size() - c16.at, 4 * plane);
    Reader red{b16, c16.at};
    // Samples are doubled: 1000 becomes 2000, and 32768 is held at 65535, the 16-bit maximum.
    EXPECT_EQ(red.U16(), 65535) << "32768 written as 65535";
    Reader green{b16, c16.at + plane};
    EXPECT_EQ(green.U16(), 2000);
    Reader back{b16, c16.at + 16 * 2};
    // x 16 in row 0 is transparent over a light square; the expected 2 × ((32640 × 32768) >> 15)
    // is 65280.
    EXPECT_EQ(back.U16(), 2 * ((32640 * 32768) >> 15)) << "transparent over a light square";
    for (size_t i = c16.at + 3 * plane; i < b16.size(); ++i) ASSERT_EQ(b16[i], 0xFF) << "fourth plane all 65535";

    const std::vector<uint8_t> b32 = ReadAll(thirtyTwo);
    const Parsed p32 = Parse(b32);
    EXPECT_EQ(p32.channels, 3);
    EXPECT_EQ(p32.depth, 32);
    const std::vector<uint16_t> ids32 = {1001, 1005, 1011, 1016, 1035, 1028, 1058, 1069, 1072, 1024, 1026};
    EXPECT_EQ(p32.resources, ids32);
    // Skips count 2, bounds 16, channel count 2, four channel entries of 6 and the blend mode 8 to
    // reach the flags word.
    Reader r{b32, p32.layerRecordsAt + 2 + 16 + 2 + 24 + 8};
    EXPECT_EQ(r.U32(), 0xFF000800u) << "flags 8 at 32 bits";
    Reader c32{b32, p32.compositeAt};
    EXPECT_EQ(c32.U16(), 0);
    EXPECT_EQ(std::bit_cast<float>(c32.U32()), 1.5f) << "float bits unchanged";
    // Two planes of 20 × 10 floats, then x 15 of row 0, a transparent pixel whose blue is stored
    // as given.
    Reader blue{b32, c32.at + 2 * 20 * 10 * 4 + 15 * 4};
    EXPECT_EQ(std::bit_cast<float>(blue.U32()), -0.5f) << "no compositing on float data";
    // The tagged blocks after the layers: the mask block and the pattern block, then the composite.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b32[p32.compositeAt - 12]), 8), "8BIMPat3");
}

TEST_F(PsdFiles, TiledImagesWriteTheFilesOfFlatOnes) {
    // Wider than a tile, so that rows cross tile edges.
    using test::Store;
    // Each depth writes the same image flat and tiled; the files must match byte for byte, and
    // each pass overwrites the previous pass's files.
    for (int32_t kind : {kPixelRGBA8, kPixelRGBA16, kPixelRGBAFloat}) {
        SCOPED_TRACE(kind);
        OwnedImage flat(600, 6, kind), tiled(600, 6, kind, nullptr, Store::Tiled);
        for (ImageBuffer* b : {flat.get(), tiled.get()})
            for (int32_t y = 0; y < 6; ++y)
                for (int32_t x = 0; x < 600; ++x)
                    SetPixel(x, y, b, 0, x & 255, y * 40, (x * 7) & 255, x < 300 ? 255 : 90);
        const FileSpec one = In("flat.psd"), two = In("tiled.psd");
        ASSERT_EQ(WritePsdImage(flat.get(), nullptr, &one), kResultOk);
        ASSERT_EQ(WritePsdImage(tiled.get(), nullptr, &two), kResultOk);
        EXPECT_EQ(ReadAll(two), ReadAll(one));
    }
}

TEST_F(PsdFiles, RefusedDocumentsLeaveTheEarlierFile) {
    const char earlier[] = "earlier export";
    const FileSpec target = MakeFile("big.psd", earlier, int32_t(sizeof earlier));
    // The target starts as 15 bytes; the unchanged size after three refusals shows none of them
    // touched the file.
    OwnedImage wide(30001, 1, kPixelRGBA8), grey(4, 4, kPixelGrey8), none;
    EXPECT_EQ(WritePsdImage(wide.get(), nullptr, &target), kResultExportTooLarge);
    EXPECT_EQ(WritePsdImage(grey.get(), nullptr, &target), kResultExportNotSupported);
    EXPECT_EQ(WritePsdImage(none.get(), nullptr, &target), kResultExportNotSupported);
    EXPECT_EQ(SizeOf(target), int64_t(sizeof earlier));
    // A target in a folder that does not exist cannot be made.
    OwnedImage small(4, 4, kPixelRGBA8);
    FileSpec absent, nowhere;
    // folder comes from the temp-folder fixture; the subfolder is named but never made, so x.psd
    // cannot be opened.
    FolderSpecInFolder(&folder, "missing folder", &absent);
    FileSpecInFolder(&absent, "x.psd", &nowhere);
    EXPECT_EQ(WritePsdImage(small.get(), nullptr, &nowhere), kResultFileNotOpened);
}

}  // namespace
}  // namespace qf
