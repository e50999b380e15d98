// EXIF and IPTC blocks: exact layouts, counting that agrees with building, and the keyword rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ground/filter_definition.h"
#include "presets/export_descriptor.h"
#include "presets/metadata_blocks.h"

namespace qf {
namespace {

// Assembles a big-endian 32-bit value from four bytes; bytes 00 00 00 1A give 26, the value offset
// checked in the EXIF block.
uint32_t BE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t BE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// One IPTC dataset: the record and dataset numbers are the two bytes after the 0x1C marker, and
// data is its payload.
struct Dataset {
    int record, number;
    std::string data;
};

// Splits IPTC datasets; fails the test on anything that is not a whole dataset or the closing pad byte.
std::vector<Dataset> ParseDatasets(const uint8_t* p, int32_t n) {
    std::vector<Dataset> out;
    int32_t i = 0;
    while (i < n) {
        // A lone zero is accepted only as the very last byte, the pad that makes the block length
        // even.
        if (p[i] == 0 && i == n - 1) break;  // pad
        EXPECT_EQ(p[i], 0x1C) << "at " << i;
        // Stops on a wrong marker, or when fewer than the five header bytes remain, so the length
        // read never passes n.
        if (p[i] != 0x1C || i + 5 > n) return out;
        // The header is marker, record, number and a two-byte length, so the payload starts at i +
        // 5.
        const int32_t length = BE16(p + i + 3);
        EXPECT_LE(i + 5 + length, n);
        out.push_back({p[i + 1], p[i + 2], std::string(reinterpret_cast<const char*>(p + i + 5), size_t(length))});
        i += 5 + length;
    }
    return out;
}

TEST(ExifBlock, OneSoftwareEntryNamingTheProduct) {
    const std::string product = ThisPlugin().productName;
    ByteStream s{};
    // A true third argument only counts: the size comes back and no stream is allocated.
    const int32_t counted = BuildExifBlock(&s, false, true);
    EXPECT_EQ(s.start, nullptr) << "counting writes nothing";
    ASSERT_EQ(BuildExifBlock(&s, false, false), counted);
    // The 26 fixed bytes are the 8-byte TIFF header, a 2-byte entry count, one 12-byte entry and
    // the 4-byte next-directory offset (8 + 2 + 12 + 4), followed by the name and its terminating
    // zero.
    ASSERT_EQ(counted, int32_t(26 + product.size() + 1));
    const uint8_t* b = s.start;
    EXPECT_EQ(std::memcmp(b, "MM\0\x2A\0\0\0\x08\0\x01\x01\x31\0\x02", 14), 0);
    // The entry's count includes the terminating zero; the offset at b + 18 points just past the
    // next-directory word.
    EXPECT_EQ(BE32(b + 14), product.size() + 1);
    EXPECT_EQ(BE32(b + 18), 26u);
    EXPECT_EQ(BE32(b + 22), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 26), product.c_str());
    EXPECT_EQ(BuildExifBlock(&s, false, false), 0) << "a built stream is not built again";
    ReleaseByteStream(&s);
    EXPECT_EQ(s.start, nullptr);

    // A true second argument prefixes the 6-byte Exif header, hence counted + 6.
    ASSERT_EQ(BuildExifBlock(&s, true, false), counted + 6);
    EXPECT_EQ(std::memcmp(s.start, "Exif\0\0MM", 8), 0);
    ReleaseByteStream(&s);
}

TEST(IptcBlock, DatasetsInOrderWithKeywordsAndEvenLength) {
    const std::string product = ThisPlugin().productName;
    IptcWriter w{};
    ClearIptcWriter(&w);
    // Without keywords: 7 + 5 + address + 13 + 5 + caption + 5 + product, padded to even.
    const int32_t caption = int32_t(std::strlen("Made with ") + product.size());
    // Each dataset is 5 header bytes plus its payload: 7 is the 2-byte version, 13 the 8-digit
    // date; an odd sum gains one pad byte below.
    int32_t expected = 7 + 5 + int32_t(std::strlen(kMakerAddress)) + 13 + 5 + caption + 5 + int32_t(product.size());
    expected += expected & 1;
    EXPECT_EQ(WriteIptcDatasets(&w, true), expected);

    ASSERT_TRUE(AddKeyword(&w, "HDR"));
    ASSERT_TRUE(AddKeyword(&w, "glue: overlay"));
    // The resource adds a 26-byte header: the 14-byte signature with its zero, 8BIM, the two-byte
    // id, a two-byte empty name and the four-byte size.
    const int32_t counted = WriteIptcResource(&w, true, true);
    ASSERT_EQ(WriteIptcResource(&w, true, false), counted);
    const uint8_t* b = w.stream.start;
    EXPECT_EQ(std::memcmp(b, "Photoshop 3.0\0008BIM\x04\x04\0\0", 22), 0);
    const uint32_t size = BE32(b + 22);
    EXPECT_EQ(int32_t(size), counted - 26);
    EXPECT_EQ(size % 2, 0u);
    const std::vector<Dataset> sets = ParseDatasets(b + 26, int32_t(size));
    // Seven datasets: version, source, date, caption, the product keyword and the two added
    // keywords.
    ASSERT_EQ(sets.size(), 7u);
    const std::vector<std::pair<int, std::string>> want = {
        {0, std::string("\0\2", 2)}, {115, kMakerAddress}, {55, ""}, {120, "Made with " + product},
        {25, product},               {25, "HDR"},           {25, "glue: overlay"}};
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(sets[i].record, 2);
        EXPECT_EQ(sets[i].number, want[i].first) << i;
        // The date changes from day to day, so only its shape is checked below.
        if (want[i].first != 55) {
            EXPECT_EQ(sets[i].data, want[i].second) << i;
        }
    }
    ASSERT_EQ(sets[2].data.size(), 8u);  // yyyymmdd
    for (char c : sets[2].data) EXPECT_TRUE(c >= '0' && c <= '9');
    // A nonzero second argument keeps the built stream; zero frees it.
    ReleaseIptcWriter(&w, 1);
    EXPECT_NE(w.stream.start, nullptr) << "kept";
    ReleaseIptcWriter(&w, 0);
    EXPECT_EQ(w.stream.start, nullptr);
    ReleaseIptcWriter(&w, 0);  // a second release frees nothing
}

