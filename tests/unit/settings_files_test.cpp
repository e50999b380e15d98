// Settings files of every filter's table written and read back with their thumbnails, older files, damaged
// and foreign files that must change nothing, the save and load commands' file work, and the run files of
// the temporary folder: cached settings, memory dots and the map, and the undo steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "dialog/memory_dots.h"
#include "dialog/preset_commands.h"
#include "dialog/undo.h"
#include "filter_tables.h"
#include "ground/parameters.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
#include "image/run_images.h"
#include "presets/run_files.h"
#include "presets/settings_files.h"
#include "presets/settings_words.h"
#include "presets/thumbnail.h"
#include "run/lifecycle.h"
#include "shell_test_support.h"
#include "temp_env.h"
#include "temp_folder.h"
#include "tests/unit/test_plugin.h"
#include "util/streams.h"

namespace qf {
namespace {

using test::ShellFixture;

// The test plug-in's table, whichever a test names, as a filter names its own.
void UseTable(const ParameterTable* table) { test::MutableTestPlugin().parameters = table; }
void TableRandom(FilterGlobals* g, WindowRef) { Word(g, kWordGlueMode) = 17; }

using test::kTables;
using test::NamedTable;

// The words a settings file stores, equal in both blocks.
bool SameStoredWords(const FilterParameters& a, const FilterParameters& b, const ParameterTable& table) {
    for (const SettingsSlot& slot : table.settings.slots)
        if (slot.kind == SettingsSlotKind::Word && a.words[slot.word] != b.words[slot.word]) return false;
    return true;
}

int32_t BigEndianAt(const std::vector<uint8_t>& b, size_t at) {
    return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}
void PutBigEndianAt(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}
void AppendBigEndian(std::vector<uint8_t>& b, int32_t v) {
    b.resize(b.size() + 4);
    PutBigEndianAt(b, b.size() - 4, v);
}

class SettingsFiles : public test::TempFolderTest {
protected:
    std::unique_ptr<ShellFixture> shell = std::make_unique<ShellFixture>();
    FilterGlobals* g = &shell->globals;
    PluginConfiguration savedHooks{};
    test::TemporaryFolderSetting savedTemp;
    int files = 0;

    void SetUp() override {
        TempFolderTest::SetUp();
        savedTemp = test::PointTemporaryFolderAt(folder.path);
        PluginConfiguration& hooks = test::MutableTestPlugin();
        savedHooks = hooks;
        hooks.RandomizeParameters = TableRandom;
        UseTable(&kEdgeTable);
        BuildSincKernel(&ImagesOf(shell->work.get())->kernelTable);
        StartRun(*shell);
    }
    void TearDown() override {
        EndRun(*shell);
        test::MutableTestPlugin() = savedHooks;
        test::RestoreTemporaryFolder(savedTemp);
        TempFolderTest::TearDown();
    }

    // What BeginRun gives a run: the thumbnail, the big dot's image, the table's defaults and its name.
    void StartRun(ShellFixture& s) {
        FilterGlobals* gs = &s.globals;
        InitImageBuffer(&ImagesOf(gs)->settingsThumbnail, gs->host->bufferProcs, &ImagesOf(s.work.get())->kernelTable);
        ASSERT_TRUE(CreateImageBuffer(&ImagesOf(gs)->settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false));
        InitImageBuffer(&ImagesOf(s.work.get())->memoryDotImage, gs->host->bufferProcs, &ImagesOf(s.work.get())->kernelTable);
        SetFilterDefaults(gs);
        std::snprintf(s.parameters.settingsName, kPathCapacity, "start.qtt");
        s.work->memoryDots.shownSlot = s.work->memoryDots.hoveredSlot = -1;
        PaintThumbnailPlaceholder(gs);
    }
    void EndRun(ShellFixture& s) {
        FreeImageBuffer(&ImagesOf(&s.globals)->settingsThumbnail);
        FreeImageBuffer(&ImagesOf(s.work.get())->memoryDotImage);
    }

    // A picture JPEG keeps well: smooth bands of three colours.
    static void Paint(FilterGlobals* gs, int32_t seed) {
        for (int32_t y = 0; y < kThumbnailSide; ++y)
            for (int32_t x = 0; x < kThumbnailSide; ++x)
                SetPixelRGBA8(x, y, &ImagesOf(gs)->settingsThumbnail, 0, (x + seed * 40) % 256, (y * 2 + seed * 70) % 256,
                              (seed * 90) % 256, 255);
        gs->thumbnailWidth = gs->thumbnailHeight = kThumbnailSide;
    }
    std::vector<uint8_t> ThumbnailBytes(FilterGlobals* gs) const {
        const ImageBuffer& t = ImagesOf(gs)->settingsThumbnail;
        const uint8_t* p = static_cast<const uint8_t*>(t.pixels);
        return std::vector<uint8_t>(p, p + t.totalBytes);
    }
    // Mean distance of the level-0 channels of two thumbnails.
    static double Distance(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        const size_t n = size_t(kThumbnailSide) * kThumbnailSide * 4;
        double sum = 0;
        for (size_t i = 0; i < n; ++i) sum += std::abs(int(a[i]) - int(b[i]));
        return sum / double(n);
    }

    // Every stored word a value of its own inside its row.
    void DistinctWords(FilterGlobals* gs, const ParameterTable& table) {
        int32_t i = 0;
        for (const SettingsSlot& slot : table.settings.slots) {
            if (slot.kind != SettingsSlotKind::Word) continue;
            const ParameterRow* row = FindRow(table.rows, slot.word);
            const int32_t span = row ? row->maximum - row->minimum + 1 : 1000;
            Word(gs, slot.word) = (row ? row->minimum : 7) + (++i * 7) % span;
        }
    }

