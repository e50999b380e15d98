// The dialog hooks of every plug-in as the framework reaches them, one parameterised suite: the whole control
// table, the places (and that every painted control has room to be drawn), the lists and their commands, the
// controls float images disable, and the words the controls show going into the tables and back. Each
// plug-in's test program instantiates it with its own case: the rows its dialog's design lists, which the
// suite checks against its dialog rows through the plug-in's own configuration. The rows every dialog has are
// listed here once. A fixture with the control tables cleared and the filter's defaults written serves the
// plug-ins' own hook tests too.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "dialog/filter_dialog.h"
#include "ground/parameters.h"
#include "tests/unit/shell_test_support.h"

namespace qf::test {

// The entry the design lists for an id.
struct ExpectedEntry {
    int32_t kind;
    uint16_t main, edit;
    std::array<int32_t, 4> bitmaps;
    int32_t label, minimum, maximum;
};

inline constexpr std::array<int32_t, 4> kNoBitmaps = {-1, -1, -1, -1};
inline constexpr std::array<int32_t, 4> kCheckBoxBitmaps = {148, 149, 150, 151};
inline constexpr std::array<int32_t, 4> IconBitmap(int32_t id) { return {-1, -1, -1, id}; }
inline constexpr std::array<int32_t, 4> TrackBitmap(int32_t id) { return {id, -1, -1, -1}; }

struct PlaceCase {
    int32_t id;
    ClientRect r;
};

// A list-item command, the list it selects in and the value it selects.
struct ListItemCase {
    int32_t command, control, value;
};

struct WordValueCase {
    int16_t word;
    int32_t value;
};

struct ControlValueCase {
    int32_t control, value;
};

// What one plug-in's dialog design lists.
struct DialogHooksCase {
    const char* plugin;
    // The control table's rows of the filter's own controls (those every dialog has are added by the suite).
    std::map<int32_t, ExpectedEntry> ownRows;
    // Pairs of a slider and its edit field; and items of the dialog the table does not describe.
    std::vector<std::array<int32_t, 2>> slidersAndFields;
    std::vector<int32_t> withoutEntry;
    // Places the layout gives, and how far left of the dialog's edge a control may reach.
    std::vector<PlaceCase> places;
    int32_t minimumLeft = 0;
    // The lists' items as FillParameterLists records them, and how many there are.
    std::vector<ListItemCase> listItems;
    int32_t listItemCount;
    // Controls float images disable, and controls they leave enabled.
    std::vector<int32_t> offOnFloat, keptOnFloat;
    // Words written before the controls are set from them: each comes back when the controls are read, but a
    // slider's, which lives in an edit field only a window has; the values the controls then show; words no
    // control shows, which keep any value; and what the sliders' words read as without a window.
    std::vector<WordValueCase> shownWords;
    std::vector<ControlValueCase> shownValues;
    std::vector<WordValueCase> untouchedWords;
    std::vector<WordValueCase> sliderReads;
};

inline void PrintTo(const DialogHooksCase& c, std::ostream* os) { *os << c.plugin; }
inline std::string CaseName(const ::testing::TestParamInfo<DialogHooksCase>& info) { return info.param.plugin; }

// The rows every filter's dialog lists alike: Cancel and OK, the reset, PSD export and preset-page buttons, the
// big dot and the 25 memory dots around it; then the filter's own rows, none of which may name one of these ids
// again.
inline std::map<int32_t, ExpectedEntry> WithCommonDialogRows(const std::map<int32_t, ExpectedEntry>& own) {
    constexpr uint16_t N = kNoControlId;
    std::map<int32_t, ExpectedEntry> rows = {
        {2, {4, 2, N, kNoBitmaps, 0, 0, 100}},           {3, {4, 3, N, kNoBitmaps, 0, 0, 100}},
        {115, {7, 115, N, IconBitmap(225), 0, 0, 100}},  {117, {7, 117, N, IconBitmap(232), 0, 0, 100}},
        {119, {26, 119, N, kNoBitmaps, 0, 0, 100}},      {150, {7, 150, N, IconBitmap(236), 0, 0, 100}},
    };
    for (int32_t id = 121; id <= 145; ++id) rows[id] = ExpectedEntry{25, uint16_t(id), N, kNoBitmaps, 0, 0, 100};
    for (const auto& [id, row] : own) {
        EXPECT_TRUE(rows.emplace(id, row).second) << "row " << id << " is one every dialog has";
    }
    return rows;
}

// The control tables empty, every control enabled, the filter's defaults in the parameters.
class DialogHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearControlTables();
        InitControlEnableFlags(&f.globals);
        SetFilterDefaults(&f.globals);
    }
    int32_t& W(int32_t word) { return f.parameters.words[word]; }

    // The deep-image hook on each kind of image: float data (a float mode, or any mode at depth 32) turns the
    // controls `off` off, 8- and 16-bit images leave them on; the controls `kept` stay on throughout.
    void ExpectOffOnFloatOnly(const std::vector<int32_t>& off, const std::vector<int32_t>& kept) {
        struct Case {
            int16_t mode;
            int32_t depth;
            bool disabled;
        };
        for (const Case& c : {Case{kModeRGB96, 32, true}, Case{kModeGray32, 32, true}, Case{kModeRGB, 32, true},
                              Case{kModeRGB48, 16, false}, Case{kModeRGB, 8, false}, Case{kModeGrayScale, 8, false}}) {
            SCOPED_TRACE(c.mode);
            InitControlEnableFlags(&f.globals);
            f.host.imageMode = c.mode;
            f.host.depth = c.depth;
            FilterDialog().DisableDeepImageControls(nullptr, &f.globals);
            for (int32_t id : off) EXPECT_EQ(ControlEnabled(&f.globals, id), !c.disabled) << id;
            for (int32_t id : kept) EXPECT_TRUE(ControlEnabled(&f.globals, id)) << id;
        }
    }

    ShellFixture f;
};

