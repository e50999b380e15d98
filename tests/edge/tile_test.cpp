// Plane pairs across tiles and the refusal of squares too large for the host's buffers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "filters/edge/edge_parameters.h"
#include "filters/edge/edge_tile.h"
#include "filters/edge/gaussian.h"

namespace qf {
namespace {

struct CountingBuffers {
    int allocations = 0, frees = 0;
    int failAt = 0;  // fail the Nth allocation
};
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
        procs.spaceProc = []() -> int32_t { return 1 << 30; };
        host.bufferProcs = &procs;
        host.parameters = &paramsPointer;
        g.host = &host;
        g.result = &result;
    }
};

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
    ImageBuffer tile{};
    uint8_t dummy[16] = {};
    tile.pixels = tile.levelPixels[0] = dummy;
    tile.rowLength[0] = tile.levelHeight[0] = 20000;
    tile.channels = 4;
    tile.bytesPerPixel = 4;
    tile.kind = kPixelRGBA8;
    params.words[kWordRenderSmoothing] = 20;
    params.words[kWordRenderStyle] = 0;
    host.imageMode = kModeRGB;
    host.depth = 8;
    RenderEdgeTile(&g, &tile);
    EXPECT_EQ(result, -108);
    EXPECT_EQ(counts.allocations, 0);
}

}  // namespace
}  // namespace qf
