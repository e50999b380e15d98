// The row driver of the tiled-store plug-ins, driven by the test host through the framework's own selectors
// with a row renderer that copies its rows and records what the driver handed it: the host's render, the
// dialog's preview and the export into the capture image, aborts, host errors and the memory a run takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "filters/edge/edge_parameters.h"
#include "ground/filter_definition.h"
#include "ground/rects.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/import.h"
#include "image/run_images.h"
#include "run/dispatch.h"
#include "run/render_plumbing.h"
#include "run/row_render.h"
#include "tests/unit/host_probe.h"
#include "temp_env.h"
#include "tests/unit/test_plugin.h"
#include "tiled/tiled_store.h"

namespace qf {
namespace {

// What the row renderer saw.
struct RowLog {
    // Counts of BeginRows and EndRows calls, and prepared, which PrepareRow sets to its step plus
    // one, so after steps 0 to n - 1 it equals n.
    int32_t begins = 0, ends = 0, prepared = 0;
    // The area of the latest BeginRows call; the dialog tests clear it so the host's later render
    // leaves a fresh value.
    RowArea area{};
    // Row numbers in the order they arrived; with several workers that order can vary, so those
    // tests sort before comparing.
    std::vector<int32_t> rows;
};

// How it behaves.
struct RowScript {
    // What BeginRows hands back as the number of preparatory steps the driver runs before the
    // first row.
    int32_t preparatorySteps = 0;
    // Returned by BeginRows; a non-zero value ends the run before any row.
    ResultCode beginError = 0;
    ResultCode imageNeed = 0;  // what imageBytes answers
    int64_t imageBytes = 0;
    // Reset installs ImageBytes as the renderer's image-size callback only when this is set, and
    // clears it otherwise.
    bool withImages = false;
};

// The renderer's callbacks are plain functions that get no test object, so what they record and
// obey lives in these globals, which SetUp resets before every test.
RowLog gLog;
// Guards rows, which LogRow appends to from several workers at once.
std::mutex gLogRows;  // rows arrive from every worker
RowScript gScript;
// Set by a test to the code that should run where the dialog would; when empty,
// ReadInTheDialogsPlace does nothing.
std::function<void(FilterGlobals*)> gDialog;  // runs where the dialog would, inside Start

// Records the call and its area, hands the scripted step count to the driver and answers the
// scripted error.
ResultCode BeginRows(FilterGlobals*, void*, const RowArea& area, int32_t* preparatorySteps) {
    ++gLog.begins;
    gLog.area = area;
    *preparatorySteps = gScript.preparatorySteps;
    return gScript.beginError;
}
void PrepareRow(void*, int32_t step) { gLog.prepared = step + 1; }
void LogRow(int32_t row) {
    const std::lock_guard<std::mutex> lock(gLogRows);
    gLog.rows.push_back(row);
}
// Logs the row and then delegates to the pass-through renderer, which leaves the document's pixels
// as they were, so tests compare them with a copy taken before the run.
void RenderRow(void* run, const RowUnit& unit) {
    LogRow(unit.row);
    kPassThroughRows.renderRow(run, unit);
}
void EndRows(FilterGlobals*, void*) { ++gLog.ends; }
// Ignores its three numbers and answers the scripted byte count and result code, so a case can set
// how much the filter's images need or that they cannot be held.
ResultCode ImageBytes(int32_t, int32_t, int32_t, int64_t* bytes) {
    *bytes = gScript.imageBytes;
    return gScript.imageNeed;
}
// SetUp points this at the fixture's host so ReadInTheDialogsPlace can reach the plug-in's
// globals.
host::Host* gHost = nullptr;
// Start reads the recorded parameters where it would run the dialog: the test's code runs there.
void ReadInTheDialogsPlace(FilterParameters*) {
    if (gDialog) gDialog(test::GlobalsOf(*gHost));
}

// The renderer table the test render points at; tests swap single callbacks in it, such as
// renderRow or makeSourceImages.
RowRenderer gRows;

// A document whose samples all differ from their neighbours: 8-bit v = (7 x + 3 y + 50 p) mod 256, scaled.
host::Document Gradient(int32_t w, int32_t h, int32_t colorPlanes, int32_t depth, bool alpha = false) {
    host::Document doc = host::MakeDocument(w, h, colorPlanes, depth, alpha);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int32_t p = 0; p < host::DocumentPlanes(doc); ++p) {
                const int32_t v = (7 * x + 3 * y + 50 * p) % 256;
                // At 16 bits the largest 8-bit value, 255, becomes 32640, and 8-bit values below
                // 128 stay below 16384, the half scale the threshold test uses.
                host::SetSample(doc, x, y, p, depth == 8 ? v : depth == 16 ? v * 128 : v / 255.0);
            }
    return doc;
}

// Installs the edge parameter table and the scripted renderer into the shared test plug-in, points
// the host at the real selector dispatch and gives it a 40 x 70 RGB 8-bit gradient; TearDown
// restores what SetUp replaced.
class RowDriver : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared plug-in configuration and render are saved so TearDown can put them back for
        // tests outside this fixture.
        saved = test::MutableTestPlugin();
        savedRender = test::MutableTestRender();
        gLog = RowLog{};
        gScript = RowScript{};
        gDialog = nullptr;
        // Reset sets imageBytes from the script before each run.
        gRows = RowRenderer{BeginRows, PrepareRow, RenderRow, EndRows, nullptr, nullptr};
        PluginConfiguration& plugin = test::MutableTestPlugin();
        plugin.parameters = &kEdgeTable;
        plugin.ParametersRead = ReadInTheDialogsPlace;
        // Only rows is set; the other members of the render are value-initialised.
        test::MutableTestRender() = {.rows = &gRows};
        gHost = &host;
        host::UseEntryPoint(host, DispatchSelector);
        host.document = Gradient(40, 70, 3, 8);
    }
    void TearDown() override {
        // The plug-in is closed before the configuration it ran with is restored.
        host::ClosePlugin(host);
        test::MutableTestPlugin() = saved;
        test::MutableTestRender() = savedRender;
        gDialog = nullptr;
    }

    // Called before every run, since the log must hold only that run's calls and gScript may have
    // changed between cases.
    void Reset() {
        gLog = RowLog{};
        gRows.imageBytes = gScript.withImages ? ImageBytes : nullptr;
    }
    host::RunResult Run() {
        Reset();
        return host::RunFilter(host);
    }
    // Counts only the advance-state calls the plug-in made, leaving out those the host recorded
    // for itself.
    int32_t PluginAdvances() const {
        int32_t n = 0;
        for (const host::AdvanceCall& a : host.recording.advances) n += a.byPlugin ? 1 : 0;
        return n;
    }
    // True when the plug-in's input, output and mask rectangles in the host record are all zero,
    // that is when no request is left standing.
    bool RectsEmpty() {
        const HostFilterRecord& r = *host::CurrentRecord(host);
        const Rect16 zero{0, 0, 0, 0};
        return RectEqual(&r.inRect, &zero) && RectEqual(&r.outRect, &zero) && RectEqual(&r.maskRect, &zero);
    }
    // Nothing of the run is left and the host saw no protocol fault.
    void ExpectEverythingFreed() {
        // gtest evaluates the streamed message only when the check fails, so front() is reached
        // only when the list is not empty.
        EXPECT_TRUE(host.recording.violations.empty()) << host.recording.violations.front();
        EXPECT_EQ(host::LiveBufferCount(host), 0);
        EXPECT_EQ(host::StrayHandleCount(host), 0);
        // Every BeginRows had its EndRows, including on error paths that began the rows.
        EXPECT_EQ(gLog.ends, gLog.begins);
        EXPECT_TRUE(RectsEmpty());
        EXPECT_TRUE(host::ProgressMonotonic(host.recording));
    }

    PluginConfiguration saved;
    FilterRender savedRender;
    host::Host host;
    // One worker, one row a step, unless a test asks for more.
    test::ScopedWorkers workers{1};
};

