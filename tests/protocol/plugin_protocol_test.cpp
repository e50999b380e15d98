// Each plug-in driven through the test host the way a host does: selector order, the
// records the host keeps, refusals, out-of-range selectors, memory faults and scripting round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "ground/records.h"
#include "host/host.h"
#include "plugin_list.h"
#include "tests/protocol/host_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QF_LEAK_CHECK 1
#endif

namespace qf::host {
namespace {

struct PluginName {
    const char* name;
    const char* settingsName;
    int exportOptionWord, exportModeWord;
    // Whether the plug-in has a WriteParameters that records a descriptor at Finish. A plug-in that gains one
    // must say so here, and its tests hold it to it.
    bool records;
    // Whether the plug-in reads the host's play mode. One that does not asks for its dialog after every
    // Parameters call, and a dialog that cannot be shown ends the run with 1.
    bool readsPlayMode;
    // Whether the row driver renders it: its render's memory falls back on the heap as the store's does; the
    // edge filter's buffer pairs come from the host alone.
    bool rendersRows;
    int32_t defaultGlue = 1;  // the glue word the filter's defaults write
};

const PluginName kPlugins[] = {
    {"Sarnwick", "Sarnwick settings.q4t", 91, 132, true, true, false},
    {"Drellmoor", "Drellmoor settings.q2t", 91, 134, true, true, true, 12},
    {"Quentrel", "Quentrel settings.q1r", 91, 138, true, true, true},
    {"Lussomer", "Lussomer settings.q3t", 113, 124, true, true, true},
};

// Every plug-in of plugins.txt has its line above, in the list's order.
TEST(PluginProtocolPlugins, EveryListedPlugInHasItsExpectations) {
    ASSERT_EQ(std::size(kPlugins), kPluginList.size());
    for (std::size_t i = 0; i < kPluginList.size(); ++i) EXPECT_EQ(kPlugins[i].name, kPluginList[i].name);
}

// The result of a replayed run after a Parameters call (play mode: no dialog).
int16_t ReplayAfterParametersResult(const PluginName& p) { return p.readsPlayMode ? 0 : 1; }

std::string PluginPath(const PluginName& p) { return std::string(QF_PLUGIN_DIR) + "/" + p.name + PluginSuffix(); }

bool FileExists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

Document SmallImage(int32_t colorPlanes, int32_t depth, bool alpha = false, bool selection = false) {
    Document doc = MakeDocument(64, 48, colorPlanes, depth, alpha);
    const double top = SampleMaximum(depth);
    for (int32_t y = 0; y < doc.height; ++y) {
        for (int32_t x = 0; x < doc.width; ++x) {
            for (int32_t p = 0; p < colorPlanes; ++p) {
                const double v = double((x * 4 + y * 3 + p * 50) % 256) / 255.0 * top;
                SetSample(doc, x, y, p, depth == 32 ? v : double(int32_t(v)));
            }
            if (alpha) SetSample(doc, x, y, colorPlanes, (x < 8 ? 0.5 : 1.0) * top);
        }
    }
    if (selection) {
        doc.selection.assign(size_t(doc.width) * size_t(doc.height), 0);
        for (int32_t y = 8; y < 40; ++y)
            for (int32_t x = 10; x < 50; ++x) doc.selection[size_t(y) * size_t(doc.width) + size_t(x)] = 255;
    }
    return doc;
}

FilterParameters ReadParameters(const Host& host) {
    FilterParameters p{};
    const std::vector<uint8_t> block = ParameterBlock(host);
    EXPECT_GE(block.size(), sizeof p);
    if (block.size() >= sizeof p) std::memcpy(&p, block.data(), sizeof p);
    return p;
}

void ExpectFrameworkDefaults(const FilterParameters& p, const PluginName& plugin) {
    EXPECT_EQ(p.words[kWordGlueMode], plugin.defaultGlue);
    EXPECT_EQ(p.words[kWordSamplingFactor], 1);
    EXPECT_EQ(p.words[kWordOutputTarget], 0);
    EXPECT_STREQ(p.settingsName, plugin.settingsName);
}

std::vector<int16_t> Selectors(const Recording& r) {
    std::vector<int16_t> s;
    for (const SelectorCall& c : r.selectors) s.push_back(c.selector);
    return s;
}

class PluginProtocol : public ::testing::TestWithParam<PluginName> {
protected:
    void SetUp() override {
        path = PluginPath(GetParam());
        // The test depends on every plug-in's build: a missing one is a failure, never a skip.
        ASSERT_TRUE(FileExists(path)) << path << " is not built";
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, path, &error)) << error;
        host.options.watchDialogs = true;
        host.document = SmallImage(3, 8);
    }

