// The dialog's control vocabulary over a small table of every kind: classification, the per-id tables and
// their bounds, list-item commands, and the values as they are held without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "dialog/controls.h"
#include "tests/unit/shell_test_support.h"
#include "tests/unit/test_plugin.h"

namespace qf {
namespace {

// Ids for the test dialog's rows; the table below gives each one the kind its name suggests.
enum : int16_t {
    kSlider = 40,
    kSliderEdit = 41,
    kLeftLabel = 42,
    kRightLabel = 43,
    kCentredLabel = 44,
    kCheck = 50,
    kPopup = 51,
    kDial = 52,
    kBall = 53,
    kLevel = 54,
    kToggle = 55,
    kSwatch = 56,
    kPressed = 57,
    kLogo = 58,
    kDot = 121,
    kBigDot = 119,
    kRandom = 24,
    kSave = 9,
    kLoad = 15,
};

// A slider's word, ranging over 5..50.
constexpr int16_t kSliderWord = 100;
// The two numbers after the null pointer are the 5..50 range; the slider's table entry reports
// them as its minimum and maximum, and clamped reads are held to them.
constexpr ParameterRow kWords[] = {{kSliderWord, 0, ScriptKind::NotScripted, 0, nullptr, 5, 50, 5}};

// Rows of every kind; their places and items do not matter here.
constexpr Place kSomewhere = {0, 0, 10, 10};
// Every row built this way gets the placeholder style and the shared place, so only its id and
// kind reach the control table.
constexpr DialogRow Of(int16_t id, int32_t kind) { return {id, kind, item_style::kPlaceholder, kSomewhere}; }
// The slider row names its word, its edit field and track bitmap 102, which becomes bitmaps[0];
// each label carries a label number (7, 8, 9) and an alignment; each icon button's 237 becomes
// bitmaps[3].
constexpr DialogRow kRowsOfEveryKind[] = {
    Slider(kSlider, kSliderWord, kSliderEdit, 102, -1, kSomewhere),
    Field(kSliderEdit, kSomewhere),
    Label(kLeftLabel, 7, kSomewhere, kNoWord, kAlignLeft),
    Label(kRightLabel, 8, kSomewhere, kNoWord, kAlignRight),
    Label(kCentredLabel, 9, kSomewhere, kNoWord, 2),
    Of(kCheck, kKindCheckBox),
    Of(kPopup, kKindPopup),
    Of(kDial, kKindAngleDial),
    Of(kBall, kKindLightBall),
    Of(kLevel, kKindLevelBar),
    Of(kToggle, kKindBitmapToggle),
    Of(kSwatch, kKindColorSwatch),
    Of(kPressed, kKindPressedLook),
    Of(kLogo, kKindClickBitmap),
    Of(kDot, kKindMemoryDot),
    Of(kBigDot, kKindBigDot),
    IconButton(kRandom, 237, kSomewhere, ""),
    IconButton(kSave, 237, kSomewhere, ""),
    IconButton(kLoad, 237, kSomewhere, ""),
    Of(kCancelControl, kKindPushButton),
    Of(kOkControl, kKindPushButton),
};
// A design with a single parameter word and a 100 by 100 client area; the frame stays empty.
constexpr DialogDesign kDialogOfEveryKind = {.parameters = kWords, .client = {0, 0, 100, 100}, .frame = {},
                                            .rows = kRowsOfEveryKind};

class DialogControls : public ::testing::Test {
protected:
    // Points the test dialog at this design and clears the per-id tables, so every test starts
    // with empty caches, ranges and art.
    void SetUp() override {
        saved = test::MutableTestDialog();
        test::MutableTestDialog().design = &kDialogOfEveryKind;
        ClearControlTables();
    }
    // Puts back the dialog saved in SetUp and clears the tables again, so later tests see neither
    // this design nor values written here.
    void TearDown() override {
        test::MutableTestDialog() = saved;
        ClearControlTables();
    }
    DialogDefinition saved{};
    test::ShellFixture f;
};

TEST_F(DialogControls, ClassifiesEveryKindFromTheFiltersTable) {
    struct Case {
        int32_t id, kind;
        bool captures, valueChanging;
    };
    const Case cases[] = {
        {kSlider, kKindSlider, true, true},
        {kSliderEdit, kKindEditPartner, false, false},
        {kLeftLabel, kKindLabel, false, false},
        {kCheck, kKindCheckBox, false, true},
        {kPopup, kKindPopup, false, true},
        {kDial, kKindAngleDial, true, true},
        {kBall, kKindLightBall, true, true},
        {kLevel, kKindLevelBar, false, false},
        {kToggle, kKindBitmapToggle, true, true},
        {kSwatch, kKindColorSwatch, false, true},
        {kPressed, kKindPressedLook, true, true},
        {kLogo, kKindClickBitmap, true, false},
        {kDot, kKindMemoryDot, true, false},
        {kBigDot, kKindBigDot, true, false},
        {kRandom, kKindIconButton, false, true},
        // Save and load are icon buttons that never count as value changes; OK and Cancel neither.
        {kSave, kKindIconButton, false, false},
        {kLoad, kKindIconButton, false, false},
        {kOkControl, kKindPushButton, false, false},
        {kCancelControl, kKindPushButton, false, false},
        {77, kKindNone, false, false},
        {-1, kKindNone, false, false},
        {70000, kKindNone, false, false},
    };
    // SCOPED_TRACE tags each failure with the id of the case that produced it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetControlKind(c.id), c.kind);
        EXPECT_EQ(CapturesMouse(c.id), c.captures);
        EXPECT_EQ(IsValueChangingControl(c.id), c.valueChanging);
    }

