// The selector dispatcher and the run lifecycle driven by the test host, which tracks every handle and buffer
// and can fail its callbacks, with filter hooks that script an incremental render.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "dialog/memory_dots.h"
#include "ground/filter_definition.h"
#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "ground/sdk_kit.h"
#include "host/host.h"
#include "image/image_buffer.h"
#include "run/dispatch.h"
#include "run/lifecycle.h"
#include "run/row_render.h"
#include "run/run_record.h"
#include "shell_test_support.h"
#include "temp_env.h"
#include "tests/unit/test_plugin.h"

namespace qf {
namespace {

// What the filter does, and what it saw.
struct Script {
    int32_t sizes[kWorkBufferSlots + 1] = {0, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100};
    bool incremental = true;       // rows, rendered in the host's Continue loop (else no render at all)
    int32_t preparatorySteps = 0;  // steps before the first row that need no host data
    int32_t steps = 0, finishes = 0, reads = 0;
};

Script gScript;

// A table of no parameters; the parameters it reads are counted.
constexpr SettingsSlot kOneWord[] = {StoredWord(100)};
constexpr ParameterTable kNoParameters = {.rows = {}, .enumerations = {}, .fixedDefaults = {},
                                          .settings = {.version = 1, .thumbnailSince = 1, .slots = kOneWord},
                                          .terminology = {}, .readPolicy = ReadPolicy::AsRecorded};
void CountReads(FilterParameters*) { ++gScript.reads; }

// The render: one row per step over the filter rectangle, after the preparatory steps.
ResultCode BeginRows(FilterGlobals*, void*, const RowArea&, int32_t* preparatorySteps) {
    *preparatorySteps = gScript.preparatorySteps;
    return kResultOk;
}
void PrepareRow(void*, int32_t) { ++gScript.steps; }
void RenderRow(void*, const RowUnit&) { ++gScript.steps; }
void FinishRows(FilterGlobals*, void*) { ++gScript.finishes; }
const RowRenderer kRows = {BeginRows, PrepareRow, RenderRow, FinishRows, nullptr, nullptr};

// The framework's own selectors, driven by the test host with the hooks above.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        saved = test::MutableTestPlugin();
        savedRender = test::MutableTestRender();
        gScript = Script{};
        Install();
        Attach(host);
    }
    void TearDown() override {
        host::ClosePlugin(host);
        test::MutableTestPlugin() = saved;
        test::MutableTestRender() = savedRender;
    }
    void Install() {
        PluginConfiguration& plugin = test::MutableTestPlugin();
        plugin.parameters = &kNoParameters;
        plugin.ParametersRead = CountReads;
        test::MutableTestRender().rows = gScript.incremental ? &kRows : nullptr;
    }
    // Prepare, with the work buffers sized as the script says.
    int16_t PrepareWithScriptSizes() {
        const int16_t prepared = Call(kSelectorPrepare);
        for (int n = 1; n <= kWorkBufferSlots; ++n) Globals()->bufferSizes[n] = gScript.sizes[n];
        return prepared;
    }
    static void Attach(host::Host& h) {
        host::UseEntryPoint(h, DispatchSelector);
        h.document = host::MakeDocument(16, 8, 3, 8);
    }

    int16_t Call(int16_t selector) { return host::CallSelector(host, selector); }
    int16_t Run(host::Host& h) { return host::RunFilter(h).result; }
    int16_t Run() { return Run(host); }
    static FilterGlobals* Globals(const host::Host& h) {
        const intptr_t slot = host::DataSlot(h);
        return slot ? *reinterpret_cast<FilterGlobals**>(slot) : nullptr;
    }
    FilterGlobals* Globals() { return Globals(host); }
    static FilterParameters* Params(const host::Host& h) {
        const Handle p = host::ParametersHandle(h);
        return p ? reinterpret_cast<FilterParameters*>(*p) : nullptr;
    }
    FilterParameters* Params() { return Params(host); }
    int32_t GlobalsLocks() { return host::HandleLockCount(host, reinterpret_cast<Handle>(host::DataSlot(host))); }
    HostFilterRecord& Record() { return *host::CurrentRecord(host); }
    bool RectsEmpty() {
        const Rect16 zero{0, 0, 0, 0};
        return RectEqual(&Record().inRect, &zero) && RectEqual(&Record().outRect, &zero) &&
               RectEqual(&Record().maskRect, &zero);
    }
    // The advance-state calls the plug-in made (the host also serves a request before each Continue).
    int32_t PluginAdvances() {
        int32_t n = 0;
        for (const host::AdvanceCall& a : host.recording.advances) n += a.byPlugin ? 1 : 0;
        return n;
    }

    PluginConfiguration saved;
    FilterRender savedRender;
    host::Host host;
    // One worker: one row a step, as the cases count them.
    test::ScopedWorkers workers{1};
};

