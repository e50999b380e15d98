// The edge filter's dialog hooks as the framework reaches them: the whole control table, the layout (and
// that every painted control has room to be drawn), the lists and their commands, the enabling by edge
// style and on float images, and the synchronisation of the controls the tables hold.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "filters/edge/edge_definition.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_layout.h"
#include "filters/edge/edge_parameters.h"
#include "ground/parameters.h"
#include "tests/unit/dialog_hook_checks.h"

namespace qf {
namespace {

constexpr uint16_t N = kNoControlId;
using Row = test::ExpectedEntry;

// Every id of the edge filter's dialog that has a row, as the dialog's design lists them: its own and those
// every dialog has.
std::map<int32_t, Row> ExpectedRows() {
    const std::array<int32_t, 4> none{-1, -1, -1, -1}, check{148, 149, 150, 151}, track{102, -1, -1, -1};
    auto icon = [](int32_t id) { return std::array<int32_t, 4>{-1, -1, -1, id}; };
    std::map<int32_t, Row> rows = {
        {6, {3, 6, N, check, 0, 0, 100}},       {7, {1, N, N, none, 8, 0, 100}},
        {8, {18, 8, N, none, 0, 0, 100}},       {9, {7, 9, N, icon(241), 0, 0, 100}},
        {12, {7, 12, N, icon(5), 0, 0, 100}},   {13, {7, 13, N, icon(169), 0, 0, 100}},
        {15, {7, 15, N, icon(240), 0, 0, 100}}, {16, {1, N, N, none, 4, 0, 100}},
        {17, {0, 17, 28, track, -1, 0, 100}},   {18, {1, N, N, none, 5, 0, 100}},
        {19, {0, 19, 27, track, -1, 0, 100}},   {20, {1, N, N, none, 6, 0, 100}},
        {21, {1, N, N, none, 7, 0, 100}},       {22, {1, N, N, none, 10, 0, 100}},
        {23, {1, N, N, none, 12, 0, 100}},      {24, {7, 24, N, icon(237), 0, 0, 100}},
        {25, {7, 25, N, icon(242), 0, 0, 100}}, {26, {1, N, N, none, -1, 0, 100}},
        {27, {0, 19, 27, track, -1, 0, 100}},   {28, {0, 17, 28, track, -1, 0, 100}},
        {29, {17, 29, N, none, 0, 0, 100}},     {30, {1, N, N, none, 3, 0, 100}},
        {31, {3, 31, N, check, 0, 0, 100}},     {32, {1, N, N, none, 9, 0, 100}},
        {33, {13, 33, N, none, 0, 0, 100}},     {34, {13, 34, N, none, 0, 0, 100}},
        {35, {13, 35, N, none, 0, 0, 100}},     {36, {13, 36, N, none, 0, 0, 100}},
        {37, {13, 37, N, none, 0, 0, 100}},     {38, {1, N, N, none, 11, 0, 100}},
        {39, {7, 39, N, icon(235), 0, 0, 100}}, {40, {1, N, N, none, 13, 0, 100}},
        {41, {3, 41, N, check, 0, 0, 100}},     {42, {7, 42, N, icon(231), 0, 0, 100}},
    };
    return test::WithCommonDialogRows(rows);
}

TEST(EdgeControlTable, AnswersEveryRowAndTheDefaultsElsewhere) {
    test::ExpectControlTable(EdgeControlTable, ExpectedRows());
    // The framework sees the smoothing field as the slider's partner.
    EXPECT_EQ(GetControlKind(28), kKindEditPartner);
    EXPECT_EQ(GetControlKind(17), kKindSlider);
}

TEST(EdgeLayout, PlacesEveryItemAndGrowsButtons) {
    const test::LayoutCase cases[] = {
        {0, {0, 0, 866, 548}},      {3, {789, 502, 849, 533}},  {14, {642, 392, 682, 410}},
        {151, {0, 0, 0, 0}},        {-1, {0, 0, 0, 0}},         {5, {326, 2, 848, 383}},
        {42, {262, 322, 279, 338}}, {121, {318, 387, 330, 399}}, {10, {0, 0, 0, 0}},
    };
    test::ExpectLayout(LayoutEdgeDialogControls, cases);
}

// Every painted control of the table has room for what is drawn in it, every slider a range.
TEST(EdgeLayout, EveryPaintedControlFitsItsItem) {
    test::ExpectPaintedControlsFit(EdgeControlTable, LayoutEdgeDialogControls, 0);
}

class EdgeDialogHooks : public test::DialogHookTest {
protected:
    void SetUp() override { Start(SetFilterDefaults); }
};

TEST_F(EdgeDialogHooks, ListsTakeCommandsFrom2000InTheirOrder) {
    for (int32_t pass = 0; pass < 2; ++pass) {  // a second fill starts again at 2000
        FillEdgeParameterLists(nullptr, &f.globals);
        struct Case {
            int32_t command, control, value;
        };
        const Case cases[] = {
            {2000, 37, 1},  {2061, 37, 62}, {2062, 36, 1}, {2067, 36, 6}, {2068, 33, 1},
            {2080, 33, 13}, {2081, 34, 1},  {2083, 34, 3}, {2084, 35, 1}, {2087, 35, 4},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            EXPECT_EQ(PopupCommandToControl(nullptr, c.command), c.control);
            EXPECT_EQ(GetCachedValue(nullptr, c.control), c.value);
        }
        EXPECT_EQ(AppendPopupItem(1, 1), 2088);  // 88 items were recorded
    }
}

TEST_F(EdgeDialogHooks, ChromeControlsOnlyForChromeAndTheDialForScribbleToo) {
    for (int32_t style = 1; style <= 13; ++style) {
        SCOPED_TRACE(style);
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
    ParametersToControls(&f.globals, nullptr);
    SetControlValue(nullptr, 33, 5);
    UpdateEdgeLinkedControls(nullptr, &f.globals, 33);
    EXPECT_EQ(W(kWordEdgeStyle), 5);
    EXPECT_TRUE(ControlEnabled(&f.globals, 29));
    EXPECT_FALSE(ControlEnabled(&f.globals, 36));
}

TEST_F(EdgeDialogHooks, FloatImagesDisableTheGlueControls) {
    ExpectOffOnFloatOnly(DisableEdgeDeepImageControls, {37, 32, 42}, {33});
}

TEST_F(EdgeDialogHooks, WordsGoIntoTheTablesAndBackWithoutAWindow) {
    W(kWordEdgeStyle) = 4;
    W(kWordExtent) = 2;
    W(kWordSource) = 3;
    W(kWordColorize) = 1;
    W(kWordChromeStyle) = 6;
    W(kWordAngle) = 300;
    W(kWordRemoveNoise) = 0;
    W(kWordEdgeGlue) = 62;
    W(kWordFlip) = 1;
    W(kWordHidden) = 77;
    const FilterParameters before = f.parameters;
    ParametersToControls(&f.globals, nullptr);
    EXPECT_EQ(GetCachedValue(nullptr, 37), 62);
    EXPECT_EQ(GetCachedValue(nullptr, 29), 300);
    for (int32_t word : {116, 119, 120, 121, 123, 124, 125, 52, 126}) W(word) = -1;
    ControlsToParameters(nullptr, &f.globals);
    for (int32_t word : {116, 119, 120, 121, 123, 124, 125, 52, 126})
        EXPECT_EQ(W(word), before.words[word]) << word;
    EXPECT_EQ(W(kWordHidden), 77);  // the word without a control is never touched
    // The sliders' values live in their edit fields, which only a window has: they read as their minimum.
    EXPECT_EQ(W(kWordSmoothing), 0);
}

}  // namespace
}  // namespace qf
