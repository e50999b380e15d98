// The buffer and handle suites. Every block is tracked, so a test can see what a run left behind.
#include <algorithm>
#include <cstring>
#include <new>

#include "host/host_internal.h"

namespace qf::host {
namespace {

constexpr OSErr kMemFullErr = -108;
constexpr OSErr kNilHandleErr = -109;
constexpr OSErr kParamErr = -50;
constexpr int32_t kLargestBlock = 1 << 30;

// Returns null for any handle not in the map, including null and handles from elsewhere; each
// caller reports that as a violation itself.
HandleBlock* FindHandle(Host& host, Handle h) {
    auto it = host.state->handles.find(h);
    return it == host.state->handles.end() ? nullptr : it->second.get();
}

BufferBlock* FindBuffer(Host& host, BufferID id) {
    auto it = host.state->buffers.find(id);
    return it == host.state->buffers.end() ? nullptr : it->second.get();
}

// Null when memory runs out.
Handle MakeHandle(Host& host, int32_t size) {
    // The handle is the address of the block's data field. The block sits on the heap under its
    // unique_ptr, so that address stays fixed when the map grows and when a resize swaps in new
    // data.
    auto block = std::make_unique<HandleBlock>();
    block->size = size;
    // One extra byte keeps a zero-sized handle's block distinct and non-null.
    block->data = new (std::nothrow) char[size_t(size) + 1];
    // On failure the unique_ptr frees the half-made block and nothing is recorded; callers count
    // the failure.
    if (!block->data) return nullptr;
    // The fill covers the extra byte too, so reads of a fresh block see the chosen pattern and
    // never leftover bytes.
    if (host.options.checking) std::memset(block->data, host.options.newMemoryFill, size_t(size) + 1);
    Handle h = &block->data;
    host.state->handles[h] = std::move(block);
    return h;
}

// ---- handle suite

Handle HandleNewProc(int32_t size) {
    Host* host = ActiveHost();
    if (!host) return nullptr;
    HostState& s = *host->state;
    // The call is counted before any check, so the failHandleNew schedule numbers every call,
    // including refused ones.
    ++s.handleNewCalls;
    // A negative size, or one over 1 GiB, is a plug-in violation; it is counted as a failure like
    // running out of memory.
    if (size < 0 || size > kLargestBlock) {
        Violation(*host, "handle new of " + std::to_string(size) + " bytes");
        ++host->recording.handleNewFailures;
        return nullptr;
    }
    if (Fires(host->options.failHandleNew, s.handleNewCalls)) {
        ++host->recording.handleNewFailures;
        return nullptr;
    }
    Handle h = MakeHandle(*host, size);
    if (!h) {
        ++host->recording.handleNewFailures;
        return nullptr;
    }
    ++host->recording.handleNews;
    return h;
}

void HandleDisposeProc(Handle h) {
    Host* host = ActiveHost();
    if (!host || !h) return;
    if (!FindHandle(*host, h)) {
        Violation(*host, "dispose of a handle the host did not make");
        return;
    }
    // Disposing the parameters or data-slot handle is reported but still carried out, so later
    // checks see the handle gone.
    if (h == host->state->record.parameters || h == reinterpret_cast<Handle>(host->state->dataSlot)) {
        Violation(*host, "the plug-in disposed a handle the host keeps for it");
    }
    ++host->recording.handleDisposes;
    DisposeHostHandle(*host, h);
}

int32_t HandleGetSizeProc(Handle h) {
    Host* host = ActiveHost();
    if (!host) return 0;
    HandleBlock* block = FindHandle(*host, h);
    if (!block) {
        Violation(*host, "size of a handle the host did not make");
        return 0;
    }
    return block->size;
}

OSErr HandleSetSizeProc(Handle h, int32_t newSize) {
    Host* host = ActiveHost();
    if (!host) return kNilHandleErr;
    HandleBlock* block = FindHandle(*host, h);
    if (!block) {
        Violation(*host, "resize of a handle the host did not make");
        return kNilHandleErr;
    }
    // An out-of-range size only returns kMemFullErr: no violation, no count, and the handle keeps
    // its old bytes.
    if (newSize < 0 || newSize > kLargestBlock) return kMemFullErr;
    ++host->recording.handleSetSizes;
    // A locked handle is still resized, so the pointer its lock returned now points at freed
    // memory.
    if (block->locks > 0) Violation(*host, "resize of a locked handle");
    // A new block on every resize, so a stale pointer to the old one is caught.
    char* data = new (std::nothrow) char[size_t(newSize) + 1];
    // If the new block cannot be had, the old one is left untouched.
    if (!data) return kMemFullErr;
    if (host->options.checking) std::memset(data, host->options.newMemoryFill, size_t(newSize) + 1);
    // Only the smaller size is copied. Shrinking 100 to 40 copies 40 bytes; growing 40 to 100
    // copies 40, and in checking mode the other 60 keep the fill.
    std::memcpy(data, block->data, size_t(std::min(newSize, block->size)));
    delete[] block->data;
    block->data = data;
    block->size = newSize;
    return 0;
}

Ptr HandleLockProc(Handle h, Boolean moveHigh) {
    Host* host = ActiveHost();
    if (!host) return nullptr;
    HandleBlock* block = FindHandle(*host, h);
    if (!block) {
        Violation(*host, "lock of a handle the host did not make");
        return nullptr;
    }
    ++host->recording.handleLocks;
    // moveHigh is ignored. Locks only count, because a handle's bytes move only on resize.
    ++block->locks;
    return block->data;
}

void HandleUnlockProc(Handle h) {
    Host* host = ActiveHost();
    if (!host) return;
    HandleBlock* block = FindHandle(*host, h);
    if (!block) {
        Violation(*host, "unlock of a handle the host did not make");
        return;
    }
    ++host->recording.handleUnlocks;
    // Unlocking an unlocked handle is counted but leaves the count at zero rather than going
    // negative.
    if (block->locks > 0) --block->locks;
}

void HandleRecoverSpaceProc(int32_t) {}

// ---- buffer suite

OSErr BufferAllocateProc(int32_t size, BufferID* bufferID) {
    Host* host = ActiveHost();
    if (!host) return kMemFullErr;
    HostState& s = *host->state;
    ++s.bufferAllocateCalls;
    if (!bufferID) {
        Violation(*host, "buffer allocate without an id slot");
        return kParamErr;
    }
    *bufferID = nullptr;
    // Every request's size is recorded, refused ones included.
    host->recording.bufferSizes.push_back(size);
    // The maxSpace limit counts live buffers only. With maxSpace at 10 MB and 8 MB live, a 3 MB
    // request is refused.
    if (size < 0 || size > kLargestBlock || s.liveBufferBytes + size > host->options.maxSpace ||
        Fires(host->options.failBufferAllocate, s.bufferAllocateCalls)) {
        ++host->recording.bufferAllocationFailures;
        return kMemFullErr;
    }
    auto block = std::make_unique<BufferBlock>();
    block->size = size;
    // A kept block of exactly this size is reused. Blocks are kept only outside checking mode, so
    // a reused block holds whatever its last owner left.
    if (auto kept = s.keptBuffers.find(size); kept != s.keptBuffers.end()) {
        block->bytes = std::move(kept->second);
        s.keptBuffers.erase(kept);
        s.keptBufferBytes -= size;
    } else {
        block->bytes.reset(new (std::nothrow) uint8_t[size_t(size) + 1]);
        if (!block->bytes) {
            ++host->recording.bufferAllocationFailures;
            return kMemFullErr;
        }
    }
    if (host->options.checking) std::memset(block->bytes.get(), host->options.newMemoryFill, size_t(size) + 1);
    // The id is the block's own address, unique while the buffer is live.
    BufferID id = block.get();
    s.buffers[id] = std::move(block);
    s.liveBufferBytes += size;
    ++host->recording.bufferAllocations;
    host->recording.peakBufferBytes = std::max(host->recording.peakBufferBytes, s.liveBufferBytes);
    *bufferID = id;
    return 0;
}

Ptr BufferLockProc(BufferID id, Boolean moveHigh) {
    Host* host = ActiveHost();
    if (!host) return nullptr;
    HostState& s = *host->state;
    // Counted before the id is checked, so failBufferLock numbers unknown ids too.
    ++s.bufferLockCalls;
    BufferBlock* block = FindBuffer(*host, id);
    if (!block) {
        Violation(*host, "lock of a buffer the host did not allocate");
        return nullptr;
    }
    if (Fires(host->options.failBufferLock, s.bufferLockCalls)) {
        ++host->recording.bufferLockFailures;
        return nullptr;
    }
    ++host->recording.bufferLocks;
    ++block->locks;
    // Buffers never move, so every lock of one buffer returns the same bytes.
    return reinterpret_cast<Ptr>(block->bytes.get());
}

void BufferUnlockProc(BufferID id) {
    Host* host = ActiveHost();
    if (!host) return;
    BufferBlock* block = FindBuffer(*host, id);
    if (!block) {
        Violation(*host, "unlock of a buffer the host did not allocate");
        return;
    }
    ++host->recording.bufferUnlocks;
    if (block->locks > 0) --block->locks;
}

void BufferFreeProc(BufferID id) {
    Host* host = ActiveHost();
    if (!host) return;
    HostState& s = *host->state;
    auto it = s.buffers.find(id);
    if (it == s.buffers.end()) {
        Violation(*host, "free of a buffer the host did not allocate");
        return;
    }
    ++host->recording.bufferFrees;
    host->recording.freedBufferSizes.push_back(it->second->size);
    const int32_t size = it->second->size;
    s.liveBufferBytes -= size;
    // The checking mode frees every block, so a pointer kept past the free meets no other buffer's bytes.
    if (!host->options.checking && s.keptBufferBytes + size <= host->options.maxSpace) {
        try {
            s.keptBuffers.emplace(size, std::move(it->second->bytes));
            s.keptBufferBytes += size;
        } catch (const std::bad_alloc&) {
            // No room to note it: the block is simply freed.
        }
    }
    // Destroys the BufferBlock, whose bytes were either moved into keptBuffers or are freed with
    // it.
    s.buffers.erase(it);
}

int32_t BufferSpaceProc() {
    Host* host = ActiveHost();
    if (!host) return 0;
    ++host->recording.bufferSpaceQueries;
    // Live bytes beyond maxSpace give 0 rather than a negative value, and a large maxSpace is
    // capped at INT32_MAX.
    return int32_t(std::clamp<int64_t>(host->options.maxSpace - host->state->liveBufferBytes, 0, INT32_MAX));
}

}  // namespace

// Each declared count matches the procedures assigned below: five buffer procedures, eight handle
// procedures.
void InstallMemorySuites(HostState& s) {
    s.bufferProcs.bufferProcsVersion = 2;
    s.bufferProcs.numBufferProcs = 5;
    s.bufferProcs.allocateProc = BufferAllocateProc;
    s.bufferProcs.lockProc = BufferLockProc;
    s.bufferProcs.unlockProc = BufferUnlockProc;
    s.bufferProcs.freeProc = BufferFreeProc;
    s.bufferProcs.spaceProc = BufferSpaceProc;

    s.handleProcs.handleProcsVersion = 1;
    s.handleProcs.numHandleProcs = 8;
    s.handleProcs.newProc = HandleNewProc;
    s.handleProcs.disposeProc = HandleDisposeProc;
    s.handleProcs.getSizeProc = HandleGetSizeProc;
    s.handleProcs.setSizeProc = HandleSetSizeProc;
    s.handleProcs.lockProc = HandleLockProc;
    s.handleProcs.unlockProc = HandleUnlockProc;
    s.handleProcs.recoverSpaceProc = HandleRecoverSpaceProc;
    // Regular handles share the one dispose path, with its checks and counting.
    s.handleProcs.disposeRegularHandleProc = HandleDisposeProc;
}

Handle NewHostHandle(Host& host, const void* bytes, int32_t size) {
    Handle h = MakeHandle(host, size);
    // Throws where HandleNewProc would return null. Host-side callers treat a failed allocation as
    // an exception.
    if (!h) throw std::bad_alloc();
    // With no bytes, the handle keeps the fill in checking mode; otherwise its contents are unset.
    if (bytes && size > 0) std::memcpy(*h, bytes, size_t(size));
    return h;
}

bool IsLiveHandle(const Host& host, Handle h) { return host.state->handles.count(h) != 0; }

// Unlike HandleDisposeProc, an unknown handle is ignored silently here.
void DisposeHostHandle(Host& host, Handle h) {
    auto it = host.state->handles.find(h);
    if (it == host.state->handles.end()) return;
    // A later handle may reuse the address: forget the input descriptor once it is gone.
    if (h == host.state->inputDescriptorHandle) host.state->inputDescriptorHandle = nullptr;
    // HandleBlock holds a raw array, so its data is freed by hand before the entry goes.
    delete[] it->second->data;
    host.state->handles.erase(it);
}

void FreeAllMemory(Host& host) {
    // Handle data is freed by hand, while each buffer's bytes go with its unique_ptr when the map
    // clears. Kept blocks and their byte count are left alone.
    for (auto& [h, block] : host.state->handles) delete[] block->data;
    host.state->handles.clear();
    host.state->buffers.clear();
    host.state->liveBufferBytes = 0;
}

int32_t LiveHandleCount(const Host& host) { return int32_t(host.state->handles.size()); }

int32_t HandleLockCount(const Host& host, Handle h) {
    auto it = host.state->handles.find(h);
    // Returns -1 for a handle that is not live, which tells it apart from one with no locks.
    return it == host.state->handles.end() ? -1 : it->second->locks;
}

int32_t StrayHandleCount(const Host& host) {
    int32_t count = 0;
    const Handle globals = reinterpret_cast<Handle>(host.state->dataSlot);
    const Handle parameters = ParametersHandle(host);
    for (const auto& [h, block] : host.state->handles) {
        // The globals and parameters handles are expected to outlive a run, so only other live
        // handles count as left behind.
        if (h != globals && h != parameters) ++count;
    }
    return count;
}

int32_t LiveBufferCount(const Host& host) { return int32_t(host.state->buffers.size()); }
int64_t LiveBufferBytes(const Host& host) { return host.state->liveBufferBytes; }

}  // namespace qf::host
