// The emboss filter's words: defaults, code maps, words kept inside their rows, scripting through the test
// host, the settings stream, random settings, snapshots and keywords.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_parameters.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
#include "platform/platform.h"
#include "presets/metadata_blocks.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"
#include "run/dispatch.h"
#include "tests/unit/filter_hook_fixtures.h"
#include "tests/unit/shell_test_support.h"
#include "util/random.h"

namespace qf {
namespace {

using test::ShellFixture;

// The five-char array parameter accepts only a literal of exactly four characters plus its
// terminator.
uint32_t Key(const char (&k)[5]) { return FourCC(k); }

// Every word the defaults write, with its value.
const std::pair<int32_t, int32_t> kDefaults[] = {
    {116, 3}, {117, 33}, {118, 25}, {119, 50}, {120, 1}, {121, 0}, {122, 4},
    {123, 1}, {124, 45}, {125, 0},  {126, 1},  {52, 12}, {75, 1},
};

// Proves the defaults write exactly the words in kDefaults (word 75 among them) and touch no other
// word of the block.
TEST(EmbossDefaults, EveryWordOfTheFilterAndTheResaveFlagAndNothingElse) {
    ShellFixture f;
    // Every byte starts at 0x5A, so any word the defaults skip still reads 0x5A5A5A5A and any
    // stray write shows up as a mismatch.
    std::memset(&f.parameters, 0x5A, sizeof f.parameters);
    SetFilterDefaults(&f.globals);
    std::vector<int32_t> expected(kParameterWords, 0x5A5A5A5A);
    for (auto [word, value] : kDefaults) expected[size_t(word)] = value;
    for (int32_t w = 0; w < kParameterWords; ++w) EXPECT_EQ(f.parameters.words[w], expected[size_t(w)]) << "word " << w;
}

// Checks the enumeration lookups both ways: codes to values, including codes from the wrong list
// and an unknown type, and values to codes, including values outside a list.
TEST(EmbossCodeMaps, SourceGlueAndLegacyCodes) {
    const auto& lists = kEmbossTable.enumerations;
    // BC07 lies past the source list, GL01 belongs to the glue list and not the BCty type, and
    // EDty is not a known type. All three must report unknown.
    const struct { uint32_t type, code; bool known; int32_t value; } toValue[] = {
        {FourCC("BCty"), FourCC("BC01"), true, 1},  {FourCC("BCty"), FourCC("BC06"), true, 6},
        {FourCC("BCty"), FourCC("BC07"), false, 0}, {FourCC("BCty"), FourCC("GL01"), false, 0},
        {FourCC("GLty"), FourCC("GL62"), true, 62}, {FourCC("IQty"), FourCC("IQr2"), true, 2},
        {FourCC("EDty"), FourCC("ED01"), false, 0},
    };
    for (const auto& c : toValue) {
        // The value starts at 77, so the expected 0 in the unknown cases shows the lookup writes 0
        // when it fails rather than leaving the value alone.
        int32_t value = 77;
        EXPECT_EQ(EnumCodeToValue(lists, c.type, c.code, &value), c.known);
        EXPECT_EQ(value, c.value);
    }
    // A value with no code in its list (7 and 0 for the source) comes back as "<NO>" instead of a
    // borrowed neighbouring code.
    const struct { int32_t value; uint32_t type, code; } toCode[] = {
        {1, FourCC("BCty"), FourCC("BC01")}, {6, FourCC("BCty"), FourCC("BC06")}, {7, FourCC("BCty"), FourCC("<NO>")},
        {0, FourCC("BCty"), FourCC("<NO>")}, {12, FourCC("GLty"), FourCC("GL12")}, {3, FourCC("IQty"), FourCC("IQr3")},
    };
    for (const auto& c : toCode) {
        // Starts at 0, so a call that wrote nothing would fail every case.
        uint32_t code = 0;
        ValueToEnumCode(lists, c.value, c.type, &code);
        EXPECT_EQ(code, c.code) << c.value;
    }
}

// The angle is wrapped modulo 360 into 0..359 (400 becomes 40, -90 becomes 270, -360 becomes 0).
// The 0..100 words are clamped to their bounds. The source (120) and glue (52) fall back to their
// defaults 1 and 12 when out of their lists, rather than to the nearest bound.
TEST(EmbossLimits, EveryWordInsideItsRowAndTheAngleTurnedIntoOneTurn) {
    const struct { int32_t word, value, limited; } cases[] = {
        {124, 360, 0},    {124, 359, 359},  {124, 400, 40},   {124, -90, 270},   {124, -360, 0},
        {124, INT32_MIN, 232},  // -2147483648 = -5965232 x 360 - 128
        {117, 150, 100},  {117, -5, 0},     {118, INT32_MAX, 100}, {119, -1, 0},  {125, 101, 100},
        {120, 0, 1},      {120, 7, 1},      {120, 6, 6},      {121, 5, 1},       {121, -1, 0},
        {52, 0, 12},      {52, 63, 12},     {52, 62, 62},
    };
    for (const auto& c : cases) {
        FilterParameters p{};
        // Every table word starts at its factory value, so only the word under test is out of its
        // row when the limiter runs.
        for (const ParameterRow& row : kEmbossParameters) p.words[row.word] = row.factory;
        p.words[c.word] = c.value;
        // Word 100 is not in the table. Its sentinel must survive the limiter untouched.
        p.words[100] = 12345;
        LimitEmbossParameters(&p);
        EXPECT_EQ(p.words[c.word], c.limited) << "word " << c.word << " from " << c.value;
        EXPECT_EQ(p.words[100], 12345) << "a word outside the table is left alone";
    }
}

// --- Scripting through the test host, with this plug-in's own hooks. ---

class EmbossScripting : public test::ScriptedRunTest {};

// Runs a full scripted run with a chosen descriptor. Each key lands in its word (for example, GL39
// becomes glue 39 and the bool becomes 1), and the descriptor recorded at Finish must list the
// same eight keys in table order with their kinds.
TEST_F(EmbossScripting, FinishRecordsEveryKeyInOrderWithItsKindAndReplays) {
    const host::Descriptor chosen = {
        host::IntegerItem(Key("0000"), 71),  host::IntegerItem(Key("0001"), 9),
        host::IntegerItem(Key("0002"), 100), host::EnumeratedItem(Key("BCky"), FourCC("BCty"), FourCC("BC05")),
        host::BooleanItem(Key("0004"), true), host::IntegerItem(Key("0005"), 301),
        host::EnumeratedItem(Key("GLUE"), FourCC("GLty"), FourCC("GL39")), host::IntegerItem(Key("0006"), 42),
    };
    const std::vector<int32_t> w = Run(chosen);
    const std::pair<int32_t, int32_t> values[] = {{117, 71}, {118, 9},   {119, 100}, {120, 5},
                                                  {121, 1},  {124, 301}, {52, 39},   {125, 42}};
    for (auto [word, v] : values) EXPECT_EQ(w[size_t(word)], v) << word;
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    const host::Descriptor recorded = *host.recordedDescriptor;
    const struct { const char* key; uint32_t type; int32_t integer; uint32_t enumType, enumValue; } expected[] = {
        {"0000", FourCC("long"), 71, 0, 0},  {"0001", FourCC("long"), 9, 0, 0},
        {"0002", FourCC("long"), 100, 0, 0}, {"BCky", FourCC("enum"), 0, FourCC("BCty"), FourCC("BC05")},
        {"0004", FourCC("bool"), 1, 0, 0},   {"0005", FourCC("long"), 301, 0, 0},
        {"GLUE", FourCC("enum"), 0, FourCC("GLty"), FourCC("GL39")}, {"0006", FourCC("long"), 42, 0, 0},
    };
    // The count is asserted first, so the loop below never reads past the expected array.
    ASSERT_EQ(recorded.size(), std::size(expected));
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(host::FourCCText(recorded[i].key), expected[i].key);
        EXPECT_EQ(recorded[i].type, expected[i].type);
        // Enumerated items are compared by their list type and code, and every other kind by its
        // integer. The bool's true is therefore checked as 1.
        if (expected[i].type == FourCC("enum")) {
            EXPECT_EQ(recorded[i].enumType, expected[i].enumType);
            EXPECT_EQ(recorded[i].enumValue, expected[i].enumValue);
        } else {
            EXPECT_EQ(recorded[i].integer, expected[i].integer);
        }
    }
    // The host hands the reader the key list in the table's order.
    ASSERT_FALSE(host.recording.keyLists.empty());
    const std::vector<uint32_t> keys = {Key("0000"), Key("0001"), Key("0002"), Key("BCky"),
                                        Key("0004"), Key("0005"), Key("GLUE"), Key("0006")};
    EXPECT_EQ(host.recording.keyLists.back(), keys);
    // The recording replays to the same words after a run with the defaults.
    Run(host::Descriptor{});
    const std::vector<int32_t> replayed = Run(recorded);
    for (auto [word, v] : values) EXPECT_EQ(replayed[size_t(word)], v) << word;
}

// An absent key leaves its word at the default. Keys out of range are limited as the limiter does,
// unknown enumeration codes keep the default, and a foreign key (ZZZZ) is ignored.
TEST_F(EmbossScripting, MissingKeysKeepTheirDefaultsAndRecordedValuesAreKeptInsideTheirRows) {
    // A descriptor holding only the angle: every other word at its default.
    std::vector<int32_t> w = Run(host::Descriptor{host::IntegerItem(Key("0005"), 200)});
    for (auto [word, value] : kDefaults) {
        if (word != 124) {
            EXPECT_EQ(w[size_t(word)], value) << word;
        }
    }
    EXPECT_EQ(w[124], 200);

    w = Run(host::Descriptor{
        host::IntegerItem(Key("0000"), 1000),       host::IntegerItem(Key("0001"), -2147483647),
        host::IntegerItem(Key("0002"), 101),        host::IntegerItem(Key("0005"), 360),
        host::IntegerItem(Key("0006"), -3),         host::EnumeratedItem(Key("BCky"), FourCC("BCty"), FourCC("BC07")),
        host::EnumeratedItem(Key("GLUE"), FourCC("GLty"), FourCC("GL77")), host::IntegerItem(Key("ZZZZ"), 5),
    });
    EXPECT_EQ(w[117], 100);
    EXPECT_EQ(w[118], 0);
    EXPECT_EQ(w[119], 100);
    // Angle 360 wraps to 0, while -2147483647 for word 118 clamps to 0 and 1000 for word 117
    // clamps to 100.
    EXPECT_EQ(w[124], 0) << "an angle of 360 is the light of 0";
    EXPECT_EQ(w[125], 0);
    EXPECT_EQ(w[120], 1) << "an unknown source code keeps the default";
    EXPECT_EQ(w[52], 12) << "an unknown glue code keeps the default";
    // What is recorded at Finish lies inside the rows too.
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    // The recording is made after limiting, so it carries angle 0 and source BC01 rather than the
    // 360 and BC07 that came in.
    EXPECT_EQ(host::FindItem(*host.recordedDescriptor, Key("0005"))->integer, 0);
    EXPECT_EQ(host::FindItem(*host.recordedDescriptor, Key("BCky"))->enumValue, FourCC("BC01"));
}

// --- The settings stream. ---

class EmbossSettings : public test::SettingsStreamTest {
protected:
    void SetUp() override { Start(200, 90, 30); }
};

// Saves chosen words and checks the stream layout word by word. Word 125 (melt) is stored last,
// after the glue, not in its numeric place, and word 126 follows word 124.
TEST_F(EmbossSettings, StreamBytesAndRoundTrip) {
    int32_t* w = shell.parameters.words;
    const std::pair<int32_t, int32_t> chosen[] = {{116, 7},  {117, 64},  {118, 12}, {119, 88}, {120, 6},
                                                  {121, 1},  {122, -40}, {123, 9},  {124, 271}, {126, 5},
                                                  {52, 44},  {125, 37}};
    for (auto [word, v] : chosen) w[word] = v;
    const std::vector<uint8_t> bytes = Save("chosen.q2t");
    // The version, [116] to [124], [126], the legacy flag 0, the constant 1, the glue, the melt: 60 bytes.
    const int32_t expected[15] = {190, 7, 64, 12, 88, 6, 1, -40, 9, 271, 5, 0, 1, 44, 37};
    // The file must exceed the 60 stream bytes plus the four thumbnail header words, so some
    // thumbnail data follows.
    ASSERT_GT(bytes.size(), 60u + 16u);
    for (size_t i = 0; i < 15; ++i) EXPECT_EQ(WordAt(bytes, i), expected[i]) << "word " << i;
    // Byte 28 is the first byte of stream word 7, which holds -40. Its high byte 0xFF shows sign
    // and big-endian order.
    EXPECT_EQ(bytes[4 * 7], 0xFF) << "negative words are two's complement, big-endian";
    EXPECT_EQ(WordAt(bytes, 15), 1) << "a thumbnail block of version 1";
    EXPECT_EQ(WordAt(bytes, 16), 128);
    EXPECT_EQ(WordAt(bytes, 17), 128);
    // 76 bytes are the 19 words before the thumbnail data (15 stream words and 4 thumbnail header
    // words), so word 18 must count exactly the bytes that remain.
    EXPECT_EQ(size_t(WordAt(bytes, 18)) + 76u, bytes.size()) << "and nothing after it";

    // Mode 1: the thumbnail alone; every word stays.
    SetFilterDefaults(g);
    // Defaults are set first, so a thumbnail-only read that touched any word would be caught here.
    ExpectThumbnailAloneRead("chosen.q2t");
    uint8_t read = 0;
    // Mode 0: every stored word back exactly.
    EXPECT_EQ(Load("chosen.q2t", 0, &read), kResultOk);
    for (auto [word, v] : chosen) EXPECT_EQ(w[word], v) << word;
}

// The stream is cut back to its 60 bytes, because files before version 190 carry no thumbnail
// block. Word 3 of the stream is the relief (word 118).
TEST_F(EmbossSettings, OldFilesRescaleTheReliefAndFileWordsAreKeptInsideTheirRows) {
    std::vector<uint8_t> bytes = Save("new.q2t");
    bytes.resize(15 * 4);  // no thumbnail block before version 190
    // 24 is 20 on the earlier scale; single precision takes it to 19.99..., truncated.
    const struct { int32_t version, relief, expected; } reliefs[] = {
        {188, 120, 70}, {188, 0, 0}, {188, 24, 19}, {188, -30, 0}, {189, 120, 100}, {189, 40, 40},
    };
    // Version 188 files have the relief rescaled on load. Version 189 files keep it as stored but
    // still clamped to 100, so 120 becomes 100 and 40 stays 40.
    for (const auto& c : reliefs) {
        PutWord(bytes, 0, c.version);
        PutWord(bytes, 3, c.relief);
        MakeFile("old.q2t", bytes.data(), int32_t(bytes.size()));
        // The flag starts at 9, so the expected 0 shows the load writes it.
        uint8_t read = 9;
        EXPECT_EQ(Load("old.q2t", 0, &read), kResultOk);
        EXPECT_EQ(read, 0);
        EXPECT_EQ(shell.parameters.words[118], c.expected) << c.version << " " << c.relief;
    }

    // Stream words 5, 9 and 14 are the source, the angle and the melt. Loading must send 9 back to
    // the default 1, wrap 720 to 0 and clamp 500 to 100.
    PutWord(bytes, 0, 190);
    PutWord(bytes, 5, 9);     // source outside its list
    PutWord(bytes, 9, 720);   // angle: two turns
    PutWord(bytes, 14, 500);  // melt
    // Four zero bytes make a thumbnail block of version 0, which the load must accept.
    bytes.resize(15 * 4 + 4, 0);  // a thumbnail block of version 0
    MakeFile("wide.q2t", bytes.data(), int32_t(bytes.size()));
    uint8_t read = 0;
    EXPECT_EQ(Load("wide.q2t", 0, &read), kResultOk);
    EXPECT_EQ(shell.parameters.words[120], 1);
    EXPECT_EQ(shell.parameters.words[124], 0);
    EXPECT_EQ(shell.parameters.words[125], 100);

    ExpectRefused("missing.q2t", kResultFileNotOpened);
}

// Saves random settings through the command path, then loads them over defaults with a changed
// melt of 99. Every word slot of the settings table must come back as saved, and the file name
// becomes the settings name.
TEST_F(EmbossSettings, SavedAndLoadedByTheCommandsTheParametersAreTheSame) {
    int32_t* w = shell.parameters.words;
    CrtSeed(326);  // random settings whose angle draw was 360
    RandomizeEmbossParameters(g, nullptr);
    w[kWordEmbossUnsparkle] = 1;
    const FilterParameters saved = shell.parameters;
    const FileSpec spec = In("relief.q2t");
    ASSERT_EQ(SaveSettingsAs(g, spec.path), kResultOk);
    SetFilterDefaults(g);
    // The melt is changed from its default so that a load which skipped the melt would be caught.
    w[kWordEmbossMelt] = 99;
    ASSERT_EQ(LoadSettingsFrom(g, spec.path), kResultOk);
    for (const SettingsSlot& slot : kEmbossTable.settings.slots) {
        if (slot.kind == SettingsSlotKind::Word) {
            EXPECT_EQ(w[slot.word], saved.words[slot.word]) << slot.word;
        }
    }
    EXPECT_STREQ(shell.parameters.settingsName, "relief.q2t");
    // A file of another plug-in's extension is refused and changes nothing.
    const FilterParameters before = shell.parameters;
    const FileSpec foreign = In("relief.q4t");
    // The foreign-extension file is written successfully, but loading it must be refused as
    // foreign and leave every word byte for byte as it was.
    ASSERT_EQ(SaveSettingsAs(g, foreign.path), kResultOk);
    EXPECT_EQ(LoadSettingsFrom(g, foreign.path), kResultForeignSettings);
    EXPECT_EQ(std::memcmp(shell.parameters.words, before.words, sizeof before.words), 0);
}

TEST_F(EmbossSettings, WritingWithoutAFileWritesNothingAndSucceeds) {
    // With no file, the write reports success, and word 33 staying 0 shows no stream word spilled
    // into the block.
    EXPECT_EQ(WriteFilterSettings(g, kInvalidFile), kResultOk);
    EXPECT_EQ(shell.parameters.words[33], 0) << "no stream word passed the scratch word";
}

// --- Random settings, as the independent model (tests/tools/emboss_expected.py) draws them. ---

TEST(EmbossRandom, DrawsAsTheIndependentModelForSeveralSeeds) {
    const struct {
        uint32_t seed;
        int32_t creasing, angle, height, relief, melt, source, glue, next;
    } cases[] = {
        {1u, 0, 130, 16, 51, 0, 1, 39, 9961},
        {2u, 0, 290, 93, 55, 0, 2, 12, 17829},
        {4u, 0, 97, 38, 29, 15, 1, 14, 930},
        {7u, 0, 64, 59, 61, 0, 5, 18, 17801},
        {42u, 0, 25, 97, 91, 0, 2, 39, 21188},
        {326u, 54, 0, 72, 57, 12, 1, 12, 1289},
        {1000u, 31, 142, 99, 18, 11, 1, 39, 3125},
        {31337u, 0, 56, 57, 96, 0, 3, 2, 13465},
        {123456789u, 51, 334, 22, 100, 10, 1, 37, 23599},
        {4294967295u, 0, 322, 87, 61, 0, 1, 1, 31351},
    };
    // For each seed, exactly seven words are drawn: creasing, angle, height, relief, melt, source
    // and glue. Unsparkle is set to 1 beforehand to show it is not drawn.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        ShellFixture f;
        SetFilterDefaults(&f.globals);
        f.parameters.words[121] = 1;
        const FilterParameters before = f.parameters;
        CrtSeed(c.seed);
        RandomizeEmbossParameters(&f.globals, nullptr);
        const int32_t* w = f.parameters.words;
        EXPECT_EQ(w[119], c.creasing);
        EXPECT_EQ(w[124], c.angle);
        EXPECT_EQ(w[117], c.height);
        EXPECT_EQ(w[118], c.relief);
        EXPECT_EQ(w[125], c.melt);
        EXPECT_EQ(w[120], c.source);
        EXPECT_EQ(w[52], c.glue);
        // The next CrtRand value matches the model's, which proves the draw consumed the same
        // number of values from the generator.
        EXPECT_EQ(CrtRand(), c.next) << "the draws are the model's, no more and no fewer";
        for (int32_t word = 0; word < kParameterWords; ++word) {
            const bool drawn = word == 119 || word == 124 || word == 117 || word == 118 || word == 125 ||
                               word == 120 || word == 52;
            if (!drawn) {
                EXPECT_EQ(w[word], before.words[word]) << "word " << word << ", unsparkle among them, stays";
            }
        }
        EXPECT_STREQ(f.parameters.settingsName, before.settingsName) << "the button names the settings";
    }
}

