// Checks every filter's dialog hooks share: its control table answered id by id against the rows its design
// lists, and every control of the table in a place with room for what the dialog draws in it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "shell/filter_definition.h"

namespace qf::test {

struct ExpectedControl {
    int32_t kind;
    uint16_t main, edit;
    std::array<int32_t, 4> bitmaps;
    int32_t label, minimum, maximum;
};

using ControlTableHook = void (*)(int16_t, ControlTableEntry*);
using LayoutHook = void (*)(int32_t, ClientRect*);

// Every id from -3 to 259: its row of `rows`, or the defaults (kind -1) for an id without one.
inline void ExpectControlTable(ControlTableHook table, const std::map<int32_t, ExpectedControl>& rows) {
    const ExpectedControl defaults{-1, kNoControlId, kNoControlId, {-1, -1, -1, -1}, 0, 0, 100};
    for (int32_t id = -3; id < 260; ++id) {
        SCOPED_TRACE(id);
        ControlTableEntry e;
        std::memset(&e, 0x5A, sizeof e);
        table(int16_t(id), &e);
        const auto found = rows.find(id);
        const ExpectedControl& want = found != rows.end() ? found->second : defaults;
        EXPECT_EQ(e.kind, want.kind);
        EXPECT_EQ(e.mainId, want.main);
        EXPECT_EQ(e.editId, want.edit);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(e.bitmaps[i], want.bitmaps[size_t(i)]) << "bitmap " << i + 1;
        EXPECT_EQ(e.label, want.label);
        EXPECT_EQ(e.minimum, want.minimum);
        EXPECT_EQ(e.maximum, want.maximum);
    }
}

// Every control of the table has a place inside the client area with room for what is drawn in it, every
// slider a range, so no drawing or drag divides by zero or leaves its item.
inline void ExpectEveryControlFits(ControlTableHook table, LayoutHook layout, int32_t width, int32_t height) {
    for (int32_t id = 0; id < kControlCount; ++id) {
        ControlTableEntry e;
        table(int16_t(id), &e);
        if (e.kind == kKindNone) continue;
        SCOPED_TRACE(id);
        ClientRect r;
        layout(id, &r);
        EXPECT_GT(r.right, r.left);
        EXPECT_GT(r.bottom, r.top);
        ASSERT_TRUE(r.right <= width && r.bottom <= height && r.left >= 0 && r.top >= 0);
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

}  // namespace qf::test