    // A slider and its edit field answer one entry.
    ControlInfo slider{}, edit{};
    // The slider and its edit field both resolve to the slider's entry; only subKind tells them
    // apart (0 for the slider, 2 for the field).
    GetControlInfo(kSlider, &slider);
    GetControlInfo(kSliderEdit, &edit);
    EXPECT_EQ(slider.subKind, 0u);
    EXPECT_EQ(edit.subKind, 2u);
    for (const ControlInfo* info : {&slider, &edit}) {
        EXPECT_EQ(info->kind, 0u);
        EXPECT_EQ(info->mainId, kSlider);
        EXPECT_EQ(info->editId, kSliderEdit);
        EXPECT_EQ(info->minimum, 5);
        EXPECT_EQ(info->maximum, 50);
        EXPECT_EQ(info->bitmaps[0], 102u);
    }
    // An id the table does not know keeps every default.
    const ControlTableEntry none = ControlEntry(77);
    EXPECT_EQ(none.editId, kNoControlId);
    EXPECT_EQ(none.mainId, kNoControlId);
    EXPECT_EQ(none.bitmaps[2], -1);
    EXPECT_EQ(none.label, 0);
    EXPECT_EQ(none.maximum, 100);

    // The label codes cross over: kAlignLeft reads back as 1 and kAlignRight as 0.
    EXPECT_EQ(GetLabelAlignment(kLeftLabel), 1);
    EXPECT_EQ(GetLabelAlignment(kRightLabel), 0);
    EXPECT_EQ(GetControlLabelNumber(kCentredLabel), 9);
    EXPECT_TRUE(IsListControl(kPopup));
    EXPECT_FALSE(IsListControl(kCheck));
}

TEST_F(DialogControls, PressesReachOnlyEnabledClickableControls) {
    // Enables all 200 flags first, so only the changes this test makes disable anything.
    InitControlEnableFlags(&f.globals);
    EXPECT_TRUE(IsClickableControl(&f.globals, kPreviewWellControl));
    EXPECT_TRUE(IsClickableControl(&f.globals, kSlider));
    EXPECT_FALSE(IsClickableControl(&f.globals, kCheck));  // a window of its own
    SetControlEnabled(&f.globals, kSlider, false);
    EXPECT_FALSE(IsClickableControl(&f.globals, kSlider));
    // Ids outside the 200 controls are never enabled, and setting them writes nothing.
    SetControlEnabled(&f.globals, 200, true);
    SetControlEnabled(&f.globals, -1, true);
    EXPECT_FALSE(ControlEnabled(&f.globals, 200));
    EXPECT_FALSE(ControlEnabled(&f.globals, kNoControlId));
    // Without a run every control shows enabled.
    EXPECT_TRUE(ControlEnabled(nullptr, kSlider));
}

TEST_F(DialogControls, PerControlTablesIgnoreIdsOutsideTheirSize) {
    // Every id tried lies outside the 0..199 slots. Each setter must ignore it, and each getter
    // must return zero or the default art.
    for (int32_t id : {-1, 200, int32_t(kNoControlId), 1 << 20}) {
        SCOPED_TRACE(id);
        SetCachedValue(nullptr, id, 9);
        EXPECT_EQ(GetCachedValue(nullptr, id), 0);
        RecordSliderRange(id, 1, 2);
        int32_t lo = -5, hi = -5;
        GetSliderRange(id, &lo, &hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 0);
        SetLightVector(nullptr, id, 1, 2, 3);
        float v[3] = {9, 9, 9};
        GetLightVector(id, v);
        EXPECT_EQ(v[0], 0.0f);
        SetSwatchColour(nullptr, id, RGBColor16{1, 2, 3});
        EXPECT_EQ(GetSwatchColour(id).red, 0);
        EXPECT_EQ(GetControlArt(id).bitmaps[0], -1);
    }
    // 199 is the last slot that holds a value, so this write sticks.
    SetCachedValue(nullptr, 199, 4);
    EXPECT_EQ(GetCachedValue(nullptr, 199), 4);
}

TEST_F(DialogControls, ArtAndSliderRangesAreCopiedFromTheTable) {
    // Both calls copy from the design's rows into the art and range tables; neither needs a
    // window.
    SetButtonIcons(nullptr, &f.globals);
    RecordSliderRanges(nullptr, &f.globals);
    EXPECT_EQ(GetControlArt(kSlider).bitmaps[0], 102);
    EXPECT_EQ(GetControlArt(kRandom).bitmaps[3], 237);
    EXPECT_EQ(GetControlArt(kCentredLabel).label, 9);
    int32_t lo = 0, hi = 0;
    GetSliderRange(kSlider, &lo, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 50);
    // The range is read from the table set up above, keyed by the slider's own id; the field's
    // slot keeps the 0 left by ClearControlTables.
    GetSliderRange(kSliderEdit, &lo, &hi);  // only the slider's own id holds the range
    EXPECT_EQ(hi, 0);
}

TEST_F(DialogControls, ListItemCommandsHaveACheckedBound) {
    // Reset empties the item table, and Restart sets the next command back to kFirstPopupCommand;
    // each append then takes the next command in order.
    ResetPopupItems();
    RestartPopupItems();
    EXPECT_EQ(AppendPopupItem(1, kPopup), kFirstPopupCommand);
    EXPECT_EQ(AppendPopupItem(2, kPopup), kFirstPopupCommand + 1);
    EXPECT_EQ(AppendPopupItem(7, kCheck), kFirstPopupCommand + 2);
    // Resolving a command both returns its control and stores the item's value in that control's
    // cache, e.g. command +1 gives kPopup and a cached 2.
    EXPECT_EQ(PopupCommandToControl(nullptr, kFirstPopupCommand + 1), kPopup);
    EXPECT_EQ(GetCachedValue(nullptr, kPopup), 2);
    EXPECT_EQ(PopupCommandToControl(nullptr, kFirstPopupCommand + 2), kCheck);
    EXPECT_EQ(GetCachedValue(nullptr, kCheck), 7);
    // An unknown command falls back to the first entry.
    EXPECT_EQ(PopupCommandToControl(nullptr, 9999), kPopup);
    EXPECT_EQ(GetCachedValue(nullptr, kPopup), 1);

    // A restart reuses the commands; the table takes 400 items and refuses the next.
    RestartPopupItems();
    // ASSERT stops at the first command that is out of sequence, so a single failure cannot flood
    // the log with 400 more.
    for (int32_t n = 0; n < kPopupItemCapacity; ++n) ASSERT_EQ(AppendPopupItem(n, kPopup), kFirstPopupCommand + n);
    EXPECT_EQ(AppendPopupItem(1, kPopup), -1);
    EXPECT_EQ(AddListItem(nullptr, kPopup, 1, "full"), -1);
    // The last slot (command +399) still resolves, and the popup's cached value becomes 399.
    EXPECT_EQ(PopupCommandToControl(nullptr, kFirstPopupCommand + kPopupItemCapacity - 1), kPopup);
    EXPECT_EQ(GetCachedValue(nullptr, kPopup), kPopupItemCapacity - 1);
}

TEST_F(DialogControls, ValuesWithoutAWindowLiveInTheTables) {
    // With a null window, SetControlValue writes only the cache, and GetControlValue reads that
    // cache back.
    SetControlValue(nullptr, kPopup, 3);
    EXPECT_EQ(GetCachedValue(nullptr, kPopup), 3);
    EXPECT_EQ(GetControlValue(nullptr, kPopup), 3);
    SetControlValue(nullptr, kCheck, 1);
    EXPECT_EQ(GetControlValue(nullptr, kCheck), 1);
    // 271.9 is stored truncated, so the integer read gives 271.
    SetControlValue(nullptr, kDial, 271.9);
    EXPECT_EQ(GetControlInteger(nullptr, kDial), 271);
    // A slider's value of record is its edit text: with no window it reads as nothing, limited to its range.
    SetControlValue(nullptr, kSliderEdit, 30.7);
    EXPECT_EQ(GetCachedValue(nullptr, kSlider), 30);
    EXPECT_EQ(GetControlValue(nullptr, kSlider), 5);
    // Values beyond a word are held at its ends rather than overflowing.
    SetControlValue(nullptr, kDial, 1e12);
    EXPECT_EQ(GetCachedValue(nullptr, kDial), INT32_MAX);
    SetControlValue(nullptr, kDial, std::nan(""));
    EXPECT_EQ(GetCachedValue(nullptr, kDial), 0);
}

TEST(DialogValues, EditTextsReadAsLimitedNumbers) {
    struct Case {
        const char* text;
        int32_t minimum, maximum;
        double expected;
    };
    const Case cases[] = {
        {"250", 0, 100, 100}, {"12.7", 0, 100, 12.7}, {"-3", 0, 100, 0},   {"abc", 0, 100, 0},
        {"abc", 10, 100, 10}, {"", 0, 100, 0},       {"42x", 0, 100, 42}, {" 7", 0, 100, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Traces: "250" parses to 250 and is clamped to 100; "abc" parses to 0 and is raised to a
        // minimum of 10; "42x" keeps its leading 42; " 7" skips the leading space.
        EXPECT_DOUBLE_EQ(LimitToRange(ParseControlNumber(c.text), c.minimum, c.maximum), c.expected);
    }
    // Only the first 256 characters of a text are read.
    const std::string longText = "1" + std::string(300, '0');
    EXPECT_DOUBLE_EQ(ParseControlNumber(longText.c_str()), 1e255);
    char text[16];
    // Whole numbers are written without a fraction ("100"), and 12.5 keeps its one decimal.
    FormatControlNumber(100, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "100");
    FormatControlNumber(12.5, text, int32_t(sizeof text));
    EXPECT_STREQ(text, "12.5");
}

TEST_F(DialogControls, DragStepsCountOnlyMovements) {
    // Clears the previous point, so the first recorded point counts as a movement.
    ForgetPreviousDragPoint(&f.globals);
    EXPECT_TRUE(RecordDragPoint(&f.globals, 10, 20));
    // Ends the step, so the point just recorded becomes the previous one; recording the same
    // coordinates again reports no movement.
    EndDragStep(&f.globals);
    EXPECT_FALSE(RecordDragPoint(&f.globals, 10, 20));
    EXPECT_TRUE(RecordDragPoint(&f.globals, 11, 20));
    const DragPoints points = ReadDragPoints(&f.globals);
    EXPECT_EQ(points.previousH, 10);
    EXPECT_EQ(points.currentH, 11);
    EXPECT_EQ(points.currentV, 20);
    // The four halves sit in words [18] and [19]: previous vertical first.
    int16_t halves[4];
    // The four int16 halves are copied from the words starting at kWordDragPrevious. The second
    // half holds the previous horizontal (10) and the fourth the current horizontal (11); the
    // third is not checked.
    std::memcpy(halves, &f.parameters.words[kWordDragPrevious], sizeof halves);
    EXPECT_EQ(halves[0], 20);
    EXPECT_EQ(halves[1], 10);
    EXPECT_EQ(halves[3], 11);
}

}  // namespace
}  // namespace qf
