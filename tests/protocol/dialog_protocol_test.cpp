// When Sarnwick's dialog shows and when it does not: a scripted run never shows one, and a run whose dialog
// cannot be shown ends with an error and leaves the image as it was.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"

namespace qf::host {
namespace {

class SarnwickDialogRuns : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string path = std::string(QF_PLUGIN_DIR) + "/Sarnwick" + PluginSuffix();
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, path, &error)) << error;
        host.document = MakeDocument(90, 60, 3, 8);
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 90; ++x)
                for (int32_t p = 0; p < 3; ++p) SetSample(host.document, x, y, p, ((x / 9 + y / 7 + p) % 2) * 200);
        host.options.realWindow = true;
        host.options.watchDialogs = true;
    }
    bool AnyOutputRequested() const {
        for (const AdvanceCall& call : host.recording.advances)
            if (call.outRect.right > call.outRect.left && call.outRect.bottom > call.outRect.top) return true;
        return false;
    }
    Host host;
};

TEST_F(SarnwickDialogRuns, AScriptedRunNeverShowsTheDialog) {
    struct Case {
        const char* name;
        bool parameters;
        int16_t playInfo;
    };
    for (const Case& c : {Case{"replayed after Parameters", true, kPlayDialogDontDisplay},
                          Case{"replayed silently", true, kPlayDialogSilent},
                          Case{"no Parameters call", false, kPlayDialogDontDisplay}}) {
        SCOPED_TRACE(c.name);
        host.options.callParameters = c.parameters;
        host.options.playInfo = c.playInfo;
        host.inputDescriptor = Descriptor{EnumeratedItem(FourCC("EDky"), FourCC("EDty"), FourCC("ED02"))};
        const Document source = host.document;
        EXPECT_EQ(RunFilter(host).result, 0);
        EXPECT_TRUE(host.recording.dialogs.empty()) << host.recording.dialogs.front().title;
        EXPECT_NE(host.document.pixels, source.pixels);
    }
}

// Natively no window system can show a dialog; under wine the host hands over a window that is gone.
TEST_F(SarnwickDialogRuns, ADialogThatCannotOpenEndsTheRunWithAnError) {
    host.options.callParameters = true;
    host.options.playInfo = kPlayDialogDisplay;
    host.options.staleWindow = true;
    host.inputDescriptor = Descriptor{};
    const Document source = host.document;
    const RunResult run = RunFilter(host);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.failedSelector, kSelectorStart);
    EXPECT_EQ(host.document.pixels, source.pixels);
    EXPECT_FALSE(AnyOutputRequested());
    EXPECT_TRUE(host.recording.dialogs.empty());
    EXPECT_EQ(LiveBufferCount(host), 0);
    EXPECT_EQ(StrayHandleCount(host), 0);
}

}  // namespace
}  // namespace qf::host
