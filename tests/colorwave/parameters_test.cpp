// The colour-wave filter's words: defaults, scripting through the test host, the settings stream, snapshots,
// keywords, the linked-slider rules and the dice and reset buttons.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "filters/colorwave/colorwave_parameters.h"
#include "filters/colorwave/colorwave_rules.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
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

// Compares all kParameterWords words after SetFilterDefaults, so the defaults must set exactly
// their own words and leave every other word alone.
TEST(ColorWaveDefaults, EveryWordOfTheFilterAndNothingElse) {
    ShellFixture f;
    // 0x5A in every byte makes each untouched word read 0x5A5A5A5A, a value no default takes, so a
    // stray write anywhere shows up in the final comparison.
    std::memset(&f.parameters, 0x5A, sizeof f.parameters);
    SetFilterDefaults(&f.globals);
    std::vector<int32_t> expected(kParameterWords, 0x5A5A5A5A);
    // Channel c has four consecutive words starting at 81 + 4c, so red is 81..84, green 85..88 and
    // blue 89..92; its tracking words sit at 95 + c and 98 + c.
    for (int32_t c = 0; c < 3; ++c) {
        expected[size_t(81 + 4 * c)] = 1;    // cycles
        expected[size_t(82 + 4 * c)] = 0;    // phase
        expected[size_t(83 + 4 * c)] = 0;    // shift
        expected[size_t(84 + 4 * c)] = 100;  // amplitude
        expected[size_t(95 + c)] = 0;        // previous shift
        expected[size_t(98 + c)] = 100;      // previous amplitude
    }
    expected[93] = expected[94] = 1;  // density and previous density
    expected[101] = expected[102] = 0;  // the four 16-bit fields behind [100]
    // Word 52 holds the glue mode; 1 is its default, the mode for which the keyword test expects
    // no keyword.
    expected[52] = 1;
    // The message names the failing word, since the loop covers every word, untouched ones
    // included.
    for (int32_t w = 0; w < kParameterWords; ++w) EXPECT_EQ(f.parameters.words[w], expected[size_t(w)]) << "word " << w;
}

// --- Scripting through the test host, with this plug-in's own hooks. ---

class ColorWaveScripting : public test::ScriptedRunTest {};

// The array-reference parameter accepts only a literal of four characters plus its terminator, so
// a key of the wrong length does not compile.
host::DescriptorItem Int(const char (&key)[5], int32_t v) { return host::IntegerItem(FourCC(key), v); }
// The glue travels as an enumerated item with key GLUE, type GLty and a code whose digits are the
// mode: GL44 replays as word 52 = 44, and mode 1 is recorded as GL01.
host::DescriptorItem Glue(const char (&code)[5]) {
    return host::EnumeratedItem(FourCC("GLUE"), FourCC("GLty"), FourCC(code));
}

TEST_F(ColorWaveScripting, RecordedKeysOverTheDefaultsAsRecorded) {
    // Only the density: the cycles keep 1, since only the dialog copies the density into them.
    std::vector<int32_t> w = Run(host::Descriptor{Int("0012", 7)});
    // Keys 0000..0012 map to words 81..93, so key 0012 lands on word 93, the density.
    EXPECT_EQ(w[93], 7);
    // Words 81, 85 and 89 are the red, green and blue cycles.
    for (int32_t word : {81, 85, 89}) EXPECT_EQ(w[size_t(word)], 1) << word;
    EXPECT_EQ(w[84], 100);
    // The previous density, word 94, is not set from the script either.
    EXPECT_EQ(w[94], 1);
    // Values outside the sliders stay as recorded; other keys are passed over.
    w = Run(host::Descriptor{Int("0002", 99), Int("0003", 100), Int("0009", -250), Int("ZZZZ", 5)});
    EXPECT_EQ(w[83], 99);
    EXPECT_EQ(w[84], 100);
    EXPECT_EQ(w[90], -250);
    // The density is back to 1, so the first run's 7 did not carry into this run.
    EXPECT_EQ(w[93], 1);
}