    std::vector<uint8_t> Bytes(const FileSpec& spec) const {
        const int64_t size = SizeOf(spec);
        std::vector<uint8_t> bytes(size > 0 ? size_t(size) : 0);
        if (!bytes.empty()) {
            EXPECT_EQ(ReadFileInto(&spec, bytes.data(), int32_t(bytes.size())), kResultOk);
        }
        return bytes;
    }
    // The bytes of a file saved from distinct words of the edge filter's table and a painted thumbnail.
    std::vector<uint8_t> SoundEdgeFile(const char* name, int32_t seed) {
        DistinctWords(g, kEdgeTable);
        Paint(g, seed);
        const FileSpec spec = In(name);
        EXPECT_EQ(SaveSettingsFile(g, &spec), kResultOk);
        return Bytes(spec);
    }
    // Reads a file of these bytes in mode 0.
    ResultCode ReadBytes(const std::vector<uint8_t>& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "file %d.qtt", ++files);
        const FileSpec spec = MakeFile(name, bytes.data(), int32_t(bytes.size()));
        return ReadSettingsParameters(g, &spec);
    }
    FileSpec Written(const std::vector<uint8_t>& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "file %d.qtt", ++files);
        return MakeFile(name, bytes.data(), int32_t(bytes.size()));
    }
    // The folder holds exactly these names (no temporary file left behind).
    int32_t FilesInFolder() const {
        int32_t n = 0;
        SearchFolder(&folder, nullptr, [](const FolderEntry& e, void* c) {
            if (!e.isFolder) ++*static_cast<int32_t*>(c);
            return true;
        }, &n);
        return n;
    }
};

TEST_F(SettingsFiles, EveryFilterReadsBackItsWordsAndThumbnail) {
    for (const NamedTable& t : kTables) {
        SCOPED_TRACE(t.name);
        UseTable(t.table);
        WriteDefaultParameters(g, *t.table);
        DistinctWords(g, *t.table);
        Paint(g, 1);
        const FilterParameters written = shell->parameters;
        const std::vector<uint8_t> picture = ThumbnailBytes(g);
        const FileSpec spec = In((std::string(t.name) + ".qtt").c_str());
        ASSERT_EQ(SaveSettingsFile(g, &spec), kResultOk);

        // The words, then the block: version 1, 128 x 128, the byte count and the stream.
        const std::vector<uint8_t> bytes = Bytes(spec);
        const size_t words = size_t(t.wordsBeforeThumbnail) * 4;
        ASSERT_GT(bytes.size(), words + 16);
        EXPECT_EQ(BigEndianAt(bytes, 0), t.table->settings.version);
        EXPECT_EQ(BigEndianAt(bytes, words), 1);
        EXPECT_EQ(BigEndianAt(bytes, words + 4), 128);
        EXPECT_EQ(BigEndianAt(bytes, words + 8), 128);
        EXPECT_EQ(size_t(BigEndianAt(bytes, words + 12)) + words + 16, bytes.size());

        // Thumbnail only: no word moves, the picture comes back.
        ShellFixture back;
        StartRun(back);
        const FilterParameters before = back.parameters;
        uint8_t took = 0;
        EXPECT_EQ(ReadSettingsFileMode(&back.globals, &spec, 1, &took), kResultOk);
        EXPECT_EQ(took, 1);
        EXPECT_EQ(std::memcmp(&back.parameters, &before, sizeof before), 0);
        const std::vector<uint8_t> thumbnailOnly = ThumbnailBytes(&back.globals);
        EXPECT_LT(Distance(thumbnailOnly, picture), 3.0);

        // Everything: the stored words exactly, the same picture as before.
        PaintThumbnailPlaceholder(&back.globals);
        EXPECT_EQ(ReadSettingsParameters(&back.globals, &spec), kResultOk);
        for (const SettingsSlot& slot : t.table->settings.slots) {
            if (slot.kind == SettingsSlotKind::Word) {
                EXPECT_EQ(back.parameters.words[slot.word], written.words[slot.word]) << slot.word;
            }
        }
        EXPECT_EQ(ThumbnailBytes(&back.globals), thumbnailOnly);
        EXPECT_EQ(back.globals.thumbnailWidth, 128);
        EndRun(back);
    }
}

TEST_F(SettingsFiles, ARunStartsWithThePlaceholderPicture) {
    // The thumbnail's memory comes from the host, which may hand over anything.
    ShellFixture run;
    run.globals.firstCall = 0;
    BeginRun(&run.globals);
    ASSERT_TRUE(HasPixels(&ImagesOf(&run.globals)->settingsThumbnail));
    for (int32_t y : {0, 60, 127}) {
        int32_t c[4];
        GetPixelRGBA8(5, y, &ImagesOf(&run.globals)->settingsThumbnail, 0, &c[0], &c[1], &c[2], &c[3]);
        EXPECT_EQ(c[0], 255 - y);
        EXPECT_EQ(c[2], 255 - y);
        EXPECT_EQ(c[3], 255);
    }
    EXPECT_EQ(run.globals.thumbnailWidth, 0);
    FreeImageBuffer(&ImagesOf(&run.globals)->settingsThumbnail);
}

TEST_F(SettingsFiles, SavingReplacesAFileOnlyWhenWrittenWhole) {
    const FileSpec spec = In("kept.qtt");
    const std::vector<uint8_t> longer(70000, 0xEE);
    MakeFile("kept.qtt", longer.data(), int32_t(longer.size()));
    ASSERT_EQ(SaveSettingsFile(g, &spec), kResultOk);
    const std::vector<uint8_t> saved = Bytes(spec);
    ASSERT_LT(saved.size(), longer.size());
    EXPECT_EQ(BigEndianAt(saved, 60), 1) << "60 bytes of words, then the block";
    EXPECT_EQ(size_t(BigEndianAt(saved, 72)) + 76, saved.size()) << "ends with the new block";

    // A disk that takes no more after a few bytes: the result says so, and the earlier file stays as it was.
    if (test::LimitFileSize(8)) {
        Word(g, 117) = 55;
        EXPECT_EQ(SaveSettingsFile(g, &spec), kResultWriteError);
        test::LiftFileSizeLimit();
        EXPECT_EQ(Bytes(spec), saved);
        EXPECT_EQ(FilesInFolder(), 1) << "no temporary file left";
    }

    // A folder that does not exist: nothing is written, and the open error is the result.
    FileSpec nowhere{};
    ASSERT_EQ(FileSpecInFolder(&folder, "missing", &nowhere), kResultOk);
    FileSpec inside{};
    ASSERT_EQ(FileSpecInFolder(&nowhere, "a.qtt", &inside), kResultOk);
    EXPECT_EQ(SaveSettingsFile(g, &inside), kResultFileNotOpened);
}

