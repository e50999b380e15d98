// Window calls on the items of a dialog. A missing window, or an id the dialog does not hold, does nothing
// and reads as empty; the native build has no windows, so there every call is of that kind.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

// The item's window rectangle in the dialog's client coordinates; false without such an item.
bool GetItemClientRect(WindowRef dialog, int32_t id, ClientRect* out);
void SetItemText(WindowRef dialog, int32_t id, const char* text);
// Reads at most capacity - 1 characters; out is "" without an item.
void GetItemText(WindowRef dialog, int32_t id, char* out, int32_t capacity);
void SetItemChecked(WindowRef dialog, int32_t id, bool checked);
bool IsItemChecked(WindowRef dialog, int32_t id);
// 0-based selection of a list; -1 clears it, and reads as -1 without one.
void SetListSelection(WindowRef dialog, int32_t id, int32_t index);
int32_t GetListSelection(WindowRef dialog, int32_t id);
void AppendListText(WindowRef dialog, int32_t id, const char* text);
void EnableItem(WindowRef dialog, int32_t id, bool enabled);
// Shows an icon resource of the plug-in on a button and empties its caption.
void SetButtonIcon(WindowRef dialog, int32_t id, int32_t iconResource);
void StartEditPauseTimer(WindowRef dialog);
void KillEditPauseTimer(WindowRef dialog);
// Paints one control of the dialog at once in its current look.
void RedrawControl(WindowRef dialog, int32_t id);

}  // namespace qf
