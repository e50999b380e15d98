// The selector dispatcher and the run lifecycle driven through a hand-filled host record: handle and
// buffer suites that track every block, an advance-state callback that can fail, and filter hooks that
// script an incremental render.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "image/image_buffer.h"
#include "shell/dispatch.h"
#include "shell/filter_definition.h"
#include "shell/host_buffers.h"
#include "shell/lifecycle.h"
#include "shell/rects.h"
#include "shell_test_support.h"

namespace qf {
namespace test {
PluginConfiguration& MutableTestPlugin();
}  // namespace test

namespace {

// What the filter hooks do, and what they saw.
struct Script {
    int32_t sizes[kWorkBufferSlots + 1] = {0, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100};
    bool incremental = true;  // a PrepareStartRender that asks for the first row (else none at all)
    int32_t stepsPerRow = 1;  // 2: every row takes a repeated step
    int32_t failAtStep = 0;
    ResultCode stepError = 0;
    int32_t steps = 0, finishes = 0, reads = 0;
};

struct FakeHost;
FakeHost* gHost = nullptr;
Script gScript;

struct FakeHost {
    struct Block {
        char* data = nullptr;
        std::vector<char> bytes;
        int32_t locks = 0;
    };

    HostFilterRecord record{};
    HandleProcs handles{};
    BufferProcs buffers{};
    intptr_t slot = 0;
    int16_t result = 0;

    std::map<Handle, std::unique_ptr<Block>> liveHandles;
    std::map<BufferID, std::unique_ptr<Block>> liveBuffers;
    int32_t handleNews = 0, failHandleNewAt = 0;
    std::vector<int32_t> allocated, freed;  // buffer sizes in call order
    int32_t advances = 0, failAdvanceAt = 0;
    OSErr advanceAnswer = -128;
    FakeHost* previous;

    FakeHost() : previous(gHost) {
        gHost = this;
        handles = HandleProcs{1, 8, New, Dispose, GetSize, SetSize, Lock, Unlock, nullptr, nullptr};
        buffers = BufferProcs{2, 5, Allocate, LockBuffer, UnlockBuffer, FreeBuffer, Space};
        record.handleProcs = &handles;
        record.bufferProcs = &buffers;
        record.advanceState = Advance;
        record.filterRect = Rect16{0, 0, 8, 16};
        record.imageSize = Point16{8, 16};
        record.planes = 3;
        record.imageMode = kModeRGB;
        record.depth = 8;
        record.hostSig = FourCC("8BIM");
    }
    ~FakeHost() { gHost = previous; }

    int16_t Call(int16_t selector) {
        DispatchSelector(selector, &record, &slot, &result);
        return result;
    }
    // Prepare, Start, then Continue while a rectangle is asked for; the first error ends it.
    int16_t Run(int32_t* continues = nullptr) {
        for (int16_t s : {kSelectorPrepare, kSelectorStart})
            if (Call(s) != 0) return result;
        for (int32_t n = 0; n < 100 && (record.inRect.right || record.outRect.right || record.maskRect.right); ++n) {
            if (continues) ++*continues;
            if (Call(kSelectorContinue) != 0) return result;
        }
        return result;
    }
    FilterGlobals* Globals() { return slot ? *reinterpret_cast<FilterGlobals**>(slot) : nullptr; }
    FilterParameters* Params() {
        return record.parameters ? reinterpret_cast<FilterParameters*>(*record.parameters) : nullptr;
    }
    int32_t GlobalsLocks() { return liveHandles.at(reinterpret_cast<Handle>(slot))->locks; }
    bool RectsEmpty() {
        const Rect16 zero{0, 0, 0, 0};
        return RectEqual(&record.inRect, &zero) && RectEqual(&record.outRect, &zero) &&
               RectEqual(&record.maskRect, &zero);
    }