// An item that cannot be read keeps the word, so what Finish records always replays: an unknown glue code, or
// an item of another type than its key's.
TEST_F(ColorWaveScripting, UnreadableItemsKeepTheirWordsAndTheRecordingReplays) {
    // Four failing cases: glue codes GL63 and GL00, which lie beyond the 1..62 the dice draw from;
    // the GLUE key carried as an integer; and key 0000 carried as an enumeration, followed by
    // GL63.
    const host::Descriptor unreadable[] = {
        {Glue("GL63"), Int("0000", 4)},
        {Glue("GL00"), Int("0000", 4)},
        {Int("GLUE", 12), Int("0000", 4)},
        {host::EnumeratedItem(FourCC("0000"), FourCC("GLty"), FourCC("GL07")), Glue("GL63")},
    };
    for (const host::Descriptor& d : unreadable) {
        // The trace names the first item's key and type, so a failure shows which case it was.
        SCOPED_TRACE(host::FourCCText(d[0].key) + " " + host::FourCCText(d[0].type));
        const std::vector<int32_t> w = Run(d);
        EXPECT_EQ(w[52], 1);
        // Key 0000 reaches word 81 only when its item is an integer, as in the first three cases;
        // in the last, d[1] is the enumerated glue item, so word 81 keeps the default 1.
        EXPECT_EQ(w[81], d[1].type == FourCC("long") ? 4 : 1);
        ASSERT_TRUE(host.recordedDescriptor.has_value());
        const host::Descriptor recorded = *host.recordedDescriptor;
        // The recording carries the glue that was kept, mode 1 as GL01, rather than the unreadable
        // code, so replaying it cannot hit the same failure.
        EXPECT_EQ(recorded.back().enumValue, FourCC("GL01"));
        // Replaying the recording must give the same words 81..93 and the same glue as the run
        // that made it.
        const std::vector<int32_t> replayed = Run(recorded);
        for (int32_t word = 81; word <= 93; ++word) EXPECT_EQ(replayed[size_t(word)], w[size_t(word)]) << word;
        EXPECT_EQ(replayed[52], 1);
    }
}

TEST_F(ColorWaveScripting, FinishRecordsThirteenIntegersAndTheGlueAndReplays) {
    // The values include -100, -99, 0, 1, 99 and 100, and 99 beside 100 breaks the linked sum, so
    // any clamping or rule applied on record or replay would show as a mismatch.
    const int32_t values[13] = {25, -100, -99, 1, 0, 100, 99, 100, 3, 17, -42, 58, 9};
    host::Descriptor chosen;
    for (int32_t i = 0; i < 13; ++i) {
        char key[5];
        // %04d of 0..12 gives the keys 0000..0012, the keys Finish records for words 81..93.
        std::snprintf(key, sizeof key, "%04d", int(i));
        // FourCC takes a char array of five, so the snprintf buffer is reinterpreted as one.
        chosen.push_back(host::IntegerItem(FourCC(*reinterpret_cast<const char(*)[5]>(key)), values[i]));
    }
    chosen.push_back(Glue("GL44"));
    const std::vector<int32_t> w = Run(chosen);
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    const host::Descriptor recorded = *host.recordedDescriptor;
    // Thirteen integer items, then the glue item: 14 in all.
    ASSERT_EQ(recorded.size(), 14u);
    for (int32_t i = 0; i < 13; ++i) {
        EXPECT_EQ(recorded[size_t(i)].key, chosen[size_t(i)].key) << i;
        EXPECT_EQ(recorded[size_t(i)].type, FourCC("long")) << i;
        EXPECT_EQ(recorded[size_t(i)].integer, values[i]) << i;
        EXPECT_EQ(w[size_t(81 + i)], values[i]) << i;
    }
    EXPECT_EQ(recorded[13].key, FourCC("GLUE"));
    EXPECT_EQ(recorded[13].enumType, FourCC("GLty"));
    EXPECT_EQ(recorded[13].enumValue, FourCC("GL44"));
    // The recording replays to the same words.
    Run(host::Descriptor{});
    const std::vector<int32_t> replayed = Run(recorded);
    for (int32_t word = 81; word <= 93; ++word) EXPECT_EQ(replayed[size_t(word)], w[size_t(word)]) << word;
    // GL44 is read back as glue mode 44.
    EXPECT_EQ(replayed[52], 44);
}