    void ExpectCleanRun() { host::ExpectCleanRun(host); }

    // Refused at Start with result 1, without a message, and nothing of the run left.
    void ExpectQuietRefusal(const RunResult& run) {
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(run.failedSelector, kSelectorStart);
        EXPECT_TRUE(host.recording.dialogs.empty());
        ExpectCleanRun();
    }

    std::string path;
    Host host;
};

TEST_P(PluginProtocol, SelectorsRunInHostOrderOnEveryDocumentKind) {
    struct Case {
        const char* name;
        int32_t planes, depth;
        bool alpha, selection;
    };
    const Case cases[] = {
        {"rgb8", 3, 8, false, false},           {"grey8", 1, 8, false, false},
        {"rgb16", 3, 16, false, false},         {"grey16", 1, 16, false, false},
        {"rgb8 selection", 3, 8, false, true},  {"grey16 selection", 1, 16, false, true},
        {"rgba8 editable transparency", 3, 8, true, false},
        {"rgb float", 3, 32, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.document = SmallImage(c.planes, c.depth, c.alpha, c.selection);
        const RunResult run = RunFilter(host);
        EXPECT_EQ(run.result, 0);
        EXPECT_FALSE(run.capReached);
        const std::vector<int16_t> order = Selectors(host.recording);
        ASSERT_GE(order.size(), 3u);
        EXPECT_EQ(order.front(), kSelectorPrepare);
        EXPECT_EQ(order[1], kSelectorStart);
        EXPECT_EQ(order.back(), kSelectorFinish);
        for (size_t i = 2; i + 1 < order.size(); ++i) EXPECT_EQ(order[i], kSelectorContinue);
        EXPECT_EQ(host.recording.bufferAllocations, host.recording.bufferFrees);
        EXPECT_EQ(host.recording.recordInfo, 0);
        ExpectCleanRun();
    }
}

TEST_P(PluginProtocol, KeepsItsRecordsInTheHostsHandlesAcrossRuns) {
    host.options.callParameters = true;  // with play mode 0 the descriptor read still turns the dialog off
    ASSERT_EQ(RunFilter(host).result, ReplayAfterParametersResult(GetParam()));
    EXPECT_EQ(Selectors(host.recording).front(), kSelectorParameters);
    const intptr_t slot = DataSlot(host);
    const Handle parameters = ParametersHandle(host);
    ASSERT_NE(slot, 0);
    ASSERT_NE(parameters, nullptr);
    // Made once: the first run's handles beyond those it disposed are exactly the two kept ones.
    EXPECT_EQ(host.recording.handleNews - host.recording.handleDisposes, 2);
    ExpectFrameworkDefaults(ReadParameters(host), GetParam());
    ExpectCleanRun();

    host.options.callParameters = false;
    ASSERT_EQ(RunFilter(host).result, 0);
    EXPECT_EQ(DataSlot(host), slot);
    EXPECT_EQ(ParametersHandle(host), parameters);
    EXPECT_EQ(host.recording.handleNews, host.recording.handleDisposes);
    ExpectCleanRun();
}

TEST_P(PluginProtocol, OutOfRangeSelectorMakesTheParameterBlockOnce) {
    EXPECT_EQ(CallSelector(host, 9), -30100);
    EXPECT_NE(DataSlot(host), 0);
    FilterParameters p = ReadParameters(host);
    ExpectFrameworkDefaults(p, GetParam());

    // An existing block gets no defaults written over it.
    p.words[kWordGlueMode] = 7;
    std::snprintf(p.settingsName, sizeof p.settingsName, "%s", "kept");
    SetParameterBlock(host, &p, int32_t(sizeof p));
    EXPECT_EQ(CallSelector(host, -1), -30100);
    const FilterParameters after = ReadParameters(host);
    EXPECT_EQ(after.words[kWordGlueMode], 7);
    EXPECT_STREQ(after.settingsName, "kept");
    EXPECT_EQ(StrayHandleCount(host), 0);
}

TEST_P(PluginProtocol, OnlyTheParametersCallThatMadeTheGlobalsResetsTheExportOptions) {
    const int w = GetParam().exportOptionWord;
    host.options.callParameters = true;
    ASSERT_EQ(RunFilter(host).result, ReplayAfterParametersResult(GetParam()));
    FilterParameters p = ReadParameters(host);
    EXPECT_EQ(std::vector<int32_t>(p.words + w, p.words + w + 5), (std::vector<int32_t>{0, 0, 1, 100, 100}));
    EXPECT_EQ(p.words[GetParam().exportModeWord], 3);

    // Later runs of the same instance, with or without Parameters, keep the options the user chose.
    for (bool parameters : {true, false}) {
        std::fill(p.words + w, p.words + w + 5, 7);
        SetParameterBlock(host, &p, int32_t(sizeof p));
        host.options.callParameters = parameters;
        ASSERT_EQ(RunFilter(host).result, parameters ? ReplayAfterParametersResult(GetParam()) : 0);
        p = ReadParameters(host);
        EXPECT_EQ(std::vector<int32_t>(p.words + w, p.words + w + 5), std::vector<int32_t>(5, 7)) << parameters;
        ExpectCleanRun();
    }
}

TEST_P(PluginProtocol, AboutTouchesNothing) {
    EXPECT_EQ(CallAbout(host), 0);
    EXPECT_EQ(DataSlot(host), 0);
    EXPECT_EQ(ParametersHandle(host), nullptr);
    EXPECT_EQ(LiveHandleCount(host), 0);
    if (PlatformHasDialogs()) {
        EXPECT_FALSE(host.recording.dialogs.empty()) << "the about box was not shown";
    }
}

TEST_P(PluginProtocol, RefusesAHostWithoutAdvanceState) {
    host.options.offerAdvanceState = false;
    const RunResult run = RunFilter(host);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.failedSelector, kSelectorStart);
    EXPECT_EQ(Selectors(host.recording).back(), kSelectorFinish);  // a forgiving host finishes anyway
    ExpectCleanRun();
    if (PlatformHasDialogs()) {
        ASSERT_EQ(host.recording.dialogs.size(), 1u);
        EXPECT_EQ(host.recording.dialogs[0].title, "Plug-in error");
        std::string texts;
        for (const std::string& t : host.recording.dialogs[0].texts) texts += t + "\n";
        EXPECT_NE(texts.find("does not support enough of the Photoshop 3.0 plug-in standard"), std::string::npos)
            << texts;
    } else {
        EXPECT_TRUE(host.recording.dialogs.empty());
    }
}

