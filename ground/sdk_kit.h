// Handle routines over the host's handle suite, with our own global-heap handles when the host has none.
#pragma once

#include <cstdint>

#include "ground/host_abi.h"

namespace qf {

bool HandleProcsUsable(const HandleProcs* procs);
Handle HandleNew(HandleProcs* procs, int32_t size);
void HandleDispose(HandleProcs* procs, Handle h);
char* HandleLock(HandleProcs* procs, Handle h, bool moveHigh);
void HandleUnlock(HandleProcs* procs, Handle h);
int32_t HandleGetSize(HandleProcs* procs, Handle h);

// What the host keeps for an instance, its globals and its parameter block: a handle of the host's suite when
// it has one; otherwise a global-heap handle that no host could free, which this module owns and frees when it
// is unloaded (a host that unloads the module cannot hand such a handle back).
Handle NewHeldHandle(HandleProcs* procs, int32_t size);
void DisposeHeldHandle(HandleProcs* procs, Handle h);
// Whether h can be a handle this module made for the host to keep: any handle of the host's suite; without one,
// only handles this module made since it was loaded (a value the host kept from before is not).
bool HeldHandleKnown(HandleProcs* procs, Handle h);
// The handles made without a handle suite that this module holds, and their release (at unload).
int32_t ModuleHeldHandleCount();
void FreeModuleHeldHandles();

}  // namespace qf
