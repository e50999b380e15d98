// Where the items of a filter's dialog sit: one row per control id, in client pixels (right and bottom
// exclusive). A filter's layout hook reads its rows, and so does the resource generator, which draws the
// dialog's background around them. Self-contained (only <cstdint> and <span>) so the native generator can
// include it.
#pragma once

#include <cstdint>
#include <span>

namespace qf {

struct LayoutRow {
    int16_t id;
    int16_t left, top, right, bottom;
};

// The place of an id among the rows, or null.
constexpr const LayoutRow* FindLayoutRow(std::span<const LayoutRow> rows, int32_t id) {
    for (const LayoutRow& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace qf
