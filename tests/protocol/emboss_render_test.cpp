// Drellmoor end to end through the test host: every source and a table of settings on a photograph at 8 and 16
// bits, RGB and grey, with and without a selection; replay of a recorded run through the command line; abort
// at any row, memory and host faults; float documents; words outside their rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ground/records.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/host_test_support.h"
#include "tests/protocol/photograph.h"
#include "tests/protocol/regression_lock.h"

namespace qf::host {
namespace {

std::string DrellmoorPath() { return std::string(QF_PLUGIN_DIR) + "/Drellmoor" + PluginSuffix(); }

// One row of the settings table: every source, melt 0, 10 and 50, creasing 0, 50 and 100, unsparkle on and
// off, four light angles and three glue modes each appear.
struct EmbossCase {
    const char* name;
    const char* source;
    int32_t melt, creasing;
    bool unsparkle;
    int32_t angle, height, relief;
    const char* glue;
};

constexpr EmbossCase kCases[] = {
    {"defaults", "BC01", 0, 50, false, 45, 33, 25, "GL12"},
    {"red-melt10", "BC02", 10, 0, false, 135, 33, 25, "GL01"},
    {"green-melt50-folded", "BC03", 50, 100, true, 225, 50, 40, "GL12"},
    {"blue-unsparkle", "BC04", 0, 50, true, 315, 33, 25, "GL39"},
    {"color-melt10", "BC05", 10, 50, true, 45, 60, 70, "GL01"},
    {"product", "BC06", 0, 0, false, 135, 33, 25, "GL12"},
    {"grey-melt50-steep", "BC01", 50, 0, true, 225, 70, 80, "GL01"},
    {"color-folded", "BC05", 0, 100, false, 315, 20, 10, "GL39"},
};

uint32_t Code(const char* text) { return FourCC(*reinterpret_cast<const char(*)[5]>(text)); }

Descriptor CaseDescriptor(const EmbossCase& c) {
    return {IntegerItem(FourCC("0000"), c.height),
            IntegerItem(FourCC("0001"), c.relief),
            IntegerItem(FourCC("0002"), c.creasing),
            EnumeratedItem(FourCC("BCky"), FourCC("BCty"), Code(c.source)),
            BooleanItem(FourCC("0004"), c.unsparkle),
            IntegerItem(FourCC("0005"), c.angle),
            EnumeratedItem(FourCC("GLUE"), FourCC("GLty"), Code(c.glue)),
            IntegerItem(FourCC("0006"), c.melt)};
}

struct Format {
    int32_t planes, depth;
    bool selection;
};

std::string FormatName(const Format& f) {
    return std::string(f.planes == 3 ? "rgb" : "grey") + std::to_string(f.depth) + (f.selection ? "_sel" : "");
}

class DrellmoorRun : public PluginRunTest {
protected:
    void SetUp() override { OpenModule("Drellmoor"); }
};

TEST_F(DrellmoorRun, EverySourceAndSettingRendersThePhotograph) {
    const Format formats[] = {{3, 8, false}, {1, 8, false}, {3, 16, false}, {1, 16, false},
                              {3, 8, true},  {1, 8, true},  {3, 16, true},  {1, 16, true}};
    for (const Format& f : formats) {
        Document source = Photograph(f.planes, f.depth);
        if (f.selection) AddSelection(source);
        for (const EmbossCase& c : kCases) {
            const std::string name = std::string(c.name) + "_" + FormatName(f);
            SCOPED_TRACE(name);
            ASSERT_EQ(Render(source, CaseDescriptor(c)).result, 0);
            ExpectCleanRun();
            EXPECT_NE(host.document.pixels, source.pixels);
            lock::ExpectRecorded("picture/emboss/" + name, lock::PictureHash(host.document));
            ASSERT_FALSE(host.recording.progress.empty());
            KeepResult("QF_EMBOSS_RESULTS_DIR", name, host.document);
        }
    }
}

TEST_F(DrellmoorRun, ProgressCountsTheMeltAndTheOutputRows) {
    const Document source = Photograph(3, 8);
    // The melt's steps come before the 300 output rows: the colour source melts three planes where every other
    // source melts one, and its stages count their steps also where the radius is 0.
    const struct { const char* source; int32_t melt; } cases[] = {{"BC01", 10}, {"BC05", 10}, {"BC05", 0}};
    int32_t melt[3] = {};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        Descriptor d = {EnumeratedItem(FourCC("BCky"), FourCC("BCty"), Code(c.source)),
                        IntegerItem(FourCC("0006"), c.melt)};
        ASSERT_EQ(Render(source, d).result, 0);
        ASSERT_FALSE(host.recording.progress.empty());
        const int32_t total = host.recording.progress.back().total;
        melt[i] = total - 300;
        EXPECT_GT(melt[i], 0) << c.source;
        // The host hears of every sixteenth row or so, and of the last, so that its bar ends full.
        EXPECT_EQ(host.recording.progress.back().done, total) << c.source;
        ExpectCleanRun();
    }
    EXPECT_EQ(melt[1], 3 * melt[0]);
    EXPECT_EQ(melt[2] % 3, 0);
}

std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST_F(DrellmoorRun, ARecordedRunReplaysTheSamePixels) {
    const std::string input = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    const std::string first = TempPath("drellmoor first.png"), second = TempPath("drellmoor second.png");
    const std::string recorded = TempPath("drellmoor recorded.txt");
    ASSERT_EQ(RunQfhost({"apply", DrellmoorPath(), input, first, "BCky=BC05", "0006=10", "0002=70", "0004=true",
                         "0005=200", "GLUE=GL39", "--out-descriptor", recorded}),
              0);
    ASSERT_EQ(RunQfhost({"apply", DrellmoorPath(), input, second, "--descriptor", recorded}), 0);
    const std::string a = FileBytes(first), b = FileBytes(second);
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
    // The recording holds every key, the angle as it was given.
    const std::string text = FileBytes(recorded);
    for (const char* key : {"0000", "0001", "0002", "BCky", "0004", "0005", "GLUE", "0006"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    EXPECT_NE(text.find("200"), std::string::npos);
    std::remove(first.c_str());
    std::remove(second.c_str());
    std::remove(recorded.c_str());
}

TEST_F(DrellmoorRun, AbortAtAnyRowEndsTheRunCleanly) {
    // A narrow picture: 200 output rows after the melt's steps, the host asked every 32nd step.
    Document source = Photograph(3, 8);
    host.options.filterRect = Rect16{50, 200, 250, 230};
    const Descriptor melt = {IntegerItem(FourCC("0006"), 10), EnumeratedItem(FourCC("BCky"), FourCC("BCty"),
                                                                             FourCC("BC05"))};
    ASSERT_EQ(Render(source, melt).result, 0);
    const int32_t polls = host.recording.abortPolls;
    EXPECT_EQ(polls, host.recording.progress.back().total / 32);
    for (int32_t poll = 1; poll <= polls; ++poll) {
        host.options.abortAtPoll = poll;
        SCOPED_TRACE("poll " + std::to_string(poll));
        EXPECT_EQ(Render(source, melt).result, -128);
        ExpectCleanRun();
    }
}

TEST_F(DrellmoorRun, EveryFaultOfTheHostEndsTheRunCleanly) {
    const Document source = Photograph(3, 16);
    // The grey source, and the colour source, whose two extra planes are made when its render begins.
    const Descriptor descriptors[] = {
        {IntegerItem(FourCC("0006"), 5)},
        {IntegerItem(FourCC("0006"), 5), EnumeratedItem(FourCC("BCky"), FourCC("BCty"), FourCC("BC05"))},
    };
    for (const Descriptor& d : descriptors) {
        SCOPED_TRACE(d.size() == 1 ? "grey source" : "colour source");
        ASSERT_EQ(Render(source, d).result, 0);
        const std::vector<uint8_t> expected = host.document.pixels;
        const int32_t allocations = host.recording.bufferAllocations;
        int32_t advances = 0;  // the plug-in's own calls, which the fault counts
        for (const AdvanceCall& a : host.recording.advances) advances += a.byPlugin ? 1 : 0;
        ASSERT_GT(allocations, 10);
        // Every block the host refuses, one or all of them, comes from the global heap: the same picture.
        for (int32_t nth = 0; nth <= allocations; ++nth) {
            host.options.failBufferAllocate = Fault{nth, nth == 0};
            const RunResult r = Render(source, d);
            SCOPED_TRACE(nth == 0 ? std::string("every allocation") : "allocation " + std::to_string(nth));
            EXPECT_EQ(r.result, 0);
            EXPECT_EQ(host.document.pixels, expected);
            ExpectCleanRun();
        }
        host.options.failBufferAllocate = Fault{};
        for (int32_t nth = 1; nth <= advances; nth += advances / 17 + 1) {
            host.options.failAdvanceState = Fault{nth, false};
            const RunResult r = Render(source, d);
            SCOPED_TRACE("advance-state " + std::to_string(nth));
            EXPECT_EQ(r.result, -36);
            ExpectCleanRun();
        }
        host.options.failAdvanceState = Fault{};
        for (int32_t nth = 1; nth <= 6; ++nth) {
            host.options.failBufferLock = Fault{nth, false};
            const RunResult r = Render(source, d);
            SCOPED_TRACE("lock " + std::to_string(nth));
            EXPECT_EQ(r.result, 0);
            EXPECT_EQ(host.document.pixels, expected);
            ExpectCleanRun();
        }
        host.options.failBufferLock = Fault{};
    }
}

// A camera's picture and larger, with synthetic fine detail: a hash of pixel and channel so neighbours differ,
// over slow ramps (no copy of a picture this size is kept).
Document LargeDocument(int32_t width, int32_t height, int32_t planes, int32_t depth) {
    Document doc = MakeDocument(width, height, planes, depth);
    const int32_t top = depth == 8 ? 255 : 32768;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row8 = doc.pixels.data() + size_t(y) * size_t(width) * size_t(planes) * size_t(depth / 8);
        auto* row16 = reinterpret_cast<uint16_t*>(row8);
        for (int32_t x = 0; x < width; ++x)
            for (int32_t p = 0; p < planes; ++p) {
                const uint32_t grain = (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(p) * 83492791u) >> 27;
                const int32_t v = ((x / 8 + y / 5 + p * 40) % 224 + int32_t(grain)) * top / 255;
                if (depth == 8) row8[size_t(x) * planes + p] = uint8_t(v);
                else row16[size_t(x) * planes + p] = uint16_t(v);
            }
    }
    return doc;
}

uint64_t PixelHash(const Document& doc) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : doc.pixels) h = (h ^ b) * 1099511628211ull;
    return h;
}

