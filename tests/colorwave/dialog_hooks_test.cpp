// The colour-wave filter's dialog hooks: its case of the dialog-hook suite (the rows its design lists, its
// places, the glue list, the controls float images disable, the words its controls show), its sliders' size, its
// strings, and the dice and reset buttons without a window.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "dialog/controls.h"
#include "filters/colorwave/colorwave_dialog.h"
#include "filters/colorwave/colorwave_rules.h"
#include "tests/unit/dialog_hooks_suite.h"
#include "util/random.h"

namespace qf {
namespace {

constexpr uint16_t N = kNoControlId;
using Row = test::ExpectedEntry;
using test::DialogHooks;

// Every id of the colour-wave dialog's own controls that has a row, as the dialog's design lists them.
std::map<int32_t, Row> OwnRows() {
    const std::array<int32_t, 4> none = test::kNoBitmaps;
    auto icon = test::IconBitmap;
    auto label = [none](int32_t string, int32_t alignment) { return Row{1, N, N, none, string, alignment, 100}; };
    std::map<int32_t, Row> rows = {
        {4, {7, 4, N, icon(237), 0, 0, 100}},     {6, {7, 6, N, icon(243), 0, 0, 100}},
        {7, {7, 7, N, icon(225), 0, 0, 100}},     {8, {7, 8, N, icon(240), 0, 0, 100}},
        {9, {13, 9, N, none, 0, 0, 100}},         {10, {7, 10, N, icon(5), 0, 0, 100}},
        {11, {7, 11, N, icon(169), 0, 0, 100}},   {47, {7, 47, N, icon(237), 0, 0, 100}},
        {48, {7, 48, N, icon(225), 0, 0, 100}},   {49, {7, 49, N, icon(237), 0, 0, 100}},
        {50, {7, 50, N, icon(237), 0, 0, 100}},   {54, {18, 54, N, none, 0, 0, 100}},
        {55, {7, 55, N, icon(235), 0, 0, 100}},   {57, {7, 57, N, icon(242), 0, 0, 100}},
        {70, {7, 70, N, icon(231), 0, 0, 100}},
        {13, label(-1, 0)}, {14, label(3, 0)},  {23, label(2, 1)},  {26, label(5, 0)},  {35, label(4, 1)},
        {36, label(7, 0)},  {45, label(6, 1)},  {46, label(8, 0)},  {51, label(11, 0)}, {52, label(12, 0)},
        {53, label(9, 0)},
    };
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t k = 0; k < 4; ++k) rows[58 + 4 * c + k] = label(13 + k, 0);  // "A" to "D"
    }
    // Sliders (and their fields): main, field, track, range.
    const struct { uint16_t main, edit; int32_t track, minimum, maximum; } sliders[] = {
        {15, 20, 141, 0, 25}, {17, 19, 141, -100, 100}, {16, 18, 141, -99, 99}, {22, 21, 141, 1, 100},
        {27, 32, 142, 0, 25}, {29, 31, 142, -100, 100}, {28, 30, 142, -99, 99}, {34, 33, 142, 1, 100},
        {37, 42, 143, 0, 25}, {39, 41, 143, -100, 100}, {38, 40, 143, -99, 99}, {44, 43, 143, 1, 100},
        {25, 24, 144, 0, 25},
    };
    for (auto s : sliders) {
        rows[s.main] = Row{0, s.main, s.edit, test::TrackBitmap(s.track), 0, s.minimum, s.maximum};
        rows[s.edit] = rows[s.main];
    }
    return rows;
}