TEST_F(SettingsFiles, OlderFilesRescaleTheTweakerWithoutNaNOrOverflow) {
    // The rescaling itself, over the whole word range.
    const struct { int32_t stored, expected; } values[] = {
        {120, 70}, {0, 0}, {100, 61}, {-25, -50}, {-1000, -50}, {std::numeric_limits<int32_t>::min(), -50},
    };
    for (const auto& v : values) EXPECT_EQ(RescaleQuadraticValue(v.stored), v.expected) << v.stored;
    const int32_t top = RescaleQuadraticValue(std::numeric_limits<int32_t>::max());
    EXPECT_GT(top, 460000);
    EXPECT_LT(top, 470000);

    // Old files of a filter that takes recorded words as they are: rescaled, nothing limits them here.
    const struct { int32_t version, stored, expected; } asRecorded[] = {{188, 120, 70}, {100, -3000, -50}};
    UseTable(&kEmbossTable);
    for (const auto& f : asRecorded) {
        SCOPED_TRACE(std::to_string(f.version) + " " + std::to_string(f.stored));
        WriteDefaultParameters(g, kEmbossTable);
        std::vector<uint8_t> bytes;
        AppendBigEndian(bytes, f.version);
        for (const SettingsSlot& slot : kEmbossTable.settings.slots) {
            const bool relief = slot.kind == SettingsSlotKind::Word && slot.word == 118;
            AppendBigEndian(bytes, slot.kind == SettingsSlotKind::LegacyThumbnail ? 0 : relief ? f.stored : 1);
        }
        EXPECT_EQ(ReadBytes(bytes), kResultOk);
        EXPECT_EQ(Word(g, 118), f.expected);
    }
}

// Files of other versions than this one: before 189 the tweaker is on the earlier scale and is converted before
// the edge filter's limits take it; before 190 no thumbnail block follows the words; a later version is read
// as this one's, and what a later release adds after the layout is left unread; a file cut short is refused
// whatever its version, and so is one of this version or an earlier one that runs on past its layout.
TEST_F(SettingsFiles, OlderAndLaterVersionsAreReadByTheirLayout) {
    const std::vector<uint8_t> written = SoundEdgeFile("written.qtt", 3);
    const std::vector<uint8_t> picture = ThumbnailBytes(g);
    constexpr size_t kWords = 60;  // the version and fourteen slots; the thumbnail block follows
    constexpr size_t kTweakerAt = 12;
    ASSERT_EQ(kEdgeTable.settings.slots[2].word, 118);

    // tail: bytes added after the file (0xEE), or cut from its end when negative.
    const struct { int32_t version, tweaker, tail; ResultCode result; int32_t expected; } cases[] = {
        {188, 120, 0, kResultOk, 70},    // trunc((sqrt(1.45) - 0.5) x 100), then inside 0..100
        {188, 200, 0, kResultOk, 100},   // sqrt(2.25): exactly 100
        {188, 300, 0, kResultOk, 100},   // 130, limited
        {188, 50, 0, kResultOk, 36},
        {188, -30, 0, kResultOk, 0},     // the earlier scale's floor, -50, limited
        {189, 150, 0, kResultOk, 100},   // the present scale: limited only
        {189, 50, 0, kResultOk, 50},
        {190, 50, 0, kResultOk, 50},
        {191, 50, 4, kResultOk, 50},
        {191, 150, 4096, kResultOk, 100},
        {250, 50, 1, kResultOk, 50},
        {188, 50, 4, kResultDamagedSettings, 0},
        {190, 50, 4, kResultDamagedSettings, 0},
        {191, 50, -100, kResultDamagedSettings, 0},               // cut inside the thumbnail's stream
        {191, 50, -int32_t(written.size() - 30), kResultDamagedSettings, 0},  // cut inside the words
        {188, 50, -4, kResultDamagedSettings, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.tweaker) + " " + std::to_string(c.tail));
        std::vector<uint8_t> bytes = written;
        if (c.version < 190) bytes.resize(kWords);
        PutBigEndianAt(bytes, 0, c.version);
        PutBigEndianAt(bytes, kTweakerAt, c.tweaker);
        if (c.tail > 0) bytes.insert(bytes.end(), size_t(c.tail), 0xEE);
        if (c.tail < 0) bytes.resize(bytes.size() - size_t(-c.tail));

        WriteDefaultParameters(g, kEdgeTable);
        Paint(g, 5);
        const FilterParameters before = shell->parameters;
        const std::vector<uint8_t> placeholder = ThumbnailBytes(g);
        uint8_t took = 7;
        const FileSpec spec = Written(bytes);
        ASSERT_EQ(ReadSettingsFileMode(g, &spec, 0, &took), c.result);
        if (c.result != kResultOk) {
            EXPECT_EQ(std::memcmp(&shell->parameters, &before, sizeof before), 0);
            EXPECT_EQ(ThumbnailBytes(g), placeholder);
            continue;
        }
        EXPECT_EQ(Word(g, 118), c.expected);
        EXPECT_EQ(Word(g, 119), BigEndianAt(written, 16));  // the words around it as written
        EXPECT_EQ(took, c.version >= 190 ? 1 : 0);
        if (c.version >= 190) {
            EXPECT_LT(Distance(ThumbnailBytes(g), picture), 3.0);
        }
    }
}

