// The emboss filter's dialog hooks: its case of the dialog-hook suite (the rows its design lists, its places,
// lists, the controls float images disable, the words its controls show), and its linked hook.
#include <gtest/gtest.h>

#include <array>

#include "dialog/controls.h"
#include "filters/emboss/emboss_dialog.h"
#include "filters/emboss/emboss_parameters.h"
#include "tests/unit/dialog_hooks_suite.h"

namespace qf {
namespace {

// N marks an id slot a row leaves empty. Each slider row names both the slider and its field, and
// both partners of a pair carry that same row; for example, 17 and 28 both hold {0, 17, 28, ...},
// matching their entry in slidersAndFields.
constexpr uint16_t N = kNoControlId;
using test::DialogHooks;
using test::IconBitmap;
using test::kCheckBoxBitmaps;
using test::kNoBitmaps;

// Builds the suite's single case for this plug-in. The suite checks its dialog against the rows,
// places, list items, float-disabled controls and shown words listed here.
test::DialogHooksCase DrellmoorCase() {
    // One track bitmap array is built once and shared by all eight slider and field rows, so they
    // cannot drift apart.
    const std::array<int32_t, 4> track = test::TrackBitmap(102);
    return {
        .plugin = "Drellmoor",
        .ownRows =
            {
                {6, {3, 6, N, kCheckBoxBitmaps, 0, 0, 100}}, {7, {1, N, N, kNoBitmaps, 8, 0, 100}},
                {8, {18, 8, N, kNoBitmaps, 0, 0, 100}},      {9, {7, 9, N, IconBitmap(241), 0, 0, 100}},
                {12, {7, 12, N, IconBitmap(5), 0, 0, 100}},  {13, {7, 13, N, IconBitmap(169), 0, 0, 100}},
                {15, {7, 15, N, IconBitmap(240), 0, 0, 100}}, {16, {1, N, N, kNoBitmaps, 4, 0, 100}},
                {17, {0, 17, 28, track, -1, 0, 100}},        {18, {1, N, N, kNoBitmaps, 5, 0, 100}},
                {19, {0, 19, 27, track, -1, 0, 100}},        {20, {1, N, N, kNoBitmaps, 6, 0, 100}},
                {21, {1, N, N, kNoBitmaps, 7, 0, 100}},      {24, {7, 24, N, IconBitmap(237), 0, 0, 100}},
                {25, {7, 25, N, IconBitmap(242), 0, 0, 100}}, {26, {1, N, N, kNoBitmaps, -1, 0, 100}},
                {27, {0, 19, 27, track, -1, 0, 100}},        {28, {0, 17, 28, track, -1, 0, 100}},
                {29, {17, 29, N, kNoBitmaps, 0, 0, 100}},    {30, {1, N, N, kNoBitmaps, 13, 0, 100}},
                {32, {1, N, N, kNoBitmaps, 9, 0, 100}},      {33, {0, 33, 41, track, -1, 0, 100}},
                {34, {0, 34, 40, track, -1, 0, 100}},        {35, {13, 35, N, kNoBitmaps, 0, 0, 100}},
                {36, {7, 36, N, IconBitmap(231), 0, 0, 100}}, {37, {13, 37, N, kNoBitmaps, 0, 0, 100}},
                {38, {1, N, N, kNoBitmaps, 11, 0, 100}},     {39, {7, 39, N, IconBitmap(235), 0, 0, 100}},
                {40, {0, 34, 40, track, -1, 0, 100}},        {41, {0, 33, 41, track, -1, 0, 100}},
            },
        // The melt field is the slider's partner; the edge filter's controls here have no row.
        .slidersAndFields = {{17, 28}, {19, 27}, {33, 41}, {34, 40}},
        .withoutEntry = {5, 14, 22, 23, 31, 42},
        .places =
            {
                {0, {0, 0, 778, 493}},       {36, {235, 317, 251, 333}},  {14, {574, 346, 614, 364}},
                {17, {89, 22, 224, 34}},     {151, {0, 0, 0, 0}},         {-1, {0, 0, 0, 0}},
                {3, {703, 449, 765, 476}},   {145, {397, 358, 409, 370}}, {22, {0, 0, 0, 0}},
                {5, {300, 2, 765, 335}},
            },
        .listItems = {{2000, 37, 1}, {2011, 37, 12}, {2061, 37, 62}, {2062, 35, 1}, {2067, 35, 6}},
        .listItemCount = 68,
        .offOnFloat = {37, 32, 36},
        .keptOnFloat = {35, 29, 6, 17},
        .shownWords = {{kWordEmbossSource, 6}, {kWordEmbossUnsparkle, 1}, {kWordEmbossAngle, 300}, {52, 62}},
        .shownValues = {{37, 62}, {29, 300}, {35, 6}},
        .untouchedWords = {{116, 77}},
        .sliderReads = {{kWordEmbossHeight, 0}, {kWordEmbossRelief, 0}, {kWordEmbossCreasing, 0}, {kWordEmbossMelt, 0}},
    };
}

// Runs every parameterized DialogHooks test once, with this one case, named through
// test::CaseName.
INSTANTIATE_TEST_SUITE_P(Drellmoor, DialogHooks, ::testing::Values(DrellmoorCase()), test::CaseName);

using EmbossDialogHooks = test::DialogHookTest;

// The linked hook reads the controls back, whatever the id.
TEST_F(EmbossDialogHooks, TheLinkedHookReadsTheControlsBack) {
    // The angle is set to 300 before the controls are filled, so the angle's control (29, per
    // shownValues) holds 300.
    W(kWordEmbossAngle) = 300;
    ParametersToControls(&f.globals, nullptr);
    // The word is overwritten after the controls were filled. The 300 expected at the end can then
    // come only from a read back from the controls, not from a word left untouched.
    W(kWordEmbossAngle) = 5;
    UpdateEmbossLinkedControls(nullptr, &f.globals, 29);
    EXPECT_EQ(W(kWordEmbossAngle), 300);
}

}  // namespace
}  // namespace qf
