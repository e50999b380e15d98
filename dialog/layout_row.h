// A filter dialog's item place in client pixels (right and bottom exclusive), as the filters' layout tables
// list them. Self-contained (only <cstdint>) so the native art generator can include the tables.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qf {

struct LayoutRow {
    int16_t id;
    int16_t left, top, right, bottom;
};

// The place of an id in a table, or null.
template <size_t N>
constexpr const LayoutRow* FindLayoutRow(const LayoutRow (&rows)[N], int32_t id) {
    for (const LayoutRow& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace qf
