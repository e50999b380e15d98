// The dialog's side of a filter's parameter table: the label and slider entries its rows describe, the
// entries of the controls the rows do not describe, the synchronisation of every row that has a control, and
// the items of a row's list.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "shell/filter_definition.h"
#include "shell/parameter_table.h"

namespace qf {

// The entry a row gives an id: the label of a row (its DialogString number, right-aligned), or the slider
// of a row with an edit field, answered for both of its ids with the row's range and the given track
// bitmap. False when no row names the id so.
bool ControlEntryFromRows(std::span<const ParameterRow> rows, int32_t id, int32_t sliderTrackBitmap,
                          ControlTableEntry* out);
// A control of a filter's dialog that its parameter rows do not describe: a button, a list, a check box, the
// emblem, a label of its own; its kind, its four bitmaps (an icon button's icon the fourth) and label number.
struct FilterControlRow {
    int16_t id;
    int32_t kind;
    std::array<int32_t, 4> bitmaps;
    int32_t label;
};
inline constexpr std::array<int32_t, 4> kNoControlArt = {-1, -1, -1, -1};
inline constexpr std::array<int32_t, 4> kCheckBoxArt = {148, 149, 150, 151};
constexpr std::array<int32_t, 4> IconArt(int32_t resource) { return {-1, -1, -1, resource}; }

// The entry of an id from a filter's own rows (every kind but a label its own main id), or of one of the 25
// memory dots. False for any other id.
bool ControlEntryFromFilterRows(std::span<const FilterControlRow> rows, int32_t id, ControlTableEntry* out);

// Moves every row that has a control, in row order: direction 0 sets each control from its word, direction 1
// stores each control's value, truncated, in its word.
void SyncRowsAndControls(WindowRef dialog, FilterGlobals* g, std::span<const ParameterRow> rows, int32_t direction);
// Adds the items 1..maximum of an enumerated row to its list control, named by the table's lists (the glue
// list by each mode's own name), recording each as a list-item command.
void FillRowList(WindowRef dialog, const ParameterRow& row, std::span<const EnumerationList> lists);

}  // namespace qf
