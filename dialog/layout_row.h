// One item's place in a filter's dialog, in client pixels (right and bottom exclusive), as a filter's layout
// table gives it. Self-contained (only <cstdint> and <span>) so the native resource generator can include it.
#pragma once

#include <cstdint>
#include <span>

namespace qf {

struct LayoutRow {
    int16_t id;
    int16_t left, top, right, bottom;
};

// The place of an id in a table, or null.
constexpr const LayoutRow* FindLayoutRow(std::span<const LayoutRow> rows, int32_t id) {
    for (const LayoutRow& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace qf