TEST(IptcBlock, LargestBlockIsHeldWhole) {
    IptcWriter w{};
    // Nineteen 49-byte keywords take 19 × (5 + 49) = 1026 bytes of datasets alone.
    const std::string long49(49, 'k');
    for (int i = 0; i < 19; ++i) {
        std::string k = long49;
        // Distinct first letters keep any keyword from being refused as covered by an earlier one.
        k[0] = char('a' + i);
        ASSERT_TRUE(AddKeyword(&w, k.c_str()));
    }
    const int32_t counted = WriteIptcResource(&w, true, true);
    EXPECT_GT(counted, 1000) << "larger than the builder's old fixed buffer";
    ASSERT_EQ(WriteIptcResource(&w, true, false), counted);
    const std::vector<Dataset> sets = ParseDatasets(w.stream.start + 26, counted - 26);
    ASSERT_EQ(sets.size(), 5u + 19u);
    EXPECT_EQ(sets.back().data.size(), 49u);
    ReleaseIptcWriter(&w, 0);
}

TEST(IptcKeywords, StoredUnlessFullEmptyTooLongOrAlreadyCovered) {
    struct Case {
        std::vector<const char*> added;
        std::vector<bool> stored;
    };
    const std::string fifty(50, 'x'), fortyNine(49, 'x');
    // Refused: a case-insensitive repeat, a keyword contained in one already stored, an empty one,
    // and one of 50 characters; a longer keyword containing a shorter stored one is kept.
    const Case cases[] = {
        {{"HDR", "hdr"}, {true, false}},
        {{"high dynamic range", "high"}, {true, false}},
        {{"high", "high dynamic range"}, {true, true}},
        {{"", "a"}, {false, true}},
        {{fifty.c_str(), fortyNine.c_str()}, {false, true}},
    };
    for (const Case& c : cases) {
        IptcWriter w{};
        for (size_t i = 0; i < c.added.size(); ++i) EXPECT_EQ(AddKeyword(&w, c.added[i]), c.stored[i]) << c.added[i];
    }
    IptcWriter w{};
    // Nineteen keywords fill the writer; the twentieth is refused and the count stays at 19.
    for (int i = 0; i < 19; ++i) ASSERT_TRUE(AddKeyword(&w, std::to_string(1000 + i).c_str()));
    EXPECT_FALSE(AddKeyword(&w, "twentieth"));
    EXPECT_EQ(w.keywordCount, 19);
    ClearIptcWriter(&w);
    EXPECT_EQ(w.keywordCount, 0);
    EXPECT_EQ(w.keywords[0][0], 0);
}

TEST(IptcKeywords, FloatExportsAreMarkedHighDynamicRange) {
    // Only 4-byte channels add the two keywords, and a null descriptor adds none.
    for (int32_t bytes : {1, 2, 4}) {
        IptcWriter w{};
        ExportDescriptor d{};
        d.bytesPerChannel = bytes;
        AppendImageKeywords(&w, &d);
        AppendImageKeywords(&w, nullptr);
        EXPECT_EQ(w.keywordCount, bytes == 4 ? 2 : 0);
        if (bytes == 4) {
            EXPECT_STREQ(w.keywords[0], "HDR");
            EXPECT_STREQ(w.keywords[1], "high dynamic range");
        }
    }
}

}  // namespace
}  // namespace qf