// With one worker, every row is requested, rendered and logged once, in order, for each case; the
// whole 40 x 70 document gives 70 rows and 70 plug-in requests.
TEST_F(RowDriver, EachRowIsOneRequestOneAdvanceStateAndOneStep) {
    struct Case {
        const char* name;
        int32_t planes, depth;
        bool alpha, selection;
        // For example {5, 3, 61, 30} is 27 columns wide and 56 rows high.
        Rect16 filter;  // top, left, bottom, right; empty: the whole image
        int32_t preparatorySteps;
    };
    const Case cases[] = {
        {"rgb8", 3, 8, false, false, {}, 0},
        {"grey16 inside a selection, part of the image", 1, 16, false, true, {5, 3, 61, 30}, 0},
        {"rgba16", 3, 16, true, false, {}, 0},
        {"rgb float", 3, 32, false, false, {}, 0},
        {"steps without host data first", 3, 8, false, false, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.document = Gradient(40, 70, c.planes, c.depth, c.alpha);
        // A full selection of 255 over every pixel, so the selected case renders the same rows as
        // without one.
        if (c.selection) host.document.selection.assign(40 * 70, 255);
        const Rect16 whole{0, 0, 70, 40};
        // An empty rectangle in the case stands for the whole 40 x 70 document.
        const Rect16 filter = RectIsEmpty(&c.filter) ? whole : c.filter;
        host.options.filterRect = filter;
        gScript.preparatorySteps = c.preparatorySteps;
        const host::Document before = host.document;
        const host::RunResult run = Run();
        const int32_t height = RectHeight(filter);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(gLog.begins, 1);
        // prepared equals the scripted count, so the preparatory steps ran up to the last one.
        EXPECT_EQ(gLog.prepared, c.preparatorySteps);
        EXPECT_EQ(gLog.area.width, RectWidth(filter));
        EXPECT_EQ(gLog.area.height, height);
        EXPECT_EQ(gLog.area.target, kTargetHost);
        std::vector<int32_t> rows(size_t(height), 0);
        for (int32_t r = 0; r < height; ++r) rows[size_t(r)] = r;
        EXPECT_EQ(gLog.rows, rows);
        // Start asks for row 0; every row after it is asked for once, in order, after the step before it. Steps
        // without host data ask for nothing: the first row waits in the host's buffers through them.
        std::vector<int32_t> requested;
        for (const host::AdvanceCall& a : host.recording.advances) {
            if (!a.byPlugin) continue;
            EXPECT_EQ(RectHeight(a.inRect), 1);
            EXPECT_EQ(a.inRect.left, filter.left);
            EXPECT_EQ(a.inRect.right, filter.right);
            EXPECT_TRUE(RectEqual(&a.inRect, &a.outRect));
            // Rows are recorded relative to the filter rectangle's top, so they compare directly
            // with 0 to height - 1.
            requested.push_back(a.inRect.top - filter.top);
        }
        EXPECT_EQ(requested, rows);
        // So the host delivers each pixel of the area once as input and once as output, and writes it back once.
        const int64_t area = int64_t(RectWidth(filter)) * height;
        EXPECT_EQ(host.recording.inputPixels, area);
        EXPECT_EQ(host.recording.outputPixels, area);
        EXPECT_EQ(host.recording.writtenPixels, area);
        // The host's abort callback every 32nd step; progress over the steps and rows, never backwards.
        EXPECT_EQ(host.recording.abortPolls, (height + c.preparatorySteps) / 32);
        ASSERT_FALSE(host.recording.progress.empty());
        for (const host::ProgressCall& p : host.recording.progress) EXPECT_EQ(p.total, height + c.preparatorySteps);
        EXPECT_EQ(host.recording.progress.front().done, 0);
        // The pass-through renderer leaves the document as it was.
        EXPECT_EQ(host.document.pixels, before.pixels);
        ExpectEverythingFreed();
    }
}

// Across worker counts, every row of a 300-row document renders once, and the plug-in's requests
// cover the rows as contiguous strips from 0 to 300 in order.
TEST_F(RowDriver, SeveralWorkersRenderEveryRowOnceInStripsAskedForInOrder) {
    struct Case {
        const char* name;
        int32_t workers;
        int64_t maxSpace;
        int32_t preparatorySteps;
        bool strips;  // steps of more than one row
    };
    const Case cases[] = {
        {"two workers", 2, 256 << 20, 0, true},
        {"three workers, steps without host data first", 3, 256 << 20, 5, true},
        {"eight workers", 8, 256 << 20, 0, true},
        // Beyond the run's own request the grant holds no second row: one row a step, as on one worker.
        {"eight workers on a small grant", 8, 0, 0, false},
    };
    host.document = Gradient(40, 300, 3, 16);
    const host::Document before = host.document;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workers.Set(c.workers);
        gScript.preparatorySteps = c.preparatorySteps;
        host.options.maxSpace = c.maxSpace;
        // For the small grant, Prepare runs alone with ample space so the run's own request can be
        // read, and the grant is then set just above it.
        if (c.maxSpace == 0) {
            Reset();
            host.options.maxSpace = 256 << 20;
            ASSERT_EQ(host::CallSelector(host, kSelectorPrepare), 0);
            // A row of input and output is 480 bytes.
            host.options.maxSpace = host::CurrentRecord(host)->bufferSpace + 700;
        }
        const host::RunResult run = Run();
        EXPECT_EQ(run.result, 0);
        std::vector<int32_t> rows = gLog.rows;
        std::sort(rows.begin(), rows.end());
        std::vector<int32_t> every(300);
        for (int32_t r = 0; r < 300; ++r) every[size_t(r)] = r;
        EXPECT_EQ(rows, every);
        // next holds where the following strip must start, so each request has to begin where the
        // previous one ended.
        int32_t next = 0, tallest = 0;
        for (const host::AdvanceCall& a : host.recording.advances) {
            if (!a.byPlugin) continue;
            EXPECT_EQ(a.inRect.top, next);
            EXPECT_TRUE(RectEqual(&a.inRect, &a.outRect));
            tallest = std::max(tallest, RectHeight(a.inRect));
            next = a.inRect.bottom;
        }
        EXPECT_EQ(next, 300);
        // Strips taller than one row appear exactly in the cases that expect them.
        EXPECT_EQ(tallest > 1, c.strips);
        EXPECT_EQ(host.recording.inputPixels, 40 * 300);
        EXPECT_EQ(host.recording.outputPixels, 40 * 300);
        EXPECT_EQ(host.recording.writtenPixels, 40 * 300);
        // The host is asked as often as when one row followed another, and hears of every step.
        EXPECT_EQ(host.recording.abortPolls, (300 + c.preparatorySteps) / 32);
        EXPECT_EQ(host.recording.progress.back().done, 300 + c.preparatorySteps);
        EXPECT_EQ(host.document.pixels, before.pixels);
        ExpectEverythingFreed();
    }
}

