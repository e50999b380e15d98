// The framework's own buttons and the state behind them, as the dialog's command flow reaches them: undo,
// memory dots and the big dot, save, load, PSD export, preset pages, next glue mode, random settings and
// the factory reset. Each handler acts only on its own ids and sets "changed" when it changed parameters.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

// Records a change of a control for undo, after its handlers ran.
void StoreUndoForChange(FilterGlobals* g, int32_t id, WindowRef dialog);
void HandlePresetCommands(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed);
void HandleUndoButton(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed);
void HandleGlueAndRandomButtons(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed);
void HandleResetButton(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed);

// Which of the 25 dots an id is (slot 0..24) and whether it holds settings.
bool IsMemoryDotControl(FilterGlobals* g, int32_t id, bool* filled, int32_t* slot);
// Marks the dots whose in-use flag is set as filled and draws every dot.
void DrawAllMemoryDots(WindowRef dialog, FilterGlobals* g);
// The pointer over a dot while nothing is pressed.
void HoverMemoryDot(FilterGlobals* g, WindowRef dialog, bool filled, int32_t slot);
// The settings the dialog opens with, kept in the first free dot.
void StoreStartMemoryDot(WindowRef dialog, FilterGlobals* g);

}  // namespace qf