// Large documents on every kind of host: the run asks at Prepare for what it takes, through the 64-bit fields
// where the host has them and else as far as a 32-bit request names, takes from the global heap what the host
// does not grant, and renders the same picture whatever the host granted.
TEST_F(DrellmoorRun, LargeDocumentsRenderOnEveryKindOfHost) {
    struct Case {
        const char* name;
        int32_t width, height, planes, depth;
        bool offerSpace64;
        int64_t maxSpace;
    };
    const Case cases[] = {
        {"24 MP, 16-bit RGB, a host with 64-bit fields", 6000, 4000, 3, 16, true, int64_t(16) << 30},
        {"24 MP, 16-bit RGB, a host with 32-bit fields only", 6000, 4000, 3, 16, false, int64_t(16) << 30},
        {"24 MP, 16-bit RGB, a host that grants 64 MiB", 6000, 4000, 3, 16, true, 64 << 20},
        {"100 MP, 8-bit grey, a host with 32-bit fields that grants 256 MiB", 10000, 10000, 1, 8, false, 256 << 20},
    };
    uint64_t first = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.offerSpace64 = c.offerSpace64;
        host.options.maxSpace = c.maxSpace;
        host.document = LargeDocument(c.width, c.height, c.planes, c.depth);
        const uint64_t source = PixelHash(host.document);
        host.inputDescriptor = Descriptor{};
        host.recording = Recording{};
        const RunResult run = RunFilter(host);
        EXPECT_EQ(run.result, 0);
        ASSERT_FALSE(host.recording.selectors.empty());
        const SelectorCall& prepare = host.recording.selectors.front();
        ASSERT_EQ(prepare.selector, kSelectorPrepare);
        // The store (at least 14 bytes a pixel at 16 bits, 6 at 8) is asked for.
        const int64_t pixels = int64_t(c.width) * c.height;
        const int64_t atLeast = pixels * (c.depth == 16 ? 14 : 6);
        if (c.offerSpace64) {
            EXPECT_GE(prepare.bufferSpace64, atLeast);
            EXPECT_EQ(prepare.bufferSpace, prepare.bufferSpace64 <= INT32_MAX ? prepare.bufferSpace64 : 0);
        } else {
            EXPECT_EQ(prepare.bufferSpace64, 0);
            EXPECT_GE(prepare.bufferSpace, std::min<int64_t>(atLeast, INT32_MAX));
        }
        EXPECT_LE(host.recording.peakBufferBytes, c.maxSpace);
        const uint64_t rendered = PixelHash(host.document);
        EXPECT_NE(rendered, source);
        if (c.width == 6000) {
            if (first == 0) first = rendered;
            EXPECT_EQ(rendered, first) << "another picture than the first host's";
        }
        ExpectCleanRun();
        host.document = Document{};
    }
}

