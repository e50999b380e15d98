// Each of the four plug-ins driven through the test host the way a host does: selector order, the
// records the host keeps, refusals, out-of-range selectors, memory faults and scripting round trips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "shell/records.h"

namespace qf::host {
namespace {

struct PluginName {
    const char* name;
    const char* settingsName;
    int exportOptionWord, exportModeWord;
    // Whether the plug-in has a WriteParameters that records a descriptor at Finish. A plug-in that gains one
    // must say so here, and its tests hold it to it.
    bool records;
};

const PluginName kPlugins[] = {
    {"Sarnwick", "Sarnwick settings.q4t", 91, 132, true},
    {"Drellmoor", "Drellmoor settings.q2t", 91, 134, false},
    {"Quentrel", "Quentrel settings.q1r", 91, 138, true},
    {"Lussomer", "Lussomer settings.q3t", 113, 124, false},
};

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

void ExpectFrameworkDefaults(const FilterParameters& p, const char* settingsName) {
    EXPECT_EQ(p.words[kWordGlueMode], 1);
    EXPECT_EQ(p.words[kWordSamplingFactor], 1);
    EXPECT_EQ(p.words[kWordOutputTarget], 0);
    EXPECT_STREQ(p.settingsName, settingsName);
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

    // Nothing of the run is left: every buffer freed, only the two kept handles live, no protocol fault.
    void ExpectCleanRun() {
        EXPECT_TRUE(host.recording.violations.empty()) << host.recording.violations.front();
        EXPECT_EQ(LiveBufferCount(host), 0);
        EXPECT_EQ(StrayHandleCount(host), 0);
        EXPECT_TRUE(ProgressMonotonic(host.recording));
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
    ASSERT_EQ(RunFilter(host).result, 0);
    EXPECT_EQ(Selectors(host.recording).front(), kSelectorParameters);
    const intptr_t slot = DataSlot(host);
    const Handle parameters = ParametersHandle(host);
    ASSERT_NE(slot, 0);
    ASSERT_NE(parameters, nullptr);
    // Made once: the first run's handles beyond those it disposed are exactly the two kept ones.
    EXPECT_EQ(host.recording.handleNews - host.recording.handleDisposes, 2);
    ExpectFrameworkDefaults(ReadParameters(host), GetParam().settingsName);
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
    ExpectFrameworkDefaults(p, GetParam().settingsName);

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
    ASSERT_EQ(RunFilter(host).result, 0);
    FilterParameters p = ReadParameters(host);
    EXPECT_EQ(std::vector<int32_t>(p.words + w, p.words + w + 5), (std::vector<int32_t>{0, 0, 1, 100, 100}));
    EXPECT_EQ(p.words[GetParam().exportModeWord], 3);

    // Later runs of the same instance, with or without Parameters, keep the options the user chose.
    for (bool parameters : {true, false}) {
        std::fill(p.words + w, p.words + w + 5, 7);
        SetParameterBlock(host, &p, int32_t(sizeof p));
        host.options.callParameters = parameters;
        ASSERT_EQ(RunFilter(host).result, 0);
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
    const RunResult run = RunFilter(host);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.failedSelector, kSelectorStart);
    EXPECT_TRUE(host.recording.dialogs.empty());
    ExpectCleanRun();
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

TEST_P(PluginProtocol, BufferFailuresFallBackSilently) {
    // The first allocation is a work buffer, which falls back on the global heap without a word; a render's
    // own buffers come from the host alone, so a host that grants none has no memory for the render.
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
        EXPECT_EQ(run.result, everyBuffer ? -108 : 0);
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