// Damaged files: each is refused with a result code, and the parameter block (settings name included), the
// thumbnail, its size pair and the out flag stay exactly as they were, in both reading modes.
TEST_F(SettingsFiles, DamagedFilesChangeNothing) {
    const std::vector<uint8_t> good = SoundEdgeFile("good.qtt", 2);
    const size_t block = 60;
    const int32_t n = BigEndianAt(good, block + 12);
    const size_t stream = block + 16;
    // The JPEG frame's size: the SOF0 marker's height and width.
    size_t frame = 0;
    for (size_t i = stream; i + 1 < good.size() && frame == 0; ++i)
        if (good[i] == 0xFF && good[i + 1] == 0xC0) frame = i;
    ASSERT_NE(frame, 0u);

    using Bytes_ = std::vector<uint8_t>;
    auto edit = [&](auto change) {
        Bytes_ b = good;
        change(b);
        return b;
    };
    const struct { const char* what; Bytes_ bytes; } cases[] = {
        {"empty", {}},
        {"the version only", Bytes_(good.begin(), good.begin() + 4)},
        {"cut inside the words", Bytes_(good.begin(), good.begin() + 30)},
        {"cut before the block", Bytes_(good.begin(), good.begin() + 60)},
        {"cut inside the block header", Bytes_(good.begin(), good.begin() + 70)},
        {"cut inside the stream", Bytes_(good.begin(), good.end() - 100)},
        {"bytes after the block", edit([](Bytes_& b) { b.insert(b.end(), {1, 2, 3, 4}); })},
        {"negative byte count", edit([&](Bytes_& b) { PutBigEndianAt(b, block + 12, -4); })},
        {"byte count past the end", edit([&](Bytes_& b) { PutBigEndianAt(b, block + 12, n + 1); })},
        {"byte count short of the stream", edit([&](Bytes_& b) { PutBigEndianAt(b, block + 12, n - 100); })},
        {"byte count above 49152", edit([&](Bytes_& b) {
             PutBigEndianAt(b, block + 12, 60000);
             b.resize(stream + 60000, 0);
         })},
        {"huge byte count", edit([&](Bytes_& b) { PutBigEndianAt(b, block + 12, 0x7FFFFFFF); })},
        {"negative block version", edit([&](Bytes_& b) { PutBigEndianAt(b, block, -1); })},
        {"block of size 0", edit([&](Bytes_& b) { PutBigEndianAt(b, block + 4, 0); })},
        {"stream wider than its block", edit([&](Bytes_& b) { b[frame + 8] = 0x00, b[frame + 7] = 0x01; })},
        {"stream smaller than its block", edit([&](Bytes_& b) { b[frame + 6] = 0x40; })},
        {"stream without its start marker", edit([&](Bytes_& b) { b[stream] = 0x00; })},
        {"legacy flag with pixels not in the file", edit([](Bytes_& b) {
             PutBigEndianAt(b, 44, 1);
         })},
        {"legacy group of an impossible size", edit([](Bytes_& b) {
             Bytes_ group;
             for (int32_t v : {1, -5, 64}) AppendBigEndian(group, v);
             b.erase(b.begin() + 44, b.begin() + 48);
             b.insert(b.begin() + 44, group.begin(), group.end());
         })},
    };
    // A legacy picture read whole, then a block that fails: the picture taken on the way is put back.
    Bytes_ legacyThenBad;
    legacyThenBad.assign(good.begin(), good.begin() + 44);
    for (int32_t v : {1, 2, 2}) AppendBigEndian(legacyThenBad, v);
    legacyThenBad.insert(legacyThenBad.end(), 12, 0x10);
    legacyThenBad.insert(legacyThenBad.end(), good.begin() + 48, good.begin() + 60);
    AppendBigEndian(legacyThenBad, -9);

    WriteDefaultParameters(g, kEdgeTable);
    Paint(g, 5);
    g->thumbnailWidth = 31;
    g->thumbnailHeight = 17;
    const FilterParameters parameters = shell->parameters;
    const std::vector<uint8_t> picture = ThumbnailBytes(g);
    auto expectUnchanged = [&](const Bytes_& bytes, const char* what) {
        const FileSpec spec = Written(bytes);
        for (int16_t mode : {0, 1}) {
            SCOPED_TRACE(std::string(what) + " mode " + std::to_string(mode));
            uint8_t took = 7;
            EXPECT_EQ(ReadSettingsFileMode(g, &spec, mode, &took), kResultDamagedSettings);
            EXPECT_EQ(took, 0);
            EXPECT_EQ(std::memcmp(&shell->parameters, &parameters, sizeof parameters), 0);
            EXPECT_EQ(ThumbnailBytes(g), picture);
            EXPECT_EQ(g->thumbnailWidth, 31);
            EXPECT_EQ(g->thumbnailHeight, 17);
        }
    };
    for (const auto& c : cases) expectUnchanged(c.bytes, c.what);
    expectUnchanged(legacyThenBad, "legacy picture, then a bad block");

    // The same file sound: taken whole.
    legacyThenBad.resize(legacyThenBad.size() - 4);
    AppendBigEndian(legacyThenBad, 0);
    EXPECT_EQ(ReadBytes(legacyThenBad), kResultOk);
    EXPECT_EQ(g->thumbnailWidth, 0) << "the block's version 0 says no picture";
}

// A later version's thumbnail block is passed over whatever its size; a file larger than any settings file
// is not read at all, and counts as missing.
TEST_F(SettingsFiles, FilesLargerThanAnySettingsFileAreNotRead) {
    DistinctWords(g, kEdgeTable);
    const FileSpec source = In("good.qtt");
    ASSERT_EQ(SaveSettingsFile(g, &source), kResultOk);
    const std::vector<uint8_t> good = Bytes(source);
    WriteDefaultParameters(g, kEdgeTable);
    const FilterParameters parameters = shell->parameters;
    for (const int64_t size : {int64_t(200000), kSettingsFileLimit + 1}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + 60);
        for (int32_t v : {2, 128, 128, int32_t(size - 76)}) AppendBigEndian(bytes, v);
        bytes.resize(size_t(size), 0);
        const FileSpec spec = Written(bytes);
        for (int16_t mode : {1, 0}) {
            EXPECT_EQ(ReadSettingsFileMode(g, &spec, mode, nullptr),
                      size > kSettingsFileLimit ? kResultFileNotOpened : kResultOk) << "mode " << mode;
        }
        EXPECT_EQ(std::memcmp(&shell->parameters, &parameters, sizeof parameters) == 0, size > kSettingsFileLimit);
        shell->parameters = parameters;
    }
}

