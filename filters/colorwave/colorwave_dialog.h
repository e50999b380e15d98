// The colour-wave filter's dialog hooks: its strings, glue list, synchronisation, the linked sliders, the
// controls float images disable and its own dice and reset buttons.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

const char* ColorWaveDialogString(int32_t number);
void FillColorWaveParameterLists(WindowRef dialog, FilterGlobals* g);
void SyncColorWaveControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t flag, int32_t direction);
// Reads the controls, applies the linked rules and moves the sliders the rules changed.
void UpdateColorWaveLinkedControls(WindowRef dialog, FilterGlobals* g, uint16_t id);
void DisableColorWaveDeepImageControls(WindowRef dialog, FilterGlobals* g);
// The dice and reset buttons: new words, shown, and the settings named "random settings".
void HandleColorWaveButtons(FilterGlobals* g, WindowRef dialog, uint16_t id, uint8_t* changed);

}  // namespace qf
