/*
 * Exercises three host-facing helpers: progress reporting, host buffers that fall back to heap
 * blocks, and movable memory handles. Progress calls reach the plain callback RecordProgress,
 * which appends each done value to the global gReported. FakeBuffers keeps its failure switches
 * and counters in statics because BufferProcs holds plain function pointers with no context to
 * carry them. The buffer test clears both switches once its loop ends, so the later calls in that
 * test get a host that allocates and locks.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ground/host_buffers.h"
#include "ground/mem_handles.h"
#include "shell_test_support.h"

namespace qf {
namespace {

// Cleared by Report before each run, so each result holds only the values reported during that
// run.
std::vector<int32_t> gReported;
void RecordProgress(int32_t done, int32_t) { gReported.push_back(done); }

// A fresh fixture for each call; the output target stored in its parameters decides whether
// reports reach the callback at all.
std::vector<int32_t> Report(const std::vector<int32_t>& dones, int32_t target = kTargetHost) {
    test::ShellFixture f;
    f.host.progressProc = RecordProgress;
    f.parameters.words[kWordOutputTarget] = target;
    gReported.clear();
    for (int32_t d : dones) ReportHostProgress(&f.globals, d, 100);
    return gReported;
}

TEST(Progress, IsThrottledToOnceIn32CallsUnlessDoneJumps) {
    std::vector<int32_t> ramp;
    for (int i = 0; i <= 40; ++i) ramp.push_back(i);
    // Counting up from 0 to 40 one call at a time gives reports only at 0 and 32, one in 32 calls.
    EXPECT_EQ(Report(ramp), (std::vector<int32_t>{0, 32}));
    // Steps of 10 are each reported even though they are fewer than 32 calls apart.
    EXPECT_EQ(Report({0, 10, 20, 30}), (std::vector<int32_t>{0, 10, 20, 30}));
    // The preview target reports nothing.
    EXPECT_TRUE(Report({0, 10, 20}, kTargetPreview).empty());
}

// A host buffer suite whose allocation or lock can be made to fail.
struct FakeBuffers {
    static inline bool failAllocate = false, failLock = false;
    static inline int live = 0, freed = 0;
    static OSErr Allocate(int32_t size, BufferID* id) {
        // Fails before touching the id, so the caller's id stays null.
        if (failAllocate) return -108;
        *id = new std::vector<char>(size_t(size));
        ++live;
        return 0;
    }
    // Lock fails by returning null after a successful Allocate, which is the third case below.
    static Ptr Lock(BufferID id, Boolean) { return failLock ? nullptr : static_cast<std::vector<char>*>(id)->data(); }
    static void Unlock(BufferID) {}
    static void Free(BufferID id) {
        delete static_cast<std::vector<char>*>(id);
        --live;
        ++freed;
    }
    static int32_t Space() { return 1 << 30; }
    static BufferProcs Procs() { return BufferProcs{2, 5, Allocate, Lock, Unlock, Free, Space}; }
};

TEST(HostBuffers, FallBackToZeroedHeapBlocksAndFreeByTheirId) {
    BufferProcs procs = FakeBuffers::Procs();
    struct Case {
        bool failAllocate, failLock, hostBuffer;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        FakeBuffers::failAllocate = c.failAllocate;
        FakeBuffers::failLock = c.failLock;
        BufferID id = nullptr;
        void* p = AllocHostBuffer(1000, &id, &procs);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(id != nullptr, c.hostBuffer);
        if (!c.hostBuffer) {
            // The fallback block holds at least the 1000 bytes asked for, and its last requested
            // byte reads zero.
            EXPECT_GE(GetLockedBlockSize(p), 1000u);
            EXPECT_EQ(static_cast<char*>(p)[999], 0);
        }
        // A buffer the host made but would not lock is handed back at once.
        EXPECT_EQ(FakeBuffers::live, c.hostBuffer ? 1 : 0);
        // Release nulls both the pointer and the id, which is why the second call on the same
        // slots does nothing.
        FreeHostBuffer(&p, &id, &procs);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(id, nullptr);
        EXPECT_EQ(FakeBuffers::live, 0);
        FreeHostBuffer(&p, &id, &procs);  // releasing an empty slot again is harmless
    }
    FakeBuffers::failAllocate = FakeBuffers::failLock = false;

    // Without the callbacks a host buffer cannot be given back, but it is never taken for a heap block.
    BufferID hostId = nullptr;
    void* hostBuffer = AllocHostBuffer(16, &hostId, &procs);
    ASSERT_NE(hostId, nullptr);
    BufferID idCopy = hostId;
    // With null procs the host buffer cannot be freed, yet the pointer and id are still cleared
    // and the block is not freed as heap memory; the copy of the id lets the test free it.
    FreeHostBuffer(&hostBuffer, &hostId, nullptr);
    EXPECT_EQ(hostBuffer, nullptr);
    EXPECT_EQ(hostId, nullptr);
    FakeBuffers::Free(idCopy);

    BufferID id = nullptr;
    // A size of 2^32 is refused with null rather than cut down to 32 bits.
    EXPECT_EQ(AllocHostBuffer(int64_t(1) << 32, &id, &procs), nullptr);  // not a 32-bit size
    // With no id slot and no procs only a heap block can be made.
    void* p = AllocHostBuffer(64, nullptr, nullptr);
    ASSERT_NE(p, nullptr);
    FreeHostBuffer(&p, nullptr, nullptr);
}

TEST(MemHandles, BehaveLikeMovableHandles) {
    MemHandle h = NewMemHandle(100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetLastHandleError(), 0);
    const auto* tag = reinterpret_cast<const char*>(&h->tag);
    // The four-byte tag at the head of the handle is compared as raw bytes.
    EXPECT_EQ(std::string(tag, 4), "OTOF");
    for (int i = 0; i < 100; ++i) EXPECT_EQ(h->data[i], 0);
    for (int i = 0; i < 100; ++i) h->data[i] = char(i + 1);
    // Growing keeps the old contents and zeroes the new tail, as the reads at 99 and 150 show.
    ResizeMemHandle(h, 200);
    EXPECT_EQ(GetLastHandleError(), 0);
    EXPECT_GE(GetMemHandleSize(h), 200u);
    EXPECT_EQ(h->data[99], 100);
    EXPECT_EQ(h->data[150], 0);
    MemHandle copy = CopyMemHandle(h);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetMemHandleSize(copy), GetMemHandleSize(h));
    EXPECT_EQ(copy->data[50], 51);
    FreeMemHandle(copy);
    FreeMemHandle(h);

    // Null handles set distinct error codes: -109 for size and free, -111 for resize; a later
    // successful allocation resets the code to 0.
    EXPECT_EQ(GetMemHandleSize(nullptr), 0u);
    EXPECT_EQ(GetLastHandleError(), -109);
    ResizeMemHandle(nullptr, 10);
    EXPECT_EQ(GetLastHandleError(), -111);
    FreeMemHandle(nullptr);
    EXPECT_EQ(GetLastHandleError(), -109);
    MemHandle again = NewMemHandle(1);
    EXPECT_EQ(GetLastHandleError(), 0);
    FreeMemHandle(again);
}

}  // namespace
}  // namespace qf