TEST_P(PluginProtocol, RefusesMultichannelWithoutAMessage) {
    host.options.imageMode = kModeMultichannel;
    ExpectQuietRefusal(RunFilter(host));
}

// A record at odds with itself, or with the rows the host delivers, is refused with result 1 and no message
// before a byte of the host's buffers is read or written: at Start for the record (at Prepare already for a
// filter rectangle past the image, before anything is sized from it), at the first delivery for what the host
// hands over (inside Start for the edge filter's tiles, at Continue for the rows).
TEST_P(PluginProtocol, RefusesRecordsAtOddsWithTheirImage) {
    struct Case {
        const char* name;
        int32_t planes = 3, depth = 8;  // the document
        bool alpha = false;
        int16_t imageMode = -1;  // the record, where it differs from the document
        int32_t recordDepth = -1;
        int16_t recordPlanes = -1, filterCase = -1, layerPlanes = -1;
        bool dropLastPlane = false;
        int32_t rowBytesShortfall = 0;
        std::optional<Rect16> filterRect;  // top, left, bottom, right; the image is 64 x 48: refused at Prepare
        bool atDelivery = false;  // refused once the host delivered, not at Start
    };
    const Case cases[] = {
        {.name = "mode 3 with 16-bit rows", .depth = 16, .imageMode = 3},
        {.name = "mode 11 with 8-bit rows", .imageMode = 11},
        {.name = "mode 10 with 8-bit rows", .planes = 1, .imageMode = 10},
        {.name = "mode 16 with 8-bit rows", .imageMode = 16},
        {.name = "mode 17 with 16-bit rows", .planes = 1, .depth = 16, .imageMode = 17},
        {.name = "mode 3 with one plane", .planes = 1, .imageMode = 3},
        {.name = "two planes for an RGB image", .recordPlanes = 2},
        {.name = "editable transparency without its plane", .filterCase = 4},
        {.name = "transparency index past the pixel", .alpha = true, .layerPlanes = 4},
        {.name = "mode 11 at depth 16 with 8-bit rows", .imageMode = 11, .recordDepth = 16, .atDelivery = true},
        {.name = "mode 16 at depth 32 with 16-bit rows", .depth = 16, .imageMode = 16, .recordDepth = 32,
         .atDelivery = true},
        {.name = "one plane fewer than asked for", .dropLastPlane = true, .atDelivery = true},
        {.name = "rows a byte short", .depth = 16, .rowBytesShortfall = 1, .atDelivery = true},
        {.name = "a filter rectangle a column past the image", .filterRect = Rect16{0, 0, 48, 65}},
        {.name = "a filter rectangle a row above the image", .filterRect = Rect16{-1, 0, 48, 64}},
        {.name = "a filter rectangle of 8000 x 8000", .filterRect = Rect16{0, 0, 8000, 8000}},
        {.name = "a filter rectangle of the whole 16-bit range", .filterRect = Rect16{-32768, -32768, 32767, 32767}},
        {.name = "a filter rectangle wholly outside", .filterRect = Rect16{100, 100, 110, 110}},
        {.name = "an inverted filter rectangle", .filterRect = Rect16{20, 30, 10, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        std::string error;
        ASSERT_TRUE(OpenPlugin(h, path, &error)) << error;
        h.options.watchDialogs = true;
        h.document = SmallImage(c.planes, c.depth, c.alpha);
        h.options.imageMode = c.imageMode;
        h.options.depth = c.recordDepth;
        h.options.planes = c.recordPlanes;
        h.options.filterCase = c.filterCase;
        h.options.layerPlanes = c.layerPlanes;
        h.options.dropLastPlane = c.dropLastPlane;
        h.options.rowBytesShortfall = c.rowBytesShortfall;
        h.options.filterRect = c.filterRect;
        const std::vector<uint8_t> before = h.document.pixels;
        const RunResult run = RunFilter(h);
        EXPECT_EQ(run.result, 1);
        if (c.atDelivery) {
            EXPECT_TRUE(run.failedSelector == kSelectorStart || run.failedSelector == kSelectorContinue);
            EXPECT_FALSE(h.recording.advances.empty());
        } else {
            EXPECT_EQ(run.failedSelector, c.filterRect ? kSelectorPrepare : kSelectorStart);
            EXPECT_TRUE(h.recording.advances.empty());
        }
        EXPECT_EQ(h.document.pixels, before);
        EXPECT_TRUE(h.recording.dialogs.empty());
        EXPECT_TRUE(h.recording.violations.empty()) << h.recording.violations.front();
        EXPECT_EQ(LiveBufferCount(h), 0);
        EXPECT_EQ(StrayHandleCount(h), 0);
    }
}

// An empty filter rectangle inside the image is nothing to filter, which is no error: every plug-in ends the
// run at Start with success, without its dialog, asks for no pixel, changes none and records what it read, so a
// replayed step on an empty selection does not stop the replay.
TEST_P(PluginProtocol, AnEmptyFilterRectangleIsNothingToDo) {
    for (const bool dialog : {false, true}) {
        for (const Rect16 empty : {Rect16{0, 0, 0, 0}, Rect16{10, 20, 10, 40}, Rect16{5, 64, 30, 64}}) {
            SCOPED_TRACE(testing::Message() << (dialog ? "dialog asked for, " : "") << empty.top << "," << empty.left
                                            << "," << empty.bottom << "," << empty.right);
            host.options.filterRect = empty;
            host.options.callParameters = dialog;
            host.options.playInfo = dialog ? kPlayDialogDisplay : kPlayDialogDontDisplay;
            host.inputDescriptor = Descriptor{};
            const std::vector<uint8_t> before = host.document.pixels;
            const RunResult run = RunFilter(host);
            EXPECT_EQ(run.result, 0);
            EXPECT_EQ(run.continueCalls, 0);
            EXPECT_TRUE(host.recording.advances.empty());
            EXPECT_TRUE(host.recording.dialogs.empty());
            EXPECT_EQ(host.document.pixels, before);
            EXPECT_EQ(host.recordedDescriptor.has_value(), GetParam().records);
            ExpectCleanRun();
        }
    }
}

TEST_P(PluginProtocol, RendersEveryFormatItSupportsAndRefusesEveryOther) {
    // A host older than the depth field leaves it 0: the image mode decides.
    struct Format {
        int32_t planes, depth;
    };
    for (const Format f : {Format{3, 8}, Format{1, 16}, Format{3, 32}}) {
        SCOPED_TRACE(testing::Message() << "depth 0, document of depth " << f.depth);
        host.document = SmallImage(f.planes, f.depth);
        host.options.depth = 0;
        EXPECT_EQ(RunFilter(host).result, 0);
        ExpectCleanRun();
    }
    host.options.depth = -1;
    host.document = SmallImage(3, 8);
    for (int16_t mode : {0, 2, 4, 5, 6, 8, 9, 12, 13, 14, 15, 18, 99, INT16_MAX}) {
        SCOPED_TRACE(testing::Message() << "image mode " << mode);
        host.options.imageMode = mode;
        ExpectQuietRefusal(RunFilter(host));
    }
}

// Rows padded by an odd count of bytes, or delivered from an odd address, start 16-bit and float samples at
// addresses their type does not align to; new memory filled otherwise, or not at all and deliveries in reused
// buffers (as qfhost apply runs), would show a read of what the host did not give. The picture is the one
// aligned rows give, with the filter's own glue and with multiply, which reads every source sample again.
TEST_P(PluginProtocol, OddlyPlacedRowsAndOtherMemoryGiveTheSamePicture) {
    struct Format {
        int32_t planes, depth;
        bool alpha;
    };
    struct Placement {
        int32_t padding, offset;
        bool checking;
        uint8_t fill;
    };
    // The first placement is the aligned one the others are held to.
    const Placement placements[] = {{0, 0, true, 0xA5}, {1, 0, true, 0xA5}, {0, 1, true, 0xA5}, {3, 1, true, 0xA5},
                                    {0, 0, true, 0x00}, {0, 0, true, 0xFF}, {0, 0, false, 0}, {3, 1, false, 0}};
    ASSERT_EQ(RunFilter(host).result, 0);
    FilterParameters parameters = ReadParameters(host);
    for (const int32_t glue : {parameters.words[kWordGlueMode], 9}) {
        parameters.words[kWordGlueMode] = glue;
        SetParameterBlock(host, &parameters, int32_t(sizeof parameters));
        for (const Format f : {Format{3, 8, false}, Format{3, 8, true}, Format{1, 8, false}, Format{3, 16, false},
                               Format{1, 16, false}, Format{3, 16, true}, Format{3, 32, false}, Format{1, 32, false},
                               Format{3, 32, true}}) {
            std::vector<uint8_t> aligned;
            for (const Placement at : placements) {
                SCOPED_TRACE(testing::Message() << "glue " << glue << ", " << f.planes << " planes, depth " << f.depth
                                                << (f.alpha ? ", alpha" : "") << ", row padding " << at.padding
                                                << ", data offset " << at.offset << ", new memory "
                                                << (at.checking ? "filled with " + std::to_string(at.fill) : "as it is"));
                host.document = SmallImage(f.planes, f.depth, f.alpha);
                host.options.rowPadding = at.padding;
                host.options.dataOffset = at.offset;
                host.options.checking = at.checking;
                host.options.newMemoryFill = at.fill;
                ASSERT_EQ(RunFilter(host).result, 0);
                ExpectCleanRun();
                if (aligned.empty()) aligned = host.document.pixels;
                else EXPECT_EQ(host.document.pixels, aligned);
            }
        }
    }
}

TEST_P(PluginProtocol, HandleFailureAnswersOutOfMemoryFromEverySelectorButAbout) {
    host.options.failHandleNew.always = true;
    for (int16_t selector = kSelectorParameters; selector <= kSelectorFinish; ++selector) {
        EXPECT_EQ(CallSelector(host, selector), -108) << "selector " << selector;
    }
    EXPECT_EQ(LiveHandleCount(host), 0);
    EXPECT_EQ(LiveBufferCount(host), 0);

    // Globals made, parameter block refused: -108, and only the globals handle is kept.
    Host second;
    std::string error;
    ASSERT_TRUE(OpenPlugin(second, path, &error)) << error;
    second.document = SmallImage(3, 8);
    second.options.failHandleNew.nth = 2;
    const RunResult run = RunFilter(second);
    EXPECT_EQ(run.result, -108);
    EXPECT_EQ(run.failedSelector, kSelectorPrepare);
    EXPECT_NE(DataSlot(second), 0);
    EXPECT_EQ(ParametersHandle(second), nullptr);
    EXPECT_EQ(LiveHandleCount(second), 1);
    EXPECT_EQ(LiveBufferCount(second), 0);
}

// Without a handle suite the plug-in makes its globals and its parameter block from the global heap, which no
// host can free: the module frees them when it is unloaded.
TEST_P(PluginProtocol, WithoutAHandleSuiteAnInstanceLeavesNothingBehind) {
    host.options.offerHandleSuite = false;
    ASSERT_EQ(RunFilter(host).result, 0);
    const intptr_t slot = DataSlot(host);
    const Handle block = ParametersHandle(host);
    EXPECT_NE(slot, 0);
    EXPECT_NE(block, nullptr);
    ASSERT_EQ(RunFilter(host).result, 0);
    EXPECT_EQ(DataSlot(host), slot);  // kept between runs
    EXPECT_EQ(ParametersHandle(host), block);
    EXPECT_EQ(LiveHandleCount(host), 0);  // neither is a handle of the host's
    ExpectCleanRun();
    ClosePlugin(host);
#ifdef QF_LEAK_CHECK
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_P(PluginProtocol, BufferFailuresFallBackSilently) {
    // The first allocation is a work buffer, which falls back on the global heap without a word, as every
    // buffer of the row plug-ins' renders does; the edge filter's buffer pairs come from the host alone, so a
    // host that grants none has no memory for its render.
    struct Case {
        const char* name;
        Fault allocate, lock;
        bool noSuite;
    };
    const Case cases[] = {{"first allocation refused", {1, false}, {}, false},
                          {"first lock refused", {}, {1, false}, false},
                          {"every allocation refused", {0, true}, {}, false},
                          {"no buffer suite", {}, {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.failBufferAllocate = c.allocate;
        host.options.failBufferLock = c.lock;
        host.options.offerBufferSuite = !c.noSuite;
        const RunResult run = RunFilter(host);
        const bool everyBuffer = c.allocate.always || c.noSuite;
        EXPECT_EQ(run.result, everyBuffer && !GetParam().rendersRows ? -108 : 0);
        EXPECT_EQ(host.recording.bufferAllocationFailures + host.recording.bufferLockFailures > 0, !c.noSuite);
        ExpectCleanRun();
    }
}

TEST_P(PluginProtocol, RunsWithoutTheOptionalCallbacks) {
    struct Case {
        const char* name;
        bool scripting, display;
    };
    const Case cases[] = {{"no scripting", false, true}, {"no display-pixels", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.offerScripting = c.scripting;
        host.options.offerDisplayPixels = c.display;
        const RunResult run = RunFilter(host);
        EXPECT_EQ(run.result, 0);
        EXPECT_FALSE(run.capReached);
        if (!c.scripting) {
            EXPECT_FALSE(host.recordedDescriptor.has_value());
        }
        ExpectCleanRun();
    }
}

TEST_P(PluginProtocol, AbortEndsTheRunCleanly) {
    host.document = SmallImage(3, 8);
    host.options.abortAtPoll = 1;
    const RunResult run = RunFilter(host);
    EXPECT_GT(host.recording.abortPolls, 0);
    EXPECT_EQ(run.result, -128);
    EXPECT_EQ(Selectors(host.recording).back(), kSelectorFinish);
    ExpectCleanRun();
}

TEST_P(PluginProtocol, AHostErrorMidRunEndsItCleanly) {
    host.document = MakeDocument(64, 600, 3, 8);  // several units of every render
    host.options.failAdvanceState = Fault{2, false};
    const RunResult run = RunFilter(host);
    EXPECT_EQ(run.result, -36);
    EXPECT_EQ(Selectors(host.recording).back(), kSelectorFinish);
    ExpectCleanRun();
}

TEST_P(PluginProtocol, FinishRecordsADescriptorThatReplays) {
    host.inputDescriptor = Descriptor{};
    ASSERT_EQ(RunFilter(host).result, 0);
    if (!GetParam().records) {
        // Without a WriteParameters hook Finish opens no writer and the host records nothing.
        EXPECT_EQ(host.recording.writersOpened, 0);
        EXPECT_FALSE(host.recordedDescriptor.has_value());
        ExpectCleanRun();
        return;
    }
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    EXPECT_EQ(host.recording.writersOpened, 1);
    EXPECT_EQ(host.recording.writersClosed, 1);
    EXPECT_GE(host.recording.readersOpened, 1);
    const Descriptor first = *host.recordedDescriptor;
    const std::vector<uint8_t> image = host.document.pixels;
    ExpectCleanRun();

    host.inputDescriptor = first;
    host.document = SmallImage(3, 8);
    ASSERT_EQ(RunFilter(host).result, 0);
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    ASSERT_EQ(host.recordedDescriptor->size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ((*host.recordedDescriptor)[i].key, first[i].key);
        EXPECT_EQ((*host.recordedDescriptor)[i].type, first[i].type);
        EXPECT_EQ((*host.recordedDescriptor)[i].integer, first[i].integer);
        EXPECT_EQ((*host.recordedDescriptor)[i].enumValue, first[i].enumValue);
    }
    // Every recorded key was in the key list the plug-in handed to the reader.
    ASSERT_FALSE(host.recording.keyLists.empty());
    const std::vector<uint32_t>& keys = host.recording.keyLists.back();
    for (const DescriptorItem& item : first) {
        EXPECT_NE(std::find(keys.begin(), keys.end(), item.key), keys.end()) << FourCCText(item.key);
    }
    EXPECT_EQ(host.document.pixels, image);
    ExpectCleanRun();
}

INSTANTIATE_TEST_SUITE_P(Plugins, PluginProtocol, ::testing::ValuesIn(kPlugins),
                         [](const ::testing::TestParamInfo<PluginName>& info) { return std::string(info.param.name); });

// The plug-ins whose render the row driver runs.
class RowRendering : public PluginProtocol {};

TEST_P(RowRendering, RunsWithinTheBufferSpaceItAskedFor) {
    host.document = MakeDocument(300, 200, 3, 16);
    ASSERT_EQ(CallSelector(host, kSelectorPrepare), 0);
    const int32_t request = CurrentRecord(host)->bufferSpace;
    host.options.maxSpace = request;
    const RunResult run = RunFilter(host);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(host.recording.bufferAllocationFailures, 0);
    EXPECT_LE(host.recording.peakBufferBytes, request);
    ExpectCleanRun();
}

INSTANTIATE_TEST_SUITE_P(Plugins, RowRendering, ::testing::Values(kPlugins[1], kPlugins[2], kPlugins[3]),
                         [](const ::testing::TestParamInfo<PluginName>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qf::host
