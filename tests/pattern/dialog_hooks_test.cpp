// The pattern filter's dialog hooks as the framework reaches them: the whole control table, the layout (and
// that every painted control has room to be drawn), the strings, the lists and their commands, the controls
// float images disable, the synchronisation of the controls with the words, and the dice and reset buttons.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "filters/pattern/pattern_buttons.h"
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_dialog.h"
#include "filters/pattern/pattern_parameters.h"
#include "ground/parameters.h"
#include "tests/unit/dialog_hook_checks.h"
#include "util/random.h"

namespace qf {
namespace {

constexpr uint16_t N = kNoControlId;

using Row = test::ExpectedEntry;

// Every id of the pattern filter's dialog that has a row, as the dialog's design lists them: its own and
// those every dialog has.
std::map<int32_t, Row> ExpectedRows() {
    const std::array<int32_t, 4> none = test::kNoBitmaps, check{148, 149, 150, 151};
    const std::array<int32_t, 4> first{101, -1, -1, -1}, second{102, -1, -1, -1};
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
    return test::WithCommonDialogRows(rows);
}

TEST(PatternControlTable, AnswersEveryRowAndTheDefaultsElsewhere) {
    test::ExpectControlTable(PatternControlTable, ExpectedRows());
    // The framework sees a field as its slider's partner, and the preview well, the static 1 and the
    // percentage button as nothing of the table.
    EXPECT_EQ(GetControlKind(20), kKindEditPartner);
    EXPECT_EQ(GetControlKind(15), kKindSlider);
    for (int32_t id : {1, 5, 12}) EXPECT_EQ(GetControlKind(id), kKindNone) << id;
}

TEST(PatternLayout, PlacesEveryItem) {
    const test::LayoutCase cases[] = {
        {0, {0, 0, 834, 740}},      {3, {757, 692, 819, 723}},   {12, {617, 499, 652, 517}},
        {151, {0, 0, 0, 0}},        {-1, {0, 0, 0, 0}},          {5, {324, 0, 813, 491}},
        {80, {221, 562, 238, 578}}, {121, {307, 495, 319, 507}}, {4, {0, 0, 0, 0}},
        {145, {423, 518, 435, 530}}, {150, {798, 499, 814, 515}}, {77, {76, 529, 146, 545}},
    };
    test::ExpectLayout(LayoutPatternDialogControls, cases);
}

TEST(PatternLayout, EveryControlOfTheTableFitsItsItem) {
    test::ExpectPaintedControlsFit(PatternControlTable, LayoutPatternDialogControls, 0);
}

TEST(PatternDialogStrings, LabelsNameAndPlaceholders) {
    const struct { int32_t number; const char* text; } cases[] = {
        {1, "E"},         {3, "Mixer 1"}, {13, "Sharpness"}, {16, "Hues"},      {17, "Color"},
        {22, "Smooth"},   {29, "Quentrel"}, {30, "Quentrel"}, {33, "random settings"},
        {0, "-undef string-"}, {45, "-undef string-"}, {-7, "-undef string-"},
    };
    for (const auto& c : cases) EXPECT_STREQ(PatternDialogString(c.number), c.text) << c.number;
    // Every label the table names has a text of its own.
    for (int32_t id = 0; id < kControlCount; ++id) {
        ControlTableEntry e;
        PatternControlTable(int16_t(id), &e);
        if (e.kind == kKindLabel && e.label > 0) {
            EXPECT_NE(std::string(PatternDialogString(e.label)).find("String"), 0u);
        }
    }
}

class PatternDialogHooks : public test::DialogHookTest {
protected:
    void SetUp() override { Start(SetFilterDefaults); }
};

TEST_F(PatternDialogHooks, ListsTakeCommandsFrom2000GlueFirst) {
    for (int32_t pass = 0; pass < 2; ++pass) {  // a second fill starts again at 2000
        FillPatternParameterLists(nullptr, &f.globals);
        const struct { int32_t command, control, value; } cases[] = {
            {2000, 9, 1}, {2061, 9, 62}, {2062, 77, 1}, {2065, 77, 4},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            EXPECT_EQ(PopupCommandToControl(nullptr, c.command), c.control);
            EXPECT_EQ(GetCachedValue(nullptr, c.control), c.value);
        }
        EXPECT_EQ(AppendPopupItem(1, 1), 2066);  // 66 items were recorded
    }
    // The item "5" of the symmetry list is symmetry 4.
    PopupCommandToControl(nullptr, 2065);
    ControlsToParameters(nullptr, &f.globals);
    EXPECT_EQ(W(kWordPatternSymmetry), 4);
}

TEST_F(PatternDialogHooks, FloatImagesDisableTheGlueControls) {
    ExpectOffOnFloatOnly(DisablePatternDeepImageControls, {9, 53, 80}, {77});
}

TEST_F(PatternDialogHooks, WordsGoIntoTheTablesAndBackWithoutAWindow) {
    // The words of the lists and check boxes; the sliders' values live in their fields, which only a window
    // has (the win32 tests hold them).
    W(kWordPatternSymmetry) = 4;
    W(kWordGlueMode) = 62;
    for (int32_t word : {109, 110, 111, 112, 114, 131, 50}) W(word) = word % 2;
    for (int32_t word : {115, 116, 117, 118, 127, 128}) W(word) = -3000 - word;  // no control shows them
    const FilterParameters before = f.parameters;
    ParametersToControls(&f.globals, nullptr);
    EXPECT_EQ(GetCachedValue(nullptr, 77), 4);
    EXPECT_EQ(GetCachedValue(nullptr, 9), 62);
    for (int32_t word : {52, 132, 109, 110, 111, 112, 114, 131, 50}) W(word) = -1;
    ControlsToParameters(nullptr, &f.globals);
    for (int32_t word : {52, 132, 109, 110, 111, 112, 114, 131, 50, 115, 116, 117, 118, 127, 128})
        EXPECT_EQ(W(word), before.words[word]) << word;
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
