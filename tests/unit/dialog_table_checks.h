// A check a filter's dialog hooks can share: its control table answered id by id against the rows its design
// lists.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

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

}  // namespace qf::test