TEST_F(Lifecycle, AnySelectorButAboutMakesTheRecordsAndUnlocksTheGlobals) {
    EXPECT_EQ(host::CallAbout(host), 0);
    EXPECT_EQ(host::DataSlot(host), 0);
    EXPECT_EQ(host::LiveHandleCount(host), 0);

    for (int16_t selector : {int16_t(6), int16_t(-1), int16_t(INT16_MIN)}) {
        EXPECT_EQ(Call(selector), -30100) << selector;
        EXPECT_EQ(GlobalsLocks(), 0);
    }
    EXPECT_EQ(host::LiveHandleCount(host), 2);
    const FilterParameters* p = Params();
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
    host.options.failHandleNew = host::Fault{2, false};  // the globals are made, the parameter block is not
    EXPECT_EQ(Call(kSelectorPrepare), -108);
    ASSERT_NE(host::DataSlot(host), 0);
    EXPECT_EQ(host::ParametersHandle(host), nullptr);
    EXPECT_EQ(Record().bufferSpace, 0);  // Prepare did not run
    EXPECT_EQ(GlobalsLocks(), 1);

    EXPECT_EQ(Call(kSelectorPrepare), 0);
    EXPECT_GT(Record().bufferSpace, 0);
    EXPECT_EQ(GlobalsLocks(), 1);  // the next call locked and unlocked once more
}

TEST_F(Lifecycle, OnlyAParametersCallThatMadeTheGlobalsResetsTheExportOptions) {
    auto exportWords = [](const host::Host& h) {
        return std::vector<int32_t>(Params(h)->words + 91, Params(h)->words + 96);
    };
    const std::vector<int32_t> defaults{0, 0, 1, 100, 100}, kept(5, 7);
    ASSERT_EQ(Call(kSelectorParameters), 0);
    EXPECT_EQ(Globals()->firstCall, 1);
    std::fill_n(Params()->words + 91, 5, 7);
    // This plug-in reads no play mode; the run replays without its dialog, as a recorded step does.
    Params()->words[kWordShowDialog] = 0;
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(exportWords(host), defaults);
    EXPECT_EQ(Params()->words[132], 3);  // export mode
    EXPECT_EQ(Globals()->firstCall, 0);

    std::fill_n(Params()->words + 91, 5, 7);
    ASSERT_EQ(Call(kSelectorParameters), 0);
    EXPECT_EQ(Globals()->firstCall, 0);
    Params()->words[kWordShowDialog] = 0;
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(exportWords(host), kept);

    host::Host scripted;  // a fresh instance run without Parameters
    Attach(scripted);
    ASSERT_EQ(host::CallSelector(scripted, kSelectorPrepare), 0);
    std::fill_n(Params(scripted)->words + 91, 5, 7);
    ASSERT_EQ(Run(scripted), 0);
    EXPECT_EQ(exportWords(scripted), kept);
}

TEST_F(Lifecycle, RunMemoryIsTakenAndReleasedAsOneSetInItsOrder) {
    gScript.incremental = false;  // no render: Start ends the run itself
    Install();
    ASSERT_EQ(PrepareWithScriptSizes(), 0);
    EXPECT_EQ(Globals()->rowBufferSize, 3 * 16 + 2184);
    ASSERT_EQ(Call(kSelectorStart), 0);
    const int32_t work = int32_t(sizeof(RunRecord));
    const std::vector<int32_t>& allocated = host.recording.bufferSizes;
    ASSERT_EQ(allocated.size(), 10u);
    const int32_t thumbnail = allocated[9];  // made by the run's start, after the work buffers
    EXPECT_EQ(allocated, (std::vector<int32_t>{1050, 2 * 1040, 1010, 1030, 1060, 1070, work, 1080, 1090, thumbnail}));
    EXPECT_EQ(host.recording.freedBufferSizes,
              (std::vector<int32_t>{1050, 2 * 1040, 1010, thumbnail, 1030, 1060, 1070, work, 1080, 1090}));
    EXPECT_EQ(gScript.reads, 1);
    EXPECT_EQ(host::LiveBufferCount(host), 0);
    EXPECT_EQ(Globals()->work, nullptr);
    EXPECT_TRUE(RectsEmpty());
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
        ASSERT_EQ(PrepareWithScriptSizes(), 0);
        EXPECT_EQ(Call(kSelectorStart), c.result) << "slot " << c.slot;
        EXPECT_EQ(gScript.reads, c.result == 0 ? 1 : 0) << "slot " << c.slot;
        EXPECT_EQ(host::LiveBufferCount(host), 0) << "slot " << c.slot;
        EXPECT_TRUE(RectsEmpty()) << "slot " << c.slot;
        EXPECT_EQ(Globals()->work, nullptr);
    }
}

