// The row-driven plug-ins on several workers, through the test host: every picture bit for bit the same on 1, 2,
// 3 and 8 workers (the defaults and the settings that take other paths: smoothing, glue, melt, colour source,
// selection, transparency, 16-bit and float data), on a picture wider than a tile of the store and taller than a
// strip, with each pixel asked of the host once; and an abort in the middle of the rows, on several workers, ends
// the run with -128 and nothing left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/protocol/host_test_support.h"
#include "tests/protocol/photograph.h"
#include "temp_env.h"

namespace qf::host {
namespace {

// The photograph enlarged to 1100 x 700 (three tile columns, the last partial) with fine noise, so that
// neighbouring pixels differ as in a real photograph.
Document WidePhotograph(int32_t planes, int32_t depth, bool alpha, bool selection) {
    const Document small = Photograph(planes, depth, alpha);
    Document doc = MakeDocument(1100, 700, planes, depth, alpha);
    const int32_t samples = DocumentPlanes(doc);
    const double maximum = SampleMaximum(depth);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x)
            for (int32_t p = 0; p < samples; ++p) {
                const uint32_t hash = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (uint32_t(p) * 83492791u);
                const double noise = (double(hash % 9) - 4.0) * maximum / 255.0;
                double v = GetSample(small, x * small.width / doc.width, y * small.height / doc.height, p) + noise;
                v = v < 0 ? 0 : (v > maximum ? maximum : v);
                SetSample(doc, x, y, p, depth == 32 ? v : double(int32_t(v)));
            }
    if (selection) AddSelection(doc);
    return doc;
}

DescriptorItem Int(const char (&key)[5], int32_t v) { return IntegerItem(FourCC(key), v); }
DescriptorItem Enum(const char (&key)[5], const char (&type)[5], const char (&code)[5]) {
    return EnumeratedItem(FourCC(key), FourCC(type), FourCC(code));
}

struct Variant {
    const char* plugin;
    const char* name;
    int32_t planes, depth;
    bool alpha, selection;
    Descriptor keys;
};

const std::vector<Variant>& Variants() {
    static const std::vector<Variant> variants = {
        {"Quentrel", "defaults", 3, 8, false, false, {}},
        {"Quentrel", "unsmoothed, 16-bit", 3, 16, false, false, {BooleanItem(FourCC("0036"), false)}},
        {"Quentrel", "five-fold, woven, mirrored, grey, selection", 1, 8, false, true,
         {Enum("SYky", "SYty", "SY04"), BooleanItem(FourCC("0016"), true), BooleanItem(FourCC("0018"), true)}},
        {"Quentrel", "float with transparency", 3, 32, true, false, {}},
        {"Lussomer", "defaults", 3, 8, false, false, {}},
        {"Lussomer", "glued, 16-bit with transparency", 3, 16, true, false,
         {Int("0000", 5), Int("0001", 25), Int("0004", 3), Enum("GLUE", "GLty", "GL09")}},
        {"Lussomer", "grey float, selection", 1, 32, false, true, {}},
        {"Drellmoor", "defaults", 3, 8, false, false, {}},
        {"Drellmoor", "melt 50", 3, 8, false, false, {Int("0006", 50)}},
        {"Drellmoor", "colour source, melt 5, 16-bit", 3, 16, false, false,
         {Int("0006", 5), Enum("BCky", "BCty", "BC05")}},
        {"Drellmoor", "grey, selection", 1, 16, false, true, {Int("0004", 1)}},
        {"Drellmoor", "float", 3, 32, false, false, {}},
        {"Drellmoor", "glued, with transparency", 3, 8, true, false, {Enum("GLUE", "GLty", "GL39")}},
    };
    return variants;
}

class RowsOnWorkers : public PluginRunTest {};

TEST_F(RowsOnWorkers, EveryPictureIsTheSameOnAnyNumberOfWorkers) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(std::string(v.plugin) + ": " + v.name);
        OpenModule(v.plugin);
        const Document source = WidePhotograph(v.planes, v.depth, v.alpha, v.selection);
        std::vector<uint8_t> oneWorker;
        for (int32_t workers : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            test::ScopedWorkers scoped(workers);
            ASSERT_EQ(Render(source, v.keys).result, 0);
            ExpectCleanRun();
            // The host delivers each pixel once as input (Drellmoor's, loaded whole, gives its rows' sources) and
            // once as output, and writes it back once.
            const int64_t area = int64_t(source.width) * source.height;
            EXPECT_EQ(host.recording.inputPixels, area);
            EXPECT_EQ(host.recording.outputPixels, area);
            EXPECT_EQ(host.recording.writtenPixels, area);
            if (workers == 1) {
                EXPECT_NE(host.document.pixels, source.pixels);
                oneWorker = host.document.pixels;
            } else {
                EXPECT_TRUE(host.document.pixels == oneWorker) << "a picture unlike one worker's";
            }
        }
        ClosePlugin(host);
    }
}