TEST_F(RowDriver, AnAbortStopsEveryWorkerWithinItsRow) {
    // A 2000-row document, so the abort at the second poll lands far from the end.
    host.document = Gradient(20, 2000, 3, 8);
    for (int32_t count : {2, 3, 8}) {
        SCOPED_TRACE(count);
        workers.Set(count);
        host.options.abortAtPoll = 2;
        const host::RunResult run = Run();
        // The run's result and failing selector are those an abort during Continue gives.
        EXPECT_EQ(run.result, -128);
        EXPECT_EQ(run.failedSelector, kSelectorContinue);
        // The second poll comes with the 64th row rendered; the rows of its strip (32 a worker) not yet started then
        // stop before they start.
        EXPECT_GE(gLog.rows.size(), 64u);
        // Rows already started when the abort is seen may finish, but no more than 32 a worker
        // beyond the first 64: with three workers, fewer than 160.
        EXPECT_LT(gLog.rows.size(), 64u + 32u * uint32_t(count));
        EXPECT_EQ(host.recording.abortPolls, 2);
        ExpectEverythingFreed();
    }
}

// Empty areas render nothing and need no Continue call; a one-row area needs exactly one, with its
// single row.
TEST_F(RowDriver, AnEmptyOrOneRowAreaEndsTheRunAtOnce) {
    struct Case {
        const char* name;
        Rect16 filter;
        int32_t continues, rows;
    };
    // Rectangles are top, left, bottom, right: {10, 5, 10, 30} has no rows, {10, 5, 20, 5} no
    // columns and {10, 5, 11, 30} one row of 25 columns.
    const Case cases[] = {{"no rows", {10, 5, 10, 30}, 0, 0},
                          {"no columns", {10, 5, 20, 5}, 0, 0},
                          {"one row", {10, 5, 11, 30}, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.filterRect = c.filter;
        const host::RunResult run = Run();
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(run.continueCalls, c.continues);
        EXPECT_EQ(int32_t(gLog.rows.size()), c.rows);
        ExpectEverythingFreed();
    }
}

TEST_F(RowDriver, AnAbortAtAnyRowEndsWithCancelAndFreesEverything) {
    // The host answers true from its Nth poll on; it is asked on every 32nd step, so the render stops after
    // row 32 N - 1, the last row included.
    host.document = Gradient(20, 100, 3, 8);
    // With 100 rows, an abort from poll 1, 2 or 3 leaves 32, 64 or 96 rows rendered.
    for (int32_t poll : {1, 2, 3}) {
        SCOPED_TRACE(poll);
        host.options.abortAtPoll = poll;
        const host::RunResult run = Run();
        EXPECT_EQ(run.result, -128);
        EXPECT_EQ(run.failedSelector, kSelectorContinue);
        EXPECT_EQ(int32_t(gLog.rows.size()), 32 * poll);
        EXPECT_EQ(gLog.begins, 1);
        ExpectEverythingFreed();
    }
    // With 64 rows the second poll comes after the last row, and the run still ends with the
    // abort's result.
    host.document = Gradient(20, 64, 3, 8);
    host.options.abortAtPoll = 2;
    EXPECT_EQ(Run().result, -128);
    EXPECT_EQ(gLog.rows.size(), 64u);
    ExpectEverythingFreed();
}

// A failing plug-in request ends the run with the host's error: the first request belongs to
// Start, so no row renders; the Nth belongs to Continue, asks for row N - 1 and leaves N - 1 rows
// rendered.
TEST_F(RowDriver, AHostErrorAtAnyRequestEndsTheRenderAndFreesEverything) {
    struct Case {
        int32_t failAt;  // the plug-in's Nth advance-state call answers -36
        int16_t selector;
        int32_t rows;
    };
    // On the 70-row document failAt 70 is the request of the last row, row 69, so 69 rows precede
    // it.
    const Case cases[] = {{1, kSelectorStart, 0}, {2, kSelectorContinue, 1}, {40, kSelectorContinue, 39},
                          {70, kSelectorContinue, 69}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        host.options.failAdvanceState = host::Fault{c.failAt, false};
        const host::RunResult run = Run();
        EXPECT_EQ(run.result, -36);
        EXPECT_EQ(run.failedSelector, c.selector);
        EXPECT_EQ(int32_t(gLog.rows.size()), c.rows);
        EXPECT_EQ(gLog.begins, 1);
        ExpectEverythingFreed();
    }
}

// A failure before the first row leaves nothing behind: no row, no EndRows, no live buffer and no
// standing request.
TEST_F(RowDriver, NothingIsPreparedAfterAFailureBeforeTheFirstRow) {
    struct Case {
        const char* name;
        bool workImagesFail;
        ResultCode beginError;
        bool noBuffers;
        int16_t result;
        int32_t begins;
    };
    const Case cases[] = {{"work images not made", true, 0, false, 999, 0},
                          {"the filter's plan fails", false, -108, false, -108, 1},
                          {"the filter's plan fails on a host that grants no buffer", false, -108, true, -108, 1}};
    // A lambda without captures converts to the plain function pointer the renderer table holds;
    // it answers no image.
    ImageBuffer* (*failToMakeImages)(void*, int32_t, int32_t, int32_t) = [](void*, int32_t, int32_t, int32_t) {
        return static_cast<ImageBuffer*>(nullptr);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gRows.makeSourceImages = c.workImagesFail ? failToMakeImages : nullptr;
        gScript.beginError = c.beginError;
        host.options.failBufferAllocate = host::Fault{0, c.noBuffers};
        const host::RunResult run = Run();
        // When the work images are not made, BeginRows is never called and the run answers 999; a
        // failing BeginRows passes its own error out of Start.
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.failedSelector, kSelectorStart);
        EXPECT_EQ(gLog.begins, c.begins);
        EXPECT_TRUE(gLog.rows.empty());
        // ends stays 0 even when BeginRows ran, which is why this test checks buffers and
        // rectangles itself instead of through ExpectEverythingFreed, whose begins-ends check
        // would fail here.
        EXPECT_EQ(gLog.ends, 0);
        EXPECT_EQ(host::LiveBufferCount(host), 0);
        EXPECT_TRUE(RectsEmpty());
    }
}

