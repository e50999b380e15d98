// The pattern filter's words: defaults, scripting through the test host, the settings stream, snapshots,
// keywords, the EXIF block and the dice and reset buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "filters/pattern/pattern_buttons.h"
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_parameters.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
#include "presets/metadata_blocks.h"
#include "presets/thumbnail.h"
#include "run/dispatch.h"
#include "tests/unit/filter_hook_fixtures.h"
#include "tests/unit/shell_test_support.h"
#include "util/random.h"

namespace qf {
namespace {

using test::ShellFixture;

// The words of the table with their defaults, in the order the defaults are listed.
const std::pair<int32_t, int32_t> kDefaults[] = {
    {97, 33},   {98, 71},   {99, 97},   {100, 83},  {101, 6},   {102, 46},  {103, 192}, {106, 146}, {104, 90},
    {107, 109}, {105, 120}, {108, 25},  {109, 1},   {110, 0},   {111, 1},   {112, 0},   {113, 0},   {114, 0},
    {115, 1},   {116, -58}, {117, 0},   {118, 100}, {119, 1},   {120, -7},  {121, 0},   {122, 100}, {123, 1},
    {124, -90}, {125, 0},   {126, 100}, {129, 1},   {52, 1},    {130, 55},  {131, 1},   {132, 2},   {50, 1},
};

// Filling the words with 0x5A bytes first makes any word the defaults leave alone read 0x5A5A5A5A,
// so a stray write or a missed write both show up.
TEST(PatternDefaults, EveryWordOfTheFilterAndTheResaveFlagAndNothingElse) {
    ShellFixture f;
    std::memset(&f.parameters, 0x5A, sizeof f.parameters);
    SetFilterDefaults(&f.globals);
    std::vector<int32_t> expected(kParameterWords, 0x5A5A5A5A);
    for (auto [word, value] : kDefaults) expected[size_t(word)] = value;
    // [75] is the one word outside kDefaults that the defaults write.
    expected[75] = 1;
    for (int32_t w = 0; w < kParameterWords; ++w) EXPECT_EQ(f.parameters.words[w], expected[size_t(w)]) << "word " << w;
}

TEST(PatternCodeMaps, SymmetryAndGlueCodes) {
    const auto& lists = kPatternTable.enumerations;
    const struct { uint32_t type, code; bool known; int32_t value; } toValue[] = {
        {FourCC("SYty"), FourCC("SY01"), true, 1}, {FourCC("SYty"), FourCC("SY04"), true, 4},
        {FourCC("SYty"), FourCC("SY05"), false, 0}, {FourCC("SYty"), FourCC("GL01"), false, 0},
        {FourCC("GLty"), FourCC("GL62"), true, 62}, {FourCC("IQty"), FourCC("IQr3"), true, 3},
    };
    // value starts at 77, so the test can see an unknown code write 0. A code from another list,
    // such as GL01 under SYty, also counts as unknown.
    for (const auto& c : toValue) {
        int32_t value = 77;
        EXPECT_EQ(EnumCodeToValue(lists, c.type, c.code, &value), c.known);
        EXPECT_EQ(value, c.value);
    }
    // Values outside the symmetry list (0 and 5) map to the code <NO>. Glue 9 maps to GL09, padded
    // to two digits.
    const struct { int32_t value; uint32_t type, code; } toCode[] = {
        {1, FourCC("SYty"), FourCC("SY01")}, {4, FourCC("SYty"), FourCC("SY04")}, {5, FourCC("SYty"), FourCC("<NO>")},
        {0, FourCC("SYty"), FourCC("<NO>")}, {9, FourCC("GLty"), FourCC("GL09")},
    };
    for (const auto& c : toCode) {
        uint32_t code = 0;
        ValueToEnumCode(lists, c.value, c.type, &code);
        EXPECT_EQ(code, c.code) << c.value;
    }
}

// --- Scripting through the test host, with this plug-in's own hooks. ---

class PatternScripting : public test::ScriptedRunTest {};

uint32_t Key(const char (&k)[5]) { return FourCC(k); }

TEST_F(PatternScripting, FinishRecordsEveryKeyInOrderWithItsKindAndReplays) {
    host::Descriptor chosen;
    std::vector<std::pair<int32_t, int32_t>> values;  // word, value
    for (const ParameterRow& row : kPatternParameters) {
        // For maximum 100 and word 97, 97 % 3 = 1 gives 99. The clamp only matters for a row
        // narrower than 3.
        int32_t v = row.maximum - (row.word % 3);  // some value inside the row, not the default
        if (v < row.minimum) v = row.minimum;
        values.push_back({row.word, v});
        switch (row.script) {
            case ScriptKind::Integer: chosen.push_back(host::IntegerItem(row.key, v)); break;
            // A Boolean row records true for any nonzero value.
            case ScriptKind::Boolean: chosen.push_back(host::BooleanItem(row.key, v != 0)); break;
            default: {
                uint32_t code = 0;
                ValueToEnumCode(kPatternTable.enumerations, v, row.termType, &code);
                chosen.push_back(host::EnumeratedItem(row.key, row.termType, code));
            }
        }
    }
    // Every render takes its colour cycles from the density.
    int32_t density = 0;
    // Finds the chosen density; the three cycle words are then expected to equal it instead of
    // their own chosen values.
    for (auto [word, v] : values) density = word == kWordPatternDensity ? v : density;
    for (auto& [word, v] : values)
        if (word == PatternCyclesWord(0) || word == PatternCyclesWord(1) || word == PatternCyclesWord(2)) v = density;
    const std::vector<int32_t> w = Run(chosen);
    for (auto [word, v] : values) EXPECT_EQ(w[size_t(word)], v) << word;
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    const host::Descriptor recorded = *host.recordedDescriptor;
    const char* keys[36] = {"0001", "0002", "0003", "0004", "0005", "0006", "0007", "0008", "0009", "0010", "0011",
                            "0012", "0013", "0014", "0015", "0016", "0017", "0018", "0019", "0020", "0021", "0022",
                            "0023", "0024", "0025", "0026", "0027", "0028", "0029", "0030", "0031", "GLUE", "0033",
                            "0034", "SYky", "0036"};
    // 36 items: seven Boolean, two enumerated (GLUE and SYky) and 27 long.
    ASSERT_EQ(recorded.size(), 36u);
    for (size_t i = 0; i < 36; ++i) {
        SCOPED_TRACE(keys[i]);
        // The cast lets FourCC's reference-to-array overload take the four letters and their
        // terminator.
        EXPECT_EQ(recorded[i].key, FourCC(*reinterpret_cast<const char(*)[5]>(keys[i])));
        const std::string k = keys[i];
        const bool boolean = k == "0013" || k == "0014" || k == "0015" || k == "0016" || k == "0018" ||
                             k == "0034" || k == "0036";
        const bool enumerated = k == "GLUE" || k == "SYky";
        EXPECT_EQ(recorded[i].type, enumerated ? FourCC("enum") : boolean ? FourCC("bool") : FourCC("long"));
    }
    EXPECT_EQ(recorded[34].enumType, FourCC("SYty"));
    // The recording replays to the same words after a run with the defaults.
    Run(host::Descriptor{});
    const std::vector<int32_t> replayed = Run(recorded);
    for (auto [word, v] : values) EXPECT_EQ(replayed[size_t(word)], w[size_t(word)]) << word;
}

TEST_F(PatternScripting, RecordedValuesAreKeptInsideTheirRows) {
    // Each out-of-range value is clamped to its row's nearest end: 1000 becomes 100, 0 becomes the
    // minimum 1, -300 becomes -100, and either int32 extreme becomes 0 or 100. The unknown key
    // ZZZZ changes nothing.
    const std::vector<int32_t> w = Run(host::Descriptor{
        host::IntegerItem(Key("0004"), 1000),        // sharpness 1: 0..100
        host::IntegerItem(Key("0017"), -2147483647),  // sharpness: 0..100
        host::IntegerItem(Key("0033"), -5),          // zoom: 0..100
        host::IntegerItem(Key("0007"), 0),           // amount 11: 1..200
        host::IntegerItem(Key("0020"), 250),         // red phase: -100..100
        host::IntegerItem(Key("0029"), -300),        // blue shift: -100..100
        host::IntegerItem(Key("0031"), 2147483647),  // density: 0..100
        host::EnumeratedItem(Key("SYky"), FourCC("SYty"), FourCC("SY09")),
        host::EnumeratedItem(Key("GLUE"), FourCC("GLty"), FourCC("GL77")),
        host::IntegerItem(Key("ZZZZ"), 5),
    });
    EXPECT_EQ(w[100], 100);
    EXPECT_EQ(w[113], 0);
    EXPECT_EQ(w[130], 0);
    EXPECT_EQ(w[103], 1);
    EXPECT_EQ(w[116], 100);
    EXPECT_EQ(w[125], -100);
    EXPECT_EQ(w[129], 100);
    EXPECT_EQ(w[132], 2) << "an unknown symmetry code keeps the default";
    EXPECT_EQ(w[52], 1) << "an unknown glue code keeps the default";
    // A known code is taken.
    const std::vector<int32_t> w4 = Run(host::Descriptor{host::EnumeratedItem(Key("SYky"), FourCC("SYty"), FourCC("SY04"))});
    EXPECT_EQ(w4[132], 4);
}

TEST_F(PatternScripting, TheSymmetryWordSurvivesTheRunStart) {
    // The framework's export word of this plug-in is [138], not the symmetry word [132].
    for (const char* code : {"SY01", "SY03"}) {
        const std::vector<int32_t> w =
            Run(host::Descriptor{host::EnumeratedItem(Key("SYky"), FourCC("SYty"), FourCC(*reinterpret_cast<const char(*)[5]>(code)))});
        // code[3] - '0' is the code's last digit, so SY03 must give 3.
        EXPECT_EQ(w[132], code[3] - '0');
        EXPECT_EQ(w[138], 3);
    }
}

// --- The settings stream. ---

class PatternSettings : public test::SettingsStreamTest {
protected:
    void SetUp() override { Start(30, 140, 220); }
};

TEST_F(PatternSettings, StreamBytesAndRoundTrip) {
    int32_t* w = shell.parameters.words;
    // Each word 97..126 becomes word - 150, clamped to its row. [116] gets -34, which stays
    // negative, and that is what byte 80 checks below.
    for (int32_t word = 97; word <= 126; ++word) w[word] = LimitedToRow(*FindRow(kPatternParameters, word), word - 150);
    w[129] = 17;
    w[52] = 44;
    w[130] = 99;
    w[131] = 0;
    w[132] = 4;
    w[50] = 0;
    const FilterParameters chosen = shell.parameters;
    const std::vector<uint8_t> bytes = Save("chosen.q1r");
    // Version, [97]..[126], [129], [52], the legacy flag 0, the constant 1, [130], [131], [132], [50]: 156 bytes.
    std::vector<int32_t> expected = {190};
    for (int32_t word = 97; word <= 126; ++word) expected.push_back(w[word]);
    for (int32_t v : {17, 44, 0, 1, 99, 0, 4, 0}) expected.push_back(v);
    ASSERT_EQ(expected.size(), 39u);
    ASSERT_GT(bytes.size(), 156u + 16u);
    for (size_t i = 0; i < 39; ++i) EXPECT_EQ(WordAt(bytes, i), expected[i]) << "word " << i;
    // Byte 80 begins stream word 20, which holds [116] = -34, so a big-endian two's complement
    // value starts with 0xFF.
    EXPECT_EQ(bytes[4 * 20 + 0], 0xFF) << "negative words are two's complement, big-endian";
    // A thumbnail block of version 1 and 128 x 128 follows, and nothing after it.
    EXPECT_EQ(WordAt(bytes, 39), 1);
    EXPECT_EQ(WordAt(bytes, 40), 128);
    EXPECT_EQ(WordAt(bytes, 41), 128);
    // 172 bytes are the 39 setting words plus the four thumbnail header words, and word 42 gives
    // the length of the thumbnail data that follows.
    EXPECT_EQ(size_t(WordAt(bytes, 42)) + 172u, bytes.size());
    EXPECT_EQ(w[33], 1) << "the constant passed through the scratch word last";

    // Mode 1: the thumbnail alone; every word stays.
    SetFilterDefaults(g);
    // Marker values that a read in mode 1 or mode 0 must leave untouched.
    w[127] = 1127;
    w[128] = 1128;
    ExpectThumbnailAloneRead("chosen.q1r");
    // Mode 0: every word of the table back exactly; [127] and [128] stay.
    uint8_t read = 0;
    EXPECT_EQ(Load("chosen.q1r", 0, &read), kResultOk);
    for (const ParameterRow& row : kPatternParameters) EXPECT_EQ(w[row.word], chosen.words[row.word]) << row.word;
    EXPECT_EQ(w[127], 1127);
    EXPECT_EQ(w[128], 1128);
}

TEST_F(PatternSettings, VersionTwentyFiveKeepsSmoothAndFileWordsAreKeptInsideTheirRows) {
    std::vector<uint8_t> bytes = Save("new.q1r");
    // The 38 words of version 25 are [97]..[126] at words 1..30, then [129], [52], the legacy
    // flag, the constant, [130] at 35, [131] and [132] at 37.
    bytes.resize(38 * 4);  // 38 words: no smooth word, no thumbnail block
    PutWord(bytes, 0, 25);
    PutWord(bytes, 4, 5000);    // sharpness 1
    PutWord(bytes, 17, -9);     // sharpness
    PutWord(bytes, 35, 250);    // zoom
    PutWord(bytes, 37, 0);      // symmetry: outside its list
    MakeFile("old.q1r", bytes.data(), int32_t(bytes.size()));
    shell.parameters.words[50] = 0;
    // read starts at 9 so the test can see Load write 0.
    uint8_t read = 9;
    EXPECT_EQ(Load("old.q1r", 0, &read), kResultOk);
    EXPECT_EQ(read, 0);
    // Version 25 stores no smooth word, so the 0 set above must survive instead of being replaced
    // by the default 1.
    EXPECT_EQ(shell.parameters.words[50], 0) << "smooth as it was";
    EXPECT_EQ(shell.parameters.words[100], 100);
    EXPECT_EQ(shell.parameters.words[113], 0);
    EXPECT_EQ(shell.parameters.words[130], 100);
    // Symmetry 0 is not in its list, so the default 2 stays; 5000 clamps to 100, -9 to 0 and 250
    // to 100.
    EXPECT_EQ(shell.parameters.words[132], 2);

    ExpectRefused("missing.q1r", kResultFileNotOpened);
}

// --- Snapshots, keywords and the EXIF block. ---

TEST(PatternSnapshot, ThereAndBackCopiesTheNameAndTheStoredWordsOnly) {
    // The words the settings stream stores; a snapshot must copy exactly these and the name.
    auto stored = [](int32_t w) { return (w >= 97 && w <= 126) || w == 129 || w == 52 || (w >= 130 && w <= 132) || w == 50; };
    test::ExpectSnapshotCopiesStoredWordsOnly(CopyFilterSnapshot, stored, "rosette.q1r", "lattice.q1r");
}

TEST(PatternKeywords, SymmetryThenTheGlueNameUnlessNormal) {
    // Symmetry k from 1 to 4 gives "symmetry" followed by k + 1. Outside that range no keyword is
    // written, not even the glue's. Glue 1 and glue 63 add no name.
    const struct { int32_t symmetry, glue; std::vector<const char*> keywords; } cases[] = {
        {1, 1, {"symmetry2"}}, {4, 9, {"symmetry5", "multiply"}}, {2, 12, {"symmetry3", "overlay"}},
        {0, 1, {}}, {5, 0, {}}, {3, 63, {"symmetry4"}},
    };
    for (const auto& c : cases) {
        ShellFixture f;
        f.parameters.words[132] = c.symmetry;
        f.parameters.words[52] = c.glue;
        IptcWriter writer{};
        AppendFilterKeywords(&writer, &f.globals);
        ASSERT_EQ(writer.keywordCount, int32_t(c.keywords.size())) << c.symmetry << " " << c.glue;
        for (size_t i = 0; i < c.keywords.size(); ++i) EXPECT_STREQ(writer.keywords[i], c.keywords[i]);
    }
}

TEST(PatternExif, OneMoreZeroAfterTheProductName) {
    ByteStream bare{}, app1{};
    // The first call only counts the bytes. The writing calls must return the same count, and the
    // first flag adds 6 bytes.
    const int32_t counted = BuildExifBlock(&bare, false, true);
    EXPECT_EQ(counted, 26 + 8 + 2);
    ASSERT_EQ(BuildExifBlock(&bare, false, false), counted);
    ASSERT_EQ(BuildExifBlock(&app1, true, false), counted + 6);
    // The product name is followed by two zero bytes: its terminator and one more.
    const uint8_t tail[] = {'Q', 'u', 'e', 'n', 't', 'r', 'e', 'l', 0, 0};
    EXPECT_EQ(std::memcmp(bare.start + counted - 10, tail, 10), 0);
    EXPECT_EQ(std::memcmp(app1.start + counted + 6 - 10, tail, 10), 0);
    EXPECT_EQ(bare.start[17], 9) << "the Software count is the name and its terminator";
    ReleaseByteStream(&bare);
    ReleaseByteStream(&app1);
}

// --- The dice and reset buttons. ---

// From tests/tools/pattern_expected.py (an independent model of the C runtime's generator and the draws).
// Pattern dice (69) from the defaults, twice in a row: [103], [106], [104], [107], [105], [108], [97], [98],
// [99], [100], [101], [102], [109], [110], [111], [130], [132], [113], [50], [112], [114], [52].
const int32_t kDiceWords[22] = {103, 106, 104, 107, 105, 108, 97, 98, 99, 100, 101, 102,
                                109, 110, 111, 130, 132, 113, 50, 112, 114, 52};
// One press of the pattern dice: the seed, and the 22 words in the order of kDiceWords.
struct DiceCase {
    uint32_t seed;
    int32_t words[22];
};
const DiceCase kPatternDice[] = {
    {0x1u, {3, 131, 140, 121, 175, 43, 21, 100, 95, 47, 27, 30, 1, 0, 1, 54, 1, 0, 1, 1, 0, 1}},
    {0x1u, /* again */ {78, 156, 117, 69, 108, 41, 1, 80, 37, 80, 35, 50, 1, 1, 1, 54, 2, 56, 1, 1, 0, 1}},
    {0x2u, {3, 35, 89, 51, 144, 116, 29, 91, 97, 22, 37, 89, 0, 1, 1, 51, 4, 0, 1, 0, 1, 1}},
    {0x2u, /* again */ {65, 17, 119, 2, 25, 138, 68, 66, 70, 30, 78, 64, 1, 1, 1, 48, 4, 0, 1, 1, 1, 1}},
    {0x4du, {19, 3, 17, 179, 142, 167, 48, 30, 51, 82, 84, 74, 1, 1, 0, 51, 3, 0, 1, 0, 0, 1}},
    {0x4du, /* again */ {7, 111, 74, 106, 70, 32, 30, 41, 90, 62, 13, 51, 1, 1, 0, 55, 4, 0, 1, 1, 0, 1}},
    {0x3039u, {174, 77, 103, 109, 183, 182, 82, 25, 54, 38, 29, 78, 1, 1, 0, 57, 4, 0, 1, 1, 0, 1}},
    {0x3039u, /* again */ {50, 133, 44, 194, 26, 134, 30, 23, 79, 46, 100, 59, 1, 0, 0, 60, 1, 0, 0, 0, 1, 1}},
    {0xdeadbeefu, {123, 34, 147, 22, 196, 173, 81, 21, 83, 49, 83, 72, 0, 0, 1, 58, 3, 0, 1, 0, 0, 1}},
    {0xdeadbeefu, /* again */ {27, 63, 108, 50, 181, 122, 85, 13, 42, 1, 22, 83, 1, 1, 0, 56, 2, 0, 1, 1, 0, 1}},
    {0x7a69u, {5, 112, 57, 53, 69, 96, 50, 90, 90, 88, 59, 36, 1, 0, 1, 56, 1, 0, 1, 1, 1, 1}},
    {0x7a69u, /* again */ {187, 168, 116, 2, 126, 154, 11, 2, 60, 79, 5, 11, 1, 1, 1, 58, 4, 0, 1, 1, 0, 1}},
};
// Phase dice (47), colour dice (49), density dice (50): three phases, three shift and amplitude pairs, the
// density.
struct ColourDiceCase {
    uint32_t seed;
    int32_t values[10];
};
// Per seed: the three phases, then a shift and amplitude pair per channel, then the density.
// Channel ch has its pair at 3 + 2ch and 4 + 2ch.
const ColourDiceCase kColourDice[] = {
    {0x1u, {-98, 30, 39, 20, 80, 74, 26, -58, 42, 21}},
    {0x2u, {-98, -66, -12, -50, 50, 43, 57, 15, 85, 24}},
    {0x4du, {-82, -98, -84, 78, 22, 41, 59, 66, 34, 16}},
    {0x3039u, {73, -24, 2, 8, 92, 82, 18, 81, 19, 18}},
    {0xdeadbeefu, {22, -67, 46, -79, 21, 95, 5, 72, 28, 11}},
    {0x7a69u, {-96, 11, -44, -48, 52, -32, 68, -5, 95, 18}},
};

TEST(PatternButtons, DrawsAsTheIndependentModelForSeveralSeeds) {
    // Seeds once per pair of entries, so the second press continues the same sequence of draws.
    for (size_t i = 0; i < std::size(kPatternDice); i += 2) {
        SCOPED_TRACE(kPatternDice[i].seed);
        ShellFixture f;
        SetFilterDefaults(&f.globals);
        int32_t* w = f.parameters.words;
        CrtSeed(kPatternDice[i].seed);
        for (size_t press = 0; press < 2; ++press) {
            ASSERT_TRUE(ApplyPatternButton(w, kButtonPatternDice));
            for (size_t k = 0; k < 22; ++k) EXPECT_EQ(w[kDiceWords[k]], kPatternDice[i + press].words[k]) << kDiceWords[k];
        }
    }
    for (const ColourDiceCase& c : kColourDice) {
        SCOPED_TRACE(c.seed);
        // Starts from all-zero words, not the defaults.
        int32_t w[kParameterWords] = {};
        CrtSeed(c.seed);
        ApplyPatternButton(w, kButtonPhaseDice);
        ApplyPatternButton(w, kButtonColourDice);
        ApplyPatternButton(w, kButtonDensityDice);
        for (int32_t ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(w[PatternPhaseWord(ch)], c.values[ch]);
            EXPECT_EQ(w[PatternShiftWord(ch)], c.values[3 + 2 * ch]);
            EXPECT_EQ(w[PatternAmplitudeWord(ch)], c.values[4 + 2 * ch]);
        }
        EXPECT_EQ(w[129], c.values[9]);
    }
}

TEST(PatternButtons, DrawsReachEveryStateTheirRowsAllowAndNoMore) {
    // Over many presses every draw stays inside its word's row, and the signed and Boolean draws reach
    // both sides.
    ShellFixture f;
    SetFilterDefaults(&f.globals);
    int32_t* w = f.parameters.words;
    bool negativePhase = false, negativeShift = false, invertOff[3] = {}, invertOn[3] = {};
    int32_t lowestAmount = 1000, highestAmount = 0, highestDensity = 0;
    for (uint32_t seed = 1; seed <= 2000; ++seed) {
        CrtSeed(seed);
        const int32_t zoomBefore = w[130];
        for (uint16_t id : {kButtonPatternDice, kButtonPhaseDice, kButtonColourDice, kButtonDensityDice})
            ASSERT_TRUE(ApplyPatternButton(w, id));
        for (const ParameterRow& row : kPatternParameters)
            ASSERT_TRUE(w[row.word] >= row.minimum && w[row.word] <= row.maximum) << row.termName << " " << w[row.word];
        // The zoom either moves by at most 4 or is drawn anew within 40..80.
        ASSERT_TRUE(std::abs(w[130] - zoomBefore) <= 4 || (w[130] >= 40 && w[130] <= 80));
        for (int32_t c = 0; c < 3; ++c) {
            negativePhase |= w[PatternPhaseWord(c)] < 0;
            negativeShift |= w[PatternShiftWord(c)] < 0;
            // A shift and its amplitude always add to 100 in magnitude; seed 1's -58 and 42 do.
            ASSERT_EQ(std::abs(w[PatternShiftWord(c)]) + w[PatternAmplitudeWord(c)], 100);
            invertOff[c] |= w[109 + c] == 0;
            invertOn[c] |= w[109 + c] == 1;
        }
        for (int32_t word = 103; word <= 108; ++word) {
            lowestAmount = std::min(lowestAmount, w[word]);
            highestAmount = std::max(highestAmount, w[word]);
        }
        highestDensity = std::max(highestDensity, w[129]);
    }
    EXPECT_TRUE(negativePhase);
    EXPECT_TRUE(negativeShift);
    for (int32_t c = 0; c < 3; ++c) EXPECT_TRUE(invertOff[c] && invertOn[c]) << c;
    EXPECT_LT(lowestAmount, 10);
    EXPECT_GT(highestAmount, 190);
    // Over 2000 seeds the density draw reaches 25 and never exceeds it.
    EXPECT_EQ(highestDensity, 25);
}

TEST(PatternButtons, ResetsAndOtherIds) {
    int32_t w[kParameterWords];
    // Each word holds a distinct value, 7 + i, so any write shows.
    for (int32_t i = 0; i < kParameterWords; ++i) w[i] = 7 + i;
    int32_t before[kParameterWords];
    std::memcpy(before, w, sizeof w);
    // Ids that are not buttons return false and leave every word as it was.
    for (uint16_t id : {0, 3, 6, 8, 46, 51, 70, 80, 115, 2000}) {
        EXPECT_FALSE(ApplyPatternButton(w, id)) << id;
        EXPECT_EQ(std::memcmp(w, before, sizeof w), 0) << id;
    }
    EXPECT_TRUE(ApplyPatternButton(w, kButtonPhaseReset));
    EXPECT_TRUE(ApplyPatternButton(w, kButtonColourReset));
    for (int32_t i = 0; i < kParameterWords; ++i) {
        int32_t expected = before[i];
        // The two resets set the six phase and shift words to 0 and the three amplitudes to 100;
        // every other word keeps its value.
        if (i == 116 || i == 120 || i == 124 || i == 117 || i == 121 || i == 125) expected = 0;
        if (i == 118 || i == 122 || i == 126) expected = 100;
        EXPECT_EQ(w[i], expected) << i;
    }
}

}  // namespace
}  // namespace qf