// The host's strips start with one worker's share of rows (32) and grow to every worker's (8 x 32) only once a
// share has shown that it pays for waking workers: at once with no least work, after the first strip when a
// microsecond is enough, never when a worker must find more than any share holds.
TEST_F(RowsOnWorkers, StripsGrowToEveryWorkersShareOnlyWhenAShareOfRowsPaysForAWorker) {
    const Document source = WidePhotograph(3, 8, false, false);
    struct Case {
        const char* leastWork;  // QF_WORK_PER_WORKER, in microseconds
        int32_t first, most;    // rows of the first strip, and of the largest
    };
    const Case cases[] = {{"0", 256, 256}, {"1", 32, 256}, {"100000000", 32, 32}};
    OpenModule("Lussomer");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("least work ") + c.leastWork);
        test::ScopedWorkers scoped(8);
        test::ScopedProcessVariable least("QF_WORK_PER_WORKER", c.leastWork);
        ASSERT_EQ(Render(source, {}).result, 0);
        ExpectCleanRun();
        std::vector<int32_t> strips;
        for (const AdvanceCall& a : host.recording.advances)
            if (a.outRect.bottom > a.outRect.top) strips.push_back(a.outRect.bottom - a.outRect.top);
        ASSERT_FALSE(strips.empty());
        EXPECT_EQ(strips.front(), c.first);
        EXPECT_EQ(*std::max_element(strips.begin(), strips.end()), c.most);
        EXPECT_EQ(host.recording.outputPixels, int64_t(source.width) * source.height);
    }
    ClosePlugin(host);
}

TEST_F(RowsOnWorkers, AnAbortAmongTheRowsEndsTheRunOnEveryWorker) {
    const Document source = WidePhotograph(3, 8, false, false);
    for (const char* plugin : {"Quentrel", "Lussomer", "Drellmoor"}) {
        SCOPED_TRACE(plugin);
        OpenModule(plugin);
        for (int32_t workers : {2, 3, 8}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            test::ScopedWorkers scoped(workers);
            // The steps before the rows (Drellmoor's melt) count as rows do: the host, asked on every 32nd, is
            // told to stop at its third poll among the rows.
            host.options.abortAtPoll = 0;
            ASSERT_EQ(Render(source, {}).result, 0);
            ASSERT_FALSE(host.recording.progress.empty());
            const int32_t steps = host.recording.progress.back().total - source.height;
            host.options.abortAtPoll = steps / 32 + 3;
            const RunResult run = Render(source, {});
            EXPECT_EQ(run.result, -128);
            EXPECT_EQ(run.failedSelector, kSelectorContinue);
            EXPECT_EQ(host.recording.abortPolls, steps / 32 + 3);
            ASSERT_FALSE(host.recording.progress.empty());
            EXPECT_LT(host.recording.progress.back().done, host.recording.progress.back().total);
            ExpectCleanRun();
        }
        host.options.abortAtPoll = 0;
        ClosePlugin(host);
    }
}

}  // namespace
}  // namespace qf::host
