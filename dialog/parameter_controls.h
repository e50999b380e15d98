// The dialog's side of a filter's parameter table: the label and slider entries its rows describe, the
// synchronisation of every row that has a control, and the items of a row's list; and the filter's own rows of
// the controls the parameter table does not describe, and of the places of all its items.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "dialog/layout_rows.h"
#include "ground/filter_definition.h"
#include "ground/parameter_table.h"

namespace qf {

// A label's alignment, its entry's minimum.
inline constexpr int32_t kAlignRight = 0, kAlignLeft = 1;

// A control the parameter table does not describe by itself: a value control's kind, a button and its icon,
// the emblem, the settings name.
struct ControlRow {
    int16_t id;
    int32_t kind;
    std::array<int32_t, 4> bitmaps;
    int32_t label;
    int32_t alignment = kAlignRight;  // of a label
};
inline constexpr std::array<int32_t, 4> kNoControlArt = {-1, -1, -1, -1};
inline constexpr std::array<int32_t, 4> kCheckBoxArt = {148, 149, 150, 151};
constexpr std::array<int32_t, 4> IconArt(int32_t resource) { return {-1, -1, -1, resource}; }

// A filter's whole ControlTable: the defaults first; for a non-negative id the label or slider its parameter
// rows give, else its own control row, else the row every dialog has (Cancel, OK, reset, PSD export, big dot,
// preset page), else a memory dot for 121..145.
void ControlEntryFromTables(std::span<const ParameterRow> rows, std::span<const ControlRow> controls,
                            int32_t sliderTrackBitmap, int16_t id, ControlTableEntry* out);
// A filter's LayoutDialogControls: id 0 the client area, 1..150 the item's row (push and icon buttons grown by
// two pixels to the left and upward, the zoom percentage only upward), any other id or one without a row an
// empty rectangle.
void LayoutFromRows(std::span<const LayoutRow> rows, const LayoutRow& client, int32_t id, ClientRect* out);
// The same for rows that already hold the places as handed out: each row's rectangle as it stands. False for
// an id without a place.
bool PlaceFromRows(std::span<const LayoutRow> rows, const LayoutRow& client, int32_t id, ClientRect* out);

// The entry a row gives an id: the label of a row (its DialogString number, right-aligned), or the slider
// of a row with an edit field, answered for both of its ids with the row's range and the given track
// bitmap. False when no row names the id so.
bool ControlEntryFromRows(std::span<const ParameterRow> rows, int32_t id, int32_t sliderTrackBitmap,
                          ControlTableEntry* out);
// Moves every row that has a control, in row order: direction 0 sets each control from its word, direction 1
// stores each control's value, truncated, in its word.
void SyncRowsAndControls(WindowRef dialog, FilterGlobals* g, std::span<const ParameterRow> rows, int32_t direction);
// On 32-bit float images the glue step is skipped, so its controls have nothing to change: the list of the
// rows' glue word, its label and the plug-in's next-glue button are disabled. Other images change nothing.
void DisableGlueControlsOnFloat(WindowRef dialog, FilterGlobals* g, std::span<const ParameterRow> rows);
// The same for the given controls (kNoControl passed over).
void DisableControlsOnFloat(WindowRef dialog, FilterGlobals* g, std::span<const int32_t> ids);
// Adds the items 1..maximum of an enumerated row to its list control, named by the table's lists (the glue
// list by each mode's own name), recording each as a list-item command.
void FillRowList(WindowRef dialog, const ParameterRow& row, std::span<const EnumerationList> lists);

}  // namespace qf
