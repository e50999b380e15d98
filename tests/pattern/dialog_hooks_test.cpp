// The pattern filter's dialog hooks: its case of the dialog-hook suite (the rows its design lists, its places,
// lists, the controls float images disable, the words its controls show), its strings, its symmetry list, and
// the dice and reset buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialog/controls.h"
#include "filters/pattern/pattern_buttons.h"
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_dialog.h"
#include "filters/pattern/pattern_parameters.h"
#include "ground/parameters.h"
#include "tests/unit/dialog_hooks_suite.h"
#include "util/random.h"

namespace qf {
namespace {

constexpr uint16_t N = kNoControlId;

using Row = test::ExpectedEntry;
using test::DialogHooks;

// Every id of the pattern filter's own controls that has a row, as the dialog's design lists them.
std::map<int32_t, Row> OwnRows() {
    const std::array<int32_t, 4> none = test::kNoBitmaps, check = test::kCheckBoxBitmaps;
    const std::array<int32_t, 4> first = test::TrackBitmap(101), second = test::TrackBitmap(102);
    auto icon = test::IconBitmap;
    auto label = [&](int32_t number, int32_t alignment) { return Row{1, N, N, none, number, alignment, 100}; };
    auto button = [&](int32_t id, int32_t art) { return Row{7, uint16_t(id), N, icon(art), 0, 0, 100}; };
    auto box = [&](int32_t id) { return Row{3, uint16_t(id), N, check, 0, 0, 100}; };
    // A slider and its field answer alike: main id, field, track, label number, range.
    auto slider = [&](int32_t main, int32_t edit, bool onFirst, int32_t minimum, int32_t maximum) {
        return Row{0, uint16_t(main), uint16_t(edit), onFirst ? first : second, onFirst ? -1 : 1, minimum, maximum};
    };
    std::map<int32_t, Row> rows = {
        {6, button(6, 243)},
        {7, button(7, 225)}, {8, button(8, 240)}, {9, {13, 9, N, none, 0, 0, 100}}, {10, button(10, 5)},
        {11, button(11, 169)}, {13, label(-1, 0)}, {14, label(4, 0)}, {23, label(3, 0)}, {26, label(7, 0)},
        {35, label(6, 0)}, {36, label(10, 0)}, {45, label(9, 0)}, {46, label(13, 0)}, {47, button(47, 237)},
        {48, button(48, 225)}, {49, button(49, 237)}, {50, button(50, 237)}, {51, label(16, 0)},
        {52, label(17, 0)}, {53, label(18, 0)}, {54, {18, 54, N, none, 0, 0, 100}}, {55, button(55, 235)},
        {56, box(56)}, {57, label(5, 1)}, {58, box(58)}, {59, label(14, 1)}, {60, box(60)}, {61, label(15, 1)},
        {64, label(12, 0)}, {65, box(65)}, {66, label(8, 1)}, {67, box(67)}, {68, label(11, 1)},
        {69, button(69, 237)}, {70, button(70, 242)}, {71, label(19, 0)}, {74, box(74)}, {75, label(20, 1)},
        {76, label(21, 0)}, {77, {13, 77, N, none, 0, 0, 100}}, {78, label(22, 1)}, {79, box(79)},
        {80, button(80, 231)},
    };
    const struct { int32_t main, edit; bool onFirst; int32_t minimum, maximum; } sliders[] = {
        {15, 20, true, 0, 100},  {16, 18, true, 1, 200},  {17, 19, true, 0, 100},  {22, 21, true, 1, 200},
        {25, 24, false, 0, 100}, {27, 32, false, 0, 100}, {28, 30, false, 1, 200}, {29, 31, false, 0, 100},
        {34, 33, false, 1, 200}, {37, 42, true, 0, 100},  {38, 40, true, 1, 200},  {39, 41, true, 0, 100},
        {44, 43, true, 1, 200},  {63, 62, false, 0, 100}, {72, 73, false, 0, 100},
    };
    for (const auto& s : sliders)
        rows[s.main] = rows[s.edit] = slider(s.main, s.edit, s.onFirst, s.minimum, s.maximum);
    return rows;
}

test::DialogHooksCase QuentrelCase() {
    std::vector<test::WordValueCase> switches;
    for (int16_t word : {109, 110, 111, 112, 114, 131, 50}) switches.push_back({word, word % 2});
    switches.push_back({kWordPatternSymmetry, 4});
    switches.push_back({kWordGlueMode, 62});
    std::vector<test::WordValueCase> colours;  // no control shows them
    for (int16_t word : {115, 116, 117, 118, 127, 128}) colours.push_back({word, -3000 - word});
    return {
        .plugin = "Quentrel",
        .ownRows = OwnRows(),
        // A field is its slider's partner; the preview well, the static 1 and the percentage button are nothing
        // of the table.
        .slidersAndFields = {{15, 20}, {22, 21}},
        .withoutEntry = {1, 5, 12},
        .places =
            {
                {0, {0, 0, 834, 740}},      {3, {757, 692, 819, 723}},   {12, {617, 499, 652, 517}},
                {151, {0, 0, 0, 0}},        {-1, {0, 0, 0, 0}},          {5, {324, 0, 813, 491}},
                {80, {221, 562, 238, 578}}, {121, {307, 495, 319, 507}}, {4, {0, 0, 0, 0}},
                {145, {423, 518, 435, 530}}, {150, {798, 499, 814, 515}}, {77, {76, 529, 146, 545}},
            },
        .listItems = {{2000, 9, 1}, {2061, 9, 62}, {2062, 77, 1}, {2065, 77, 4}},
        .listItemCount = 66,
        .offOnFloat = {9, 53, 80},
        .keptOnFloat = {77},
        // The words of the lists and check boxes; the sliders' values live in their fields, which only a window
        // has (the win32 tests hold them).
        .shownWords = switches,
        .shownValues = {{77, 4}, {9, 62}},
        .untouchedWords = colours,
        .sliderReads = {{kWordPatternFirstAmountC, 1}, {kWordPatternFirstMixer, 0}},
    };
}

INSTANTIATE_TEST_SUITE_P(Quentrel, DialogHooks, ::testing::Values(QuentrelCase()), test::CaseName);

TEST(PatternDialogStrings, LabelsNameAndPlaceholders) {
    const struct { int32_t number; const char* text; } cases[] = {
        {1, "E"},         {3, "Mixer 1"}, {13, "Sharpness"}, {16, "Hues"},      {17, "Color"},
        {22, "Smooth"},   {29, "Quentrel"}, {30, "Quentrel"}, {33, "random settings"},
        {0, "-undef string-"}, {45, "-undef string-"}, {-7, "-undef string-"},
    };
    for (const auto& c : cases) EXPECT_STREQ(PatternDialogString(c.number), c.text) << c.number;
    // Every label the table names has a text of its own.
    for (int32_t id = 0; id < kControlCount; ++id) {
        const ControlTableEntry e = ControlEntry(id);
        if (e.kind == kKindLabel && e.label > 0) {
            EXPECT_NE(std::string(PatternDialogString(e.label)).find("String"), 0u);
        }
    }
}

using PatternDialogHooks = test::DialogHookTest;

TEST_F(PatternDialogHooks, TheSymmetryListsLastItemIsSymmetryFour) {
    FillPatternParameterLists(nullptr, &f.globals);
    // The item "5" of the symmetry list is symmetry 4.
    PopupCommandToControl(nullptr, 2065);
    ControlsToParameters(nullptr, &f.globals);
    EXPECT_EQ(W(kWordPatternSymmetry), 4);
}

TEST_F(PatternDialogHooks, DiceAndResetsAreShownAsRandomSettings) {
    const uint16_t buttons[] = {kButtonColourReset, kButtonPhaseDice, kButtonPhaseReset, kButtonColourDice,
                                kButtonDensityDice, kButtonPatternDice};
    for (uint16_t id : buttons) {
        SCOPED_TRACE(id);
        SetFilterDefaults(&f.globals);
        std::strcpy(Parameters(&f.globals)->settingsName, "mine.q1r");
        // The words the button gives, drawn from the same numbers.
        CrtSeed(uint32_t(id));
        std::vector<int32_t> expected(f.parameters.words, f.parameters.words + kParameterWords);
        ASSERT_TRUE(ApplyPatternButton(expected.data(), id));
        CrtSeed(uint32_t(id));
        uint8_t changed = 0;
        HandlePatternButtons(&f.globals, nullptr, id, &changed);
        EXPECT_EQ(changed, 1);
        EXPECT_EQ(std::vector<int32_t>(f.parameters.words, f.parameters.words + kParameterWords), expected);
        EXPECT_STREQ(Parameters(&f.globals)->settingsName, "random settings.q1r");
        // The controls show the new words.
        EXPECT_EQ(GetCachedValue(nullptr, 77), W(kWordPatternSymmetry));
        EXPECT_EQ(GetCachedValue(nullptr, 9), W(kWordGlueMode));
    }
    // Any other id changes nothing.
    SetFilterDefaults(&f.globals);
    std::strcpy(Parameters(&f.globals)->settingsName, "mine.q1r");
    const FilterParameters before = f.parameters;
    for (uint16_t id : {uint16_t(2), uint16_t(3), uint16_t(69 + 1), uint16_t(115), uint16_t(150)}) {
        uint8_t changed = 0;
        HandlePatternButtons(&f.globals, nullptr, id, &changed);
        EXPECT_EQ(changed, 0) << id;
    }
    EXPECT_EQ(std::memcmp(&before, &f.parameters, sizeof before), 0);
}

}  // namespace
}  // namespace qf