    // A real host does not clear new memory.
    static std::unique_ptr<Block> MakeBlock(int32_t size) {
        auto b = std::make_unique<Block>();
        b->bytes.assign(size_t(size) + 1, char(0xA5));
        b->data = b->bytes.data();
        return b;
    }
    static Handle New(int32_t size) {
        if (++gHost->handleNews == gHost->failHandleNewAt || size < 0) return nullptr;
        auto b = MakeBlock(size);
        Handle h = &b->data;
        gHost->liveHandles[h] = std::move(b);
        return h;
    }
    static void Dispose(Handle h) { gHost->liveHandles.erase(h); }
    static int32_t GetSize(Handle h) { return int32_t(gHost->liveHandles.at(h)->bytes.size() - 1); }
    static OSErr SetSize(Handle, int32_t) { return -108; }
    static Ptr Lock(Handle h, Boolean) {
        ++gHost->liveHandles.at(h)->locks;
        return *h;
    }
    static void Unlock(Handle h) { --gHost->liveHandles.at(h)->locks; }
    static OSErr Allocate(int32_t size, BufferID* id) {
        gHost->allocated.push_back(size);
        auto b = MakeBlock(size);
        *id = b.get();
        gHost->liveBuffers[*id] = std::move(b);
        return 0;
    }
    static Ptr LockBuffer(BufferID id, Boolean) { return gHost->liveBuffers.at(id)->data; }
    static void UnlockBuffer(BufferID) {}
    static void FreeBuffer(BufferID id) {
        gHost->freed.push_back(int32_t(gHost->liveBuffers.at(id)->bytes.size() - 1));
        gHost->liveBuffers.erase(id);
    }
    static int32_t Space() { return 1 << 30; }
    static OSErr Advance() { return ++gHost->advances == gHost->failAdvanceAt ? gHost->advanceAnswer : OSErr(0); }
};

// The hooks: an incremental render of one row per step over the filter rectangle.
void SetSizes(FilterGlobals* g) {
    for (int n = 1; n <= kWorkBufferSlots; ++n) g->bufferSizes[n] = gScript.sizes[n];
    g->host->bufferSpace = 4242;
}
uint8_t ReadNothing(FilterGlobals*) {
    ++gScript.reads;
    return 0;
}
void PrepareRows(FilterGlobals* g) {
    g->currentRow = 0;
    g->moreRows = 1;
    g->repeat = 0;
    g->maskWanted = 1;
    SetupNextStrip(g);
    if (g->host->advanceState) Result(g) = CallHostProc(g->host->advanceState);
}
void StepRow(FilterGlobals* g) {
    if (++gScript.steps == gScript.failAtStep) {
        Result(g) = gScript.stepError;
        return;
    }
    if (gScript.stepsPerRow == 2 && !g->repeat) {
        g->repeat = 1;
        return;
    }
    g->repeat = 0;
    if (++g->currentRow >= RectHeight(g->host->filterRect)) g->moreRows = 0;
}
void FinishRows(FilterGlobals*) { ++gScript.finishes; }

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        saved = test::MutableTestPlugin();
        gScript = Script{};
        Install();
    }
    void TearDown() override { test::MutableTestPlugin() = saved; }
    void Install() {
        FilterDefinition& f = test::MutableTestPlugin().filter;
        f.SetWorkBufferSizes = SetSizes;
        f.ReadParameters = ReadNothing;
        f.PrepareStartRender = gScript.incremental ? PrepareRows : nullptr;
        f.StepRender = StepRow;
        f.FinishRender = FinishRows;
    }

    PluginConfiguration saved;
    FakeHost host;
};

TEST_F(Lifecycle, AnySelectorButAboutMakesTheRecordsAndUnlocksTheGlobals) {
    host.result = 77;
    host.Call(kSelectorAbout);
    EXPECT_EQ(host.result, 77);
    EXPECT_EQ(host.slot, 0);
    EXPECT_TRUE(host.liveHandles.empty());

    for (int16_t selector : {int16_t(6), int16_t(-1), int16_t(INT16_MIN)}) {
        EXPECT_EQ(host.Call(selector), -30100) << selector;
        EXPECT_EQ(host.GlobalsLocks(), 0);
    }
    EXPECT_EQ(host.liveHandles.size(), 2u);
    const FilterParameters* p = host.Params();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->words[kWordShowDialog], 0);
    EXPECT_EQ(p->words[kWordGlueMode], 1);
    EXPECT_EQ(p->words[kWordSamplingFactor], 1);
    EXPECT_EQ(p->words[kWordOutputTarget], kTargetHost);
    EXPECT_EQ(p->words[100], 0);  // a host's new handle is not clear; the block is
    EXPECT_EQ(p->previewPossible, 0);
    EXPECT_STREQ(p->settingsName, "Testplug settings.qtt");
    EXPECT_EQ(p->dialogText[2][0], 0);
}

