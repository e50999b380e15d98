#include "ground/host_buffers.h"

#include <algorithm>
#include <cstdint>

#include "ground/mem_handles.h"

namespace qf {

bool BufferProcsUsable(const BufferProcs* procs) {
    return procs && procs->bufferProcsVersion >= 2 && procs->numBufferProcs >= 5 && procs->allocateProc &&
           procs->lockProc && procs->unlockProc && procs->freeProc && procs->spaceProc;
}

OSErr BufferAllocate(BufferProcs* procs, int32_t size, BufferID* id) {
    if (id) *id = nullptr;
    if (!BufferProcsUsable(procs) || !id) return kResultOutOfMemory;
    return procs->allocateProc(size, id);
}

void* BufferLock(BufferProcs* procs, BufferID id, bool moveHigh) {
    if (!BufferProcsUsable(procs) || !id) return nullptr;
    return procs->lockProc(id, moveHigh ? 1 : 0);
}

void BufferUnlock(BufferProcs* procs, BufferID id) {
    if (BufferProcsUsable(procs) && id) procs->unlockProc(id);
}

void BufferFree(BufferProcs* procs, BufferID id) {
    if (BufferProcsUsable(procs) && id) procs->freeProc(id);
}

void* AllocHostBuffer(int64_t size, BufferID* idSlot, BufferProcs* procs) {
    // The host's allocate callback takes a 32-bit size; anything larger or negative cannot be had.
    if (size < 0 || size > INT32_MAX) {
        if (idSlot) *idSlot = nullptr;
        return nullptr;
    }
    if (idSlot && procs) {
        if (BufferAllocate(procs, int32_t(size), idSlot) == 0 && *idSlot) {
            if (void* p = BufferLock(procs, *idSlot, true)) return p;
            // The host made the buffer but would not lock it: give it back before falling back.
            BufferFree(procs, *idSlot);
        }
    }
    if (idSlot) *idSlot = nullptr;
    return NewLockedBlock(size_t(size));
}

void FreeHostBuffer(void** pointerSlot, BufferID* idSlot, BufferProcs* procs) {
    if (!pointerSlot || !*pointerSlot) return;
    if (idSlot && *idSlot) {
        // The host's memory goes back only through the host; never to the global heap.
        if (procs) {
            BufferUnlock(procs, *idSlot);
            BufferFree(procs, *idSlot);
        }
    } else {
        FreeLockedBlock(*pointerSlot);
    }
    if (idSlot) *idSlot = nullptr;
    *pointerSlot = nullptr;
}

void RequestBufferSpace(HostFilterRecord* h, int64_t bytes) {
    bytes = std::max<int64_t>(bytes, 0);
    // A host that knows the 64-bit fields fills maxSpace64; one that does not leaves them 0.
    if (h->maxSpace64 > 0) {
        h->bufferSpace64 = bytes;
        h->bufferSpace = bytes <= INT32_MAX ? int32_t(bytes) : 0;
    } else {
        h->bufferSpace = int32_t(std::min<int64_t>(bytes, INT32_MAX));
    }
}

void ReportHostProgress(FilterGlobals* g, int32_t done, int32_t total) {
    if (Word(g, kWordOutputTarget) != kTargetHost || !g->work) return;
    WorkRecord* w = g->work;
    w->progressCounter %= 32;
    if (int64_t(done) - w->lastProgress >= 5) w->progressCounter = 0;
    // The first and the last report always reach the host, so that its progress bar ends full.
    const bool firstOrLast = done == 0 || done >= total;
    if ((w->progressCounter == 0 || firstOrLast) && g->host->progressProc) g->host->progressProc(done, total);
    w->progressCounter += 1;
    w->lastProgress = done;
}

bool HostAborted(FilterGlobals* g) { return g->host->abortProc && g->host->abortProc(); }

}  // namespace qf