TEST_F(DrellmoorRun, FloatDocumentsRenderOnTheSixteenBitScaleWithoutGlue) {
    // The same picture as 16-bit and as float samples v / 32768: the float result is the unglued 16-bit one.
    const Document sixteen = Photograph(3, 16);
    Document floats = MakeDocument(sixteen.width, sixteen.height, 3, 32);
    for (int32_t y = 0; y < sixteen.height; ++y)
        for (int32_t x = 0; x < sixteen.width; ++x)
            for (int32_t p = 0; p < 3; ++p) SetSample(floats, x, y, p, GetSample(sixteen, x, y, p) / 32768.0);
    for (const EmbossCase& c : {kCases[0], kCases[4]}) {
        SCOPED_TRACE(c.name);
        Descriptor d = CaseDescriptor(c);
        ASSERT_EQ(Render(floats, d).result, 0);
        ExpectCleanRun();
        const Document floatResult = host.document;
        d[6] = EnumeratedItem(FourCC("GLUE"), FourCC("GLty"), FourCC("GL01"));
        ASSERT_EQ(Render(sixteen, d).result, 0);
        for (int32_t y = 0; y < sixteen.height; y += 3)
            for (int32_t x = 0; x < sixteen.width; x += 3)
                for (int32_t p = 0; p < 3; ++p)
                    ASSERT_EQ(GetSample(floatResult, x, y, p) * 32768.0, GetSample(host.document, x, y, p))
                        << x << ", " << y << ", " << p;
    }
}

