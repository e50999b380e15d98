// The framework's buttons as the command flow reaches them: the state and the files are the memory-dot,
// undo and preset-command layers'; here they meet the dialog's controls, its redraws and its alerts.
#include "dialog/dialog_buttons.h"

#include <cstdio>

#include "dialog/controls.h"
#include "dialog/dialog_items.h"
#include "dialog/filter_dialog.h"
#include "dialog/memory_dots.h"
#include "dialog/preset_commands.h"
#include "dialog/undo.h"

namespace qf {

namespace {

const DialogControlIds& Ids() { return FilterDialog().ids; }

void RedrawDots(WindowRef dialog) {
    for (int32_t n = 0; n < kMemoryDotCount; ++n) RedrawControl(dialog, kFirstMemoryDotControl + n);
    RedrawControl(dialog, kBigDotControl);
}

// The parameters changed wholesale: the controls show them, the preview follows, and so does the name.
void ShowNewParameters(FilterGlobals* g, WindowRef dialog, bool* changed) {
    ParametersToControls(g, dialog);
    *changed = true;
    RedrawControl(dialog, Ids().settingsName);
}

void ShowDotAlert(ResultCode r, bool storing, int32_t slot, WindowRef dialog) {
    char name[32];
    std::snprintf(name, sizeof name, "Memory dot %d", int(slot + 1));
    ShowSettingsAlert(r, storing, name, dialog);
}

}  // namespace

void StoreUndoForChange(FilterGlobals* g, int32_t id, WindowRef dialog) {
    ControlsToParameters(dialog, g);
    StoreUndoOfKind(g, UndoKindForControl(g, id, IsValueChangingControl(id)));
}

void HandlePresetCommands(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed) {
    if (g == nullptr || g->work == nullptr) return;
    bool recalled = false;
    const int32_t slot = MemoryDotSlotOfControl(id);
    if (slot >= 0) {
        const bool storing = g->work->memoryDots.states[slot] == kDotEmpty;
        const ResultCode r = ClickMemoryDot(g, slot, g->rightButton != 0, g->ctrlKey != 0, &recalled);
        if (recalled) ShowNewParameters(g, dialog, changed);
        RedrawDots(dialog);
        ShowDotAlert(r, storing, slot, dialog);
    } else if (id == kBigDotControl) {
        // With the right button or ctrl the big dot exports the dots' page or re-saves a preset folder.
        if (g->rightButton || g->ctrlKey) return;
        const int32_t hovered = g->work->memoryDots.hoveredSlot;
        const ResultCode r = ClickBigDot(g, &recalled);
        if (recalled) ShowNewParameters(g, dialog, changed);
        RedrawDots(dialog);
        ShowDotAlert(r, false, hovered, dialog);
    } else if (id == Ids().saveSettings) {
        AskAndSaveSettings(g, dialog);
        RedrawControl(dialog, Ids().settingsName);
    } else if (id == Ids().loadSettings) {
        AskAndLoadSettings(g, dialog, &recalled);
        if (recalled) ShowNewParameters(g, dialog, changed);
    }
}

void HandleUndoButton(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed) {
    if (g == nullptr || g->work == nullptr) return;
    if (id == Ids().undo && RestoreUndoSlot(g)) ShowNewParameters(g, dialog, changed);
    // A recorded change leaves settings no dot holds; a dot (or the big dot) just clicked made its own mark.
    const bool dot = MemoryDotSlotOfControl(id) >= 0 || id == kBigDotControl;
    if (!dot && (id == Ids().undo || UndoKindForControl(g, id, IsValueChangingControl(id)) != kUndoNothing)) {
        ClearCurrentDots(g);
        RedrawDots(dialog);
    }
}

void HandleGlueAndRandomButtons(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed) {
    if (g == nullptr) return;
    if (id == Ids().nextGlue) {
        NextGlueMode(g);
        ParametersToControls(g, dialog);
        *changed = true;
    } else if (id == Ids().random && id != kNoControlId && RandomSettings(g, dialog)) {
        ShowNewParameters(g, dialog, changed);
    }
}

void HandleResetButton(FilterGlobals* g, WindowRef dialog, int32_t id, bool* changed) {
    if (g == nullptr || id != kResetControl) return;
    ResetToDefaults(g);
    ShowNewParameters(g, dialog, changed);
}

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
    MarkInUseDotsFilled(g);
    RedrawDots(dialog);
}

void HoverMemoryDot(FilterGlobals* g, WindowRef dialog, bool filled, int32_t slot) {
    if (TrackHoveredDot(g, filled, slot)) RedrawControl(dialog, kBigDotControl);
}

void StoreStartMemoryDot(WindowRef dialog, FilterGlobals* g) {
    // The automatic store is no command of the user's: a dot that cannot be written simply stays empty.
    StoreStartDot(g);
    RedrawDots(dialog);
}

}  // namespace qf
