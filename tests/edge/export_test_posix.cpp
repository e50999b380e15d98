// Sarnwick's exports through the test host: the export commands run where the dialog would, as its buttons
// run them, and a test stands in for the user at the progress window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialog/export_commands.h"
#include "dialog/progress_window.h"
#include "presets/jpeg_streams.h"
#include "presets/psd_writer.h"
#include "tests/exports/psd_reading.h"
#include "tests/exports/sarnwick_run.h"

namespace qf {
namespace {

// A folder of the test's own, named by the test and the process, so that test programs running side by side
// never share one.
struct SarnwickExport : ::testing::Test {
    test::SarnwickRun sarnwick;
    host::Host& host = sarnwick.host;
    std::filesystem::path folder;

    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("qf export " + std::to_string(getpid()) + " " +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(std::filesystem::create_directories(folder));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string PathOf(const char* name) const { return (folder / name).string(); }
    FileSpec In(const char* name) const {
        FileSpec spec = {};
        StrCopy(spec.path, PathOf(name).c_str(), kPathCapacity);
        return spec;
    }
    FileSpec MakeFile(const char* name, const char* bytes) const {
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
        return In(name);
    }
    static int64_t SizeOf(const FileSpec& spec) {
        std::error_code error;
        const auto size = std::filesystem::file_size(spec.path, error);
        return error ? -1 : int64_t(size);
    }

    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(SarnwickExport, ThePsdHoldsTheRenderedImageAtFullSizeWhateverTheZoom) {
    for (int32_t depth : {8, 16}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        host.document = test::EdgePicture(300, 200, depth);
        const std::string path = PathOf(depth == 8 ? "eight.psd" : "sixteen.psd");
        ResultCode exported = -1;
        bool viewBack = false;
        const host::RunResult run = sarnwick.Run([&](FilterGlobals* g) {
            test::ZoomPreview(g, 3);
            const Rect16 input = g->host->inRect;
            exported = ExportToPath(g, nullptr, path.c_str(), kExportPsd);
            viewBack = Result(g) == kResultOk && Word(g, kWordSamplingFactor) == 3 &&
                       Word(g, kWordOutputTarget) == kTargetPreview && std::memcmp(&input, &g->host->inRect, 8) == 0 &&
                       g->work->captureImage == nullptr && !HasPixels(&g->work->exportImage);
        });
        ASSERT_EQ(run.result, 0);
        EXPECT_EQ(exported, kResultOk);
        EXPECT_TRUE(viewBack) << "the dialog's zoomed preview request, target and result are as they were";
        EXPECT_EQ(host::LiveBufferCount(host), 0);

        // The file against the image the run rendered with the same settings.
        test::PsdContents psd;
        ASSERT_TRUE(test::ReadPsd(path, &psd));
        EXPECT_EQ(psd.width, 300);
        EXPECT_EQ(psd.height, 200);
        EXPECT_EQ(psd.depth, depth);
        EXPECT_EQ(psd.channels, depth == 16 ? 4 : 3);
        EXPECT_EQ(psd.layerName, "layer 1");
        ASSERT_EQ(psd.channelIds, (std::vector<int16_t>{-1, 0, 1, 2}));
        int64_t transparent = -1;
        EXPECT_EQ(test::LayerDifferences(psd, host.document, &transparent), 0);
        EXPECT_EQ(transparent, 0);
    }
}

TEST_F(SarnwickExport, AStopAtTheProgressWindowLeavesTheEarlierFileAndTheRunGoesOn) {
    host.document = test::EdgePicture(700, 600, 8);  // several tiles, so the stop arrives between two
    const FileSpec earlier = MakeFile("result.psd", "earlier");
    int32_t answered = 0, answeredAfterStop = 0;
    SetProgressStandIn([&](FilterGlobals*) {
        if (++answered == 2) CloseProgressWindow();
        if (ProgressWindowText() == std::string("Cancelling...")) ++answeredAfterStop;
    });
    ResultCode exported = -1;
    const host::Document source = host.document;
    const host::RunResult run =
        sarnwick.Run([&](FilterGlobals* g) { exported = ExportToPath(g, nullptr, earlier.path, kExportPsd); });
    EXPECT_EQ(exported, kResultExportStopped);
    EXPECT_LE(answeredAfterStop, 1) << "the render stops at the next tile";
    EXPECT_EQ(SizeOf(earlier), 7);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"result.psd"}) << "no temporary file is left";
    EXPECT_EQ(run.result, 0);
    EXPECT_NE(host.document.pixels, source.pixels) << "OK still renders the image";
    EXPECT_EQ(host::LiveBufferCount(host), 0);
}

TEST_F(SarnwickExport, FailuresAreTheExportsAndLeaveTheEarlierFile) {
    struct Case {
        const char* what;
        int32_t width;
        const char* target;
        int32_t abortAtPoll;
        ResultCode expected;
        bool rendered;
    } cases[] = {
        {"wider than the format holds", 30001, "wide.psd", 0, kResultExportTooLarge, false},
        {"a folder that does not exist", 40, "missing/result.psd", 0, kResultFileNotOpened, true},
        {"the host aborts", 700, "result.psd", 3, kResultExportStopped, true},
    };
    const FileSpec earlier = MakeFile("result.psd", "earlier");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.document = test::EdgePicture(c.width, 2 + (c.width < 1000 ? 300 : 0), 8);
        host.options.abortAtPoll = 0;
        int32_t progress = 0;
        SetProgressStandIn([&](FilterGlobals*) { ++progress; });
        ResultCode exported = -1, runResultAfter = -1;
        const host::RunResult run = sarnwick.Run([&](FilterGlobals* g) {
            host.options.abortAtPoll = c.abortAtPoll == 0 ? 0 : host.recording.abortPolls + c.abortAtPoll;
            exported = ExportToPath(g, nullptr, PathOf(c.target).c_str(), kExportPsd);
            runResultAfter = Result(g);
            host.options.abortAtPoll = 0;
        });
        EXPECT_EQ(exported, c.expected);
        EXPECT_EQ(progress > 0, c.rendered);
        EXPECT_EQ(runResultAfter, kResultOk);
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(SizeOf(earlier), 7);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"result.psd"});
    }
}

