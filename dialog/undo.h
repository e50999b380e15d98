// Parameter snapshots and the one-step toggling undo: two snapshot slots in the WorkRecord, the index of
// the last one stored in FilterGlobals. Storing takes the other slot; undo goes back to the other slot and
// makes it the current one, so a second undo returns to the change (a toggle, not a history).
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

// CopyFilterSnapshot: the settings name and the filter's stored words, or the whole parameter block for a
// plug-in without a table.
void SaveParameterSnapshot(FilterParameters* snapshot, FilterGlobals* g);
void RestoreParameterSnapshot(FilterParameters* snapshot, FilterGlobals* g);

// Takes the other slot and snapshots the parameters into it; with writeFile also the parameters and
// thumbnail into that slot's undo file, remembered as written only when every byte was.
void StoreUndoSlot(FilterGlobals* g, bool writeFile);
// Back to the other slot when it is filled: its snapshot, then (only when this run wrote it) its undo file
// for the thumbnail. False, changing nothing, when that slot is empty.
bool RestoreUndoSlot(FilterGlobals* g);

enum UndoKind : int32_t { kUndoNothing = 0, kUndoSnapshot = 1, kUndoWithFile = 2 };

// What a clicked or changed control records, asked after its handlers ran: nothing for OK, Cancel, save,
// zoom, undo and the preset-folder page (the plug-in's own ids); snapshot and file for load, a dot that now
// holds settings (not ctrl-clicked) and the big dot while a dot is hovered; nothing for other dots; a
// snapshot for the edit pause; for any other control a snapshot when it changes a value.
UndoKind UndoKindForControl(FilterGlobals* g, int32_t id, bool valueChangingControl);
void StoreUndoOfKind(FilterGlobals* g, UndoKind kind);

}  // namespace qf
