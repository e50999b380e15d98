// The emboss filter's dialog hooks as the framework reaches them: the whole control table, the layout (and
// that every painted control has room to be drawn), the lists and their commands, the glue controls on float
// images, and the synchronisation of the controls the tables hold.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_dialog.h"
#include "filters/emboss/emboss_layout.h"
#include "filters/emboss/emboss_parameters.h"
#include "ground/parameters.h"
#include "tests/unit/dialog_hook_checks.h"

namespace qf {
namespace {

constexpr uint16_t N = kNoControlId;

using Row = test::ExpectedEntry;

// Every id of the emboss filter's dialog that has a row, as the dialog's design lists them: its own and
// those every dialog has.
std::map<int32_t, Row> ExpectedRows() {
    const std::array<int32_t, 4> none{-1, -1, -1, -1}, check{148, 149, 150, 151}, track{102, -1, -1, -1};
    auto icon = [](int32_t id) { return std::array<int32_t, 4>{-1, -1, -1, id}; };
    std::map<int32_t, Row> rows = {
        {6, {3, 6, N, check, 0, 0, 100}},        {7, {1, N, N, none, 8, 0, 100}},
        {8, {18, 8, N, none, 0, 0, 100}},        {9, {7, 9, N, icon(241), 0, 0, 100}},
        {12, {7, 12, N, icon(5), 0, 0, 100}},    {13, {7, 13, N, icon(169), 0, 0, 100}},
        {15, {7, 15, N, icon(240), 0, 0, 100}},  {16, {1, N, N, none, 4, 0, 100}},
        {17, {0, 17, 28, track, -1, 0, 100}},    {18, {1, N, N, none, 5, 0, 100}},
        {19, {0, 19, 27, track, -1, 0, 100}},    {20, {1, N, N, none, 6, 0, 100}},
        {21, {1, N, N, none, 7, 0, 100}},        {24, {7, 24, N, icon(237), 0, 0, 100}},
        {25, {7, 25, N, icon(242), 0, 0, 100}},  {26, {1, N, N, none, -1, 0, 100}},
        {27, {0, 19, 27, track, -1, 0, 100}},    {28, {0, 17, 28, track, -1, 0, 100}},
        {29, {17, 29, N, none, 0, 0, 100}},      {30, {1, N, N, none, 13, 0, 100}},
        {32, {1, N, N, none, 9, 0, 100}},        {33, {0, 33, 41, track, -1, 0, 100}},
        {34, {0, 34, 40, track, -1, 0, 100}},    {35, {13, 35, N, none, 0, 0, 100}},
        {36, {7, 36, N, icon(231), 0, 0, 100}},  {37, {13, 37, N, none, 0, 0, 100}},
        {38, {1, N, N, none, 11, 0, 100}},       {39, {7, 39, N, icon(235), 0, 0, 100}},
        {40, {0, 34, 40, track, -1, 0, 100}},    {41, {0, 33, 41, track, -1, 0, 100}},
    };
    return test::WithCommonDialogRows(rows);
}

TEST(EmbossControlTable, AnswersEveryRowAndTheDefaultsElsewhere) {
    test::ExpectControlTable(EmbossControlTable, ExpectedRows());
    // The melt field is the slider's partner; the edge filter's controls here have no row.
    EXPECT_EQ(GetControlKind(41), kKindEditPartner);
    EXPECT_EQ(GetControlKind(33), kKindSlider);
    for (int32_t id : {22, 23, 31, 42}) EXPECT_EQ(GetControlKind(id), kKindNone) << id;
}

TEST(EmbossLayout, PlacesEveryItemAndGrowsButtons) {
    const test::LayoutCase cases[] = {
        {0, {0, 0, 778, 493}},       {36, {235, 317, 251, 333}},  {14, {574, 346, 614, 364}},
        {17, {89, 22, 224, 34}},     {151, {0, 0, 0, 0}},         {-1, {0, 0, 0, 0}},
        {3, {703, 449, 765, 476}},   {145, {397, 358, 409, 370}}, {22, {0, 0, 0, 0}},
        {5, {300, 2, 765, 335}},
    };
    test::ExpectLayout(LayoutEmbossDialogControls, cases);
}

// Every painted control of the table has room for what is drawn in it, every slider a range.
TEST(EmbossLayout, EveryPaintedControlFitsItsItem) {
    test::ExpectPaintedControlsFit(EmbossControlTable, LayoutEmbossDialogControls, 0);
}

class EmbossDialogHooks : public test::DialogHookTest {
protected:
    void SetUp() override { Start(SetFilterDefaults); }
};

TEST_F(EmbossDialogHooks, ListsTakeCommandsFrom2000InTheirOrder) {
    for (int32_t pass = 0; pass < 2; ++pass) {  // a second fill starts again at 2000
        FillEmbossParameterLists(nullptr, &f.globals);
        const struct { int32_t command, control, value; } cases[] = {
            {2000, 37, 1}, {2011, 37, 12}, {2061, 37, 62}, {2062, 35, 1}, {2067, 35, 6},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            EXPECT_EQ(PopupCommandToControl(nullptr, c.command), c.control);
            EXPECT_EQ(GetCachedValue(nullptr, c.control), c.value);
        }
        EXPECT_EQ(AppendPopupItem(1, 1), 2068);  // 68 items were recorded
    }
}

TEST_F(EmbossDialogHooks, FloatImagesDisableTheGlueControls) {
    ExpectOffOnFloatOnly(DisableEmbossDeepImageControls, {37, 32, 36}, {35, 29, 6, 17});
}

TEST_F(EmbossDialogHooks, WordsGoIntoTheTablesAndBackWithoutAWindow) {
    W(kWordEmbossSource) = 6;
    W(kWordEmbossUnsparkle) = 1;
    W(kWordEmbossAngle) = 300;
    W(kWordGlueMode) = 62;
    W(116) = 77;
    const FilterParameters before = f.parameters;
    ParametersToControls(&f.globals, nullptr);
    EXPECT_EQ(GetCachedValue(nullptr, 37), 62);
    EXPECT_EQ(GetCachedValue(nullptr, 29), 300);
    EXPECT_EQ(GetCachedValue(nullptr, 35), 6);
    for (int32_t word : {120, 121, 124, 52}) W(word) = -1;
    ControlsToParameters(nullptr, &f.globals);
    for (int32_t word : {120, 121, 124, 52}) EXPECT_EQ(W(word), before.words[word]) << word;
    EXPECT_EQ(W(116), 77);  // a word without a control is never touched
    // The sliders' values live in their edit fields, which only a window has: they read as their minimum.
    for (int32_t word : {117, 118, 119, 125}) EXPECT_EQ(W(word), 0) << word;
    // The linked hook reads the controls back, whatever the id.
    W(kWordEmbossAngle) = 5;
    UpdateEmbossLinkedControls(nullptr, &f.globals, 29);
    EXPECT_EQ(W(kWordEmbossAngle), 300);
}

}  // namespace
}  // namespace qf