// Over seeds 1 to 3000, random settings come out already inside their rows, since running the
// limiter changes no byte. A nonzero creasing is at least 30 and brings a melt of 4 to 12; with no
// creasing, the melt stays at or below 50.
TEST(EmbossRandom, EveryDrawLiesInsideItsRowAndCreasingBringsASmallMelt) {
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        ShellFixture f;
        SetFilterDefaults(&f.globals);
        CrtSeed(seed);
        RandomizeEmbossParameters(&f.globals, nullptr);
        FilterParameters limited = f.parameters;
        LimitEmbossParameters(&limited);
        ASSERT_EQ(std::memcmp(&limited, &f.parameters, sizeof limited), 0) << seed;
        const int32_t* w = f.parameters.words;
        if (w[119] > 0) {
            ASSERT_GE(w[119], 30) << seed;
            ASSERT_TRUE(w[125] >= 4 && w[125] <= 12) << seed;
        } else {
            ASSERT_LE(w[125], 50) << seed;
        }
    }
}

// --- Snapshots and keywords. ---

TEST(EmbossSnapshot, ThereAndBackCopiesTheNameAndTheStoredWordsOnly) {
    // The stored words are 116 to 126 and the glue word 52; the snapshot helper checks that only
    // these, plus the name, cross over.
    auto stored = [](int32_t w) { return (w >= 116 && w <= 126) || w == 52; };
    test::ExpectSnapshotCopiesStoredWordsOnly(CopyFilterSnapshot, stored, "relief.q2t", "crease.q2t");
}

