// The framework's work on the filters' parameter tables: defaults, code maps, settings-file words, and
// the descriptor reader and writer under each read policy, driven through the test host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter_tables.h"
#include "ground/filter_definition.h"
#include "ground/parameters.h"
#include "host/host.h"
#include "presets/settings_words.h"
#include "presets/thumbnail.h"
#include "run/dispatch.h"
#include "shell_test_support.h"
#include "temp_folder.h"
#include "tests/unit/test_plugin.h"
#include "tools/plugin_descriptions.h"
#include "util/streams.h"

namespace qf {
namespace {

using test::ShellFixture;

using test::kTables;
using test::NamedTable;

// The tables below are every plug-in's, in the order of plugins.txt.
TEST(ParameterTables, EveryListedPlugInsTableIsTested) {
    ASSERT_EQ(std::size(kTables), res::kPluginDescriptions.size());
    for (std::size_t i = 0; i < std::size(kTables); ++i) EXPECT_EQ(kTables[i].table, res::kPluginDescriptions[i]->table);
}

TEST(ParameterTables, DefaultsWriteEveryRowAndFixedWordAndNothingElse) {
    for (const NamedTable& t : kTables) {
        SCOPED_TRACE(t.name);
        ShellFixture f;
        std::memset(&f.parameters, 0x5A, sizeof f.parameters);
        WriteDefaultParameters(&f.globals, *t.table);
        std::vector<bool> set(kParameterWords, false);
        for (const ParameterRow& row : t.table->rows) {
            EXPECT_EQ(f.parameters.words[row.word], row.factory) << row.word;
            set[size_t(row.word)] = true;
        }
        for (const WordValue& fixed : t.table->fixedDefaults) {
            EXPECT_EQ(f.parameters.words[fixed.word], fixed.value) << fixed.word;
            set[size_t(fixed.word)] = true;
        }
        for (int32_t w = 0; w < kParameterWords; ++w) {
            if (set[size_t(w)]) continue;
            EXPECT_EQ(f.parameters.words[w], 0x5A5A5A5A) << w;
        }
    }
    // The defaults the filters' parameter descriptions give.
    const struct { const ParameterTable* table; int16_t word; int32_t value; } cases[] = {
        {&kEmbossTable, 117, 33}, {&kEmbossTable, 118, 25}, {&kEmbossTable, 119, 50}, {&kEmbossTable, 52, 12},
        {&kEmbossTable, 116, 3},  {&kEmbossTable, 126, 1},  {&kEmbossTable, 75, 1},   {&kPatternTable, 103, 192},
        {&kPatternTable, 116, -58}, {&kPatternTable, 132, 2}, {&kPatternTable, 50, 1}, {&kPatternTable, 75, 1},
        {&kColorWaveTable, 84, 100}, {&kColorWaveTable, 94, 1}, {&kColorWaveTable, 98, 100}, {&kColorWaveTable, 52, 1},
        {&kEdgeTable, 122, 4},    {&kEdgeTable, 113, 100},
    };
    for (const auto& c : cases) {
        ShellFixture f;
        WriteDefaultParameters(&f.globals, *c.table);
        EXPECT_EQ(f.parameters.words[c.word], c.value) << c.table->terminology.productName << " word " << c.word;
    }
}

TEST(ParameterTables, CodeMapsOfEveryFilter) {
    const struct { const ParameterTable* table; const char* type; const char* code; bool known; int32_t value; } cases[] = {
        {&kEmbossTable, "BCty", "BC06", true, 6},    {&kEmbossTable, "BCty", "BC07", false, 0},
        {&kEmbossTable, "EDty", "ED01", false, 0},   {&kEmbossTable, "IQty", "IQr2", true, 2},
        {&kPatternTable, "SYty", "SY04", true, 4},   {&kPatternTable, "SYty", "SY00", false, 0},
        {&kPatternTable, "GLty", "GL62", true, 62},  {&kColorWaveTable, "GLty", "GL01", true, 1},
        {&kColorWaveTable, "SYty", "SY01", false, 0}, {&kColorWaveTable, "IQty", "IQr3", true, 3},
        {&kEdgeTable, "ECty", "EC06", true, 6},      {&kEdgeTable, "GLty", "GL63", false, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 77;
        const uint32_t type = FourCC(*reinterpret_cast<const char(*)[5]>(c.type));
        const uint32_t code = FourCC(*reinterpret_cast<const char(*)[5]>(c.code));
        EXPECT_EQ(EnumCodeToValue(c.table->enumerations, type, code, &value), c.known) << c.type << " " << c.code;
        EXPECT_EQ(value, c.value) << c.type << " " << c.code;
        if (!c.known) continue;
        uint32_t back = 0;
        ValueToEnumCode(c.table->enumerations, value, type, &back);
        EXPECT_EQ(back, code) << c.type << " " << c.code;
    }
    const struct { const ParameterTable* table; int32_t value; const char* type; } noCode[] = {
        {&kPatternTable, 5, "SYty"}, {&kEmbossTable, 7, "BCty"}, {&kColorWaveTable, 63, "GLty"},
        {&kColorWaveTable, 0, "GLty"}, {&kEmbossTable, 1, "XXty"},
    };
    for (const auto& c : noCode) {
        uint32_t code = 0;
        ValueToEnumCode(c.table->enumerations, c.value, FourCC(*reinterpret_cast<const char(*)[5]>(c.type)), &code);
        EXPECT_EQ(code, kNoEnumCode) << c.value << " " << c.type;
    }
}

class SettingsWords : public test::TempFolderTest {
protected:
    // Writes the parameters of f with the table's layout into a file of the folder; the file's words.
    std::vector<int32_t> Write(ShellFixture& f, const ParameterTable& table, const char* name) {
        const FileSpec spec = In(name);
        FileHandle file;
        EXPECT_EQ(OpenFileSpec(&spec, &file, 1), kResultOk);
        EXPECT_EQ(WriteSettingsWords(&f.globals, file, table), kResultOk);
        platform::CloseFile(file);
        return Words(spec);
    }
    std::vector<int32_t> Words(const FileSpec& spec) {
        std::vector<int32_t> words;
        FileHandle file;
        EXPECT_EQ(OpenFileSpec(&spec, &file, 0), kResultOk);
        int32_t w;
        while (ReadInt32BE(&w, file) == kResultOk) words.push_back(w);
        platform::CloseFile(file);
        return words;
    }
    // The legacy group goes to the thumbnail layer's reader, as the settings readers hand it over.
    ResultCode Read(ShellFixture& f, const ParameterTable& table, const FileSpec& spec, int16_t mode, int32_t* version) {
        FileHandle file;
        EXPECT_EQ(OpenFileSpec(&spec, &file, 0), kResultOk);
        uint8_t thumbnail = 0;
        const ResultCode r = ReadSettingsWords(&f.globals, file, table, mode, ReadLegacyThumbnail, &thumbnail, version);
        platform::CloseFile(file);
        return r;
    }
};

TEST_F(SettingsWords, EveryFilterReadsBackWhatItWrote) {
    for (const NamedTable& t : kTables) {
        SCOPED_TRACE(t.name);
        ShellFixture f;
        WriteDefaultParameters(&f.globals, *t.table);
        // Every stored word a value of its own.
        for (const SettingsSlot& slot : t.table->settings.slots)
            if (slot.kind == SettingsSlotKind::Word) {
                const ParameterRow* row = FindRow(t.table->rows, slot.word);
                f.parameters.words[slot.word] = row ? row->maximum : 1000 + slot.word;
            }
        const std::vector<int32_t> words = Write(f, *t.table, t.name);
        ASSERT_EQ(int32_t(words.size()), t.wordsBeforeThumbnail);
        EXPECT_EQ(words[0], t.table->settings.version);
        // The version and the constant pass through the scratch word, which keeps the last.
        const bool hasConstant = t.table != &kColorWaveTable;
        EXPECT_EQ(f.parameters.words[kWordSettingsScratch], hasConstant ? 1 : t.table->settings.version);

        ShellFixture back;
        WriteDefaultParameters(&back.globals, *t.table);
        const FilterParameters defaults = back.parameters;
        int32_t version = 0;
        EXPECT_EQ(Read(back, *t.table, In(t.name), 1, &version), kResultOk);  // thumbnail only: words dropped
        EXPECT_EQ(std::memcmp(&back.parameters, &defaults, sizeof defaults), 0);
        EXPECT_EQ(Read(back, *t.table, In(t.name), 0, &version), kResultOk);
        EXPECT_EQ(version, t.table->settings.version);
        for (const SettingsSlot& slot : t.table->settings.slots) {
            if (slot.kind != SettingsSlotKind::Word) continue;
            EXPECT_EQ(back.parameters.words[slot.word], f.parameters.words[slot.word]) << slot.word;
        }
    }
}

TEST_F(SettingsWords, OrdersAsTheFiltersStoreThem) {
    // The edge file: ten words, the flag 0, the constant 1, the glue, the flip; the emboss file exchanges the
    // last two parameter places; the colour-wave file has no constant.
    const struct { const ParameterTable* table; std::vector<int32_t> expected; } cases[] = {
        {&kEdgeTable, {190, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 0, 1, 52, 126}},
        {&kEmbossTable, {190, 116, 117, 118, 119, 120, 121, 122, 123, 124, 126, 0, 1, 52, 125}},
        {&kColorWaveTable, {200, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 52, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table->terminology.productName);
        ShellFixture f;
        for (int32_t w = 0; w < kParameterWords; ++w) f.parameters.words[w] = w;  // each word its own index
        std::vector<int32_t> expected = c.expected;
        EXPECT_EQ(Write(f, *c.table, "order"), expected);
    }
}

TEST_F(SettingsWords, VersionsAndShortFiles) {
    // A pattern file below version 26 has no smooth word: the reader leaves it as it was.
    const int32_t v25[] = {25, 1, 2, 3};
    std::vector<uint8_t> bytes;
    std::vector<int32_t> words(std::begin(v25), std::end(v25));
    words.resize(38, 7);  // version, 30 + 2 words, flag, constant, 3 words
    words[33] = 0;        // the legacy flag
    for (int32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(uint32_t(w) >> shift));
    const FileSpec old = MakeFile("v25", bytes.data(), int32_t(bytes.size()));
    ShellFixture f;
    WriteDefaultParameters(&f.globals, kPatternTable);
    f.parameters.words[50] = 9;
    int32_t version = 0;
    EXPECT_EQ(Read(f, kPatternTable, old, 0, &version), kResultOk);
    EXPECT_EQ(version, 25);
    EXPECT_EQ(f.parameters.words[97], 1);
    EXPECT_EQ(f.parameters.words[99], 3);
    // Kept inside the rows, as the pattern's reader keeps every value: a number within its range, a Boolean
    // as 0 or 1, an enumeration outside its list not taken (the default stays).
    EXPECT_EQ(f.parameters.words[130], 7);
    EXPECT_EQ(f.parameters.words[131], 1);
    EXPECT_EQ(f.parameters.words[132], 2);
    EXPECT_EQ(f.parameters.words[50], 9);

    // A file that ends early: the words it holds are taken, the rest stay, the read error is reported.
    const uint8_t shortFile[] = {0, 0, 0, 190, 0, 0, 0, 9, 0, 0, 0, 33};
    const FileSpec cut = MakeFile("short", shortFile, sizeof shortFile);
    ShellFixture g;
    WriteDefaultParameters(&g.globals, kEdgeTable);
    EXPECT_EQ(Read(g, kEdgeTable, cut, 0, &version), kResultReadError);
    EXPECT_EQ(g.parameters.words[116], 9);
    EXPECT_EQ(g.parameters.words[117], 33);
    EXPECT_EQ(g.parameters.words[118], 80);
    EXPECT_EQ(g.parameters.words[52], 1);

    // Under the edge filter's policy a stored word outside its row comes back inside it; the others take it.
    const uint8_t outside[] = {0, 0, 0, 190, 0, 0, 0, 99, 0, 0, 1, 0};
    const FileSpec wide = MakeFile("outside", outside, sizeof outside);
    Read(g, kEdgeTable, wide, 0, &version);
    EXPECT_EQ(g.parameters.words[116], 3);    // an enumeration outside its list: its default
    EXPECT_EQ(g.parameters.words[117], 100);  // a number: the nearer end
    ShellFixture e;
    Read(e, kEmbossTable, wide, 0, &version);
    EXPECT_EQ(e.parameters.words[116], 99);
    EXPECT_EQ(e.parameters.words[117], 256);
}

// --- The descriptor reader and writer, through the test host and the framework's own selectors. ---

class DescriptorParameters : public ::testing::Test {
protected:
    void SetUp() override {
        saved = test::MutableTestPlugin();
        host::UseEntryPoint(host, DispatchSelector);
        host.document = host::MakeDocument(8, 8, 3, 8);
    }
    void TearDown() override {
        host::ClosePlugin(host);
        test::MutableTestPlugin() = saved;
    }
    // Runs the framework with a descriptor handed over; the parameter words the run left.
    std::vector<int32_t> Run(const ParameterTable& table, const host::Descriptor& d) {
        test::MutableTestPlugin().parameters = &table;
        host.inputDescriptor = d;
        EXPECT_EQ(host::RunFilter(host).result, 0);
        const std::vector<uint8_t> block = host::ParameterBlock(host);
        std::vector<int32_t> words(kParameterWords);
        std::memcpy(words.data(), block.data(), words.size() * sizeof(int32_t));
        return words;
    }
    PluginConfiguration saved;
    host::Host host;
};

host::DescriptorItem Enum(const char (&key)[5], const char (&type)[5], const char (&code)[5]) {
    return host::EnumeratedItem(FourCC(key), FourCC(type), FourCC(code));
}

TEST_F(DescriptorParameters, RecordedValuesAsTheTablesPolicySays) {
    // Taken as recorded: an integer outside its range stays, an unknown code keeps the default (no value without
    // a code could be recorded again), keys absent keep defaults.
    std::vector<int32_t> w = Run(kEmbossTable, {Enum("BCky", "BCty", "BC07"), host::IntegerItem(FourCC("0005"), 200),
                                                host::BooleanItem(FourCC("0004"), true), Enum("GLUE", "GLty", "GL39")});
    EXPECT_EQ(w[120], 1);
    EXPECT_EQ(w[124], 200);
    EXPECT_EQ(w[121], 1);
    EXPECT_EQ(w[52], 39);
    EXPECT_EQ(w[117], 33);
    w = Run(kPatternTable, {Enum("SYky", "SYty", "SY04"), host::IntegerItem(FourCC("0031"), 7)});
    EXPECT_EQ(w[132], 4);
    EXPECT_EQ(w[129], 7);
    EXPECT_EQ(w[115], 1);  // the cycles keep their defaults: only the dialog copies density into them
    // Kept inside the rows: an unknown code leaves the default, an integer is limited.
    w = Run(kEdgeTable, {Enum("EDky", "EDty", "ED14"), host::IntegerItem(FourCC("0002"), 500),
                         host::IntegerItem(FourCC("0008"), -4)});
    EXPECT_EQ(w[116], 3);
    EXPECT_EQ(w[117], 100);
    EXPECT_EQ(w[124], 0);
    // Every read hands the host the table's keys in row order, and the list ends with a zero.
    ASSERT_FALSE(host.recording.keyLists.empty());
    const std::vector<uint32_t>& keys = host.recording.keyLists.back();
    ASSERT_GE(keys.size(), 11u);
    EXPECT_EQ(keys[0], FourCC("EDky"));
    EXPECT_EQ(keys[9], FourCC("GLUE"));
    EXPECT_EQ(keys[10], FourCC("0011"));
}

TEST_F(DescriptorParameters, FinishRecordsEveryScriptedRowInRowOrder) {
    for (const NamedTable& t : kTables) {
        SCOPED_TRACE(t.name);
        Run(*t.table, {});
        ASSERT_TRUE(host.recordedDescriptor.has_value());
        const host::Descriptor& d = *host.recordedDescriptor;
        ASSERT_EQ(int32_t(d.size()), ScriptedCount(t.table->rows));
        size_t i = 0;
        for (const ParameterRow& row : t.table->rows) {
            if (row.key == 0) continue;
            const host::DescriptorItem& item = d[i++];
            EXPECT_EQ(item.key, row.key);
            const uint32_t type = row.script == ScriptKind::Enumerated ? FourCC("enum")
                                  : row.script == ScriptKind::Boolean  ? FourCC("bool")
                                                                       : FourCC("long");
            EXPECT_EQ(item.type, type) << host::FourCCText(row.key);
            if (row.script == ScriptKind::Integer) {
                EXPECT_EQ(item.integer, row.factory);
            }
        }
        // What was recorded replays to the same words.
        const host::Descriptor recorded = d;
        const std::vector<int32_t> defaults = Run(*t.table, {});
        const std::vector<int32_t> replayed = Run(*t.table, recorded);
        for (const ParameterRow& row : t.table->rows) EXPECT_EQ(replayed[size_t(row.word)], defaults[size_t(row.word)]);
    }
}

}  // namespace
}  // namespace qf