class DialogHooks : public DialogHookTest, public ::testing::WithParamInterface<DialogHooksCase> {};

// Every id from -3 to 259: the row the design lists for it, else the defaults.
TEST_P(DialogHooks, ControlTableAnswersEveryRowAndTheDefaultsElsewhere) {
    const std::map<int32_t, ExpectedEntry> rows = WithCommonDialogRows(GetParam().ownRows);
    const ExpectedEntry defaults{-1, kNoControlId, kNoControlId, kNoBitmaps, 0, 0, 100};
    for (int32_t id = -3; id < 260; ++id) {
        SCOPED_TRACE(id);
        const ControlTableEntry e = ControlEntry(id);
        const auto found = rows.find(id);
        const ExpectedEntry& want = found != rows.end() ? found->second : defaults;
        EXPECT_EQ(e.kind, want.kind);
        EXPECT_EQ(e.mainId, want.main);
        EXPECT_EQ(e.editId, want.edit);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(e.bitmaps[i], want.bitmaps[size_t(i)]) << "bitmap " << i + 1;
        EXPECT_EQ(e.label, want.label);
        EXPECT_EQ(e.minimum, want.minimum);
        EXPECT_EQ(e.maximum, want.maximum);
    }
    // The framework sees a field as its slider's partner, and the dialog's other items as nothing of the table.
    for (const auto& [slider, field] : GetParam().slidersAndFields) {
        EXPECT_EQ(GetControlKind(slider), kKindSlider) << slider;
        EXPECT_EQ(GetControlKind(field), kKindEditPartner) << field;
    }
    for (int32_t id : GetParam().withoutEntry) EXPECT_EQ(GetControlKind(id), kKindNone) << id;
}

TEST_P(DialogHooks, LayoutPlacesEveryItem) {
    for (const PlaceCase& c : GetParam().places) {
        const ClientRect r = ControlPlace(c.id);
        EXPECT_EQ(r.left, c.r.left) << c.id;
        EXPECT_EQ(r.top, c.r.top) << c.id;
        EXPECT_EQ(r.right, c.r.right) << c.id;
        EXPECT_EQ(r.bottom, c.r.bottom) << c.id;
    }
}