TEST_F(Lifecycle, WithoutAParameterBlockNoHandlerRunsAndTheGlobalsStayLocked) {
    host.failHandleNewAt = 2;  // the globals are made, the parameter block is not
    host.record.bufferSpace = 1234;
    EXPECT_EQ(host.Call(kSelectorPrepare), -108);
    ASSERT_NE(host.slot, 0);
    const Handle parameters = host.record.parameters;  // a packed field: no reference to it
    EXPECT_EQ(parameters, nullptr);
    EXPECT_EQ(host.record.bufferSpace, 1234);  // Prepare did not run
    EXPECT_EQ(host.GlobalsLocks(), 1);

    EXPECT_EQ(host.Call(kSelectorPrepare), 0);
    EXPECT_EQ(host.record.bufferSpace, 4242);
    EXPECT_EQ(host.GlobalsLocks(), 1);  // the next call locked and unlocked once more
}

TEST_F(Lifecycle, OnlyAParametersCallThatMadeTheGlobalsResetsTheExportOptions) {
    auto exportWords = [&] { return std::vector<int32_t>(host.Params()->words + 91, host.Params()->words + 96); };
    const std::vector<int32_t> defaults{0, 0, 1, 100, 100}, kept(5, 7);
    ASSERT_EQ(host.Call(kSelectorParameters), 0);
    EXPECT_EQ(host.Globals()->firstCall, 1);
    std::fill_n(host.Params()->words + 91, 5, 7);
    // This plug-in reads no play mode; the run replays without its dialog, as a recorded step does.
    host.Params()->words[kWordShowDialog] = 0;
    ASSERT_EQ(host.Run(), 0);
    EXPECT_EQ(exportWords(), defaults);
    EXPECT_EQ(host.Params()->words[132], 3);  // export mode
    EXPECT_EQ(host.Globals()->firstCall, 0);

    std::fill_n(host.Params()->words + 91, 5, 7);
    ASSERT_EQ(host.Call(kSelectorParameters), 0);
    EXPECT_EQ(host.Globals()->firstCall, 0);
    host.Params()->words[kWordShowDialog] = 0;
    ASSERT_EQ(host.Run(), 0);
    EXPECT_EQ(exportWords(), kept);

    FakeHost scripted;  // a fresh instance run without Parameters
    ASSERT_EQ(scripted.Call(kSelectorPrepare), 0);
    std::fill_n(scripted.Params()->words + 91, 5, 7);
    ASSERT_EQ(scripted.Run(), 0);
    EXPECT_EQ(std::vector<int32_t>(scripted.Params()->words + 91, scripted.Params()->words + 96), kept);
}

TEST_F(Lifecycle, RunMemoryIsTakenAndReleasedAsOneSetInItsOrder) {
    gScript.incremental = false;  // no render: Start ends the run itself
    Install();
    ASSERT_EQ(host.Call(kSelectorPrepare), 0);
    EXPECT_EQ(host.Globals()->rowBufferSize, 3 * 16 + 2184);
    ASSERT_EQ(host.Call(kSelectorStart), 0);
    const int32_t work = int32_t(sizeof(WorkRecord));
    ASSERT_EQ(host.allocated.size(), 10u);
    const int32_t thumbnail = host.allocated[9];  // made by the run's start, after the work buffers
    EXPECT_EQ(host.allocated, (std::vector<int32_t>{1050, 2 * 1040, 1010, 1030, 1060, 1070, work, 1080, 1090,
                                                    thumbnail}));
    EXPECT_EQ(host.freed, (std::vector<int32_t>{1050, 2 * 1040, 1010, thumbnail, 1030, 1060, 1070, work, 1080,
                                                1090}));
    EXPECT_EQ(gScript.reads, 1);
    EXPECT_TRUE(host.liveBuffers.empty());
    EXPECT_EQ(host.Globals()->work, nullptr);
    EXPECT_TRUE(host.RectsEmpty());
}

