/*
 * Keeps the one-step undo in two snapshot slots. Each recorded change saves the parameters into
 * the slot after the current one, and sometimes also writes that slot's undo file. Undo restores
 * the other slot and makes it current. UndoKindForControl decides for each control whether a
 * change records nothing, a snapshot, or a snapshot with a file. StoreUndoOfKind turns that answer
 * into a StoreUndoSlot call.
 */
#include "dialog/undo.h"

#include "dialog/controls.h"
#include "dialog/filter_dialog.h"
#include "dialog/memory_dots.h"
#include "ground/filter_definition.h"
#include "presets/run_files.h"
#include "presets/settings_files.h"
#include "presets/settings_words.h"

namespace qf {

// Direction 0 copies the filter's parameters into the snapshot; RestoreParameterSnapshot passes 1
// to copy them back.
void SaveParameterSnapshot(FilterParameters* snapshot, FilterGlobals* g) { CopyFilterSnapshot(snapshot, g, 0); }

void RestoreParameterSnapshot(FilterParameters* snapshot, FilterGlobals* g) { CopyFilterSnapshot(snapshot, g, 1); }

void StoreUndoSlot(FilterGlobals* g, bool writeFile) {
    // Without a work record there are no slots, so nothing is stored and undoSlot keeps its value.
    if (!g->work) return;
    // The index flips before the save: with undoSlot 1 this store writes slot 0, leaving the state
    // in slot 1 for undo.
    g->undoSlot = g->undoSlot == 0 ? 1 : 0;
    ParameterSnapshot& slot = g->work->undo[g->undoSlot];
    SaveParameterSnapshot(&slot.parameters, g);
    // A file that was not written whole is never read back: an older one of the same name belongs to
    // another step, perhaps of another run.
    slot.fileWritten = 0;
    FileSpec spec;
    if (writeFile && UndoFileSpec(&spec, g->undoSlot) == kResultOk && SaveSettingsFile(g, &spec) == kResultOk)
        slot.fileWritten = 1;
    // Marked filled only after the snapshot is complete; RestoreUndoSlot refuses a slot without
    // this mark.
    slot.filled = 1;
}

bool RestoreUndoSlot(FilterGlobals* g) {
    if (!g->work) return false;
    // With undoSlot 0 this reads slot 1 and then makes it current, so a second undo reads slot 0
    // and returns to the change.
    const int32_t other = g->undoSlot == 0 ? 1 : 0;
    ParameterSnapshot& slot = g->work->undo[other];
    if (!slot.filled) return false;
    RestoreParameterSnapshot(&slot.parameters, g);
    FileSpec spec;
    // The file is read after the snapshot is restored, and its result is ignored, so a failed read
    // keeps the restored words.
    if (slot.fileWritten && UndoFileSpec(&spec, other) == kResultOk) ReadSettingsParameters(g, &spec);
    g->undoSlot = other;
    return true;
}

UndoKind UndoKindForControl(FilterGlobals* g, int32_t id, bool valueChangingControl) {
    const DialogControlIds& ids = FilterDialog().ids;
    // These controls never record, whatever their handlers did.
    if (id == kCancelControl || id == kOkControl || id == ids.saveSettings || id == ids.zoomIn ||
        id == ids.zoomOut || id == ids.zoomToFull || id == ids.undo || id == kPresetPageControl)
        return kUndoNothing;
    if (id == ids.loadSettings) return kUndoWithFile;
    const int32_t slot = MemoryDotSlotOfControl(id);
    if (slot >= 0) {
        // Asked after the click was handled: a dot that holds settings records with the file
        // unless ctrl was down; an empty dot records nothing.
        const bool holds = g->work != nullptr && g->work->memoryDots.states[slot] != kDotEmpty;
        return holds && !g->ctrlKey ? kUndoWithFile : kUndoNothing;
    }
    if (id == kBigDotControl) {
        // The big dot records only while some memory dot is hovered (hoveredSlot other than -1).
        return g->work != nullptr && g->work->memoryDots.hoveredSlot != -1 ? kUndoWithFile : kUndoNothing;
    }
    if (id == kEditPauseUndoId) return kUndoSnapshot;
    return valueChangingControl ? kUndoSnapshot : kUndoNothing;
}

void StoreUndoOfKind(FilterGlobals* g, UndoKind kind) {
    if (kind != kUndoNothing) StoreUndoSlot(g, kind == kUndoWithFile);
}

}  // namespace qf
