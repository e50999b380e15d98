// The native build has no windows: every item call finds no item.
#include "dialog/dialog_items.h"

namespace qf {

// With no item there is nothing to measure, and out is left as the caller had it.
bool GetItemClientRect(WindowRef, int32_t, ClientRect*) { return false; }
void SetItemText(WindowRef, int32_t, const char*) {}
void GetItemText(WindowRef, int32_t, char* out, int32_t capacity) {
    // Writing only the first character is enough for the buffer to read as empty; a capacity of
    // zero or less writes nothing.
    if (capacity > 0) out[0] = 0;
}
void SetItemChecked(WindowRef, int32_t, bool) {}
bool IsItemChecked(WindowRef, int32_t) { return false; }
void SetListSelection(WindowRef, int32_t, int32_t) {}
int32_t GetListSelection(WindowRef, int32_t) { return -1; }
void AppendListText(WindowRef, int32_t, const char*) {}
void EnableItem(WindowRef, int32_t, bool) {}
void SetButtonIcon(WindowRef, int32_t, int32_t) {}
void StartEditPauseTimer(WindowRef) {}
void KillEditPauseTimer(WindowRef) {}
void RedrawControl(WindowRef, int32_t) {}

}  // namespace qf
