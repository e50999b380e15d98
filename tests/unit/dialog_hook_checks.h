// What the tests of filters' dialog hooks share: a control table checked against the rows a dialog's design
// lists, a layout against chosen rectangles and against what its painted controls need, and a fixture with
// the control tables cleared and the filter's defaults written.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <span>

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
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
inline constexpr std::array<int32_t, 4> IconBitmap(int32_t id) { return {-1, -1, -1, id}; }

// The rows every filter's dialog lists alike: Cancel and OK, the reset, PSD export and preset-page buttons,
// the big dot and the 25 memory dots around it; then the filter's own rows, none of which may name one of
// these ids again.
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

// Every id from -3 to 259: the row the design lists for it, else the defaults.
inline void ExpectControlTable(void (*table)(int16_t, ControlTableEntry*),
                               const std::map<int32_t, ExpectedEntry>& rows) {
    const ExpectedEntry defaults{-1, kNoControlId, kNoControlId, kNoBitmaps, 0, 0, 100};
    for (int32_t id = -3; id < 260; ++id) {
        SCOPED_TRACE(id);
        ControlTableEntry e;
        std::memset(&e, 0x5A, sizeof e);
        table(int16_t(id), &e);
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
}

struct LayoutCase {
    int32_t id;
    ClientRect r;
};

// The rectangles the layout hook gives the cases' ids.
inline void ExpectLayout(void (*layout)(int32_t, ClientRect*), std::span<const LayoutCase> cases) {
    for (const LayoutCase& c : cases) {
        ClientRect r{-9, -9, -9, -9};
        layout(c.id, &r);
        EXPECT_EQ(r.left, c.r.left) << c.id;
        EXPECT_EQ(r.top, c.r.top) << c.id;
        EXPECT_EQ(r.right, c.r.right) << c.id;
        EXPECT_EQ(r.bottom, c.r.bottom) << c.id;
    }
}

// Every control of the table has a place inside the client area (from minLeft on), every painted one room
// for what is drawn in it and every slider a range, so no drawing or drag divides by zero or leaves its item.
inline void ExpectPaintedControlsFit(void (*table)(int16_t, ControlTableEntry*), void (*layout)(int32_t, ClientRect*),
                                     int32_t minLeft) {
    ClientRect client;
    layout(0, &client);
    for (int32_t id = 1; id < kControlCount; ++id) {
        ControlTableEntry e;
        table(int16_t(id), &e);
        if (e.kind == kKindNone) continue;
        SCOPED_TRACE(id);
        ClientRect r;
        layout(id, &r);
        EXPECT_GT(r.right, r.left);
        EXPECT_GT(r.bottom, r.top);
        ASSERT_TRUE(r.right <= client.right && r.bottom <= client.bottom && r.left >= minLeft && r.top >= 0);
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

// The control tables empty, every control enabled, the filter's defaults in the parameters.
class DialogHookTest : public ::testing::Test {
protected:
    void Start(void (*defaults)(FilterGlobals*)) {
        ClearControlTables();
        InitControlEnableFlags(&f.globals);
        defaults(&f.globals);
    }
    int32_t& W(int32_t word) { return f.parameters.words[word]; }

    // The deep-image hook on each kind of image: float data (a float mode, or any mode at depth 32) turns the
    // controls `off` off, 8- and 16-bit images leave them on; the controls `kept` stay on throughout.
    void ExpectOffOnFloatOnly(void (*hook)(WindowRef, FilterGlobals*), std::initializer_list<int32_t> off,
                              std::initializer_list<int32_t> kept) {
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
            hook(nullptr, &f.globals);
            for (int32_t id : off) EXPECT_EQ(ControlEnabled(&f.globals, id), !c.disabled) << id;
            for (int32_t id : kept) EXPECT_TRUE(ControlEnabled(&f.globals, id)) << id;
        }
    }

    ShellFixture f;
};

}  // namespace qf::test