// Every control of the table has a place inside the client area, every painted one room for what is drawn in
// it and every slider a range, so no drawing or drag divides by zero or leaves its item.
TEST_P(DialogHooks, EveryPaintedControlFitsItsItem) {
    const ClientRect client = ControlPlace(0);
    for (int32_t id = 1; id < kControlCount; ++id) {
        const ControlTableEntry e = ControlEntry(id);
        if (e.kind == kKindNone) continue;
        SCOPED_TRACE(id);
        const ClientRect r = ControlPlace(id);
        EXPECT_GT(r.right, r.left);
        EXPECT_GT(r.bottom, r.top);
        ASSERT_TRUE(r.right <= client.right && r.bottom <= client.bottom && r.left >= GetParam().minimumLeft &&
                    r.top >= 0);
        switch (GetControlKind(id)) {
            case kKindSlider: {
                EXPECT_GT(e.maximum, e.minimum);
                EXPECT_GE(r.right - r.left, 15);  // a 14-pixel thumb and its travel
                EXPECT_GE(r.bottom - r.top, 11);
                const ClientPoint end = SliderThumbOrigin(r, e.maximum, e.minimum, e.maximum);
                EXPECT_LE(end.x + 14, r.right);
                break;
            }
            case kKindAngleDial:
                EXPECT_GE(r.right - r.left, 54);
                EXPECT_GE(r.bottom - r.top, 54);
                break;
            case kKindMemoryDot:
                EXPECT_GE(r.right - r.left, 12);
                EXPECT_GE(r.bottom - r.top, 12);
                break;
            case kKindBigDot:
                EXPECT_GE(r.right - r.left, 96);
                EXPECT_GE(r.bottom - r.top, 96);
                break;
            default: break;
        }
    }
}

TEST_P(DialogHooks, ListsTakeCommandsFrom2000InTheirOrder) {
    for (int32_t pass = 0; pass < 2; ++pass) {  // a second fill starts again at 2000
        FilterDialog().FillParameterLists(nullptr, &f.globals);
        for (const ListItemCase& c : GetParam().listItems) {
            SCOPED_TRACE(c.command);
            EXPECT_EQ(PopupCommandToControl(nullptr, c.command), c.control);
            EXPECT_EQ(GetCachedValue(nullptr, c.control), c.value);
        }
        EXPECT_EQ(AppendPopupItem(1, 1), kFirstPopupCommand + GetParam().listItemCount);
    }
}

TEST_P(DialogHooks, FloatImagesDisableTheGlueControls) {
    ExpectOffOnFloatOnly(GetParam().offOnFloat, GetParam().keptOnFloat);
}

TEST_P(DialogHooks, WordsGoIntoTheTablesAndBackWithoutAWindow) {
    const DialogHooksCase& c = GetParam();
    for (const WordValueCase& w : c.shownWords) W(w.word) = w.value;
    for (const WordValueCase& w : c.untouchedWords) W(w.word) = w.value;
    ParametersToControls(&f.globals, nullptr);
    for (const ControlValueCase& v : c.shownValues) EXPECT_EQ(GetCachedValue(nullptr, v.control), v.value) << v.control;
    for (const WordValueCase& w : c.shownWords) W(w.word) = -1;
    ControlsToParameters(nullptr, &f.globals);
    for (const WordValueCase& w : c.shownWords) {
        if (!IsSlider(ControlOfWord(*FilterDialog().design, w.word))) {
            EXPECT_EQ(W(w.word), w.value) << w.word;
        }
    }
    for (const WordValueCase& w : c.untouchedWords) EXPECT_EQ(W(w.word), w.value) << w.word;
    for (const WordValueCase& w : c.sliderReads) EXPECT_EQ(W(w.word), w.value) << w.word;
}

}  // namespace qf::test
