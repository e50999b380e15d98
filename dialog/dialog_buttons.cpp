// The framework's buttons as the command flow reaches them.
#include "dialog/dialog_buttons.h"

#include "dialog/controls.h"
#include "dialog/dialog_items.h"

namespace qf {

void StoreUndoForChange(FilterGlobals*, int32_t, WindowRef) {}
void HandlePresetCommands(FilterGlobals*, WindowRef, int32_t, bool*) {}
void HandleUndoButton(FilterGlobals*, WindowRef, int32_t, bool*) {}
void HandleGlueAndRandomButtons(FilterGlobals*, WindowRef, int32_t, bool*) {}
void HandleResetButton(FilterGlobals*, WindowRef, int32_t, bool*) {}
void HoverMemoryDot(FilterGlobals*, WindowRef, bool, int32_t) {}
void StoreStartMemoryDot(WindowRef, FilterGlobals*) {}

bool IsMemoryDotControl(FilterGlobals* g, int32_t id, bool* filled, int32_t* slot) {
    if (g == nullptr || g->work == nullptr) return false;
    const MemoryDotTable& dots = g->work->memoryDots;
    for (int32_t n = 0; n < kMemoryDotCount; ++n) {
        if (dots.controlIds[n] != id) continue;
        *slot = n;
        *filled = dots.states[n] != 0;
        return true;
    }
    return false;
}

void DrawAllMemoryDots(WindowRef dialog, FilterGlobals* g) {
    if (g == nullptr || g->work == nullptr) return;
    MemoryDotTable& dots = g->work->memoryDots;
    for (int32_t n = 0; n < kMemoryDotCount; ++n) {
        if (dots.inUse[n] != 0) dots.states[n] = 1;
        RedrawControl(dialog, dots.controlIds[n]);
    }
}

}  // namespace qf
