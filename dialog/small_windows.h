// The about box "ABOUTBOX" and the info box "ORVEX_INFO_BOX", and the guards of all small windows.
#pragma once

namespace qf {

// Runs the about box modally over owner (none from the host's about call) unless one is open.
void ShowAboutBox(void* owner = nullptr);
// Runs the info box modally over owner (the main dialog) unless one is open; it also closes itself within
// a second once its owner is gone.
void ShowInfoBox(void* owner);

bool AboutBoxOpen();
bool InfoBoxOpen();
void ClearAboutBoxOpenFlag();

// Asks every open small window (about, info, progress) to close; the main dialog's ending calls it.
void CloseSmallWindows();
// Clears the open flags of the about and info boxes and the file-dialog busy flag.
void ClearSmallWindowGuards();

}  // namespace qf