TEST(ColorWaveWriting, WithoutAFileNothingGoesToAStreamAndTheAnswerIsSuccess) {
    ShellFixture f;
    SetFilterDefaults(&f.globals);
    // Word 33 is zeroed so that any write to it by the call would show in the check that follows.
    f.parameters.words[33] = 0;
    EXPECT_EQ(WriteFilterSettings(&f.globals, kInvalidFile), kResultOk);
    EXPECT_EQ(f.parameters.words[33], 0) << "no stream word passed the scratch word";
}

// --- The settings stream. ---

class ColorWaveSettings : public test::SettingsStreamTest {
protected:
    void SetUp() override { Start(200, 40, 90); }
};

TEST_F(ColorWaveSettings, StreamBytesAndRoundTrip) {
    int32_t* w = shell.parameters.words;
    // Thirteen values go to words 81..93, and the fourteenth goes to the glue word 52.
    const int32_t values[14] = {25, -100, -99, 1, 0, 100, 99, 100, 3, 17, -42, 58, 9, 62};
    for (int32_t i = 0; i < 13; ++i) w[81 + i] = values[i];
    w[52] = values[13];
    const std::vector<uint8_t> bytes = Save("chosen.q3t");
    // The file must be longer than the 64-byte head plus the 16-byte thumbnail header.
    ASSERT_GT(bytes.size(), 64u + 16u);
    // The version, the thirteen words, the glue and the legacy-thumbnail flag: 64 bytes; no constant word 1.
    const uint8_t head[64] = {
        0, 0, 0, 200,  0, 0, 0, 25,  0xFF, 0xFF, 0xFF, 0x9C,  0xFF, 0xFF, 0xFF, 0x9D,  0, 0, 0, 1,  0, 0, 0, 0,
        0, 0, 0, 100,  0, 0, 0, 99,  0, 0, 0, 100,  0, 0, 0, 3,  0, 0, 0, 17,  0xFF, 0xFF, 0xFF, 0xD6,
        0, 0, 0, 58,  0, 0, 0, 9,  0, 0, 0, 62,  0, 0, 0, 0,
    };
    // Every word is big-endian, and negatives are in two's complement: -100, -99 and -42 appear as
    // FF FF FF 9C, 9D and D6. The sixteenth word, the legacy-thumbnail flag, is 0.
    EXPECT_EQ(std::memcmp(bytes.data(), head, 64), 0);
    // A thumbnail block of version 1 and 128 x 128 follows, and nothing after it.
    EXPECT_EQ(WordAt(bytes, 16), 1);
    EXPECT_EQ(WordAt(bytes, 17), 128);
    EXPECT_EQ(WordAt(bytes, 18), 128);
    // Word 19 is the length of the thumbnail data: the 64-byte head and the 16-byte thumbnail
    // header make 80 bytes, and the file ends exactly after that many more.
    EXPECT_EQ(size_t(WordAt(bytes, 19)) + 80u, bytes.size());

    // Mode 1: the thumbnail alone; every word stays.
    SetFilterDefaults(g);
    // Words 94..100 get marks that no load writes, so both loads can be checked for leaving them.
    for (int32_t word = 94; word <= 100; ++word) w[word] = 1000 + word;
    ExpectThumbnailAloneRead("chosen.q3t");
    uint8_t read = 0;
    // Mode 0: the words come back exactly; the tracking words stay.
    EXPECT_EQ(Load("chosen.q3t", 0, &read), kResultOk);
    for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(w[81 + i], values[i]) << i;
    EXPECT_EQ(w[52], 62);
    for (int32_t word = 94; word <= 100; ++word) EXPECT_EQ(w[word], 1000 + word) << word;
}

