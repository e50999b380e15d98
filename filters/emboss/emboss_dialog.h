// The emboss filter's dialog hooks: its lists, synchronisation and enabling.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

// The glue list (commands 2000..2061), then the source list (2062..2067).
void FillEmbossParameterLists(WindowRef dialog, FilterGlobals* g);
// The eight controls and their words in the table's order: height, relief, creasing, source, unsparkle,
// angle, glue, melt.
void SyncEmbossControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t flag, int32_t direction);
// The controls read back; no emboss control changes another, so the dialog never asks for it.
void UpdateEmbossLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t id);
// On 32-bit float images the glue list, its label and the next-glue button are disabled.
void DisableEmbossDeepImageControls(WindowRef dialog, FilterGlobals* g);

}  // namespace qf
