// Plain forms of the small windows the main dialog reaches: the info box from its template, centring over
// the screen's work area, no alert texts, no colour picker (a swatch keeps its colour), nothing to close.
#include "dialog/dialog_services.h"
#include "dialog/dialog_windows.h"

namespace qf {

void ShowInfoBox() { RunModalTemplate("ORVEX_INFO_BOX", MainDialogWindow()); }
void SetAlertStrings(const char*, const char*, const char*, const char*) {}
bool AskColor(FilterGlobals*, const unsigned char*, const RGBColor16*, RGBColor16*) { return false; }
void CloseSmallWindows() {}

}  // namespace qf
