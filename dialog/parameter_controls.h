// The dialog's side of a filter's parameter table: the synchronisation of every word a control of the dialog's
// rows shows, the items of a word's list, and the controls float images disable.
#pragma once

#include <cstdint>
#include <span>

#include "dialog/dialog_rows.h"
#include "ground/filter_definition.h"
#include "ground/parameter_table.h"

namespace qf {

// Moves every word a control shows, in the parameter rows' order: direction 0 sets each control from its word,
// direction 1 stores each control's value, truncated, in its word.
void SyncRowsAndControls(WindowRef dialog, FilterGlobals* g, const DialogDesign& design, int32_t direction);
// On 32-bit float images the glue step is skipped, so its controls have nothing to change: the glue word's
// list, its label and the plug-in's next-glue button are disabled. Other images change nothing.
void DisableGlueControlsOnFloat(WindowRef dialog, FilterGlobals* g, const DialogDesign& design);
// The same for the given controls (kNoControl passed over).
void DisableControlsOnFloat(WindowRef dialog, FilterGlobals* g, std::span<const int32_t> ids);
// Adds the items 1..maximum of an enumerated word to the list that shows it, named by the table's lists (the
// glue list by each mode's own name), recording each as a list-item command.
void FillRowList(WindowRef dialog, const DialogDesign& design, int16_t word, std::span<const EnumerationList> lists);

}  // namespace qf
