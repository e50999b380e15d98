/*
 * Locked blocks come straight from the platform's global heap, and a MemHandle puts a master
 * record, holding the data pointer and a tag, in one such block and its data in another. Each
 * handle call first clears the shared last-error value and sets a negative code when it fails, so
 * GetLastHandleError reports only the most recent handle call.
 */
#include "ground/mem_handles.h"

#include <cstring>

#include "platform/platform.h"

namespace qf {

namespace {
int16_t gLastHandleError = 0;
const uint32_t kHandleTag = 0x464F544F;  // 'FOTO' read as a little-endian word: bytes O, T, O, F
}  // namespace

void* NewLockedBlock(size_t size) { return platform::NewGlobalBlock(size); }
void FreeLockedBlock(void* block) { platform::FreeGlobalBlock(block); }
size_t GetLockedBlockSize(void* block) { return platform::GlobalBlockSize(block); }

MemHandle NewMemHandle(size_t size) {
    gLastHandleError = 0;
    auto* master = static_cast<MemHandleMaster*>(NewLockedBlock(sizeof(MemHandleMaster)));
    if (!master) {
        gLastHandleError = -108;
        return nullptr;
    }
    master->data = static_cast<char*>(NewLockedBlock(size));
    if (!master->data) {
        // The master is released here so that a failed data allocation leaks nothing.
        FreeLockedBlock(master);
        gLastHandleError = -108;
        return nullptr;
    }
    master->tag = kHandleTag;
    return master;
}

size_t GetMemHandleSize(MemHandle h) {
    gLastHandleError = 0;
    if (!h || !h->data) {
        gLastHandleError = -109;
        return 0;
    }
    return GetLockedBlockSize(h->data);
}

void ResizeMemHandle(MemHandle h, size_t size) {
    gLastHandleError = 0;
    if (!h) {
        gLastHandleError = -111;
        return;
    }
    if (!h->data) {
        gLastHandleError = -108;
        return;
    }
    // h->data is replaced only when the resize returns a block.
    void* grown = platform::ResizeGlobalBlock(h->data, size);
    if (!grown) {
        gLastHandleError = -108;
        return;
    }
    h->data = static_cast<char*>(grown);
}

void FreeMemHandle(MemHandle h) {
    gLastHandleError = 0;
    if (!h) {
        gLastHandleError = -109;
        return;
    }
    if (h->data) FreeLockedBlock(h->data);
    FreeLockedBlock(h);
}

MemHandle CopyMemHandle(MemHandle h) {
    gLastHandleError = 0;
    // A null or dataless handle gives size 0, so the copy gets no bytes from it.
    size_t size = (h && h->data) ? GetLockedBlockSize(h->data) : 0;
    MemHandle copy = NewMemHandle(size);
    if (!copy) {
        gLastHandleError = -108;
        return nullptr;
    }
    if (size) std::memcpy(copy->data, h->data, size);
    return copy;
}

int16_t GetLastHandleError() { return gLastHandleError; }

}  // namespace qf
