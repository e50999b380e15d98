// Natively there is no screen: nothing to draw into, capture or drive.
#include "host/host_internal.h"

namespace qf::host {

void StartDialogDriver(Host&) {}
void StopDialogDriver(Host&) {}
void DrawToContext(void*, int32_t, int32_t, int32_t, int32_t, const uint8_t*) {}
bool CaptureWindow(void*, CapturedImage*, bool) { return false; }
void PressDefaultButton(void*) {}
void PressOkButton(void*) {}

}  // namespace qf::host
