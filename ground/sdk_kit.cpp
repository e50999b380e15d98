#include "ground/sdk_kit.h"

#include "ground/mem_handles.h"

namespace qf {

// Our own handles have the same shape as a host's: the handle points at the data pointer.
static_assert(offsetof(MemHandleMaster, data) == 0);

bool HandleProcsUsable(const HandleProcs* procs) {
    return procs && procs->numHandleProcs >= 6 && procs->newProc && procs->disposeProc && procs->getSizeProc &&
           procs->setSizeProc && procs->lockProc && procs->unlockProc;
}

Handle HandleNew(HandleProcs* procs, int32_t size) {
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

void HandleUnlock(HandleProcs* procs, Handle h) {
    if (h && HandleProcsUsable(procs)) procs->unlockProc(h);
}

int32_t HandleGetSize(HandleProcs* procs, Handle h) {
    if (!h) return 0;
    if (HandleProcsUsable(procs)) return procs->getSizeProc(h);
    return int32_t(GetMemHandleSize(reinterpret_cast<MemHandle>(h)));
}

namespace {

// The handles made without a handle suite for the host to keep (the globals and the parameter block), in a list
// of global-heap nodes. Freed by the destructor, which runs when the module is unloaded: after that no call can
// reach them.
struct HeldHandle {
    Handle handle;
    HeldHandle* next;
};

struct ModuleHandles {
    HeldHandle* first = nullptr;
    ~ModuleHandles() { Free(); }
    void Free() {
        while (first) {
            HeldHandle* next = first->next;
            FreeMemHandle(reinterpret_cast<MemHandle>(first->handle));
            FreeLockedBlock(first);
            first = next;
        }
    }
    HeldHandle** Find(Handle h) {
        HeldHandle** link = &first;
        while (*link && (*link)->handle != h) link = &(*link)->next;
        return link;
    }
};

ModuleHandles& HeldHandles() {
    static ModuleHandles held;
    return held;
}

}  // namespace

Handle NewHeldHandle(HandleProcs* procs, int32_t size) {
    if (HandleProcsUsable(procs)) return HandleNew(procs, size);
    // A handle made is a handle held: without its node there is no handle.
    auto* node = static_cast<HeldHandle*>(NewLockedBlock(sizeof(HeldHandle)));
    if (!node) return nullptr;
    node->handle = HandleNew(nullptr, size);
    if (!node->handle) {
        FreeLockedBlock(node);
        return nullptr;
    }
    ModuleHandles& held = HeldHandles();
    node->next = held.first;
    held.first = node;
    return node->handle;
}

void DisposeHeldHandle(HandleProcs* procs, Handle h) {
    if (!h) return;
    HeldHandle** link = HeldHandles().Find(h);
    if (HeldHandle* node = *link) {
        *link = node->next;
        FreeLockedBlock(node);
        HandleDispose(nullptr, h);
        return;
    }
    if (HandleProcsUsable(procs)) HandleDispose(procs, h);
}

bool HeldHandleKnown(HandleProcs* procs, Handle h) {
    if (!h) return false;
    return HandleProcsUsable(procs) || *HeldHandles().Find(h) != nullptr;
}

int32_t ModuleHeldHandleCount() {
    int32_t n = 0;
    for (HeldHandle* node = HeldHandles().first; node; node = node->next) ++n;
    return n;
}

void FreeModuleHeldHandles() { HeldHandles().Free(); }

}  // namespace qf