// The space the plug-in asks for in Prepare is exactly what its run takes from the host's buffers
// plus the bytes the filter's images declare.
TEST_F(RowDriver, TheBufferSpaceRequestIsWhatTheRunTakes) {
    struct Case {
        const char* name;
        bool withImages;
        ResultCode need;
        int64_t bytes;
        int16_t prepared;
    };
    // In the third case ImageBytes answers kResultOutOfMemory, so Prepare answers -108 and a later
    // run fails with the same code and leaves no buffer.
    const Case cases[] = {
        {"rows only", false, 0, 0, 0},
        {"with the filter's images", true, 0, 5000, 0},
        {"an image the store cannot hold", true, kResultOutOfMemory, 0, -108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gScript.withImages = c.withImages;
        gScript.imageNeed = c.need;
        gScript.imageBytes = c.bytes;
        Reset();
        host.options.maxSpace = 256 << 20;
        ASSERT_EQ(host::CallSelector(host, kSelectorPrepare), c.prepared);
        if (c.prepared != 0) {
            EXPECT_EQ(host::RunFilter(host).result, c.prepared);
            EXPECT_EQ(host::LiveBufferCount(host), 0);
            continue;
        }
        // Read after Prepare; the 64-bit field must carry the same value while it fits in 32 bits.
        const int32_t request = host::CurrentRecord(host)->bufferSpace;
        EXPECT_EQ(host::CurrentRecord(host)->bufferSpace64, request);
        // Granted exactly that, a run without the filter's images takes all of it and no more.
        host.options.maxSpace = request - int32_t(c.bytes);
        const host::RunResult run = Run();
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(host.recording.bufferAllocationFailures, 0);
        // Prepare asks the same in the run although the grant is smaller, so the request does not
        // depend on the grant.
        EXPECT_EQ(host.recording.selectors.front().bufferSpace, request);
        // Peak host buffer use plus the declared image bytes equals the request: with 5000 image
        // bytes, the peak is the request less 5000.
        EXPECT_EQ(host.recording.peakBufferBytes + c.bytes, request);
        ExpectEverythingFreed();
    }
}

// A need beyond 32 bits goes through the 64-bit field when the host offers it, and as INT32_MAX in
// the 32-bit field when it does not; in every case the render still completes.
TEST_F(RowDriver, ARunBeyond32BitsAsksThrough64BitFieldsWhereTheHostHasThem) {
    // The filter's images (not made here) put the run's need past what a 32-bit request names.
    constexpr int64_t kImages = int64_t(3) << 30;
    gScript.withImages = true;
    gScript.imageBytes = kImages;
    struct Case {
        const char* name;
        bool offerSpace64;
        int64_t maxSpace;
    };
    const Case cases[] = {
        {"64-bit fields", true, int64_t(8) << 30},
        {"32-bit fields only", false, int64_t(8) << 30},
        {"a small grant", true, 1 << 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.offerSpace64 = c.offerSpace64;
        host.options.maxSpace = c.maxSpace;
        const host::RunResult run = Run();
        EXPECT_EQ(run.result, 0);
        const host::SelectorCall& prepare = host.recording.selectors.front();
        ASSERT_EQ(prepare.selector, kSelectorPrepare);
        if (c.offerSpace64) {
            EXPECT_GT(prepare.bufferSpace64, kImages);
            // The request is the images' bytes plus less than 1 MiB for the rows.
            EXPECT_LT(prepare.bufferSpace64, kImages + (1 << 20));
            EXPECT_EQ(prepare.bufferSpace, 0);  // beyond what the 32-bit field names
        } else {
            EXPECT_EQ(prepare.bufferSpace64, 0);  // a field the host does not have is left alone
            EXPECT_EQ(prepare.bufferSpace, INT32_MAX);
        }
        // All 70 rows render in each case, the 64 KiB grant included.
        EXPECT_EQ(int32_t(gLog.rows.size()), 70);
        ExpectEverythingFreed();
    }
}

// Without usable host buffers the run still renders every row, taking its memory from the heap,
// and leaves no host buffer allocated.
TEST_F(RowDriver, ARenderTheHostGrantsNoBufferTakesTheHeap) {
    struct Case {
        const char* name;
        bool suite;
        host::Fault allocate, lock;
    };
    const Case cases[] = {{"no buffer suite", false, {}, {}},
                          {"every allocation refused", true, {0, true}, {}},
                          {"every lock refused", true, {}, {0, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.document = Gradient(40, 70, 3, 16);
        const host::Document before = host.document;
        host.options.offerBufferSuite = c.suite;
        host.options.failBufferAllocate = c.allocate;
        host.options.failBufferLock = c.lock;
        const host::RunResult run = Run();
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(int32_t(gLog.rows.size()), 70);
        EXPECT_EQ(host.document.pixels, before.pixels);  // the rows passed through
        // Each host buffer allocated, if any, was freed again.
        EXPECT_EQ(host.recording.bufferAllocations - host.recording.bufferFrees, 0);
        ExpectEverythingFreed();
    }
}

// A 10000 x 8000 grey image of 16 bits, 160 000 000 bytes, renders with a 1 MiB grant: the request
// stays within the grant and the use within the request.
TEST_F(RowDriver, ALargeSixteenBitImageRendersWithinTheHostsGrant) {
    constexpr int32_t kWidth = 10000, kHeight = 8000;
    host.document = host::MakeDocument(kWidth, kHeight, 1, 16);
    // Markers at y = 0, 997, ..., 7976, nine of them, at column y mod 10000, checked after the run
    // to show the rows passed through unchanged.
    for (int32_t y = 0; y < kHeight; y += 997) host::SetSample(host.document, y % kWidth, y, 0, 12345);
    host.options.maxSpace = 1 << 20;  // a hundredth of the image
    const host::RunResult run = Run();
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(int32_t(gLog.rows.size()), kHeight);
    EXPECT_EQ(host.recording.bufferAllocationFailures, 0);
    EXPECT_LE(host.recording.peakBufferBytes, host.recording.selectors.front().bufferSpace);
    EXPECT_LE(host.recording.selectors.front().bufferSpace, host.options.maxSpace);
    for (int32_t y = 0; y < kHeight; y += 997) EXPECT_EQ(host::GetSample(host.document, y % kWidth, y, 0), 12345);
    ExpectEverythingFreed();
}

// The dialog's renders, from inside Start where the dialog runs.
class RowDriverInTheDialog : public RowDriver {
protected:
    // The preview's sampling factor: a 40 x 70 document previews as 20 x 35.
    static constexpr int32_t kZoom = 2;

    // What the dialog does before it renders: a preview request at its zoom.
    static void ShowPreview(FilterGlobals* g) {
        g->previewBox = Rect16{0, 0, 1000, 1000};
        Word(g, kWordOutputTarget) = kTargetPreview;
        RequestPreviewImage(g, kZoom);
    }
};

// The preview renders inside Start without host advance calls, abort polls or progress, at the
// zoom's factor, and with the pass-through renderer its output equals its input.
TEST_F(RowDriverInTheDialog, ThePreviewRendersItsAreaInOnePassWithoutAbortPollsOrProgress) {
    int32_t pollsBefore = -1, advancesBefore = -1;
    bool sameRows = false;
    int16_t result = -1;
    gDialog = [&](FilterGlobals* g) {
        ShowPreview(g);
        pollsBefore = host.recording.abortPolls;
        advancesBefore = int32_t(host.recording.advances.size());
        RenderPreview(g);
        result = Result(g);
        const HostFilterRecord* h = g->host;
        // At 8 bits a sample is one byte, so a row's bytes are its width times its planes; rows
        // are compared up to that length because each side has its own row stride.
        const int32_t rowBytes = RectWidth(h->inRect) * h->planes;
        sameRows = true;
        for (int32_t y = 0; y < RectHeight(h->inRect); ++y)
            sameRows = sameRows && std::memcmp(static_cast<const uint8_t*>(h->outData) + int64_t(y) * h->outRowBytes,
                                               static_cast<const uint8_t*>(h->inData) + int64_t(y) * h->inRowBytes,
                                               size_t(rowBytes)) == 0;
        EXPECT_EQ(host.recording.abortPolls, pollsBefore);
        EXPECT_EQ(int32_t(host.recording.advances.size()), advancesBefore);
        EXPECT_TRUE(host.recording.progress.empty());
        EXPECT_EQ(gLog.area.target, kTargetPreview);
        EXPECT_EQ(gLog.area.samplingFactor, kZoom);
        EXPECT_EQ(gLog.area.width, 20);
        EXPECT_EQ(gLog.area.height, 35);
        EXPECT_EQ(gLog.rows.size(), 35u);
        EXPECT_EQ(gLog.ends, 1);
        // Cleared so the host's render that follows logs its own area and rows; begins stays at 1
        // here and reaches 2 with that render.
        gLog.rows.clear();
        gLog.area = RowArea{};
    };
    host.document = Gradient(40, 70, 3, 8);
    ASSERT_EQ(Run().result, 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(sameRows);
    EXPECT_EQ(gLog.begins, 2);  // the preview's render, then the host's
    ExpectEverythingFreed();
}

// The export renders the whole document at factor one into the capture image, reads every input
// pixel once, writes no host output, and leaves the preview's rectangles, words, stop flag and
// capture pointer as they were.
TEST_F(RowDriverInTheDialog, TheExportRendersTheWholeCaptureImageAtFactorOne) {
    RowLog exported;
    bool importedWhole = false, viewBack = false;
    int16_t result = -1;
    int64_t input = -1, output = -1;
    gDialog = [&](FilterGlobals* g) {
        ImageBuffer* capture = &ImagesOf(g->work)->exportImage;
        // The capture image has the document's size and the host's pixel format.
        ASSERT_TRUE(CreateImageBuffer(capture, 40, 70, HostPixelFormat(g->host), 0, false));
        ShowPreview(g);
        const HostFilterRecord before = *g->host;
        const host::Recording kept = host.recording;
        RenderTiledExportLayer(g, capture, nullptr);
        // The import asks the host for each input pixel once and the render, which writes the capture image, for
        // nothing; after each of them the preview's request stands again.
        const int64_t preview = int64_t(RectWidth(g->host->outRect)) * RectHeight(g->host->outRect);
        // Each of the two times the preview's request is made again delivers the preview area once
        // more as input and output, so twice that area is taken off, leaving the export's own
        // traffic.
        input = host.recording.inputPixels - kept.inputPixels - 2 * preview;
        output = host.recording.outputPixels - kept.outputPixels - 2 * preview;
        result = Result(g);
        exported = gLog;
        importedWhole = true;
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 40; ++x) {
                int32_t c[4];
                GetPixel(x, y, capture, 0, &c[0], &c[1], &c[2], &c[3]);
                // The capture must hold the gradient's 8-bit values: (1, 2) in plane 1, for
                // example, holds 63.
                for (int32_t p = 0; p < 3; ++p) importedWhole = importedWhole && c[p] == (7 * x + 3 * y + 50 * p) % 256;
            }
        const HostFilterRecord& h = *g->host;
        viewBack = RectEqual(&h.filterRect, &before.filterRect) && RectEqual(&h.inRect, &before.inRect) &&
                   RectEqual(&h.outRect, &before.outRect) && Word(g, kWordSamplingFactor) == kZoom &&
                   Word(g, kWordOutputTarget) == kTargetPreview && g->work->exportRequest.stop == 0 &&
                   ImagesOf(g->work)->captureImage == nullptr;
    };
    ASSERT_EQ(Run().result, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(exported.area.target, kTargetCapture);
    EXPECT_EQ(exported.area.samplingFactor, 1);
    EXPECT_EQ(exported.area.width, 40);
    EXPECT_EQ(exported.area.height, 70);
    EXPECT_EQ(exported.rows.size(), 70u);
    EXPECT_EQ(exported.ends, 1);
    EXPECT_TRUE(importedWhole);
    EXPECT_EQ(input, 40 * 70);
    EXPECT_EQ(output, 0);
    EXPECT_TRUE(viewBack);
    ExpectEverythingFreed();
}

// Rows as a filter writes them: each colour channel below half scale becomes full, the others nothing, through
// the glue step.
void ThresholdRow(void*, const RowUnit& u) {
    LogRow(u.row);
    const bool wide = u.glue.depth == kGlueDepth16;
    for (int32_t x = 0; x < u.columns; ++x) {
        float c[3];
        for (int32_t p = 0; p < 3; ++p) {
            const int64_t at = int64_t(x) * u.glue.inputStride + p;
            const int32_t v = wide ? reinterpret_cast<const uint16_t*>(u.input)[at] : u.input[at];
            // Half scale is 128 at 8 bits and 16384 at 16 bits; the gradient's x = 20, y = 0,
            // plane 0 gives 140, or 17920 at 16 bits, so it becomes 0 at either depth.
            c[p] = v < (wide ? 16384 : 128) ? 1.0f : 0.0f;
        }
        u.effects[x] = EffectColor{c[0], c[1], c[2], 1.0f};
    }
    GlueStoreSpan(u.glue, 0, u.row, u.effects, u.columns);
}

// With ThresholdRow installed, the preview, the capture export and the host's own render must each
// show the thresholded image, at 8 and 16 bits, on one worker and on eight.
TEST_F(RowDriverInTheDialog, AFiltersRowsReachEveryTargetThroughTheGlueStep) {
    gRows.renderRow = ThresholdRow;
    // Every target alike on one worker and on several, each worker with an effect row of its own.
    for (const auto& [count, depth] : {std::pair{1, 8}, std::pair{1, 16}, std::pair{8, 8}, std::pair{8, 16}}) {
        SCOPED_TRACE(std::to_string(count) + " workers, " + std::to_string(depth) + " bits");
        workers.Set(count);
        // The host's full value is 255 at 8 bits and 32768 at 16; expected gives it below half
        // scale and 0 otherwise.
        const int32_t top = depth == 8 ? 255 : 32768, half = depth == 8 ? 128 : 16384;
        auto expected = [&](double v) { return v < half ? top : 0; };
        // The preview weighs a full selection out of 255 at 16 bits: full scale shows as 32640.
        const int32_t shownTop = depth == 8 ? 255 : 32640;
        host.document = Gradient(40, 70, 3, depth);
        // The source is kept because the host's render overwrites the document.
        const host::Document source = host.document;
        int32_t previewWrong = -1, captureWrong = -1;
        gDialog = [&](FilterGlobals* g) {
            ShowPreview(g);
            RenderPreview(g);
            const HostFilterRecord* h = g->host;
            previewWrong = 0;
            for (int32_t y = 0; y < RectHeight(h->inRect); ++y)
                for (int32_t i = 0; i < RectWidth(h->inRect) * 3; ++i) {
                    auto at = [&](const void* base, int32_t rowBytes) {
                        const uint8_t* row = static_cast<const uint8_t*>(base) + int64_t(y) * rowBytes;
                        return depth == 8 ? int32_t(row[i]) : int32_t(reinterpret_cast<const uint16_t*>(row)[i]);
                    };
                    // The preview is judged against its own input rows, not the source, since it
                    // shows the sampled area.
                    const int32_t shown = at(h->inData, h->inRowBytes) < half ? shownTop : 0;
                    previewWrong += at(h->outData, h->outRowBytes) != shown;
                }
            ImageBuffer* capture = &ImagesOf(g->work)->exportImage;
            ASSERT_TRUE(CreateImageBuffer(capture, 40, 70, HostPixelFormat(g->host), 0, false));
            RenderTiledExportLayer(g, capture, nullptr);
            captureWrong = 0;
            for (int32_t y = 0; y < 70; ++y)
                for (int32_t x = 0; x < 40; ++x) {
                    int32_t c[4];
                    GetPixel(x, y, capture, 0, &c[0], &c[1], &c[2], &c[3]);
                    // The capture and the host's output are judged against the source document's
                    // samples at full size.
                    for (int32_t p = 0; p < 3; ++p) captureWrong += c[p] != expected(host::GetSample(source, x, y, p));
                }
        };
        ASSERT_EQ(Run().result, 0);
        EXPECT_EQ(previewWrong, 0);
        EXPECT_EQ(captureWrong, 0);
        int32_t hostWrong = 0;
        for (int32_t y = 0; y < 70; ++y)
            for (int32_t x = 0; x < 40; ++x)
                for (int32_t p = 0; p < 3; ++p)
                    hostWrong += host::GetSample(host.document, x, y, p) != expected(host::GetSample(source, x, y, p));
        EXPECT_EQ(hostWrong, 0);
        ExpectEverythingFreed();
    }
}

// An export pass that meets a host error, an abort, the stop flag or an earlier cancel stops
// there, and the error reaches the result unchanged; an error already in the result keeps the
// export from starting.
TEST_F(RowDriverInTheDialog, EveryExportPassStopsOnItsErrorAndNoLaterPassClearsIt) {
    struct Case {
        const char* name;
        int32_t failAt;  // the Nth advance-state call after the preview request answers -36 (0: none)
        int32_t abortAt;
        uint8_t cancelBefore, stopFlag;
        ResultCode earlier;
        int16_t result;
        uint8_t cancelAfter;
        int32_t begins, rows;
    };
    // In the fifth-pass case four rows render before the failing request; with an earlier error
    // nothing begins.
    const Case cases[] = {
        {"the import's third row fails", 3, 0, 0, 0, 0, -36, 0, 0, 0},
        // The import's 70 rows and the preview's request made again come first.
        {"the fifth render pass fails", 70 + 1 + 5, 0, 0, 0, 0, -36, 0, 1, 4},
        // The 32nd abort poll asks the host: the steps of passes 0 to 17 and the loop's polls of passes 1 to 7
        // and 9 to 15.
        {"the host aborts", 0, 1, 0, 0, 0, -128, 1, 1, 18},
        {"the progress window's stop", 0, 0, 0, 1, 0, -128, 1, 1, 2},
        {"cancelled before", 0, 0, 1, 0, 0, 0, 1, 1, 0},
        {"an earlier error", 0, 0, 0, 0, -36, -36, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowLog exported;
        int16_t result = 1;
        uint8_t cancel = 0;
        bool previewAskedAgain = false;
        gDialog = [&](FilterGlobals* g) {
            ImageBuffer* capture = &ImagesOf(g->work)->exportImage;
            ASSERT_TRUE(CreateImageBuffer(capture, 40, 70, HostPixelFormat(g->host), 0, false));
            ShowPreview(g);
            const int32_t advances = PluginAdvances();
            // The fault's count starts from the plug-in's calls made so far, so failAt is relative
            // to the export's start.
            if (c.failAt > 0) host.options.failAdvanceState = host::Fault{advances + c.failAt, false};
            host.options.abortAtPoll = c.abortAt;
            g->work->exportRequest.stop = c.stopFlag;
            // cancel is the flag RenderTiledForExport reads and sets; a case that starts with it
            // set renders no row but still begins and ends the rows once.
            cancel = c.cancelBefore;
            Result(g) = c.earlier;
            RenderTiledForExport(g, capture, &cancel);
            result = Result(g);
            exported = gLog;
            // The preview's request is made again after the export, and succeeds (the host records no
            // failed call).
            previewAskedAgain = c.earlier != 0 || PluginAdvances() >= advances + c.failAt;
            // Faults, the stop flag and the result are cleared before Start goes on, so the host's
            // own render that follows succeeds and Run answers 0.
            host.options.failAdvanceState = host::Fault{};
            host.options.abortAtPoll = 0;
            g->work->exportRequest.stop = 0;
            Result(g) = 0;
        };
        ASSERT_EQ(Run().result, 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(cancel, c.cancelAfter);
        // Each case that began the rows ended them exactly once.
        EXPECT_EQ(exported.begins, c.begins);
        EXPECT_EQ(exported.ends, c.begins);
        EXPECT_EQ(int32_t(exported.rows.size()), c.rows);
        EXPECT_TRUE(previewAskedAgain);
        ExpectEverythingFreed();
    }
}

// The host's selection is read into a grey image: inside an optional one-pixel border of 0, each
// pixel gets the selection at the matching document place, or 255 with no selection; an image of
// the wrong kind or too narrow is left untouched.
TEST_F(RowDriverInTheDialog, TheHostsSelectionIsImportedIntoAOneByteImage) {
    // Selection value of document pixel (x, y): distinct along rows and columns, 0 and 255 among them.
    auto selected = [](int32_t x, int32_t y) { return uint8_t((x * 37 + y * 11) % 256); };
    struct Case {
        const char* name;
        bool selection, border;
        int32_t kind, width, height;  // of the image, made inside Start
        Rect16 filter;                // empty: the whole 40 x 70 document
        int32_t failAt;               // the Nth advance-state call of the import answers -36 (0: none)
        bool imported;
    };
    // A border adds one pixel on each side: 40 x 70 becomes 42 x 72, and the 27 x 56 rectangle {5,
    // 3, 61, 30} becomes 29 x 58.
    const Case cases[] = {
        {"a selection", true, false, kPixelGrey8, 40, 70, {}, 0, true},
        {"a selection inside a border", true, true, kPixelGrey8, 42, 72, {}, 0, true},
        {"a selection over part of the image, bordered", true, true, kPixelGrey8, 29, 58, {5, 3, 61, 30}, 0, true},
        {"no selection", false, false, kPixelGrey8, 40, 70, {}, 0, true},
        {"no selection, bordered", false, true, kPixelGrey8, 42, 72, {}, 0, true},
        {"an image of four channels", true, false, kPixelRGBA8, 40, 70, {}, 0, false},
        {"an image narrower than the rectangle", true, false, kPixelGrey8, 39, 70, {}, 0, false},
        {"the fifth row fails", true, false, kPixelGrey8, 40, 70, {}, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.document = Gradient(40, 70, 3, 8);
        if (c.selection) {
            host.document.selection.resize(40 * 70);
            for (int32_t y = 0; y < 70; ++y)
                for (int32_t x = 0; x < 40; ++x) host.document.selection[size_t(y) * 40 + size_t(x)] = selected(x, y);
        }
        const Rect16 filter = RectIsEmpty(&c.filter) ? Rect16{0, 0, 70, 40} : c.filter;
        host.options.filterRect = filter;
        int16_t result = 1;
        int32_t wrong = 0, checked = 0;
        bool requestBack = false, flagBack = false;
        gDialog = [&](FilterGlobals* g) {
            ShowPreview(g);
            const HostFilterRecord before = *g->host;
            // maskWanted is cleared before the import and must be 0 again after it.
            g->maskWanted = 0;
            ImageBuffer image{};
            // The image uses the host's buffer procedures, so it is freed inside the lambda,
            // before the live-buffer check.
            InitTiledImageBuffer(&image, g->host->bufferProcs, nullptr);
            ASSERT_TRUE(CreateImageBuffer(&image, c.width, c.height, c.kind, 0, false));
            // The image starts filled with 7, the value every pixel the import does not write
            // keeps.
            if (c.kind == kPixelGrey8) FillLevelGrey(&image, 0, 7);
            else FillLevel(&image, 0, 7, 7, 7, 7);
            if (c.failAt > 0) host.options.failAdvanceState = host::Fault{PluginAdvances() + c.failAt, false};
            ImportHostMask(&image, g, c.border);
            host.options.failAdvanceState = host::Fault{};
            result = Result(g);
            Result(g) = 0;
            requestBack = RectEqual(&g->host->inRect, &before.inRect) && RectEqual(&g->host->maskRect, &before.maskRect);
            flagBack = g->maskWanted == 0;
            const int32_t b = c.border ? 1 : 0;
            // With the Nth call failing, rows 0 to N - 2 are imported: failAt 5 leaves rowsDone at
            // 4, and rows from 4 on keep 7.
            const int32_t rowsDone = c.failAt > 0 ? c.failAt - 1 : c.height;
            for (int32_t y = 0; y < c.height; ++y)
                for (int32_t x = 0; x < c.width; ++x) {
                    int32_t v[4];
                    GetPixel(x, y, &image, 0, &v[0], &v[1], &v[2], &v[3]);
                    int32_t want = 7;
                    // Image coordinates are shifted back by the border to reach the filter
                    // rectangle, then by its left and top to reach the document.
                    const int32_t fx = x - b, fy = y - b;
                    const bool inside = fx >= 0 && fy >= 0 && fx < RectWidth(filter) && fy < RectHeight(filter);
                    if (c.imported) {
                        // Border pixels are 0 whether or not the host has a selection.
                        if (c.border && (x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1)) want = 0;
                        else if (!c.selection) want = 255;
                        else if (inside && fy < rowsDone) want = selected(fx + filter.left, fy + filter.top);
                    }
                    wrong += v[0] != want;
                    ++checked;
                }
            FreeImageBuffer(&image);
        };
        ASSERT_EQ(Run().result, 0);
        EXPECT_EQ(checked, c.width * c.height);
        EXPECT_EQ(wrong, 0);
        // The host's error from the failing request reaches the result; otherwise the import
        // leaves it at 0.
        EXPECT_EQ(result, c.failAt > 0 ? -36 : 0);
        EXPECT_TRUE(requestBack);
        EXPECT_TRUE(flagBack);
        ExpectEverythingFreed();
    }
}

}  // namespace
}  // namespace qf
