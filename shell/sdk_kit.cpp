/*
 * Routes each handle call to the host's handle procedures when HandleProcsUsable accepts them, and
 * otherwise to our own MemHandle blocks. The check is made on every call, so a handle must be
 * disposed, locked and sized with the same procedure set that created it. A null handle is
 * ignored, giving null or 0 where a value is returned.
 */
#include "shell/sdk_kit.h"

#include "shell/mem_handles.h"

namespace qf {

// Our own handles have the same shape as a host's: the handle points at the data pointer.
static_assert(offsetof(MemHandleMaster, data) == 0);

bool HandleProcsUsable(const HandleProcs* procs) {
    return procs && procs->numHandleProcs >= 6 && procs->newProc && procs->disposeProc && procs->getSizeProc &&
           procs->setSizeProc && procs->lockProc && procs->unlockProc;
}

Handle HandleNew(HandleProcs* procs, int32_t size) {
    // A negative size gives no handle, whichever allocator would be used.
    if (size < 0) return nullptr;
    if (HandleProcsUsable(procs)) return procs->newProc(size);
    return reinterpret_cast<Handle>(NewMemHandle(size_t(size)));
}

void HandleDispose(HandleProcs* procs, Handle h) {
    if (!h) return;
    if (HandleProcsUsable(procs)) procs->disposeProc(h);
    else FreeMemHandle(reinterpret_cast<MemHandle>(h));
}

char* HandleLock(HandleProcs* procs, Handle h, bool moveHigh) {
    if (!h) return nullptr;
    if (HandleProcsUsable(procs)) return procs->lockProc(h, moveHigh ? 1 : 0);
    return *h;  // our own blocks never move
}

// Our own blocks need no unlocking, so without usable procedures this does nothing.
void HandleUnlock(HandleProcs* procs, Handle h) {
    if (h && HandleProcsUsable(procs)) procs->unlockProc(h);
}

int32_t HandleGetSize(HandleProcs* procs, Handle h) {
    if (!h) return 0;
    if (HandleProcsUsable(procs)) return procs->getSizeProc(h);
    return int32_t(GetMemHandleSize(reinterpret_cast<MemHandle>(h)));
}

}  // namespace qf
