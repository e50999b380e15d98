// Window-system calls of the dialog layer: real windows on win64, nothing natively.
#pragma once

namespace qf {

// Runs the named dialog template of the plug-in modally until one of its buttons ends it.
// Answers the id of the button, or 0 when no window could be shown.
int RunModalTemplate(const char* templateName, void* owner);

}  // namespace qf