TEST_F(ColorWaveSettings, SavedAndLoadedThroughTheCommands) {
    int32_t* w = shell.parameters.words;
    const int32_t values[14] = {7, 12, -45, 55, 0, -100, 99, 1, 25, 100, 0, 100, 7, 17};
    for (int32_t i = 0; i < 13; ++i) w[81 + i] = values[i];
    w[52] = values[13];
    const FileSpec file = In("dusk.q3t");
    ASSERT_EQ(SaveSettingsAs(g, file.path), kResultOk);
    // Saving under a path also stores that file's name in the parameters.
    EXPECT_STREQ(shell.parameters.settingsName, "dusk.q3t");
    // Another plug-in's file is refused; this one's comes back word for word over the defaults.
    SetFilterDefaults(g);
    // The file is an empty one with the .q4t extension; w[81] still being 1 shows the refusal left
    // the defaults untouched.
    const FileSpec foreign = MakeFile("dusk.q4t", "", 0);
    EXPECT_EQ(LoadSettingsFrom(g, foreign.path), kResultForeignSettings);
    EXPECT_EQ(w[81], 1);
    ASSERT_EQ(LoadSettingsFrom(g, file.path), kResultOk);
    for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(w[81 + i], values[i]) << i;
    EXPECT_EQ(w[52], 17);
    EXPECT_EQ(w[94], 1);  // the tracking words are the defaults'
    EXPECT_EQ(w[95], 0);
    EXPECT_EQ(w[98], 100);
}

TEST_F(ColorWaveSettings, OlderVersionsMissingFilesAndShortFiles) {
    // Version 199: the words and the flag, then no thumbnail block is looked for.
    std::vector<uint8_t> bytes = Save("new.q3t");
    bytes.resize(64);
    // Byte 3 is the low byte of the big-endian version word, so this marks the file as version
    // 199.
    bytes[3] = 199;
    // Stream word 1 is parameter word 81, so stream word 6 is word 86, the green phase; its low
    // byte becomes 77.
    bytes[4 * 6 + 3] = 77;  // green phase
    MakeFile("old.q3t", bytes.data(), int32_t(bytes.size()));
    // read starts at 9, so the check can show that Load writes 0 when it reads no thumbnail.
    uint8_t read = 9;
    EXPECT_EQ(Load("old.q3t", 0, &read), kResultOk);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(shell.parameters.words[86], 77);

    // A file that cannot be opened changes nothing.
    ExpectRefused("missing.q3t", kResultFileNotOpened);

    // A file that ends early, or one of version 200 without its thumbnail block, is damaged: nothing changes.
    const uint8_t cut[] = {0, 0, 0, 200, 0, 0, 0, 12, 0, 0, 0, 40};
    MakeFile("cut.q3t", cut, sizeof cut);
    // This sets version 200 back on the 64 bytes alone, so the thumbnail block that version
    // expects is missing.
    bytes[3] = 200;
    MakeFile("unended.q3t", bytes.data(), int32_t(bytes.size()));
    for (const char* name : {"cut.q3t", "unended.q3t"}) ExpectRefused(name, kResultDamagedSettings);
}

// --- Snapshots and keywords. ---

