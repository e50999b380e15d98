// The qfhost command line with files from outside: readers that refuse what is not a bounded regular
// file, descriptor text taken only as whole well-formed lines, the decoder's reason for a broken image,
// outputs that replace their target only when complete, and keys checked against the plug-in's
// terminology, which every module carries.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/cli_files.h"
#include "host/cli_support.h"
#include "host/dialog_script.h"
#include "host/host.h"
#include "plugin_list.h"
#include "tests/protocol/host_test_support.h"

namespace qf::host {
namespace {

namespace fs = std::filesystem;

bool HasControlBytes(const std::string& s) {
    for (char c : s) {
        if (uint8_t(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

bool Native() { return std::strcmp(PluginSuffix(), ".so") == 0; }

// A scratch folder of the test's own, so that a temporary file left behind shows.
class CommandLineFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(::testing::TempDir()) /
                 (std::string("qfhost ") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
    }
    void TearDown() override {
        SetImageMemoryFault({});
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    std::string In(const std::string& name) const { return (folder / name).string(); }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(In(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::string Get(const std::string& name) const {
        std::ifstream f(In(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path folder;
};

TEST(CommandLineText, DescriptorLinesAreWholeAndWellFormed) {
    const std::vector<uint8_t> bytes = BuildAete();
    Aete aete;
    ASSERT_TRUE(ParseAete(bytes.data(), bytes.size(), &aete));
    aete.recordedBooleans = {FourCC("Boo1")};
    struct Case {
        std::string text;
        bool typed;          // read with the terminology
        const char* result;  // the error names this; null: accepted
        size_t items;
    };
    const std::string longLine = "Int1=" + std::string(600, '7') + "\n";
    const Case cases[] = {
        {"Int1=5\nBoo1=true\n", true, nullptr, 2},
        {"Int1=5\r\nEnm1=EV07\r\n", true, nullptr, 2},
        {"# a comment\n\nInt1=-5", true, nullptr, 1},
        {"", false, nullptr, 0},
        {std::string("Int1=5\0garbage\n", 15), false, "line 1: holds a NUL byte", 0},
        {"Int1=5 garbage\n", false, "line 1: Int1: '5 garbage' is neither", 0},
        {"Int1=5\n\x1b[31mInt1=6\n", false, "line 2: holds the control byte \\x1B", 0},
        {"Int1=5\rBoo1=1\n", false, "line 1: holds the control byte \\x0D", 0},
        {"Int1=5\tBoo1=1\n", false, "line 1: holds the control byte \\x09", 0},
        {"Int1=5\n" + longLine + "Boo1=1\n", false, "line 2: Int1: 7777", 0},  // one line, not several
        {"Int1=3000000000.0\n", false, "line 1: Int1: 3000000000.0 does not fit 32 bits", 0},
        {"Int1=5\nXxxx=1\n", true, "line 2: key Xxxx is not in the plug-in's terminology", 0},
        {"Int1=5\nEnm1=EV02\n", true, "line 2: EV02 is not one of the codes of Enm1", 0},
        {"Enm1=3\n", true, "line 1: Enm1 takes an enumeration code", 0},
        {"Int1=EV07\n", true, "line 1: Int1 takes a number", 0},
        {"Int1=5\nInt1=1.5\n", true, "line 2: Int1 takes an integer, not the real 1.5", 0},
        {"Int1\n", false, "line 1: 'Int1' is not KEY=VALUE", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Printable(c.text));
        Descriptor d;
        std::string error;
        const bool ok = ParseDescriptorText(c.text, c.typed ? &aete : nullptr, &d, &error);
        if (!c.result) {
            EXPECT_TRUE(ok) << error;
            EXPECT_EQ(d.size(), c.items);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.rfind(c.result, 0), 0u) << error;
        EXPECT_FALSE(HasControlBytes(error)) << error;
        EXPECT_LT(error.size(), 200u) << error;
    }
}

TEST(CommandLineText, DialogScriptsAreStepsAUserTakes) {
    struct Case {
        const char* text;
        const char* error;  // the message begins with this; null: accepted
        std::vector<DialogStep::Kind> kinds;
    };
    const Case cases[] = {
        {"click 117; file C:\\out\\a b.psd; wait; ok", nullptr,
         {DialogStep::kClick, DialogStep::kFile, DialogStep::kWait, DialogStep::kOk}},
        {" rclick 119 ;;ctrlclick 119; pick 33 4; stop; alert; alert was stopped; shot x.png; cancel ", nullptr,
         {DialogStep::kRightClick, DialogStep::kCtrlClick, DialogStep::kPick, DialogStep::kStop, DialogStep::kAlert,
          DialogStep::kAlert, DialogStep::kShot, DialogStep::kCancel}},
        {"", "the dialog script has no steps", {}},
        {"click", "dialog step \"click\" needs a control id", {}},
        {"click 99999", "dialog step \"click 99999\" needs a control id", {}},
        {"click 1x", "dialog step \"click 1x\" needs a control id", {}},
        {"file", "dialog step \"file\" needs a path", {}},
        {"pick 33", "dialog step \"pick 33\" needs a list's id and an entry from 1", {}},
        {"pick 33 0", "dialog step \"pick 33 0\" needs a list's id and an entry from 1", {}},
        {"ok 3", "dialog step \"ok 3\" needs no argument", {}},
        {"press 5", "unknown dialog step \"press\"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DialogScript script;
        std::string error;
        const bool ok = ParseDialogScript(c.text, &script, &error);
        EXPECT_EQ(ok, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
            continue;
        }
        std::vector<DialogStep::Kind> kinds;
        for (const DialogStep& step : script) kinds.push_back(step.kind);
        EXPECT_EQ(kinds, c.kinds);
    }
    DialogScript script;
    std::string error;
    ASSERT_TRUE(ParseDialogScript("click 117; file C:\\out\\a b.psd; alert was stopped; pick 33 12", &script, &error));
    EXPECT_EQ(script[0].id, 117);
    EXPECT_EQ(script[3].id, 33);
    EXPECT_EQ(script[3].entry, 12);
    EXPECT_EQ(script[1].text, "C:\\out\\a b.psd");
    EXPECT_EQ(script[2].text, "was stopped");
}

TEST_F(CommandLineFiles, ReadersRefuseWhatIsNotABoundedRegularFile) {
    Put("big.txt", std::string(kDescriptorFileLimit, '#') + "\n");
    Put("ok.txt", "# nothing\n");
    fs::create_directories(folder / "folder.png");
    // A device is refused outright natively; whatever wine makes of it, it must end, and be refused.
    const char* device = Native() ? "is not a regular file" : "";
    struct Case {
        const char* reader;
        std::string path;
        const char* expect;
    };
    const Case cases[] = {
        {"descriptor", In("folder.png"), "is a folder"},
        {"descriptor", In("missing.txt"), "no such file"},
        {"descriptor", In("big.txt"), "is larger than the 1048576 bytes"},
        {"descriptor", "/dev/zero", device},
        {"descriptor", "/dev/null", device},
        {"image", In("folder.png"), "is a folder"},
        {"image", "/dev/zero", device},
        {"image", In("missing\x1b[2J.png"), "\\x1B[2J"},
        {"aete", "/dev/zero", device},
        {"aete", In("big.txt"), "is larger than the 1048576 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader) + " " + Printable(c.path));
        std::string error;
        bool ok = true;
        if (std::strcmp(c.reader, "descriptor") == 0) {
            Descriptor d;
            ok = ReadDescriptorFile(c.path, nullptr, &d, &error);
        } else if (std::strcmp(c.reader, "image") == 0) {
            Document doc;
            ok = ReadImageFile(c.path, &doc, &error);
        } else {
            std::vector<uint8_t> bytes;
            ok = ReadInputFile(c.path, kAeteFileLimit, &bytes, &error);
        }
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
        EXPECT_FALSE(HasControlBytes(error)) << error;
    }
    Descriptor d;
    std::string error;
    EXPECT_TRUE(ReadDescriptorFile(In("ok.txt"), nullptr, &d, &error)) << error;

    // The command line refuses the same before it loads anything.
    const Document doc = Gradient(4, 3, 3, 8);
    ASSERT_TRUE(WriteImageFile(In("in.png"), doc, &error)) << error;
    for (const std::vector<std::string>& extra : std::vector<std::vector<std::string>>{
             {"--descriptor", "/dev/zero"}, {"--descriptor", In("folder.png")}, {"--aete", "/dev/zero"},
             {"--aete", In("big.txt")}, {"--aete", In("ok.txt")}}) {
        std::vector<std::string> args = {"apply", QF_FAKE_PLUGIN, In("in.png"), In("out.png")};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunQfhost(args), 2) << extra[0] << " " << extra[1];
        EXPECT_FALSE(fs::exists(In("out.png")));
    }
}

// Writes a PNG with libpng from samples given per pixel (palette indices for a palette image).
void WriteTestPng(const std::string& path, int32_t w, int32_t h, int colourType, int depth, bool interlaced,
                  const std::function<std::vector<uint16_t>(int32_t, int32_t)>& samples,
                  const std::function<void(png_structp, png_infop)>& extra) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    extra(png, info);
    png_write_info(png, info);
    std::vector<std::vector<uint8_t>> rows(size_t(h), std::vector<uint8_t>(png_get_rowbytes(png, info)));
    for (int32_t y = 0; y < h; ++y) {
        size_t bit = 0;
        for (int32_t x = 0; x < w; ++x) {
            for (uint16_t v : samples(x, y)) {
                uint8_t* row = rows[size_t(y)].data();
                if (depth == 16) {
                    row[bit / 8] = uint8_t(v >> 8);
                    row[bit / 8 + 1] = uint8_t(v);
                } else {
                    row[bit / 8] = uint8_t(row[bit / 8] | (v << (8 - depth - bit % 8)));
                }
                bit += size_t(depth);
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Every kind of PNG reads as grey or RGB, 8 or 16 bits, with transparency as a plane of its own.
TEST_F(CommandLineFiles, EveryKindOfPngReads) {
    const int32_t w = 9, h = 7;
    png_color palette[4] = {{0, 0, 0}, {200, 10, 20}, {30, 220, 40}, {50, 60, 240}};
    png_byte paletteAlpha[4] = {255, 0, 255, 128};
    png_color_16 greyKey{};
    greyKey.gray = 20;
    struct Case {
        const char* name;
        int colourType, depth;
        bool interlaced;
        std::function<std::vector<uint16_t>(int32_t, int32_t)> file;
        std::function<void(png_structp, png_infop)> extra;
        int32_t planes, docDepth;
        bool alpha;
        std::function<std::vector<double>(int32_t, int32_t)> read;  // the samples of pixel x, y
    };
    const auto none = [](png_structp, png_infop) {};
    const Case cases[] = {
        {"palette with transparency, 2 bits", PNG_COLOR_TYPE_PALETTE, 2, false,
         [](int32_t x, int32_t y) { return std::vector<uint16_t>{uint16_t((x + y) % 4)}; },
         [&](png_structp p, png_infop i) {
             png_set_PLTE(p, i, palette, 4);
             png_set_tRNS(p, i, paletteAlpha, 4, nullptr);
         },
         3, 8, true,
         [&](int32_t x, int32_t y) {
             const png_color c = palette[(x + y) % 4];
             return std::vector<double>{double(c.red), double(c.green), double(c.blue),
                                        double(paletteAlpha[(x + y) % 4])};
         }},
        {"grey, 1 bit", PNG_COLOR_TYPE_GRAY, 1, false,
         [](int32_t x, int32_t y) { return std::vector<uint16_t>{uint16_t((x * y) & 1)}; }, none, 1, 8, false,
         [](int32_t x, int32_t y) { return std::vector<double>{(x * y) & 1 ? 255.0 : 0.0}; }},
        {"grey with a transparent value", PNG_COLOR_TYPE_GRAY, 8, false,
         [](int32_t x, int32_t y) { return std::vector<uint16_t>{uint16_t(10 * y + x)}; },
         [&](png_structp p, png_infop i) { png_set_tRNS(p, i, nullptr, 0, &greyKey); }, 1, 8, true,
         [](int32_t x, int32_t y) { return std::vector<double>{double(10 * y + x), 10 * y + x == 20 ? 0.0 : 255.0}; }},
        {"RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, true,
         [](int32_t x, int32_t y) {
             return std::vector<uint16_t>{uint16_t(10 * y + x), uint16_t(x * 20), uint16_t(255 - y)};
         },
         none, 3, 8, false,
         [](int32_t x, int32_t y) { return std::vector<double>{double(10 * y + x), double(x * 20), double(255 - y)}; }},
        {"grey and alpha, 16 bits, interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true,
         [](int32_t x, int32_t y) { return std::vector<uint16_t>{uint16_t(x * 7000 + y * 100), uint16_t(65535 - x)}; },
         none, 1, 16, true,
         [](int32_t x, int32_t y) {
             return std::vector<double>{double(PngToHost16(uint16_t(x * 7000 + y * 100))),
                                        double(PngToHost16(uint16_t(65535 - x)))};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTestPng(In("kind.png"), w, h, c.colourType, c.depth, c.interlaced, c.file, c.extra);
        Document doc;
        std::string error;
        ASSERT_TRUE(ReadImageFile(In("kind.png"), &doc, &error)) << error;
        ASSERT_EQ(doc.width, w);
        ASSERT_EQ(doc.height, h);
        EXPECT_EQ(doc.colorPlanes, c.planes);
        EXPECT_EQ(doc.depth, c.docDepth);
        ASSERT_EQ(doc.hasAlpha, c.alpha);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const std::vector<double> expected = c.read(x, y);
                for (int32_t p = 0; p < DocumentPlanes(doc); ++p) {
                    ASSERT_EQ(GetSample(doc, x, y, p), expected[size_t(p)]) << x << "," << y << " plane " << p;
                }
            }
        }
    }
}

std::string BigEndian32(uint32_t v) {
    std::string bytes;
    for (int s = 24; s >= 0; s -= 8) bytes += char(uint8_t(v >> s));
    return bytes;
}

// A PNG chunk: its length, type, data and check sum.
std::string PngChunk(const char* type, const std::string& data) {
    const std::string body = type + data;
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
    return BigEndian32(uint32_t(data.size())) + body + BigEndian32(crc);
}

// The signature and a header chunk.
std::string PngStart(uint32_t width, uint32_t height, int depth, int colourType, bool interlaced) {
    const std::string header = BigEndian32(width) + BigEndian32(height) +
                               std::string{char(depth), char(colourType), 0, 0, char(interlaced ? 1 : 0)};
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header);
}

// A PNG of an 8-bit RGB image that declares its size and holds one empty row of data.
std::string PngDeclaring(uint32_t width, uint32_t height) {
    const uint8_t row[1] = {0};
    uLongf packed = compressBound(sizeof row);
    std::string data(packed, '\0');
    compress(reinterpret_cast<Bytef*>(data.data()), &packed, row, sizeof row);
    data.resize(packed);
    return PngStart(width, height, 8, PNG_COLOR_TYPE_RGB, false) + PngChunk("IDAT", data) + PngChunk("IEND", "");
}

TEST_F(CommandLineFiles, BrokenImagesGiveTheDecodersReason) {
    std::string error;
    ASSERT_TRUE(WriteImageFile(In("good.png"), Gradient(40, 30, 3, 8), &error)) << error;
    const std::string png = Get("good.png");
    ASSERT_GT(png.size(), 100u);
    std::string badCrc = png;
    badCrc[20] = char(badCrc[20] ^ 1);  // inside IHDR's data
    std::string badSignature = png;
    badSignature[3] = 'X';
    ASSERT_TRUE(WriteImageFile(In("wide.png"), MakeDocument(40000, 1, 1, 8), &error)) << error;

    const std::string huge = PngDeclaring(30000, 30000);
    const std::string hugeReason = "its " + std::to_string(huge.size()) + " bytes cannot hold the 30000 x 30000 pixels";

    const char* ended = "the file ends before the image does";
    struct Case {
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"", ended},
        {png.substr(0, 4), ended},
        {png.substr(0, 8), ended},
        {png.substr(0, 33), ended},               // the header and no image data
        {png.substr(0, png.size() / 2), ended},   // within the image data
        {png.substr(0, png.size() - 12), ended},  // all but the end chunk
        {badCrc, "IHDR: CRC error"},
        {badSignature, "Not a PNG file"},
        {Get("wide.png"), "image sides must be 1..32767, not 40000 x 1"},
        // Refused before a byte is allocated for it: 2.7 GB of pixels cannot come out of these few bytes.
        {huge, hugeReason.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes, " << c.reason);
        Put("bad.png", c.bytes);
        Document doc;
        EXPECT_FALSE(ReadImageFile(In("bad.png"), &doc, &error));
        EXPECT_NE(error.find(std::string("not a PNG image this host can read: ") + c.reason), std::string::npos)
            << error;
        EXPECT_FALSE(HasControlBytes(error)) << error;
    }

    const std::string twelve(12, '\0');
    const Case pfms[] = {
        {"PF\n4294967297 1\n-1.0\n" + twelve, "PFM sides must be 1..32767, not 4294967297 x 1"},
        {"PF\n1 4294967296\n-1.0\n" + twelve, "PFM sides must be 1..32767"},
        {"PF\n32768 1\n-1.0\n" + twelve, "PFM sides must be 1..32767"},
        {"PF\n-1 1\n-1.0\n" + twelve, "PFM sides must be 1..32767"},
        {"PF\n0 1\n-1.0\n" + twelve, "PFM sides must be 1..32767"},
        {"PF\n1 1\n" + std::string(40, '9') + "\n" + twelve, "its header is malformed"},
        {"PF\n1 1\n-1.0", "its header is malformed"},
        {"PF\n2 1\n-1.0\n" + twelve, "PFM data is short"},
        {"PF\n1 1\nnan\n" + twelve, "bad PFM scale nan"},
        {"PF\n1 1\n0\n" + twelve, "bad PFM scale 0"},
        {"P6\n1 1\n255\n" + twelve, "not a PFM image"},
    };
    for (const Case& c : pfms) {
        SCOPED_TRACE(Printable(c.bytes));
        Put("bad.pfm", c.bytes);
        Document doc;
        EXPECT_FALSE(ReadImageFile(In("bad.pfm"), &doc, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }

    // A positive scale: big-endian samples, rows bottom-up.
    Put("be.pfm", std::string("Pf\n1 2\n1.0\n") + std::string("\x3f\x80\x00\x00\x3f\x00\x00\x00", 8));
    Document doc;
    ASSERT_TRUE(ReadImageFile(In("be.pfm"), &doc, &error)) << error;
    EXPECT_EQ(GetSample(doc, 0, 0, 0), 0.5);
    EXPECT_EQ(GetSample(doc, 0, 1, 0), 1.0);
}

// A side x side 1-bit palette image of one colour, packed as tightly as deflate packs: a real picture that its
// size check must let through, though its file is about a thousandth of its bytes.
std::string WellCompressingPng(uint32_t side) {
    const std::string row(1 + (side + 7) / 8, '\0');
    std::string rows;
    for (uint32_t y = 0; y < side; ++y) rows += row;
    uLongf packed = compressBound(uLong(rows.size()));
    std::string data(packed, '\0');
    compress2(reinterpret_cast<Bytef*>(data.data()), &packed, reinterpret_cast<const Bytef*>(rows.data()),
              uLong(rows.size()), Z_BEST_COMPRESSION);
    data.resize(packed);
    return PngStart(side, side, 1, PNG_COLOR_TYPE_PALETTE, false) + PngChunk("PLTE", "\x14\x28\xC8\xFA\xF0\x0A") +
           PngChunk("IDAT", data) + PngChunk("IEND", "");
}

constexpr size_t kFewMegabytes = 8 << 20;

// A file is given memory for what it holds, never for what it only declares: a text chunk whose length runs
// 2 GB past the end of its 44-byte file, junk data under a header of 16000 x 16000 16-bit RGBA (which the
// file's 2 MB allow, as data that compresses well could fill it), a PFM shorter than its sides. Each is
// refused with the decoder's reason while no allocation of more than a few megabytes may succeed.
TEST_F(CommandLineFiles, FilesHoldNoMemoryForWhatTheyOnlyDeclare) {
    std::string junk(2'000'000, '\0');
    uint32_t state = 1;
    for (char& c : junk) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    junk[0] = '\x78';  // a zlib header, so the junk begins in the deflate data
    junk[1] = '\x9C';
    const std::string end = PngChunk("IEND", "");
    const std::string ended = "the file ends before the image does";
    const std::string undecodable = "not a PNG image this host can read: ";
    struct Case {
        std::string name, bytes, reason;
    };
    std::vector<Case> cases;
    for (const char* text : {"tEXt", "zTXt", "iTXt"}) {
        const std::string bytes = PngStart(1, 1, 8, PNG_COLOR_TYPE_GRAY, false) + BigEndian32(0x7FFFFFFF) + text +
                                  std::string("k\0v", 3);
        ASSERT_EQ(bytes.size(), 44u);
        cases.push_back({text + std::string(".png"), bytes, undecodable + ended});
    }
    for (bool interlaced : {false, true}) {
        cases.push_back({interlaced ? "interlaced junk.png" : "junk.png",
                         PngStart(16000, 16000, 16, PNG_COLOR_TYPE_RGB_ALPHA, interlaced) + PngChunk("IDAT", junk) + end,
                         undecodable});
    }
    cases.push_back({"short.pfm", "PF\n20000 20000\n-1.0\n" + std::string(4096, '\0'), "PFM data is short"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.name, c.bytes);
        SetImageMemoryFault({0, kFewMegabytes});
        Document doc;
        std::string error;
        EXPECT_FALSE(ReadImageFile(In(c.name), &doc, &error));
        SetImageMemoryFault({});
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find("memory"), std::string::npos) << error;
        EXPECT_TRUE(doc.pixels.empty());
    }

    // A real picture as dense as deflate makes it, 2000 x 2000 in about 500 bytes, is read whole and rendered.
    Put("dense.png", WellCompressingPng(2000));
    Document doc;
    std::string error;
    ASSERT_TRUE(ReadImageFile(In("dense.png"), &doc, &error)) << error;
    ASSERT_EQ(doc.pixels.size(), size_t(2000) * 2000 * 3);
    for (int32_t at : {0, 1999}) {
        EXPECT_EQ(GetSample(doc, at, at, 0), 0x14);
        EXPECT_EQ(GetSample(doc, at, at, 2), 0xC8);
    }
    const std::string lussomer = std::string(QF_PLUGIN_DIR) + "/Lussomer" + PluginSuffix();
    EXPECT_EQ(RunQfhost({"apply", lussomer, In("dense.png"), In("out.png")}), 0);
    EXPECT_TRUE(fs::exists(In("out.png")));
}

// Without libpng's own interlace handling an interlaced image is put together from its passes here: at every
// size, passes that hold no pixel included, it reads as the same image stored in rows.
TEST_F(CommandLineFiles, InterlacedImagesReadAsTheirRows) {
    const auto none = [](png_structp, png_infop) {};
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {1, 9}, {9, 1}, {2, 3}, {5, 5}, {17, 11}}) {
        for (int depth : {8, 16}) {
            SCOPED_TRACE(testing::Message() << w << " x " << h << ", " << depth << " bits");
            const auto samples = [&](int32_t x, int32_t y) {
                const uint16_t v = uint16_t((31 * y + 7 * x) % 256 * (depth == 16 ? 257 : 1));
                return std::vector<uint16_t>{v, uint16_t(v ^ 0x55), uint16_t(x * 3)};
            };
            Document rows, passes;
            std::string error;
            WriteTestPng(In("rows.png"), w, h, PNG_COLOR_TYPE_RGB, depth, false, samples, none);
            WriteTestPng(In("passes.png"), w, h, PNG_COLOR_TYPE_RGB, depth, true, samples, none);
            ASSERT_TRUE(ReadImageFile(In("rows.png"), &rows, &error)) << error;
            ASSERT_TRUE(ReadImageFile(In("passes.png"), &passes, &error)) << error;
            EXPECT_EQ(passes.pixels, rows.pixels);
            EXPECT_EQ(GetSample(passes, w - 1, h - 1, 2), depth == 8 ? (w - 1) * 3 : PngToHost16(uint16_t((w - 1) * 3)));
        }
    }
}

// Out of memory is a message: whichever allocation for the image fails (decoding, the document, the run's copy
// of it, a delivery, a written row), qfhost names the input and the image it could not hold, exits 2 and
// leaves no output behind. The plug-in's own memory is not the host's to fail here.
TEST_F(CommandLineFiles, RunningOutOfMemoryIsAMessage) {
    const std::string lussomer = std::string(QF_PLUGIN_DIR) + "/Lussomer" + PluginSuffix();
    std::string error;
    WriteTestPng(In("in.png"), 40, 30, PNG_COLOR_TYPE_RGB, 16, true,
                 [](int32_t x, int32_t y) {
                     return std::vector<uint16_t>{uint16_t(x * 1500), uint16_t(y * 2000), uint16_t(x * y * 50)};
                 },
                 [](png_structp, png_infop) {});
    ASSERT_TRUE(WriteImageFile(In("in.pfm"), Gradient(40, 30, 1, 32), &error)) << error;
    Put("dense.png", WellCompressingPng(2000));
    // A PFM of 48 MB that holds its header only: the file system stores the rest as a hole.
    const std::string sparseHeader = "PF\n2000 2000\n-1.0\n";
    Put("sparse.pfm", sparseHeader);
    fs::resize_file(In("sparse.pfm"), sparseHeader.size() + size_t(2000) * 2000 * 12);

    struct Case {
        std::string in, out, image;
        ImageMemoryFault fault;  // nth 0: each allocation in turn
    };
    const Case cases[] = {
        {"in.png", "out.png", "40 x 30 16-bit RGB", {}},
        {"in.pfm", "out.pfm", "40 x 30 32-bit float grey", {}},
        {"dense.png", "out.png", "2000 x 2000 8-bit RGB", {0, kFewMegabytes}},
        {"sparse.pfm", "out.pfm", "2000 x 2000 32-bit float RGB", {0, kFewMegabytes}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::vector<std::string> inputs = Names();
        const std::vector<std::string> args = {"apply", lussomer, In(c.in), In(c.out)};
        std::string written;
        if (c.fault.largest == 0) {
            ASSERT_EQ(RunQfhost(args), 0);
            written = Get(c.out);
            fs::remove(In(c.out));
        }
        int32_t failures = 0;
        for (int32_t nth = 1; nth < 100; ++nth) {
            SetImageMemoryFault(c.fault.largest ? c.fault : ImageMemoryFault{nth, 0});
            testing::internal::CaptureStderr();
            const int exit = RunQfhost(args);
            const std::string said = testing::internal::GetCapturedStderr();
            SetImageMemoryFault({});
            if (exit == 0) {
                EXPECT_EQ(Get(c.out), written);
                break;
            }
            ++failures;
            EXPECT_EQ(exit, 2) << nth;
            EXPECT_EQ(said, "qfhost: " + In(c.in) + ": not enough memory for " + c.image + "\n") << nth;
            EXPECT_EQ(Names(), inputs) << nth;
            if (c.fault.largest) break;
        }
        EXPECT_GT(failures, 0);
    }
}

TEST_F(CommandLineFiles, OutputsReplaceTheirTargetOnlyWhenComplete) {
    std::string error;
    const Document rgb8 = Gradient(9, 7, 3, 8), grey16 = Gradient(9, 7, 1, 16, true), rgb32 = Gradient(9, 7, 3, 32);
    struct Case {
        const char* name;
        const Document* doc;  // null: a descriptor file
    };
    const Case cases[] = {{"out.png", &rgb8}, {"out16.png", &grey16}, {"out.pfm", &rgb32}, {"out.txt", nullptr}};
    auto write = [&](const Case& c, const std::string& path) {
        if (c.doc) return WriteImageFile(path, *c.doc, &error);
        return WriteDescriptorFile(path, {IntegerItem(FourCC("Int1"), 7)}, &error);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Over an existing file: replaced whole, nothing left beside it.
        Put(c.name, "old contents");
        ASSERT_TRUE(write(c, In(c.name))) << error;
        EXPECT_NE(Get(c.name), "old contents");
        EXPECT_EQ(Names(), std::vector<std::string>{c.name});
        if (c.doc) {
            Document back;
            ASSERT_TRUE(ReadImageFile(In(c.name), &back, &error)) << error;
            EXPECT_EQ(back.pixels, c.doc->pixels);
        }
        fs::remove(In(c.name));

        // A folder is not replaced by a file.
        fs::create_directories(folder / c.name / "kept");
        EXPECT_FALSE(write(c, In(c.name)));
        EXPECT_NE(error.find("is a folder, not a file"), std::string::npos) << error;
        EXPECT_TRUE(fs::is_directory(folder / c.name / "kept"));
        EXPECT_EQ(Names(), std::vector<std::string>{c.name});
        fs::remove_all(folder / c.name);

        // Nor is a device, named directly or through a link (run as root, a file could take its place).
        if (Native()) {
            fs::create_symlink("/dev/null", folder / c.name);
            EXPECT_FALSE(write(c, In(c.name)));
            EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
            EXPECT_TRUE(fs::is_character_file("/dev/null"));
            EXPECT_EQ(Names(), std::vector<std::string>{c.name});
            fs::remove(folder / c.name);
        }

        // A file made read-only stays as it was.
        Put(c.name, "kept");
        fs::permissions(In(c.name), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        EXPECT_FALSE(write(c, In(c.name)));
        EXPECT_NE(error.find("is read-only, so it is not replaced"), std::string::npos) << error;
        EXPECT_EQ(Get(c.name), "kept");
        EXPECT_EQ(Names(), std::vector<std::string>{c.name});
        fs::permissions(In(c.name), fs::perms::owner_write, fs::perm_options::add);
        fs::remove(In(c.name));

        // A folder that does not exist.
        EXPECT_FALSE(write(c, In(std::string("no folder/") + c.name)));
        EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
    }
}

// The plug-in's terminology types every key: from --aete, or from the module itself (the .8bf's aete
// resource, the native module's terminology export), in both builds.
TEST_F(CommandLineFiles, KeysAreCheckedAgainstThePluginsTerminology) {
    const std::string plugin = std::string(QF_PLUGIN_DIR) + "/Sarnwick" + PluginSuffix();
    const std::string aeteFile = std::string(QF_RESOURCE_DIR) + "/sarnwick/aete.bin";
    std::string error;
    ASSERT_TRUE(WriteImageFile(In("in.png"), Gradient(12, 8, 3, 8), &error)) << error;
    Put("bad.txt", "EDky=ED05\nEDkz=1\n");
    Put("good.txt", "EDky=ED05\n0003=50\n");
    Put("flags.txt", "0006=true\n0009=false\n0011=true\n");
    Put("real.txt", "EDky=ED05\n0003=50.0\n");

    ASSERT_FALSE(ReadAeteResource(plugin).empty()) << plugin << " carries no terminology";
    const std::vector<std::vector<std::string>> sources = {{"--aete", aeteFile}, {}};
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* says = "";  // in the message
    };
    // The terminology types colorize (0006), remove noise (0009) and flip (0011) as integers, as it does the
    // smoothing (0002) and the tweaker (0003); the plug-in records the first three as true/false.
    const Case cases[] = {
        {{"EDky=ED05"}, 0},
        {{"EDky=ED05", "0003=50"}, 0},
        {{"--descriptor", In("good.txt")}, 0},
        {{"0006=true", "0011=false", "0009=1"}, 0},
        {{"--descriptor", In("flags.txt")}, 0},
        {{"EDkz=1"}, 2, "key EDkz is not in the plug-in's terminology"},
        {{"EDky=ED99"}, 2, "ED99 is not one of the codes of EDky"},
        {{"EDky=5"}, 2, "EDky takes an enumeration code"},
        {{"EDky=true"}, 2},
        {{"0003=ED01"}, 2, "0003 takes a number"},
        {{"0003=3000000000.0"}, 2, "does not fit 32 bits"},
        {{"0002=1.5"}, 2, "0002 takes an integer, not the real 1.5"},
        {{"0003=50.0"}, 2, "0003 takes an integer, not the real 50.0"},
        {{"0002=true"}, 2, "0002 takes an integer, not the Boolean true"},
        {{"0006=0.5"}, 2, "0006 takes an integer, not the real 0.5"},
        {{"--descriptor", In("bad.txt")}, 2, "line 2: key EDkz"},
        {{"--descriptor", In("real.txt")}, 2, "line 2: 0003 takes an integer"},
    };
    for (const std::vector<std::string>& source : sources) {
        for (const Case& c : cases) {
            std::vector<std::string> args = {"apply", plugin, In("in.png"), In("out.png")};
            args.insert(args.end(), source.begin(), source.end());
            args.insert(args.end(), c.args.begin(), c.args.end());
            SCOPED_TRACE(testing::Message() << (source.empty() ? "module terminology " : "--aete ") << c.args[0]);
            testing::internal::CaptureStderr();
            EXPECT_EQ(RunQfhost(args), c.exit);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_NE(said.find(c.says), std::string::npos) << said;
            EXPECT_EQ(fs::exists(In("out.png")), c.exit == 0);
            fs::remove(In("out.png"));
        }
    }

    // Every plug-in's module types its keys.
    for (const PluginListing& plugin : kPluginList) {
        const std::string name(plugin.name);
        SCOPED_TRACE(name);
        const std::string module = std::string(QF_PLUGIN_DIR) + "/" + name + PluginSuffix();
        EXPECT_EQ(RunQfhost({"apply", module, In("in.png"), In("out.png"), "Zzzz=1"}), 2);
        EXPECT_FALSE(fs::exists(In("out.png")));
    }
}

// What a new user types first: --help answers on standard output and exits 0, and keys lists every key of a
// module's terminology with its name and type, and each enumeration's codes with their names.
TEST(CommandLineHelp, HelpAndTheKeysOfEveryModule) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunQfhost({"--help"}), 0);
    const std::string help = testing::internal::GetCapturedStdout();
    EXPECT_NE(help.find("qfhost apply PLUGIN IN OUT"), std::string::npos) << help;
    EXPECT_NE(help.find("qfhost keys PLUGIN"), std::string::npos) << help;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunQfhost({"frobnicate"}), 2);
    EXPECT_EQ(RunQfhost({"keys"}), 2);
    EXPECT_EQ(RunQfhost({"keys", std::string(QF_PLUGIN_DIR) + "/Nothing" + PluginSuffix()}), 2);
    testing::internal::GetCapturedStderr();

    for (const PluginListing& plugin : kPluginList) {
        const std::string name(plugin.name);
        SCOPED_TRACE(name);
        const std::string module = std::string(QF_PLUGIN_DIR) + "/" + name + PluginSuffix();
        testing::internal::CaptureStdout();
        EXPECT_EQ(RunQfhost({"keys", module}), 0);
        const std::string text = testing::internal::GetCapturedStdout();
        const std::vector<uint8_t> bytes = ReadAeteResource(module);
        Aete aete;
        ASSERT_TRUE(ParseAete(bytes.data(), bytes.size(), &aete));
        ASSERT_FALSE(aete.parameters.empty());
        // Every key on a line of its own: its code, its name, its type.
        for (const AeteParameter& p : aete.parameters) {
            const AeteEnumeration* e = FindEnumeration(aete, p.type);
            const std::string type = e ? "enumeration " + FourCCText(p.type) : "integer";
            const size_t at = text.find("\n" + FourCCText(p.key) + "  " + p.name + " ");
            ASSERT_NE(at, std::string::npos) << FourCCText(p.key) << "\n" << text;
            const size_t end = text.find('\n', at + 1);
            EXPECT_NE(text.substr(at, end - at).find(type), std::string::npos) << text.substr(at, end - at);
            if (e == nullptr) continue;
            for (const AeteEnumerator& item : e->items)
                EXPECT_NE(text.find("      " + FourCCText(item.code) + "  " + item.name + "\n", end), std::string::npos)
                    << FourCCText(item.code);
        }
    }
    // The edge filter's smoothing, by its code.
    testing::internal::CaptureStdout();
    RunQfhost({"keys", std::string(QF_PLUGIN_DIR) + "/Sarnwick" + PluginSuffix()});
    EXPECT_NE(testing::internal::GetCapturedStdout().find("\n0002  smoothing "), std::string::npos);
}

}  // namespace
}  // namespace qf::host