TEST_F(SettingsFiles, FilesOfAnotherPlugInAreRefused) {
    // By name: the load command takes only this plug-in's extension, in any case.
    DistinctWords(g, kEdgeTable);
    const FileSpec ours = In("ours.qtt");
    ASSERT_EQ(SaveSettingsFile(g, &ours), kResultOk);
    WriteDefaultParameters(g, kEdgeTable);
    const FilterParameters before = shell->parameters;
    for (const char* name : {"ours.q4t", "ours.qtt.bak", "ours"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> same = Bytes(ours);
        FileSpec other = MakeFile(name, same.data(), int32_t(same.size()));
        EXPECT_EQ(LoadSettingsFrom(g, other.path), kResultForeignSettings);
        EXPECT_EQ(std::memcmp(shell->parameters.words, before.words, sizeof before.words), 0);
        EXPECT_STREQ(shell->parameters.settingsName, before.settingsName);
    }
    const std::vector<uint8_t> same = Bytes(ours);
    const FileSpec upper = MakeFile("OURS.QTT", same.data(), int32_t(same.size()));
    EXPECT_EQ(LoadSettingsFrom(g, upper.path), kResultOk);

    // By layout: another filter's stream of this version or an earlier one does not fit this one's. (A stream
    // of a later version, as the colour-wave filter's 200 is to the edge filter's 190, is taken for a later
    // release's: only the extension tells the plug-ins' files apart.)
    const struct { const ParameterTable* writer; const ParameterTable* reader; } pairs[] = {
        {&kPatternTable, &kEdgeTable}, {&kEdgeTable, &kColorWaveTable}, {&kEdgeTable, &kPatternTable},
        {&kPatternTable, &kColorWaveTable},
    };
    for (const auto& p : pairs) {
        SCOPED_TRACE(std::string(p.writer->terminology.productName) + " read as " + p.reader->terminology.productName);
        UseTable(p.writer);
        WriteDefaultParameters(g, *p.writer);
        const FileSpec spec = In("other.qtt");
        ASSERT_EQ(SaveSettingsFile(g, &spec), kResultOk);
        UseTable(p.reader);
        WriteDefaultParameters(g, *p.reader);
        const FilterParameters mine = shell->parameters;
        EXPECT_EQ(ReadSettingsParameters(g, &spec), kResultDamagedSettings);
        EXPECT_EQ(std::memcmp(&shell->parameters, &mine, sizeof mine), 0);
    }
}

TEST_F(SettingsFiles, StoredWordsAreTakenAsTheDescriptorReaderTakesThem) {
    // A file whose every stored word is far outside its row: the edge filter's policy keeps each inside,
    // the recorded policy takes numbers as they are, but Booleans are 0 or 1 and an enumeration outside its
    // list is 0, as an unknown code would give.
    for (const NamedTable& t : kTables) {
        SCOPED_TRACE(t.name);
        UseTable(t.table);
        WriteDefaultParameters(g, *t.table);
        std::vector<uint8_t> bytes;
        AppendBigEndian(bytes, t.table->settings.version);
        for (const SettingsSlot& slot : t.table->settings.slots)
            AppendBigEndian(bytes, slot.kind == SettingsSlotKind::Word ? 1000000 + slot.word
                                   : slot.kind == SettingsSlotKind::Constant ? slot.value : 0);
        AppendBigEndian(bytes, 0);  // no thumbnail
        ASSERT_EQ(ReadBytes(bytes), kResultOk);
        for (const ParameterRow& row : t.table->rows) {
            const int32_t v = Word(g, row.word);
            if (row.script == ScriptKind::Boolean) EXPECT_EQ(v, 1) << row.word;
            else if (t.table->readPolicy == ReadPolicy::LimitToRanges)
                EXPECT_TRUE(v >= row.minimum && v <= row.maximum) << row.word;
            else if (row.script == ScriptKind::Enumerated) EXPECT_EQ(v, 0) << row.word;
            else EXPECT_EQ(v, 1000000 + row.word) << row.word;
        }
    }
}

TEST_F(SettingsFiles, LoadAndSaveCommandsChangeTheNameOnlyWithTheFile) {
    DistinctWords(g, kEdgeTable);
    Paint(g, 3);
    const FilterParameters saved = shell->parameters;
    const FileSpec spec = In("mine.qtt");
    ASSERT_EQ(SaveSettingsAs(g, spec.path), kResultOk);
    EXPECT_STREQ(shell->parameters.settingsName, "mine.qtt");
    EXPECT_EQ(std::string(shell->parameters.settingsFolder) + "mine.qtt", std::string(spec.path));

    // A save that fails keeps the name and the folder.
    if (test::LimitFileSize(8)) {
        std::snprintf(shell->parameters.settingsFolder, kPathCapacity, "elsewhere");
        EXPECT_EQ(SaveSettingsAs(g, In("lost.qtt").path), kResultWriteError);
        test::LiftFileSizeLimit();
        EXPECT_STREQ(shell->parameters.settingsName, "mine.qtt");
        EXPECT_STREQ(shell->parameters.settingsFolder, "elsewhere");
    }

    // Load: defaults first, then the file; the name becomes the file's.
    WriteDefaultParameters(g, kEdgeTable);
    std::snprintf(shell->parameters.settingsName, kPathCapacity, "before.qtt");
    PaintThumbnailPlaceholder(g);
    ASSERT_EQ(LoadSettingsFrom(g, spec.path), kResultOk);
    EXPECT_STREQ(shell->parameters.settingsName, "mine.qtt");
    EXPECT_TRUE(SameStoredWords(shell->parameters, saved, kEdgeTable));

    // A damaged file or a missing one: neither the defaults nor the name reach the parameters.
    DistinctWords(g, kEdgeTable);
    Word(g, 124) = 300;
    std::snprintf(shell->parameters.settingsName, kPathCapacity, "current.qtt");
    const FilterParameters current = shell->parameters;
    const std::vector<uint8_t> picture = ThumbnailBytes(g);
    std::vector<uint8_t> cut = Bytes(spec);
    cut.resize(cut.size() - 1);
    const FileSpec damaged = MakeFile("damaged.qtt", cut.data(), int32_t(cut.size()));
    for (const FileSpec& bad : {damaged, In("absent.qtt")}) {
        SCOPED_TRACE(bad.path);
        EXPECT_NE(LoadSettingsFrom(g, bad.path), kResultOk);
        EXPECT_EQ(std::memcmp(shell->parameters.words, current.words, sizeof current.words), 0);
        EXPECT_STREQ(shell->parameters.settingsName, "current.qtt");
        EXPECT_EQ(ThumbnailBytes(g), picture);
    }
    EXPECT_EQ(LoadSettingsFrom(g, damaged.path), kResultDamagedSettings);
    EXPECT_NE(SettingsAlertText(kResultDamagedSettings, false), nullptr);
    EXPECT_EQ(SettingsAlertText(kResultOk, false), nullptr);
}

TEST_F(SettingsFiles, CachedSettingsWaitForTheNextRun) {
    DistinctWords(g, kEdgeTable);
    Paint(g, 4);
    ASSERT_EQ(SaveCachedSettings(g), kResultOk);
    EXPECT_TRUE(platform::FileExists(In("Testplug cached settings C").path));
    const FilterParameters chosen = shell->parameters;

    ShellFixture next;
    StartRun(next);
    EXPECT_EQ(LoadCachedSettings(&next.globals), kResultOk);
    EXPECT_TRUE(SameStoredWords(next.parameters, chosen, kEdgeTable));
    EXPECT_EQ(next.globals.thumbnailWidth, 128);
    EndRun(next);

    // A cached file is as untrusted as any other: a damaged one leaves the defaults.
    std::vector<uint8_t> bytes = Bytes(In("Testplug cached settings C"));
    PutBigEndianAt(bytes, 72, -1);
    MakeFile("Testplug cached settings C", bytes.data(), int32_t(bytes.size()));
    ShellFixture third;
    StartRun(third);
    const FilterParameters defaults = third.parameters;
    EXPECT_EQ(LoadCachedSettings(&third.globals), kResultDamagedSettings);
    EXPECT_EQ(std::memcmp(&third.parameters, &defaults, sizeof defaults), 0);
    EndRun(third);

    // Without a temporary folder nothing is read or written anywhere else.
    FileSpec missing{};
    ASSERT_EQ(FileSpecInFolder(&folder, "gone", &missing), kResultOk);
    const test::TemporaryFolderSetting inner = test::PointTemporaryFolderAt(missing.path);
    EXPECT_NE(SaveCachedSettings(g), kResultOk);
    EXPECT_NE(LoadCachedSettings(g), kResultOk);
    EXPECT_FALSE(SaveMemoryDotMap(g));
    test::RestoreTemporaryFolder(inner);
}

TEST_F(SettingsFiles, MemoryDotsKeepSettingsFromOneRunToTheNext) {
    MemoryDotTable& dots = shell->work->memoryDots;
    // A click on an empty dot stores the settings in it, in use, current, with its picture in the big dot.
    DistinctWords(g, kEdgeTable);
    Paint(g, 6);
    const FilterParameters stored = shell->parameters;
    bool changed = false;
    ASSERT_EQ(ClickMemoryDot(g, 3, false, false, &changed), kResultOk);
    EXPECT_FALSE(changed);
    EXPECT_EQ(dots.states[3], kDotCurrent);
    EXPECT_EQ(dots.inUse[3], 1u);
    EXPECT_EQ(dots.shownSlot, 3);
    EXPECT_TRUE(HasPixels(&ImagesOf(shell->work.get())->memoryDotImage));
    EXPECT_EQ(ImagesOf(shell->work.get())->memoryDotImage.rowLength[0], kBigDotSide);
    EXPECT_TRUE(platform::FileExists(In("Testplug memory dot 3.qtt").path));
    EXPECT_EQ(UndoKindForControl(g, kFirstMemoryDotControl + 3, false), kUndoWithFile);

    // Ctrl on an empty dot: stored, but free for the next dialog's automatic store.
    Word(g, 117) = 99;
    ASSERT_EQ(ClickMemoryDot(g, 5, false, true, &changed), kResultOk);
    EXPECT_EQ(dots.states[5], kDotCurrent);
    EXPECT_EQ(dots.states[3], kDotFilled) << "one current dot";
    EXPECT_EQ(dots.inUse[5], 0u);
    ASSERT_TRUE(SaveMemoryDotMap(g));

    // The next run: the map says which dots are kept, a plain click brings the settings back.
    ShellFixture next;
    StartRun(next);
    LoadMemoryDotMap(&next.globals);
    MarkInUseDotsFilled(&next.globals);
    MemoryDotTable& later = next.work->memoryDots;
    EXPECT_EQ(later.states[3], kDotFilled);
    EXPECT_EQ(later.states[5], kDotEmpty);
    EXPECT_EQ(FirstFreeMemoryDot(&next.globals), 0);
    EXPECT_TRUE(TrackHoveredDot(&next.globals, true, 3));
    EXPECT_EQ(later.hoveredSlot, 3);
    EXPECT_FALSE(TrackHoveredDot(&next.globals, true, 3)) << "already shown";
    changed = false;
    ASSERT_EQ(ClickBigDot(&next.globals, &changed), kResultOk);
    EXPECT_TRUE(changed);
    EXPECT_TRUE(SameStoredWords(next.parameters, stored, kEdgeTable));
    EXPECT_EQ(later.states[3], kDotCurrent);

    // Ctrl frees a kept dot but leaves it filled here; the right button empties it and the big dot.
    ASSERT_EQ(ClickMemoryDot(&next.globals, 3, false, true, &changed), kResultOk);
    EXPECT_EQ(later.inUse[3], 0u);
    EXPECT_NE(later.states[3], kDotEmpty);
    EXPECT_EQ(UndoKindForControl(&next.globals, kFirstMemoryDotControl + 3, false),
              kUndoWithFile);
    next.globals.ctrlKey = 1;
    EXPECT_EQ(UndoKindForControl(&next.globals, kFirstMemoryDotControl + 3, false),
              kUndoNothing);
    next.globals.ctrlKey = 0;
    ASSERT_EQ(ClickMemoryDot(&next.globals, 3, true, false, &changed), kResultOk);
    EXPECT_EQ(later.states[3], kDotEmpty);
    EXPECT_FALSE(HasPixels(&ImagesOf(next.work.get())->memoryDotImage));
    EXPECT_EQ(later.shownSlot, -1);
    EndRun(next);
}

TEST_F(SettingsFiles, AFailedDotStoreLeavesTheDotAsItWas) {
    MemoryDotTable& dots = shell->work->memoryDots;
    // An earlier run's file in slot 4, which the map no longer keeps.
    Word(g, 117) = 11;
    ASSERT_EQ(SaveMemoryDotFile(g, 4), kResultOk);
    const std::vector<uint8_t> stale = Bytes(In("Testplug memory dot 4.qtt"));
    Word(g, 117) = 77;
    bool changed = false;
    if (test::LimitFileSize(8)) {
        const ResultCode clicked = ClickMemoryDot(g, 4, false, false, &changed);
        const ResultCode started = StoreStartDot(g);
        test::LiftFileSizeLimit();
        EXPECT_EQ(clicked, kResultWriteError);
        EXPECT_EQ(dots.states[4], kDotEmpty);
        EXPECT_EQ(dots.inUse[4], 0u) << "not kept for a next run that would read the stale file";
        EXPECT_EQ(Bytes(In("Testplug memory dot 4.qtt")), stale);
        EXPECT_EQ(started, kResultWriteError);
        EXPECT_EQ(dots.states[0], kDotEmpty);
    }

    // With every dot in use the dialog's start stores nothing.
    for (uint32_t& flag : dots.inUse) flag = 1;
    EXPECT_EQ(FirstFreeMemoryDot(g), -1);
    EXPECT_EQ(StoreStartDot(g), kResultOk);
    EXPECT_FALSE(platform::FileExists(In("Testplug memory dot 0.qtt").path));

    // A damaged dot file: recalling it changes nothing and makes no dot current; a missing one changes
    // no parameter, but the dot becomes current.
    std::vector<uint8_t> cut = stale;
    cut.resize(cut.size() - 3);
    MakeFile("Testplug memory dot 6.qtt", cut.data(), int32_t(cut.size()));
    dots.states[6] = dots.states[7] = kDotFilled;
    const FilterParameters before = shell->parameters;
    EXPECT_EQ(ClickMemoryDot(g, 6, false, false, &changed), kResultDamagedSettings);
    EXPECT_EQ(dots.states[6], kDotFilled);
    EXPECT_EQ(ClickMemoryDot(g, 7, false, false, &changed), kResultOk);
    EXPECT_EQ(dots.states[7], kDotCurrent);
    EXPECT_EQ(std::memcmp(&shell->parameters, &before, sizeof before), 0);
}

TEST_F(SettingsFiles, HoveringADotLeavesTheSettingsThumbnail) {
    Paint(g, 7);
    ASSERT_EQ(SaveMemoryDotFile(g, 2), kResultOk);
    Paint(g, 8);
    const std::vector<uint8_t> own = ThumbnailBytes(g);
    ShowMemoryDotThumbnail(g, 2);
    EXPECT_TRUE(HasPixels(&ImagesOf(shell->work.get())->memoryDotImage));
    EXPECT_EQ(ThumbnailBytes(g), own);
    int32_t c[4];
    GetPixelRGBA8(44, 44, &ImagesOf(shell->work.get())->memoryDotImage, 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_NEAR(c[2], (7 * 90) % 256, 12) << "the dot's own picture";

    // A dot file without a picture keeps the big dot's.
    FreeImageBuffer(&ImagesOf(g)->settingsThumbnail);
    ASSERT_EQ(SaveMemoryDotFile(g, 9), kResultOk);  // block version 0
    ASSERT_TRUE(CreateImageBuffer(&ImagesOf(g)->settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false));
    EXPECT_FALSE(LoadMemoryDotThumbnail(g, 9));
    EXPECT_TRUE(HasPixels(&ImagesOf(shell->work.get())->memoryDotImage));
    EXPECT_TRUE(TrackHoveredDot(g, false, 9));
    EXPECT_FALSE(HasPixels(&ImagesOf(shell->work.get())->memoryDotImage)) << "an empty dot clears the big dot";
}

TEST_F(SettingsFiles, UndoTogglesBetweenTheLastTwoSteps) {
    // The start: the dialog's opening parameters with their file.
    Word(g, 117) = 10;
    Paint(g, 1);
    const std::vector<uint8_t> startPicture = ThumbnailBytes(g);
    StoreUndoSlot(g, true);
    EXPECT_FALSE(RestoreUndoSlot(g)) << "nothing to go back to yet";
    EXPECT_EQ(Word(g, 117), 10);

    // One change: undo returns to the start, thumbnail included; a second undo returns to the change.
    Word(g, 117) = 20;
    Paint(g, 2);
    StoreUndoOfKind(g, UndoKindForControl(g, 17, true));
    ASSERT_TRUE(RestoreUndoSlot(g));
    EXPECT_EQ(Word(g, 117), 10);
    EXPECT_LT(Distance(ThumbnailBytes(g), startPicture), 3.0);
    ASSERT_TRUE(RestoreUndoSlot(g));
    EXPECT_EQ(Word(g, 117), 20);

    // Two changes: undo shows the first, then the second again.
    Word(g, 117) = 30;
    StoreUndoOfKind(g, kUndoSnapshot);
    ASSERT_TRUE(RestoreUndoSlot(g));
    EXPECT_EQ(Word(g, 117), 20);
    ASSERT_TRUE(RestoreUndoSlot(g));
    EXPECT_EQ(Word(g, 117), 30);

    // A step whose file could not be written never reads the older file of that name.
    if (!test::LimitFileSize(8)) return;
    Word(g, 117) = 40;
    Paint(g, 3);
    StoreUndoSlot(g, true);
    test::LiftFileSizeLimit();
    Word(g, 117) = 50;
    StoreUndoSlot(g, false);
    const std::vector<uint8_t> picture = ThumbnailBytes(g);
    ASSERT_TRUE(RestoreUndoSlot(g));
    EXPECT_EQ(Word(g, 117), 40);
    EXPECT_EQ(ThumbnailBytes(g), picture) << "no file read";
}

TEST_F(SettingsFiles, WhatEachControlRecordsForUndo) {
    // The colour-wave dialog's ids.
    DialogControlIds& ids = test::MutableTestDialog().ids;
    const DialogControlIds saved = ids;
    ids.undo = 57, ids.saveSettings = 6, ids.loadSettings = 8, ids.zoomIn = 10, ids.zoomOut = 11, ids.zoomToFull = 12;
    MemoryDotTable& dots = shell->work->memoryDots;
    dots.states[0] = kDotFilled;
    const struct { int32_t id; bool valueChanging; bool ctrl; int32_t hovered; UndoKind expected; } cases[] = {
        {2, true, false, -1, kUndoNothing},    {3, true, false, -1, kUndoNothing},
        {6, true, false, -1, kUndoNothing},    {10, true, false, -1, kUndoNothing},
        {11, true, false, -1, kUndoNothing},   {12, true, false, -1, kUndoNothing},
        {57, true, false, -1, kUndoNothing},   {150, true, false, -1, kUndoNothing},
        {8, false, false, -1, kUndoWithFile},  {121, false, false, -1, kUndoWithFile},
        {121, false, true, -1, kUndoNothing},  {122, true, false, -1, kUndoNothing},
        {119, false, false, 4, kUndoWithFile}, {119, true, false, -1, kUndoNothing},
        {777, false, false, -1, kUndoSnapshot}, {17, true, false, -1, kUndoSnapshot},
        {33, false, false, -1, kUndoNothing},
    };
    for (const auto& c : cases) {
        g->ctrlKey = c.ctrl ? 1 : 0;
        dots.hoveredSlot = c.hovered;
        EXPECT_EQ(UndoKindForControl(g, c.id, c.valueChanging), c.expected) << c.id;
    }
    ids = saved;
}

TEST_F(SettingsFiles, SnapshotsCopyTheStoredWordsAndTheName) {
    for (const NamedTable& t : kTables) {
        SCOPED_TRACE(t.name);
        UseTable(t.table);
        for (int32_t w = 0; w < kParameterWords; ++w) Word(g, w) = w;
        std::snprintf(shell->parameters.settingsName, kPathCapacity, "taken.qtt");
        FilterParameters snapshot{};
        SaveParameterSnapshot(&snapshot, g);
        EXPECT_STREQ(snapshot.settingsName, "taken.qtt");
        for (int32_t w = 0; w < kParameterWords; ++w) Word(g, w) = -1;
        std::snprintf(shell->parameters.settingsName, kPathCapacity, "other");
        RestoreParameterSnapshot(&snapshot, g);
        EXPECT_STREQ(shell->parameters.settingsName, "taken.qtt");
        for (const SettingsSlot& slot : t.table->settings.slots) {
            if (slot.kind == SettingsSlotKind::Word) {
                EXPECT_EQ(Word(g, slot.word), slot.word);
            }
        }
        EXPECT_EQ(Word(g, kWordSamplingFactor), -1) << "framework words stay";
        EXPECT_EQ(Word(g, kWordShowDialog), -1);
    }
}

TEST_F(SettingsFiles, ButtonCommands) {
    const struct { int32_t from, to; } glue[] = {{1, 2}, {61, 62}, {62, 1}, {0, 1}, {-5, 1}, {99, 1}};
    for (const auto& c : glue) {
        Word(g, kWordGlueMode) = c.from;
        NextGlueMode(g);
        EXPECT_EQ(Word(g, kWordGlueMode), c.to) << c.from;
    }

    DistinctWords(g, kEdgeTable);
    ResetToDefaults(g);
    EXPECT_STREQ(shell->parameters.settingsName, "plain settings.qtt");
    EXPECT_EQ(Word(g, 118), 80);

    ASSERT_TRUE(RandomSettings(g, nullptr));
    EXPECT_EQ(Word(g, kWordGlueMode), 17);
    EXPECT_STREQ(shell->parameters.settingsName, "random settings.qtt");
    test::MutableTestPlugin().RandomizeParameters = nullptr;
    EXPECT_FALSE(RandomSettings(g, nullptr));

    const std::string longName(300, 'n');
    const struct { std::string name, normal; } names[] = {
        {"", "Testplug settings.qtt"}, {"my.q4t", "my.qtt"}, {"abc", "abc.qtt"},
        {"a.b.c", "a.b.qtt"}, {longName.substr(0, 259), longName.substr(0, 255) + ".qtt"},
    };
    for (const auto& n : names) {
        char name[kPathCapacity];
        std::snprintf(name, sizeof name, "%s", n.name.c_str());
        NormalizeSettingsName(name);
        EXPECT_EQ(std::string(name), n.normal);
    }
    std::snprintf(shell->parameters.settingsName, kPathCapacity, "%s", "");
    char proposal[kPathCapacity];
    PrepareSaveSettings(g, proposal, kPathCapacity);
    EXPECT_STREQ(proposal, "Testplug settings");
    EXPECT_STREQ(shell->parameters.settingsName, "Testplug settings.qtt");
}

}  // namespace
}  // namespace qf