TEST_F(Lifecycle, ARequiredWorkBufferMissingRefusesTheRunAndKeepsNothing) {
    struct Case {
        int slot;
        int16_t result;
    } cases[] = {{1, 1}, {3, 1}, {4, 1}, {5, 1}, {8, 1}, {9, 1}, {6, 0}, {7, 0}};
    for (const Case& c : cases) {
        gScript = Script{};
        gScript.incremental = false;
        Install();
        gScript.sizes[c.slot] = -1;  // a size no allocation can serve
        host.record.inRect = Rect16{0, 0, 1, 1};
        EXPECT_EQ(host.Run(), c.result) << "slot " << c.slot;
        EXPECT_EQ(gScript.reads, c.result == 0 ? 1 : 0) << "slot " << c.slot;
        EXPECT_TRUE(host.liveBuffers.empty()) << "slot " << c.slot;
        EXPECT_TRUE(host.RectsEmpty()) << "slot " << c.slot;
        EXPECT_EQ(host.Globals()->work, nullptr);
    }
}

TEST_F(Lifecycle, StartRefusesHostsItCannotServeAndEndsTheRun) {
    struct Case {
        const char* name;
        bool advanceState;
        int16_t imageMode;
    } cases[] = {{"no advance-state", false, kModeRGB}, {"multichannel", true, kModeMultichannel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.record.advanceState = c.advanceState ? FakeHost::Advance : nullptr;
        host.record.imageMode = c.imageMode;
        EXPECT_EQ(host.Run(), 1);
        EXPECT_EQ(gScript.reads, 0);
        EXPECT_EQ(gScript.steps, 0);
        EXPECT_TRUE(host.liveBuffers.empty());
        EXPECT_TRUE(host.RectsEmpty());
    }
}

TEST_F(Lifecycle, ContinueServesEveryRowAndEveryRunStartsClean) {
    // One host instance for all cases: each run must leave nothing for the next.
    struct Case {
        const char* name;
        int32_t stepsPerRow, failAtStep;
        ResultCode stepError;
        int32_t failAdvanceAt;
        int16_t result;
        int32_t steps, advances, finishes;
    } cases[] = {
        {"rows", 1, 0, 0, 0, 0, 8, 8, 1},
        {"repeated steps need no new data", 2, 0, 0, 0, 0, 16, 8, 1},
        {"a step's error ends the run normally", 1, 3, 999, 0, 999, 3, 3, 1},
        {"advance-state's error is returned at once", 1, 0, 0, 3, -128, 2, 3, 0},
        {"advance-state's error at Start", 1, 0, 0, 1, -128, 0, 1, 0},
        {"rows again", 1, 0, 0, 0, 0, 8, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gScript = Script{};
        gScript.stepsPerRow = c.stepsPerRow;
        gScript.failAtStep = c.failAtStep;
        gScript.stepError = c.stepError;
        host.advances = 0;
        host.failAdvanceAt = c.failAdvanceAt;
        EXPECT_EQ(host.Run(), c.result);
        EXPECT_EQ(gScript.steps, c.steps);
        EXPECT_EQ(host.advances, c.advances);
        EXPECT_EQ(gScript.finishes, c.finishes);
        EXPECT_TRUE(host.liveBuffers.empty());
        EXPECT_EQ(host.liveHandles.size(), 2u);
        EXPECT_EQ(host.Globals()->work, nullptr);
        EXPECT_TRUE(host.RectsEmpty());
    }
}

TEST_F(Lifecycle, WithoutAdvanceStateInContinueEachCallServesOneRow) {
    host.record.haveMask = 1;
    ASSERT_EQ(host.Call(kSelectorPrepare), 0);
    ASSERT_EQ(host.Call(kSelectorStart), 0);
    host.record.advanceState = nullptr;  // the host serves each request by calling Continue again
    ASSERT_EQ(host.Call(kSelectorContinue), 0);
    EXPECT_EQ(host.record.inRect.top, 1);
    EXPECT_EQ(host.record.inRect.bottom, 2);
    EXPECT_EQ(host.record.maskRect.top, 0);  // rows -1 .. 2 clipped to the filter rectangle
    EXPECT_EQ(host.record.maskRect.bottom, 3);
    int32_t continues = 1;
    while (!host.RectsEmpty() && continues < 100) {
        ASSERT_EQ(host.Call(kSelectorContinue), 0);
        ++continues;
    }
    EXPECT_EQ(continues, 8);
    EXPECT_EQ(gScript.steps, 8);
    EXPECT_EQ(gScript.finishes, 1);
    EXPECT_TRUE(host.liveBuffers.empty());
}

TEST_F(Lifecycle, TheRowBufferGrowsOnlyForWiderRequests) {
    ASSERT_EQ(host.Call(kSelectorPrepare), 0);
    FilterGlobals* g = host.Globals();
    g->bufferSizes[5] = 20;
    g->buffers[5] = AllocHostBuffer(20, &g->bufferIds[5], &host.buffers);
    struct Case {
        int16_t width;
        int32_t factor, rowBufferSize, slot;
        bool replaced;
    } cases[] = {{100, 1, 104, 104, true}, {50, 1, 54, 104, false}, {100, 4, 104, 416, true}};
    for (const Case& c : cases) {
        test::MutableTestPlugin().rowBufferFactor = c.factor;
        host.record.inRect = Rect16{0, 0, 1, c.width};
        const size_t allocations = host.allocated.size();
        GrowRowBuffer(g);
        EXPECT_EQ(host.result, 0);
        EXPECT_EQ(g->rowBufferSize, c.rowBufferSize);
        EXPECT_EQ(g->bufferSizes[5], c.slot);
        EXPECT_EQ(host.allocated.size() - allocations, c.replaced ? 1u : 0u);
        ASSERT_EQ(host.liveBuffers.size(), 1u);
        EXPECT_EQ(host.allocated.back(), c.slot);
    }
    FreeHostBuffer(&g->buffers[5], &g->bufferIds[5], &host.buffers);
    EXPECT_TRUE(host.liveBuffers.empty());

    // A row buffer that cannot be had is a want of memory; an error stored before keeps its code.
    test::MutableTestPlugin().rowBufferFactor = 1;
    host.record.inRect = Rect16{0, 0, 1, 30000};
    struct Failure {
        int16_t before, after;
    } failures[] = {{0, -108}, {999, 999}};
    for (const Failure& f : failures) {
        g->bufferSizes[5] = 0;
        host.result = f.before;
        // Beyond what either the host or the heap can give.
        const int32_t factor = test::MutableTestPlugin().rowBufferFactor;
        test::MutableTestPlugin().rowBufferFactor = 1 << 20;
        GrowRowBuffer(g);
        test::MutableTestPlugin().rowBufferFactor = factor;
        EXPECT_EQ(g->buffers[5], nullptr);
        EXPECT_EQ(host.result, f.after);
    }
}

TEST(RunRecords, RowBufferSizeCoversTheLongerSideOrThreeRows) {
    test::ShellFixture f;
    struct Case {
        int32_t width, height, size;
    } cases[] = {{100, 50, 3 * 100 + 2184}, {10, 5000, 2 * (5000 + 4)}, {0, 0, 2184}};
    for (const Case& c : cases) {
        f.globals.workingWidth = c.width;
        f.globals.workingHeight = c.height;
        ComputeRowBufferSizes(&f.globals);
        EXPECT_EQ(f.globals.rowBufferSize, c.size) << c.width << " x " << c.height;
    }
}

TEST(RunRecords, MemoryDotTableStartsEmptyWithItsControlIds) {
    test::ShellFixture f;
    MemoryDotTable& t = f.work->memoryDots;
    t.states[3] = 2;
    t.shownSlot = t.hoveredSlot = 4;
    InitImageBuffer(&f.work->memoryDotImage, &f.globals, nullptr);
    ASSERT_TRUE(CreateImageBuffer(&f.work->memoryDotImage, 8, 8, kPixelRGBA8, 0, false));
    InitMemoryDotTable(&f.globals, nullptr);
    for (int i = 0; i < kMemoryDotCount; ++i) {
        EXPECT_EQ(t.controlIds[i], 121 + i);
        EXPECT_EQ(t.states[i], 0);
    }
    EXPECT_EQ(t.shownSlot, -1);
    EXPECT_EQ(t.hoveredSlot, -1);
    EXPECT_FALSE(HasPixels(&f.work->memoryDotImage));
}

}  // namespace
}  // namespace qf
