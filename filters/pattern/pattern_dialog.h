// The pattern filter's dialog hooks: its strings, lists, synchronisation, the controls float images disable,
// and its own buttons (the dice and the resets of the pattern and its colours).
#pragma once

#include <cstdint>

#include "dialog/filter_dialog.h"

namespace qf {

const char* PatternDialogString(int32_t number);
void FillPatternParameterLists(WindowRef dialog, FilterGlobals* g);
void SyncPatternControlsAndParameters(WindowRef dialog, FilterGlobals* g, int32_t flag, int32_t direction);
void DisablePatternDeepImageControls(WindowRef dialog, FilterGlobals* g);
// The dice and reset buttons (ApplyPatternButton), each then shown as random settings: the controls set from
// the words, the settings named "random settings" and that name redrawn.
void HandlePatternButtons(FilterGlobals* g, WindowRef dialog, uint16_t id, uint8_t* changed);

// The framework's own controls where the pattern's dialog has them.
inline constexpr DialogControlIds kPatternDialogIds = {
    .zoomIn = 10, .zoomOut = 11, .zoomToFull = 12,
    .undo = 70, .settingsName = 13, .nextGlue = 80, .random = 69,
    .saveSettings = 6, .loadSettings = 8,
    .about = 54, .info = 55,
    .glueList = 9,
};

}  // namespace qf
