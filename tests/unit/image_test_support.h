// Small helpers for the image-store tests: owned buffers and a counting host buffer suite.
#pragma once

#include <cstdlib>
#include <cstring>
#include <set>

#include "image/accessors.h"
#include "image/image_buffer.h"
#include "image/kernel_table.h"
#include "tiled/tiled_store.h"

namespace qf::test {

// The two storage forms of a buffer.
enum class Store { Flat, Tiled };

// A buffer bound without a host (fallback blocks) and freed at the end of the test.
struct OwnedImage {
    ImageBuffer b{};
    explicit OwnedImage(FilterKernelTable* kernels = nullptr, Store store = Store::Flat) {
        if (store == Store::Tiled)
            InitTiledImageBuffer(&b, nullptr, kernels);
        else
            InitImageBuffer(&b, nullptr, kernels);
    }
    OwnedImage(int32_t width, int32_t height, int32_t kind, FilterKernelTable* kernels = nullptr,
               Store store = Store::Flat)
        : OwnedImage(kernels, store) {
        Create(width, height, kind);
    }
    ~OwnedImage() { FreeImageBuffer(&b); }
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;
    bool Create(int32_t width, int32_t height, int32_t kind, int32_t periodic = 0) {
        return CreateImageBuffer(&b, width, height, kind, periodic, false);
    }
    ImageBuffer* operator->() { return &b; }
    ImageBuffer* get() { return &b; }
};

inline FilterKernelTable* SincTable() {
    static FilterKernelTable table;
    static bool built = false;
    if (!built) {
        BuildSincKernel(&table);
        built = true;
    }
    return &table;
}

// A host buffer suite that counts what is live and can refuse the Nth allocation (and every one after).
struct CountingBuffers {
    static inline std::set<void*> live;
    static inline int32_t allocations = 0;
    static inline int32_t refuseFrom = 0;  // 0: never

    static OSErr Allocate(int32_t size, BufferID* id) {
        ++allocations;
        if (refuseFrom != 0 && allocations >= refuseFrom) return -108;
        void* p = std::calloc(size_t(size > 0 ? size : 1), 1);
        if (p == nullptr) return -108;
        live.insert(p);
        *id = p;
        return 0;
    }
    static Ptr Lock(BufferID id, Boolean) { return static_cast<Ptr>(id); }
    static void Unlock(BufferID) {}
    static void Free(BufferID id) {
        live.erase(id);
        std::free(id);
    }
    static int32_t Space() { return 1 << 30; }

    BufferProcs procs{2, 5, Allocate, Lock, Unlock, Free, Space};
    CountingBuffers() {
        live.clear();
        allocations = 0;
        refuseFrom = 0;
    }
};

}  // namespace qf::test
