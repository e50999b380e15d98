// Natively there is no window system: the about and info boxes cannot open.
#include "dialog/small_windows.h"

#include "dialog/file_dialogs.h"

namespace qf {

void ShowAboutBox(void*) {}
void ShowInfoBox(void*) {}
bool AboutBoxOpen() { return false; }
bool InfoBoxOpen() { return false; }
void ClearAboutBoxOpenFlag() {}
void CloseSmallWindows() {}
void ClearSmallWindowGuards() { SetFileDialogBusy(false); }

}  // namespace qf