TEST_F(Lifecycle, StartRefusesHostsItCannotServeAndEndsTheRun) {
    struct Case {
        const char* name;
        bool advanceState;
        int16_t imageMode;
    } cases[] = {{"no advance-state", false, -1}, {"multichannel", true, kModeMultichannel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.offerAdvanceState = c.advanceState;
        host.options.imageMode = c.imageMode;
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(gScript.reads, 0);
        EXPECT_EQ(gScript.steps, 0);
        EXPECT_EQ(host::LiveBufferCount(host), 0);
        EXPECT_TRUE(RectsEmpty());
    }
}

TEST_F(Lifecycle, ContinueServesEveryRowAndEveryRunStartsClean) {
    // One host instance for all cases: each run must leave nothing for the next.
    struct Case {
        const char* name;
        int32_t preparatorySteps, abortAtPoll;
        int32_t failAdvanceAt;
        int16_t result;
        int32_t steps, advances, finishes;  // advances: those the host served
    } cases[] = {
        {"rows", 0, 0, 0, 0, 8, 8, 1},
        // The first row, delivered at Start, waits in the host's buffers through the steps.
        {"steps before the rows need no new data", 8, 0, 0, 0, 16, 8, 1},
        // The abort is asked on every 32nd step.
        {"a step's error ends the run normally", 40, 1, 0, -128, 32, 1, 1},
        {"advance-state's error is returned at once, the render ended", 0, 0, 3, -36, 2, 2, 1},
        // The render begun for the first row ends with the run.
        {"advance-state's error at Start", 0, 0, 1, -36, 0, 0, 1},
        {"rows again", 0, 0, 0, 0, 8, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gScript = Script{};
        gScript.preparatorySteps = c.preparatorySteps;
        host.options.abortAtPoll = c.abortAtPoll;
        host.options.failAdvanceState = host::Fault{c.failAdvanceAt, false};
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(gScript.steps, c.steps);
        EXPECT_EQ(PluginAdvances(), c.advances);
        EXPECT_EQ(gScript.finishes, c.finishes);
        EXPECT_EQ(host::LiveBufferCount(host), 0);
        EXPECT_EQ(host::LiveHandleCount(host), 2);
        EXPECT_EQ(Globals()->work, nullptr);
        EXPECT_TRUE(RectsEmpty());
    }
}

TEST_F(Lifecycle, ContinueStepsOnlyOverDeliveriesThatFitTheRecord) {
    struct Case {
        const char* name;
        int32_t depth;  // the record's; the rows are the document's 8 bits
        int16_t imageMode;
        bool dropLastPlane;
        int32_t shortfall;
        int16_t result;
        int32_t steps;
    } cases[] = {
        {"rows that fit", -1, -1, false, 0, 0, 8},
        {"16-bit record over 8-bit rows", 16, kModeRGB48, false, 0, 1, 0},
        {"a plane fewer than asked for", -1, -1, true, 0, 1, 0},
        {"rows a byte short", -1, -1, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gScript = Script{};
        host.options.depth = c.depth;
        host.options.imageMode = c.imageMode;
        host.options.dropLastPlane = c.dropLastPlane;
        host.options.rowBytesShortfall = c.shortfall;
        EXPECT_EQ(Run(), c.result);
        EXPECT_EQ(gScript.steps, c.steps);
        EXPECT_EQ(gScript.finishes, 1);  // the run ends as after a step's error
        EXPECT_EQ(host::LiveBufferCount(host), 0);
        EXPECT_TRUE(RectsEmpty());
    }
}

// Without a handle suite the globals and the parameter block come from the global heap, which no host can free:
// the module holds both for the instance and frees them when it is unloaded.
TEST_F(Lifecycle, WithoutAHandleSuiteTheModuleHoldsTheGlobalsAndTheParameterBlock) {
    host.options.offerHandleSuite = false;
    FreeModuleHeldHandles();
    ASSERT_EQ(Call(kSelectorParameters), 0);
    Params()->words[kWordShowDialog] = 0;  // no dialog: a replayed step
    const intptr_t slot = host::DataSlot(host);
    const Handle block = host::ParametersHandle(host);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(host::DataSlot(host), slot);
    EXPECT_EQ(host::ParametersHandle(host), block);  // kept between runs
    EXPECT_EQ(Globals()->firstCall, 0);
    EXPECT_EQ(ModuleHeldHandleCount(), 2);

    host::Host second;  // another instance of the module
    Attach(second);
    second.options.offerHandleSuite = false;
    ASSERT_EQ(Run(second), 0);
    EXPECT_EQ(ModuleHeldHandleCount(), 4);

    // As when the module is unloaded: the host still holds the slot value, which is no longer read, and keeps
    // the parameters as a block of its own, which stays the host's.
    FreeModuleHeldHandles();
    EXPECT_EQ(ModuleHeldHandleCount(), 0);
    const FilterParameters kept{};
    host::SetParameterBlock(host, &kept, int32_t(sizeof kept));
    ASSERT_EQ(Call(kSelectorParameters), 0);
    EXPECT_EQ(Globals()->firstCall, 1);  // a new instance of the module
    EXPECT_EQ(ModuleHeldHandleCount(), 1);
    FreeModuleHeldHandles();
}

TEST_F(Lifecycle, WithoutAdvanceStateInContinueEachCallServesOneRow) {
    host.document.selection.assign(16 * 8, 255);
    ASSERT_EQ(Call(kSelectorPrepare), 0);
    ASSERT_EQ(Call(kSelectorStart), 0);
    Record().advanceState = nullptr;  // the host serves each request by calling Continue again
    ASSERT_EQ(Call(kSelectorContinue), 0);
    EXPECT_EQ(Record().inRect.top, 1);
    EXPECT_EQ(Record().inRect.bottom, 2);
    EXPECT_EQ(Record().maskRect.top, 0);  // rows -1 .. 2 clipped to the filter rectangle
    EXPECT_EQ(Record().maskRect.bottom, 3);
    int32_t continues = 1;
    while (!RectsEmpty() && continues < 100) {
        ASSERT_EQ(Call(kSelectorContinue), 0);
        ++continues;
    }
    EXPECT_EQ(continues, 8);
    EXPECT_EQ(gScript.steps, 8);
    EXPECT_EQ(gScript.finishes, 1);
    EXPECT_EQ(host::LiveBufferCount(host), 0);
}

TEST_F(Lifecycle, TheRowBufferGrowsOnlyForWiderRequests) {
    ASSERT_EQ(Call(kSelectorPrepare), 0);
    FilterGlobals* g = Globals();
    int16_t result = 0;  // the globals' result pointer outlives no selector call
    g->result = &result;
    BufferProcs* procs = Record().bufferProcs;
    host::RunAsPlugin(host, [&] {
        g->bufferSizes[5] = 20;
        g->buffers[5] = AllocHostBuffer(20, &g->bufferIds[5], procs);
    });
    struct Case {
        int16_t width;
        int32_t factor, rowBufferSize, slot;
        bool replaced;
    } cases[] = {{100, 1, 104, 104, true}, {50, 1, 54, 104, false}, {100, 4, 104, 416, true}};
    for (const Case& c : cases) {
        test::MutableTestPlugin().rowBufferFactor = c.factor;
        Record().inRect = Rect16{0, 0, 1, c.width};
        const size_t allocations = host.recording.bufferSizes.size();
        host::RunAsPlugin(host, [&] { GrowRowBuffer(g); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(g->rowBufferSize, c.rowBufferSize);
        EXPECT_EQ(g->bufferSizes[5], c.slot);
        EXPECT_EQ(host.recording.bufferSizes.size() - allocations, c.replaced ? 1u : 0u);
        ASSERT_EQ(host::LiveBufferCount(host), 1);
        EXPECT_EQ(host.recording.bufferSizes.back(), c.slot);
    }
    host::RunAsPlugin(host, [&] { FreeHostBuffer(&g->buffers[5], &g->bufferIds[5], procs); });
    EXPECT_EQ(host::LiveBufferCount(host), 0);

    // A row buffer that cannot be had is a want of memory; an error stored before keeps its code.
    Record().inRect = Rect16{0, 0, 1, 30000};
    struct Failure {
        int16_t before, after;
    } failures[] = {{0, -108}, {999, 999}};
    for (const Failure& f : failures) {
        g->bufferSizes[5] = 0;
        result = f.before;
        // Beyond what either the host or the heap can give.
        test::MutableTestPlugin().rowBufferFactor = 1 << 20;
        host::RunAsPlugin(host, [&] { GrowRowBuffer(g); });
        test::MutableTestPlugin().rowBufferFactor = 1;
        EXPECT_EQ(g->buffers[5], nullptr);
        EXPECT_EQ(result, f.after);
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
    InitImageBuffer(&ImagesOf(f.work.get())->memoryDotImage, f.host.bufferProcs, nullptr);
    ASSERT_TRUE(CreateImageBuffer(&ImagesOf(f.work.get())->memoryDotImage, 8, 8, kPixelRGBA8, 0, false));
    InitMemoryDotTable(&f.globals, nullptr);
    for (int i = 0; i < kMemoryDotCount; ++i) {
        EXPECT_EQ(t.controlIds[i], 121 + i);
        EXPECT_EQ(t.states[i], 0);
    }
    EXPECT_EQ(t.shownSlot, -1);
    EXPECT_EQ(t.hoveredSlot, -1);
    EXPECT_FALSE(HasPixels(&ImagesOf(f.work.get())->memoryDotImage));
}

}  // namespace
}  // namespace qf
