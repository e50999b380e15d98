// The edge filter's dialog hooks: its case of the dialog-hook suite (the rows its design lists, its places,
// lists, the controls float images disable, the words its controls show), and the enabling by edge style.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "dialog/controls.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_parameters.h"
#include "tests/unit/dialog_hooks_suite.h"

namespace qf {
namespace {

// N stands for kNoControlId in the rows below, wherever a row names no control of its own or no
// linked partner.
constexpr uint16_t N = kNoControlId;
using test::DialogHooks;
using test::IconBitmap;
using test::kCheckBoxBitmaps;
using test::kNoBitmaps;

// Each row is keyed by its design ID. The slider rows 17 and 19 name their edit fields 28 and 27
// as partners, and the field rows 27 and 28 name the sliders back. That pairing matches
// slidersAndFields, and every one of those four rows carries the same track bitmaps.
test::DialogHooksCase SarnwickCase() {
    // Built once, so the four slider and field rows cannot drift apart in their bitmaps.
    const std::array<int32_t, 4> track = test::TrackBitmap(102);
    // The listItems triples give the first and last item of each list with its numbering:
    // 2000–2061 on list 37 is 62 items, then 6 on 36, 13 on 33, 3 on 34 and 4 on 35. That sums to
    // 62 + 6 + 13 + 3 + 4 = 88, the listItemCount. Thirteen style items is also why the test below
    // walks styles 1 to 13. shownValues {37, 62} is the glue word's 62 on its list, and {29, 300}
    // is the angle word's 300.
    return {
        .plugin = "Sarnwick",
        .ownRows =
            {
                {6, {3, 6, N, kCheckBoxBitmaps, 0, 0, 100}}, {7, {1, N, N, kNoBitmaps, 8, 0, 100}},
                {8, {18, 8, N, kNoBitmaps, 0, 0, 100}},      {9, {7, 9, N, IconBitmap(241), 0, 0, 100}},
                {12, {7, 12, N, IconBitmap(5), 0, 0, 100}},  {13, {7, 13, N, IconBitmap(169), 0, 0, 100}},
                {15, {7, 15, N, IconBitmap(240), 0, 0, 100}}, {16, {1, N, N, kNoBitmaps, 4, 0, 100}},
                {17, {0, 17, 28, track, -1, 0, 100}},        {18, {1, N, N, kNoBitmaps, 5, 0, 100}},
                {19, {0, 19, 27, track, -1, 0, 100}},        {20, {1, N, N, kNoBitmaps, 6, 0, 100}},
                {21, {1, N, N, kNoBitmaps, 7, 0, 100}},      {22, {1, N, N, kNoBitmaps, 10, 0, 100}},
                {23, {1, N, N, kNoBitmaps, 12, 0, 100}},     {24, {7, 24, N, IconBitmap(237), 0, 0, 100}},
                {25, {7, 25, N, IconBitmap(242), 0, 0, 100}}, {26, {1, N, N, kNoBitmaps, -1, 0, 100}},
                {27, {0, 19, 27, track, -1, 0, 100}},        {28, {0, 17, 28, track, -1, 0, 100}},
                {29, {17, 29, N, kNoBitmaps, 0, 0, 100}},    {30, {1, N, N, kNoBitmaps, 3, 0, 100}},
                {31, {3, 31, N, kCheckBoxBitmaps, 0, 0, 100}}, {32, {1, N, N, kNoBitmaps, 9, 0, 100}},
                {33, {13, 33, N, kNoBitmaps, 0, 0, 100}},    {34, {13, 34, N, kNoBitmaps, 0, 0, 100}},
                {35, {13, 35, N, kNoBitmaps, 0, 0, 100}},    {36, {13, 36, N, kNoBitmaps, 0, 0, 100}},
                {37, {13, 37, N, kNoBitmaps, 0, 0, 100}},    {38, {1, N, N, kNoBitmaps, 11, 0, 100}},
                {39, {7, 39, N, IconBitmap(235), 0, 0, 100}}, {40, {1, N, N, kNoBitmaps, 13, 0, 100}},
                {41, {3, 41, N, kCheckBoxBitmaps, 0, 0, 100}}, {42, {7, 42, N, IconBitmap(231), 0, 0, 100}},
            },
        .slidersAndFields = {{17, 28}, {19, 27}},
        .withoutEntry = {5, 10, 11, 14},
        // Push and icon buttons stand two pixels left of and above their design places, the zoom percentage
        // two pixels above.
        .places =
            {
                {0, {0, 0, 866, 548}},      {3, {789, 502, 849, 533}},   {14, {642, 392, 682, 410}},
                {151, {0, 0, 0, 0}},        {-1, {0, 0, 0, 0}},          {5, {326, 2, 848, 383}},
                {42, {262, 322, 279, 338}}, {121, {318, 387, 330, 399}}, {10, {0, 0, 0, 0}},
            },
        .listItems =
            {
                {2000, 37, 1}, {2061, 37, 62}, {2062, 36, 1}, {2067, 36, 6}, {2068, 33, 1},
                {2080, 33, 13}, {2081, 34, 1}, {2083, 34, 3}, {2084, 35, 1}, {2087, 35, 4},
            },
        .listItemCount = 88,
        .offOnFloat = {37, 32, 42},
        .keptOnFloat = {33},
        .shownWords =
            {
                {kWordEdgeStyle, 4}, {kWordExtent, 2},     {kWordSource, 3},      {kWordColorize, 1},
                {kWordChromeStyle, 6}, {kWordAngle, 300}, {kWordRemoveNoise, 0}, {kWordEdgeGlue, 62},
                {kWordFlip, 1},
            },
        .shownValues = {{37, 62}, {29, 300}},
        .untouchedWords = {{kWordHidden, 77}},
        .sliderReads = {{kWordSmoothing, 0}},
    };
}

// The shared DialogHooks suite runs once with this single case, named by test::CaseName.
INSTANTIATE_TEST_SUITE_P(Sarnwick, DialogHooks, ::testing::Values(SarnwickCase()), test::CaseName);

using EdgeDialogHooks = test::DialogHookTest;

// For every style the list offers, the chrome list 36 and control 22 follow style 4 alone, while
// 29 and 38 follow styles 4 and 5.
TEST_F(EdgeDialogHooks, ChromeControlsOnlyForChromeAndTheDialForScribbleToo) {
    for (int32_t style = 1; style <= 13; ++style) {
        SCOPED_TRACE(style);
        // With no window, the value is only cached on control 33. UpdateEdgeControlEnabling must
        // read it back into kWordEdgeStyle, which the next check proves before the enabling is
        // judged.
        SetControlValue(nullptr, 33, style);
        UpdateEdgeControlEnabling(nullptr, &f.globals);
        EXPECT_EQ(W(kWordEdgeStyle), style);
        const bool chrome = style == 4, dial = style == 4 || style == 5;
        EXPECT_EQ(ControlEnabled(&f.globals, 36), chrome);
        EXPECT_EQ(ControlEnabled(&f.globals, 22), chrome);
        EXPECT_EQ(ControlEnabled(&f.globals, 29), dial);
        EXPECT_EQ(ControlEnabled(&f.globals, 38), dial);
    }
    // A change of the style list through the linked hook: blurry, then scribble.
    W(kWordEdgeStyle) = 1;
    // The controls are first made to show style 1, so the linked hook below sees a real change of
    // the list from one style to another.
    ParametersToControls(&f.globals, nullptr);
    SetControlValue(nullptr, 33, 5);
    // The hook gets the changed control's ID. Afterwards the word holds 5, and the enabling
    // matches what the loop found for style 5.
    UpdateEdgeLinkedControls(nullptr, &f.globals, 33);
    EXPECT_EQ(W(kWordEdgeStyle), 5);
    EXPECT_TRUE(ControlEnabled(&f.globals, 29));
    EXPECT_FALSE(ControlEnabled(&f.globals, 36));
}

}  // namespace
}  // namespace qf
