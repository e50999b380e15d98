// The edge filter's dialog hooks: its lists, synchronisation and enabling.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

void FillEdgeParameterLists(WindowRef dialog, FilterGlobals* g);
void SyncEdgeControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t flag, int32_t direction);
void UpdateEdgeLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t id);
void DisableEdgeDeepImageControls(WindowRef dialog, FilterGlobals* g);
// Reads the edge style from its list and enables the chrome-style list only for "chrome" and the angle dial
// for "chrome" and "scribble", with their labels.
void UpdateEdgeControlEnabling(WindowRef dialog, FilterGlobals* g);

}  // namespace qf