TEST(ColorWaveSnapshot, ThereAndBackCopiesTheNameAndTheWordsOnly) {
    ShellFixture f;
    // Each word gets its own value, 5000 + w, so every copied or kept word can be traced to its
    // source.
    for (int32_t w = 0; w < kParameterWords; ++w) f.parameters.words[w] = 5000 + w;
    std::strcpy(f.parameters.settingsName, "dusk.q3t");
    FilterParameters snapshot{};
    // Direction 0 copies the parameters into the snapshot: the name, words 81..93 and word 52.
    CopyFilterSnapshot(&snapshot, &f.globals, 0);
    EXPECT_STREQ(snapshot.settingsName, "dusk.q3t");
    for (int32_t w = 81; w <= 93; ++w) EXPECT_EQ(snapshot.words[w], 5000 + w) << w;
    EXPECT_EQ(snapshot.words[52], 5052);
    // Word 94 is not copied; the snapshot keeps the zero it got from value-initialisation.
    EXPECT_EQ(snapshot.words[94], 0);
    EXPECT_EQ(f.parameters.words[94], 5093);  // the previous density follows the density

    // The snapshot gets new values, plus marks on words 94..100 that must not come back.
    for (int32_t w = 81; w <= 93; ++w) snapshot.words[w] = -w;
    snapshot.words[52] = 7;
    for (int32_t w = 94; w <= 100; ++w) snapshot.words[w] = 1;
    std::strcpy(snapshot.settingsName, "dawn.q3t");
    // Direction 1 copies the snapshot back into the parameters.
    CopyFilterSnapshot(&snapshot, &f.globals, 1);
    EXPECT_STREQ(f.parameters.settingsName, "dawn.q3t");
    for (int32_t w = 0; w < kParameterWords; ++w) {
        int32_t expected = 5000 + w;
        if (w >= 81 && w <= 93) expected = -w;
        if (w == 52) expected = 7;
        // Word 94 takes the copied density, -93, and not the snapshot's mark of 1.
        if (w == 94) expected = -93;
        EXPECT_EQ(f.parameters.words[w], expected) << w;
    }
}

TEST(ColorWaveKeywords, TheGlueNameUnlessNormal) {
    // Glue 9 gives the keyword multiply; the default 1 gives none, and so do 0 and 63, which lie
    // outside the 1..62 the dice draw from.
    const struct { int32_t glue; std::vector<const char*> keywords; } cases[] = {
        {1, {}}, {9, {"multiply"}}, {0, {}}, {63, {}},
    };
    for (const auto& c : cases) {
        ShellFixture f;
        f.parameters.words[52] = c.glue;
        // The writer starts zeroed, so keywordCount counts only what this call appends.
        IptcWriter writer{};
        AppendFilterKeywords(&writer, &f.globals);
        ASSERT_EQ(writer.keywordCount, int32_t(c.keywords.size())) << c.glue;
        for (size_t i = 0; i < c.keywords.size(); ++i) EXPECT_STREQ(writer.keywords[i], c.keywords[i]);
    }
}

// --- The linked sliders. ---

struct Channel {
    // One channel's shift and amplitude, with the values they had at the last pass of the rules;
    // the rules compare the two pairs to tell which slider moved.
    int32_t shift, amplitude, previousShift, previousAmplitude;
};

TEST(ColorWaveLinkedRules, ControlsThatRunThem) {
    // Only these ids run the linked rules; their neighbours and the extremes 0 and 65535 do not.
    for (uint16_t id : {16, 28, 38, 22, 34, 44, 25}) EXPECT_TRUE(IsColorWaveLinkedControl(id)) << id;
    for (uint16_t id : {15, 17, 18, 21, 24, 27, 37, 9, 4, 0, 65535}) EXPECT_FALSE(IsColorWaveLinkedControl(id)) << id;
}

