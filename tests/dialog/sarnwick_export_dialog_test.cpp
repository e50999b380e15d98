// The export commands pressed in Sarnwick's dialog (and in Drellmoor's, Quentrel's and Lussomer's) under
// wine, as a user presses them: the save dialog answered, the progress window watched or stopped, the alerts
// read, and the files read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/dialog_script.h"
#include "host/host.h"
#include "plugin_list.h"
#include "tests/exports/edge_picture.h"
#include "tests/exports/psd_checks.h"

namespace qf::host {
namespace {

namespace fs = std::filesystem;

class SarnwickExports : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PlatformHasDialogs()) GTEST_SKIP() << "no display";
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, std::string(QF_PLUGIN_DIR) + "/Sarnwick.8bf", &error)) << error;
        host.options.realWindow = true;
        host.options.callParameters = true;
        host.options.playInfo = kPlayDialogDisplay;
        host.inputDescriptor = Descriptor{};
        folder = fs::path(::testing::TempDir()) /
                 (std::string("qf exports ") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
    }
    void TearDown() override {
        std::error_code ignored;
        if (!folder.empty()) fs::remove_all(folder, ignored);
    }

    // Runs the filter with the script in its dialog; false with the reports when the script did not complete.
    RunResult RunScript(const std::string& text) {
        DialogScript script;
        std::string error;
        EXPECT_TRUE(ParseDialogScript(text, &script, &error)) << error;
        reports.clear();
        failed = false;
        host.options.dialogDriver = DialogScriptDriver(
            script, [this](const std::string& report) { reports += report + "\n"; }, &failed);
        return RunFilter(host);
    }

    std::string In(const char* name) const { return (folder / name).string(); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    Host host;
    fs::path folder;
    std::string reports;
    bool failed = false;
};

TEST_F(SarnwickExports, ThePsdButtonWritesTheRenderedImage) {
    // Every plug-in through its own dialog: the edge filter's flat store and the emboss, pattern and colour-wave
    // filters' tiled stores; Quentrel with its 5-fold symmetry picked in the list, which the export must leave
    // as it is.
    std::vector<std::string> written;
    const fs::path current = fs::current_path();
    for (const PluginListing& listing : kPluginList) {
        const std::string plugin(listing.name);
        const std::string before = plugin == "Quentrel" ? "pick 77 4; " : "";
        ClosePlugin(host);
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, std::string(QF_PLUGIN_DIR) + "/" + plugin + ".8bf", &error)) << error;
        for (int32_t depth : {8, 16}) {
            SCOPED_TRACE(plugin + " at depth " + std::to_string(depth));
            host.document = test::EdgePicture(600, 400, depth);
            written.push_back(plugin + std::to_string(depth) + ".psd");
            const std::string path = In(written.back().c_str());
            const RunResult run = RunScript(before + "click 117; file " + path + "; wait; ok");
            EXPECT_FALSE(failed) << reports;
            ASSERT_EQ(run.result, 0);
            test::ExpectPsdHoldsImage(path, host.document);
            if (plugin == "Quentrel") {
                ASSERT_TRUE(host.recordedDescriptor.has_value());
                const DescriptorItem* symmetry = FindItem(*host.recordedDescriptor, FourCC("SYky"));
                ASSERT_NE(symmetry, nullptr);
                EXPECT_EQ(symmetry->enumValue, FourCC("SY04"));
            }
        }
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(Names(), written);
    EXPECT_EQ(fs::current_path(), current) << "the save dialog left the host in the folder it browsed to";
}

TEST_F(SarnwickExports, AStopFromTheProgressWindowLeavesTheEarlierFile) {
    host.document = test::EdgePicture(3000, 2000, 8);  // long enough an export to be stopped while it renders
    const std::string path = In("result.psd");
    std::ofstream(path, std::ios::binary) << "earlier";
    const Document source = host.document;
    const RunResult run = RunScript("click 117; file " + path + "; stop; alert The export was stopped; ok");
    EXPECT_FALSE(failed) << reports;
    EXPECT_EQ(run.result, 0);
    EXPECT_NE(host.document.pixels, source.pixels) << "OK still renders the image";
    EXPECT_EQ(fs::file_size(path), 7u);
    EXPECT_EQ(Names(), std::vector<std::string>{"result.psd"}) << "no temporary file is left";
}

TEST_F(SarnwickExports, AFailedExportSaysWhyAndLeavesTheEarlierFile) {
    // A file another program holds open without sharing cannot be replaced: the export is written, then
    // refused at its last step.
    host.document = test::EdgePicture(200, 150, 8);
    const std::string path = In("held.psd");
    std::ofstream(path, std::ios::binary) << "earlier";
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const RunResult run = RunScript("click 117; file " + path + "; alert could not be written completely; ok");
    CloseHandle(held);
    EXPECT_FALSE(failed) << reports;
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(fs::file_size(path), 7u);
    EXPECT_EQ(Names(), std::vector<std::string>{"held.psd"});
}

TEST_F(SarnwickExports, ThePageCommandsWriteTheirPagesAndTheResaveRefreshesMarkedPresets) {
    host.document = test::EdgePicture(300, 200, 8);
    fs::create_directories(folder / "presets");
    const std::string presets = In("presets") + "\\";
    // Two presets saved through the dialog's save button, a page of them, the memory dots' page, then the
    // re-save of the folder, whose marked preset takes its new extension. The host's current folder, which it
    // may resolve its own paths against, is the same after every one of these file dialogs.
    const fs::path current = fs::current_path();
    const RunResult run = RunScript("pick 33 1; click 9; file " + presets + "blurry.q4t; pick 33 9; click 9; file " +
                                    presets + "racetrack q9q.q4t; click 150; file " + presets + "blurry.q4t; file " +
                                    In("page") + "; wait; rclick 119; file " + In("dots.html") +
                                    "; wait; ctrlclick 119; file " + presets + "blurry.q4t; wait; ok");
    EXPECT_FALSE(failed) << reports;
    EXPECT_EQ(run.result, 0);
    const std::vector<std::string> names = Names();
    EXPECT_EQ(names, (std::vector<std::string>{"dots.html", "page.html", "presets", "web_images"}));
    for (const char* picture : {"blurry.jpg", "racetrack q9q.jpg", "dot 1.jpg", "top.gif"})
        EXPECT_TRUE(fs::exists(folder / "web_images" / picture)) << picture;
    EXPECT_TRUE(fs::exists(folder / "presets" / "racetrack q9q.q5q"));
    EXPECT_FALSE(fs::exists(folder / "presets" / "racetrack q9q.q4t"));
    EXPECT_TRUE(fs::exists(folder / "presets" / "blurry.q4t"));
    EXPECT_EQ(fs::current_path(), current) << "a file dialog left the host in the folder it browsed to";
}

}  // namespace
}  // namespace qf::host
