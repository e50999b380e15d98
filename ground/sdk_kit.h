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

// The instance's globals, kept for as long as the host keeps the instance: a handle of the host's suite when
// it has one; otherwise a global-heap handle that no host could free, which this module owns and frees when it
// is unloaded. (The parameter block is the host's to keep, in its parameters handle.)
Handle NewGlobalsHandle(HandleProcs* procs, int32_t size);
void DisposeGlobalsHandle(HandleProcs* procs, Handle h);
// Whether h can be this module's globals: any handle of the host's suite; without one, only globals this module
// made since it was loaded (a value the host kept from before is not).
bool GlobalsHandleKnown(HandleProcs* procs, Handle h);
// The globals made without a handle suite that this module holds, and their release (at unload).
int32_t ModuleGlobalsCount();
void FreeModuleGlobals();

}  // namespace qf
