// Plane pairs across tiles, the refusal of squares too large for the host's buffers, and the style table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "filters/edge/edge_parameters.h"
#include "filters/edge/edge_tile.h"
#include "filters/edge/gaussian.h"

namespace qf {
namespace {

// Counts the allocations and frees that pass through the fake buffer procs; failAt 0 never
// matches, because the count is raised before it is compared and so starts at 1.
struct CountingBuffers {
    int allocations = 0, frees = 0;
    int failAt = 0;  // fail the Nth allocation
};
// The buffer procs are captureless lambdas used as plain function pointers, so they reach the
// counts through this global, which SetUp points at each fixture's own counts.
CountingBuffers* gBuffers = nullptr;

struct PairFixture : ::testing::Test {
    BufferProcs procs{};
    HostFilterRecord host{};
    FilterParameters params{};
    char* paramsPointer = reinterpret_cast<char*>(&params);
    int16_t result = 0;
    FilterGlobals g{};
    CountingBuffers counts;

    void SetUp() override {
        gBuffers = &counts;
        procs.bufferProcsVersion = 2;
        procs.numBufferProcs = 5;
        procs.allocateProc = [](int32_t size, BufferID* id) -> OSErr {
            // The failing call is counted too: with failAt 2, the first allocation succeeds and
            // the second returns -108.
            if (++gBuffers->allocations == gBuffers->failAt) return -108;
            *id = std::malloc(size_t(size));
            return 0;
        };
        procs.lockProc = [](BufferID id, Boolean) -> Ptr { return static_cast<Ptr>(id); };
        procs.unlockProc = [](BufferID) {};
        procs.freeProc = [](BufferID id) {
            ++gBuffers->frees;
            std::free(id);
        };
        // Reports 2^30 bytes free, less than the 3 GB one plane of the 20000-pixel square would
        // need.
        procs.spaceProc = []() -> int32_t { return 1 << 30; };
        host.bufferProcs = &procs;
        // The host record holds a pointer to a pointer to params.
        host.parameters = &paramsPointer;
        g.host = &host;
        g.result = &result;
    }
};

// A pair holds two buffers: a second request of the same size allocates nothing, and a new size
// frees both buffers before allocating two more.
TEST_F(PairFixture, PairsAreKeptForTheSameSizeAndRemadeForAnother) {
    BufferPair pair{};
    EXPECT_EQ(AllocBufferPair(&g, 1000, &pair), 0);
    EXPECT_EQ(AllocBufferPair(&g, 1000, &pair), 0);
    EXPECT_EQ(counts.allocations, 2);
    EXPECT_EQ(AllocBufferPair(&g, 2000, &pair), 0);
    EXPECT_EQ(counts.allocations, 4);
    EXPECT_EQ(counts.frees, 2);
    FreeBufferPair(&g, &pair);
    EXPECT_EQ(counts.frees, 4);
    EXPECT_EQ(pair.valid, 0);
    FreeBufferPair(&g, &pair);  // never allocated: only zeroed
    EXPECT_EQ(counts.frees, 4);
}

// With failAt 2, the first buffer is freed after the second fails, so frees reaches 1; the retry
// then makes allocations 3 and 4.
TEST_F(PairFixture, AFailedSecondBufferGivesTheFirstBack) {
    BufferPair pair{};
    counts.failAt = 2;
    EXPECT_EQ(AllocBufferPair(&g, 1000, &pair), -108);
    EXPECT_EQ(pair.valid, 0);
    EXPECT_EQ(counts.frees, 1);
    EXPECT_EQ(AllocBufferPair(&g, 1000, &pair), 0);  // and the next tile tries again
    FreeBufferPair(&g, &pair);
}

TEST_F(PairFixture, ASquareTooLargeForTheHostIsRefusedWithoutAllocating) {
    // A whole-image square of 20000 pixels would need 3 GB per smoothing plane.
    host.imageMode = kModeRGB;
    host.depth = 8;
    host.planes = 3;
    params.words[kWordSamplingFactor] = 1;
    EdgeRun run{};
    kEdgeTiles.commit(&params, &run);
    int32_t workers = 1;
    // Begin is asked for a 20000-pixel square on one worker and returns -108 before any
    // allocation, so end has nothing to free.
    EXPECT_EQ(kEdgeTiles.begin(&g, &run, 20000, &workers), -108);
    EXPECT_EQ(counts.allocations, 0);
    kEdgeTiles.end(&g, &run);
    EXPECT_EQ(counts.frees, 0);
}

TEST(EdgeStyles, EachStyleHasItsKernelAndCanvasStylesSweepTwice) {
    for (int32_t style = 1; style <= kEdgeStyleCount; ++style) {
        const EdgeStyleKernel& kernel = EdgeStyleKernelOf(EdgeStyle(style));
        EXPECT_NE(kernel.render, nullptr);
        EXPECT_EQ(kernel.drawsOnCanvas, style == 3 || style == 5) << style;
        // Only styles below 7 are compared, so only the first six are required to have distinct
        // render functions.
        for (int32_t other = 1; other < style && style < 7; ++other) {
            EXPECT_NE(EdgeStyleKernelOf(EdgeStyle(other)).render, kernel.render) << style << " " << other;
        }
    }
    // Outside the thirteen: the nearest end, never past the table.
    EXPECT_EQ(EdgeStyleKernelOf(EdgeStyle(0)).render, EdgeStyleKernelOf(EdgeStyle::Blurry).render);
    EXPECT_EQ(EdgeStyleKernelOf(EdgeStyle(99)).render, EdgeStyleKernelOf(EdgeStyle::Thorny).render);
}

}  // namespace
}  // namespace qf