TEST(ColorWaveLinkedRules, StatedCases) {
    // Each case gives the density pair, the red channel before and after the rules, the red cycles
    // afterwards, and which red slider the rules had to move.
    const struct {
        const char* what;
        int32_t density, previousDensity;
        Channel before, after;
        int32_t cycles;  // the red cycles afterwards
        bool movedShift, movedAmplitude;
    } cases[] = {
        {"density 9 sets the cycles", 9, 1, {0, 100, 0, 100}, {0, 100, 0, 100}, 9, false, false},
        {"a cycles drag leaves the density", 9, 9, {0, 100, 0, 100}, {0, 100, 0, 100}, 4, false, false},
        {"shift 30 over amplitude 100", 1, 1, {30, 100, 0, 100}, {30, 70, 30, 70}, 4, false, true},
        {"then amplitude 90", 1, 1, {30, 90, 30, 70}, {10, 90, 10, 90}, 4, true, false},
        {"shift -60 over amplitude 80", 1, 1, {-60, 80, 0, 80}, {-60, 40, -60, 40}, 4, false, true},
        {"amplitude 90 under shift -30", 1, 1, {-30, 90, -30, 70}, {-10, 90, -10, 90}, 4, true, false},
        {"a shift that fits moves nothing", 1, 1, {-20, 80, 5, 80}, {-20, 80, -20, 80}, 4, false, false},
        {"nothing new", 1, 1, {99, 100, 99, 100}, {99, 100, 99, 100}, 4, false, false},
    };
    // Third case: the shift moved from 0 to 30, so the amplitude drops to 100 - |30| = 70 and both
    // previous words take the new pair. Fourth case: the amplitude moved to 90, so the shift
    // shrinks to 100 - 90 = 10 and keeps its sign.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t w[kParameterWords] = {};
        // Red cycles start at 4, so the cycles column shows whether the density was copied over
        // them.
        w[81] = 4;
        w[93] = c.density;
        w[94] = c.previousDensity;
        w[83] = c.before.shift;
        w[84] = c.before.amplitude;
        w[95] = c.before.previousShift;
        w[98] = c.before.previousAmplitude;
        // Green and blue sit still.
        w[87] = w[91] = w[96] = w[97] = 0;
        w[88] = w[92] = w[99] = w[100] = 100;
        const LinkedRuleChanges changes = ApplyLinkedRules(w);
        EXPECT_EQ(w[83], c.after.shift);
        EXPECT_EQ(w[84], c.after.amplitude);
        EXPECT_EQ(w[95], c.after.previousShift);
        EXPECT_EQ(w[98], c.after.previousAmplitude);
        EXPECT_EQ(w[81], c.cycles);
        // Green cycles start at 0, so they hold the density only when it changed.
        EXPECT_EQ(w[85], c.density != c.previousDensity ? c.density : 0);
        EXPECT_EQ(w[94], c.density);
        // The flags report only what the rules moved: the cycles when the density changed, and the
        // slider the user did not drag.
        EXPECT_EQ(changes.cycles, c.density != c.previousDensity);
        EXPECT_EQ(changes.shift[0], c.movedShift);
        EXPECT_EQ(changes.amplitude[0], c.movedAmplitude);
        EXPECT_FALSE(changes.shift[1] || changes.shift[2] || changes.amplitude[1] || changes.amplitude[2]);
    }
}

TEST(ColorWaveLinkedRules, EverySliderPositionStaysInRangeAndInTheByteRange) {
    // Any shift and amplitude a slider can show, after either was just changed.
    for (int32_t shift = -99; shift <= 99; ++shift) {
        for (int32_t amplitude = 1; amplitude <= 100; ++amplitude) {
            for (int32_t changed = 0; changed < 2; ++changed) {
                int32_t w[kParameterWords] = {};
                w[93] = w[94] = 1;
                for (int32_t c = 0; c < 3; ++c) {
                    w[WaveShiftWord(c)] = shift;
                    w[WaveAmplitudeWord(c)] = amplitude;
                    // A previous shift one off marks the shift as just dragged (changed 0); a
                    // previous amplitude one off marks the amplitude as just dragged (changed 1).
                    w[WavePreviousShiftWord(c)] = changed == 0 ? shift + 1 : shift;
                    w[WavePreviousAmplitudeWord(c)] = changed == 1 ? amplitude + 1 : amplitude;
                }
                ApplyLinkedRules(w);
                for (int32_t c = 0; c < 3; ++c) {
                    const int32_t s = w[WaveShiftWord(c)], a = w[WaveAmplitudeWord(c)];
                    // Every result must remain a slider position: shift in -99..99 and amplitude
                    // in 1..100.
                    ASSERT_TRUE(s >= -99 && s <= 99 && a >= 1 && a <= 100) << shift << " " << amplitude;
                    // |shift| + amplitude must be at most 100 even from starts that break the sum,
                    // such as shift 99 with amplitude 100.
                    ASSERT_LE(std::abs(s) + a, 100) << shift << " " << amplitude;
                    // The previous words are brought up to the results, so the next pass sees no
                    // change.
                    ASSERT_EQ(w[WavePreviousShiftWord(c)], s);
                    ASSERT_EQ(w[WavePreviousAmplitudeWord(c)], a);
                }
            }
        }
    }
}

