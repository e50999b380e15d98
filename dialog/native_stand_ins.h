// The native build has no window system. These stand in for the windows, so that tests can run the dialog's
// commands through the test host as a user would run them; only the native build defines them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ground/records.h"

namespace qf {

// Runs where the main dialog would open; its answer is the dialog's (true: OK, false: Cancel). Without one a
// run that asks for the dialog cannot run.
void SetDialogStandIn(std::function<bool(FilterGlobals*)> standIn);
// Runs whenever an export under the progress window would answer the window's messages: where a press of
// its stop button would arrive.
void SetProgressStandIn(std::function<void(FilterGlobals*)> standIn);
// The paths the commands asked the shell to open, oldest first; natively nothing is opened.
std::vector<std::string>& ShellOpenedPaths();

}  // namespace qf
