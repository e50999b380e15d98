// The main filter dialog "DISSOLVESANSPARAM": a modal window with the filter's controls and a live preview.
#pragma once

#include "ground/records.h"

namespace qf {

// Runs the dialog modally, owned by the host's window, and answers true when OK ended it (result 0, exit
// code 1). Cancel restores the parameters the dialog started with, stores -128 and sets exit code 2. A
// dialog that cannot be shown stores 1 (the filter cannot run) and leaves the parameters as they were.
bool RunMainDialogWindow(FilterGlobals* g);

}  // namespace qf
