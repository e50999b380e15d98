// Handle routines over the host's handle suite, with our own global-heap handles when the host has none.
#pragma once

#include <cstdint>

#include "shell/host_abi.h"

namespace qf {

bool HandleProcsUsable(const HandleProcs* procs);
Handle HandleNew(HandleProcs* procs, int32_t size);
void HandleDispose(HandleProcs* procs, Handle h);
char* HandleLock(HandleProcs* procs, Handle h, bool moveHigh);
void HandleUnlock(HandleProcs* procs, Handle h);
int32_t HandleGetSize(HandleProcs* procs, Handle h);

}  // namespace qf
