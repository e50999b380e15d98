// Per-run memory from the host's buffer callbacks, with global-heap blocks as the fallback; progress.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

// SDK-kit style wrappers over the host's buffer suite.
bool BufferProcsUsable(const BufferProcs* procs);
OSErr BufferAllocate(BufferProcs* procs, int32_t size, BufferID* id);
void* BufferLock(BufferProcs* procs, BufferID id, bool moveHigh);
void BufferUnlock(BufferProcs* procs, BufferID id);
void BufferFree(BufferProcs* procs, BufferID id);

// A locked buffer of size bytes, or null. idSlot receives the host id, or 0 for a fallback block.
// Sizes of 2 GiB or more cannot be asked of the host and are refused.
void* AllocHostBuffer(int64_t size, BufferID* idSlot, BufferProcs* procs);
// Releases what AllocHostBuffer gave and clears both slots; nothing for an empty slot.
void FreeHostBuffer(void** pointerSlot, BufferID* idSlot, BufferProcs* procs);

// The buffer-space request of Prepare for a run that takes `bytes`: a host that offers the 64-bit fields (its
// maxSpace64 set) is asked through bufferSpace64, and bufferSpace names the same request or, beyond 32 bits,
// holds 0; a host without them is asked through bufferSpace for at most what it can name.
void RequestBufferSpace(HostFilterRecord* h, int64_t bytes);

// Throttled host progress (only for the host's output target).
void ReportHostProgress(FilterGlobals* g, int32_t done, int32_t total);

// True when the host's abort callback asks to stop.
bool HostAborted(FilterGlobals* g);

}  // namespace qf
