// The 25 memory dots: which slot is empty, filled or current in this dialog, the in-use flags that the map
// file carries to the next run, storing the dialog's settings into a dot, recalling them, and the big dot's
// picture of the dot under the pointer. Painting is the dialog's; these keep the state and the files.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

enum MemoryDotState : uint16_t { kDotEmpty = 0, kDotFilled = 1, kDotCurrent = 2 };
constexpr int32_t kBigDotSide = 88;

// Fills the memory-dot table of the WorkRecord for a new dialog: control ids 121..145 in slot order, every
// slot empty, none shown or hovered, and the big dot's picture gone.
void InitMemoryDotTable(FilterGlobals* g, void* dialog);
// The slot 0..24 of a memory-dot control id (121..145), else -1.
int32_t MemoryDotSlotOfControl(int32_t id);
// The first slot whose in-use flag is clear, else -1.
int32_t FirstFreeMemoryDot(const FilterGlobals* g);
// Every slot whose in-use flag is set shows as filled (the dialog's start).
void MarkInUseDotsFilled(FilterGlobals* g);
// Every current dot becomes filled: the dialog's settings no longer equal a dot's.
void ClearCurrentDots(FilterGlobals* g);
// The one current dot.
void MakeDotCurrent(FilterGlobals* g, int32_t slot);

// Rebuilds the thumbnail from the preview, writes the dot's file and, only when it was written whole,
// makes the dot current and shows its picture. The in-use flag is not touched. Slots outside 0..24 do
// nothing; a failed write leaves every state as it was and is the result.
ResultCode StoreMemoryDot(FilterGlobals* g, int32_t slot);
// Reads the dot's file into the parameters and thumbnail and makes the dot current. A file that fails a
// check changes nothing and is the result; a missing one changes no parameter, but the dot still becomes
// current (result 0).
ResultCode RecallMemoryDot(FilterGlobals* g, int32_t slot);

// The pointer over a dot while nothing is pressed: a filled dot not yet shown puts its picture in the big
// dot; an empty one clears the big dot. True when the big dot is to be drawn again.
bool TrackHoveredDot(FilterGlobals* g, bool filled, int32_t slot);
// The dot's picture into the big dot (kept when the file holds none); shown and hovered := slot.
void ShowMemoryDotThumbnail(FilterGlobals* g, int32_t slot);
bool LoadMemoryDotThumbnail(FilterGlobals* g, int32_t slot);

// What a release on a dot does, by its state and the press's right and ctrl flags: an empty dot stores the
// settings (in use unless ctrl); a filled or current one is emptied and freed by the right button, freed for
// the next automatic store by ctrl (it stays filled in this dialog), and recalled by a plain click. Sets
// *changed when the parameters changed; the result is that of the file work.
ResultCode ClickMemoryDot(FilterGlobals* g, int32_t slot, bool right, bool ctrl, bool* changed);
// The big dot's plain click recalls the hovered dot (nothing when none is hovered).
ResultCode ClickBigDot(FilterGlobals* g, bool* changed);
// The dialog's start: the settings it opened with go into the first free dot, current but not in use, so
// that the next dialog may take the slot again. Nothing when all 25 are in use.
ResultCode StoreStartDot(FilterGlobals* g);

}  // namespace qf