test::DialogHooksCase LussomerCase() {
    return {
        .plugin = "Lussomer",
        .ownRows = OwnRows(),
        // The preview well and the zoom caption have no row; a shift field is the partner of its slider.
        .slidersAndFields = {{16, 18}, {25, 24}},
        .withoutEntry = {5, 12},
        // The places the design gives, buttons as the dialog puts them.
        .places =
            {
                {0, {0, 0, 768, 614}},       {3, {685, 571, 747, 598}},   {12, {559, 326, 599, 344}},
                {151, {0, 0, 0, 0}},         {-1, {0, 0, 0, 0}},          {5, {267, 0, 752, 315}},
                {58, {-3, 14, 42, 30}},      {25, {545, 401, 680, 413}},  {121, {249, 317, 261, 329}},
                {145, {365, 340, 377, 352}}, {119, {267, 328, 363, 424}}, {1, {0, 0, 0, 0}},
                {13, {407, 358, 752, 376}},  {70, {685, 528, 702, 544}},
            },
        // The row labels reach 3 pixels past the dialog's left edge.
        .minimumLeft = -3,
        .listItems = {{2000, 9, 1}, {2008, 9, 9}, {2061, 9, 62}},  // the glue list is the only one
        .listItemCount = 62,
        .offOnFloat = {9, 70},
        .keptOnFloat = {53, 4, 25, 49},
        .shownWords = {{52, 44}, {93, 7}},
        .shownValues = {{9, 44}, {25, 7}},
        .untouchedWords = {{kWordWavePreviousDensity, 17}, {kWordWavePreviousAmplitude, -5}},  // the tracking words
        // The sliders' values live in their edit fields, which only a window has: they read as 0 held inside
        // each slider's range.
        .sliderReads = {{84, 1}, {83, 0}, {93, 0}},
    };
}

INSTANTIATE_TEST_SUITE_P(Lussomer, DialogHooks, ::testing::Values(LussomerCase()), test::CaseName);

// Each slider is as wide and high as its track.
TEST(ColorWaveLayout, EverySliderIsAsLargeAsItsTrack) {
    for (int32_t id = 1; id < kControlCount; ++id) {
        if (!IsSlider(id)) continue;
        const ClientRect r = ControlPlace(id);
        EXPECT_EQ(r.right - r.left, 135) << id;
        EXPECT_EQ(r.bottom - r.top, 12) << id;
    }
}

TEST(ColorWaveStrings, EveryNumberAndTheRest) {
    const char* expected[18] = {"-undef string-", "E", "Cyan", "Red", "Magenta", "Green", "Yellow", "Blue", "Density",
                                "Glue", "random settings", "Hues", "Colors", "A", "B", "C", "D", "unused"};
    for (int32_t n = 0; n < 18; ++n) EXPECT_STREQ(ColorWaveDialogString(n), expected[n]) << n;
    for (int32_t n : {-1, 18, 44, 1000}) EXPECT_STREQ(ColorWaveDialogString(n), "-undef string-") << n;
}

using ColorWaveDialogHooks = test::DialogHookTest;

TEST_F(ColorWaveDialogHooks, ButtonsChangeTheWordsShowThemAndNameTheSettings) {
    std::strcpy(f.parameters.settingsName, "dusk.q3t");
    uint8_t changed = 0;
    HandleColorWaveButtons(&f.globals, nullptr, 3, &changed);  // not the filter's
    EXPECT_EQ(changed, 0);
    EXPECT_STREQ(f.parameters.settingsName, "dusk.q3t");

    CrtSeed(2180);
    HandleColorWaveButtons(&f.globals, nullptr, kButtonRandomDensity, &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_STREQ(f.parameters.settingsName, "random settings.q3t");
    for (int32_t word : {81, 85, 89, 93, 94}) EXPECT_EQ(W(word), 24) << word;
    EXPECT_EQ(GetCachedValue(nullptr, 25), 24);  // the density slider shows it
    EXPECT_EQ(GetCachedValue(nullptr, 37), 24);

    changed = 0;
    W(52) = 9;
    HandleColorWaveButtons(&f.globals, nullptr, kButtonRandomGlue, &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_NE(W(52), 9);
    EXPECT_EQ(GetCachedValue(nullptr, 9), W(52));
}

}  // namespace
}  // namespace qf