TEST_F(SarnwickExport, ASecondExportWhileOneRunsStartsNothing) {
    host.document = test::EdgePicture(120, 80, 8);
    ResultCode nested = -1;
    bool nestedStopped = true;
    SetProgressStandIn([&](FilterGlobals* g) {
        if (nested != -1) return;
        const FileSpec other = In("other.psd");
        nested = RunExportProgress(g, &other, kExportPsd, &nestedStopped);
    });
    ResultCode exported = -1;
    sarnwick.Run([&](FilterGlobals* g) { exported = ExportToPath(g, nullptr, PathOf("first.psd").c_str(), kExportPsd); });
    EXPECT_EQ(exported, kResultOk);
    EXPECT_EQ(nested, kResultExportStopped);
    EXPECT_FALSE(nestedStopped);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"first.psd"});
}

TEST_F(SarnwickExport, TheJpegExportIsAPictureOfTheWholeImage) {
    host.document = test::EdgePicture(260, 170, 16);
    ResultCode exported = -1;
    sarnwick.Run([&](FilterGlobals* g) {
        test::ZoomPreview(g, 2);
        exported = ExportToPath(g, nullptr, PathOf("result.jpg").c_str(), kExportJpeg);
    });
    EXPECT_EQ(exported, kResultOk);
    const FileSpec jpeg = In("result.jpg");
    int32_t width = 0, height = 0, components = 0;
    EXPECT_EQ(ReadJpegFileDimensions(&jpeg, &width, &height, &components), kResultOk);
    EXPECT_EQ(width, 260);
    EXPECT_EQ(height, 170);
    EXPECT_EQ(components, 3);
}

}  // namespace
}  // namespace qf