// --- The dice and reset buttons. ---

// From tests/tools/colorwave_expected.py (an independent model of the C runtime's generator and the draws).
struct ButtonCase {
    // The seed CrtSeed gets before each button.
    uint32_t seed;
    // The glue drawn starting from glue 1 and starting from glue 9, each followed by the next
    // CrtRand value after the draw, which pins down how many draws the button used.
    int32_t glueFrom1, nextAfterGlueFrom1, glueFrom9, nextAfterGlueFrom9;
    int32_t phases[3], nextAfterPhases;
    // Shift and amplitude per channel; each pair in the table sums to 100.
    int32_t colors[6], nextAfterColors;  // shift and amplitude of red, green, blue
    int32_t density, nextAfterDensity;
};
const ButtonCase kButtonCases[] = {
    {1, 3, 6334, 3, 6334, {0, 56, 19}, 26500, {0, 100, 56, 44, 19, 81}, 26500, 1, 6334},
    {4, 34, 17345, 1, 27159, {0, 54, 83}, 386, {0, 100, 54, 46, 83, 17}, 386, 1, 27159},
    {42, 11, 17869, 11, 17869, {0, 1, 54}, 30056, {0, 100, 1, 99, 54, 46}, 30056, 9, 16083},
    {170, 38, 29968, 38, 29968, {1, 100, 32}, 29968, {1, 99, 99, 1, 32, 68}, 29968, 4, 25628},
    {1234, 14, 8758, 14, 8758, {12, 0, 39}, 8758, {12, 88, 0, 100, 39, 61}, 8758, 2, 23056},
    {2180, 57, 15779, 57, 15779, {21, 30, 12}, 31661, {21, 79, 30, 70, 12, 88}, 31661, 24, 31661},
    {31337, 5, 13121, 5, 13121, {12, 25, 68}, 17283, {12, 88, 25, 75, 68, 32}, 17283, 3, 17283},
};

// Every button starts from a reseeded generator and must give the model's values and leave the
// generator where the model leaves it.
TEST(ColorWaveButtons, DrawsAsTheIndependentModelForSeveralSeeds) {
    for (const ButtonCase& c : kButtonCases) {
        SCOPED_TRACE(c.seed);
        ShellFixture f;
        SetFilterDefaults(&f.globals);
        int32_t* w = f.parameters.words;

        // Reseeding before every button gives each one the same starting state the model used.
        CrtSeed(c.seed);
        ASSERT_TRUE(ApplyColorWaveButton(w, kButtonRandomGlue));
        EXPECT_EQ(w[52], c.glueFrom1);
        EXPECT_EQ(CrtRand(), c.nextAfterGlueFrom1);
        // The starting glue can change the draw: seed 4 gives 34 starting from glue 1 but 1
        // starting from glue 9, and the generator is left in a different place.
        w[52] = 9;
        CrtSeed(c.seed);
        ApplyColorWaveButton(w, kButtonRandomGlue);
        EXPECT_EQ(w[52], c.glueFrom9);
        EXPECT_EQ(CrtRand(), c.nextAfterGlueFrom9);

        CrtSeed(c.seed);
        ApplyColorWaveButton(w, kButtonRandomHues);
        for (int32_t ch = 0; ch < 3; ++ch) EXPECT_EQ(w[WavePhaseWord(ch)], c.phases[ch]) << ch;
        EXPECT_EQ(CrtRand(), c.nextAfterPhases);

        CrtSeed(c.seed);
        ApplyColorWaveButton(w, kButtonRandomColors);
        for (int32_t ch = 0; ch < 3; ++ch) {
            // Shift and previous shift come out equal, and so do amplitude and previous amplitude,
            // so the linked rules see nothing moved afterwards.
            EXPECT_EQ(w[WaveShiftWord(ch)], c.colors[2 * ch]) << ch;
            EXPECT_EQ(w[WavePreviousShiftWord(ch)], c.colors[2 * ch]) << ch;
            EXPECT_EQ(w[WaveAmplitudeWord(ch)], c.colors[2 * ch + 1]) << ch;
            EXPECT_EQ(w[WavePreviousAmplitudeWord(ch)], c.colors[2 * ch + 1]) << ch;
        }
        EXPECT_EQ(CrtRand(), c.nextAfterColors);

        CrtSeed(c.seed);
        ApplyColorWaveButton(w, kButtonRandomDensity);
        // The density is written to all three cycles words and to both the density and the
        // previous density.
        for (int32_t word : {81, 85, 89, 93, 94}) EXPECT_EQ(w[word], c.density) << word;
        EXPECT_EQ(CrtRand(), c.nextAfterDensity);
    }
}