TEST(EmbossKeywords, TheGlueNameUnlessNormal) {
    // Glue 1 yields no keyword, while glue 12 and 9 each add their one name.
    const struct { int32_t glue; const char* keyword; } cases[] = {{1, nullptr}, {12, "overlay"}, {9, "multiply"}};
    for (const auto& c : cases) {
        ShellFixture f;
        f.parameters.words[52] = c.glue;
        IptcWriter writer{};
        AppendFilterKeywords(&writer, &f.globals);
        ASSERT_EQ(writer.keywordCount, c.keyword ? 1 : 0) << c.glue;
        if (c.keyword) {
            EXPECT_STREQ(writer.keywords[0], c.keyword);
        }
    }
    // None of these ids, 29 and 199 among them, counts as a linked control.
    for (uint16_t id : {0, 6, 17, 29, 33, 35, 37, 199}) EXPECT_FALSE(IsEmbossLinkedControl(id));
}

// Numbers with text return it, some numbers return placeholders such as "s14" or "25", and numbers
// with no entry (36, 0 and -1) return "-undef string-".
TEST(EmbossStrings, LabelsMessagesAndPlaceholders) {
    const struct { int32_t number; const char* text; } cases[] = {
        {1, "E"},          {2, "Auto preview"},   {4, "Height"},    {5, "Relief"},   {6, "Creasing"},
        {7, "Source"},     {8, "Unsparkle"},      {9, "Glue"},      {11, "Angle"},   {13, "Melt"},
        {14, "s14"},       {25, "25"},            {28, "s28"},      {29, "Drellmoor"}, {30, "Drellmoor"},
        {31, "An error occurred while translating a document on a locked disk."},
        {32, "An error occurred while translating a document."}, {33, "random settings"}, {35, "s35"},
        {36, "-undef string-"}, {0, "-undef string-"}, {-1, "-undef string-"},
    };
    for (const auto& c : cases) EXPECT_STREQ(EmbossDialogString(c.number), c.text) << c.number;
}

}  // namespace
}  // namespace qf