TEST_F(DrellmoorRun, WordsOutsideTheirRowsRenderSafely) {
    // A parameter block kept by the host (or a file of another plug-in) may hold anything.
    const Document source = Photograph(1, 8);
    ASSERT_EQ(Render(source, {}).result, 0);
    std::vector<uint8_t> block = ParameterBlock(host);
    ASSERT_GE(block.size(), sizeof(FilterParameters));
    const struct { int32_t height, relief, creasing, source, angle, melt, glue, unsparkle; } cases[] = {
        {-5, -7, -1, 0, -1000, -3, 0, 2},
        {1000, 900, 500, 9, 5000, 1000, 99, -1},
        {INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
    };
    for (const auto& c : cases) {
        auto* words = reinterpret_cast<FilterParameters*>(block.data())->words;
        words[117] = c.height, words[118] = c.relief, words[119] = c.creasing, words[120] = c.source;
        words[124] = c.angle, words[125] = c.melt, words[52] = c.glue, words[121] = c.unsparkle;
        SetParameterBlock(host, block.data(), int32_t(block.size()));
        SCOPED_TRACE(std::to_string(c.height));
        host.document = source;
        host.inputDescriptor.reset();
        host.recording = Recording{};
        EXPECT_EQ(RunFilter(host).result, 0);
        ExpectCleanRun();
        const std::vector<uint8_t> after = ParameterBlock(host);
        const int32_t* derived = reinterpret_cast<const FilterParameters*>(after.data())->words;
        EXPECT_TRUE(derived[101] >= 0 && derived[101] < 360) << derived[101];
        EXPECT_TRUE(derived[128] >= 1 && derived[128] <= 200) << derived[128];
    }
}

}  // namespace
}  // namespace qf::host