TEST(ColorWaveButtons, DrawsStayOnTheirSliders) {
    int32_t w[kParameterWords] = {};
    // Runs 3000 seeds with the starting glue spread over 1..62; seed % 62 + 1 starts seed 62 at 1,
    // for example.
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        CrtSeed(seed);
        w[52] = int32_t(seed % 62) + 1;
        const int32_t glue = w[52];
        ApplyColorWaveButton(w, kButtonRandomGlue);
        // The glue dice never give back the glue they started from.
        ASSERT_NE(w[52], glue);
        ASSERT_TRUE(w[52] >= 1 && w[52] <= 62);
        ApplyColorWaveButton(w, kButtonRandomDensity);
        ASSERT_TRUE(w[93] >= 1 && w[93] <= 24) << w[93];
        ApplyColorWaveButton(w, kButtonRandomHues);
        ApplyColorWaveButton(w, kButtonRandomColors);
        for (int32_t c = 0; c < 3; ++c) {
            ASSERT_TRUE(w[WavePhaseWord(c)] >= 0 && w[WavePhaseWord(c)] <= 100);
            ASSERT_TRUE(w[WaveShiftWord(c)] >= 0 && w[WaveShiftWord(c)] <= 99);
            // Each drawn colour uses the whole budget: the amplitude is 100 minus the shift, as in
            // the seed-1 row's 56 and 44.
            ASSERT_EQ(w[WaveAmplitudeWord(c)], 100 - w[WaveShiftWord(c)]);
        }
    }
}

TEST(ColorWaveButtons, ResetsAndOtherIds) {
    int32_t w[kParameterWords];
    // Each word gets a distinct value, 7 + i, so any change to any word can be traced.
    for (int32_t i = 0; i < kParameterWords; ++i) w[i] = 7 + i;
    int32_t before[kParameterWords];
    std::memcpy(before, w, sizeof w);
    // Ids that are not buttons return false and leave every word as it was.
    for (uint16_t id : {0, 3, 5, 8, 46, 51, 70, 115, 2000}) {
        EXPECT_FALSE(ApplyColorWaveButton(w, id)) << id;
        EXPECT_EQ(std::memcmp(w, before, sizeof w), 0) << id;
    }
    // Together the two resets zero the phases, shifts and previous shifts and set the amplitudes
    // and previous amplitudes to 100; cycles, density, glue and every other word keep their
    // values.
    EXPECT_TRUE(ApplyColorWaveButton(w, kButtonResetHues));
    EXPECT_TRUE(ApplyColorWaveButton(w, kButtonResetColors));
    for (int32_t i = 0; i < kParameterWords; ++i) {
        int32_t expected = before[i];
        if (i == 82 || i == 86 || i == 90 || i == 83 || i == 87 || i == 91 || (i >= 95 && i <= 97)) expected = 0;
        if (i == 84 || i == 88 || i == 92 || (i >= 98 && i <= 100)) expected = 100;
        EXPECT_EQ(w[i], expected) << i;
    }
}

}  // namespace
}  // namespace qf
