// The small windows without a window system: nothing can open, and an export runs under a progress
// window that only keeps its texts.
#include <gtest/gtest.h>

#include <string>

#include "dialog/alerts.h"
#include "dialog/file_dialogs.h"
#include "dialog/progress_window.h"
#include "tests/unit/shell_test_support.h"

namespace qf {
namespace {

TEST(AlertText, NoAlertOpensWithoutAWindowSystem) {
    EXPECT_EQ(RunAlert("REFUSAL2"), kAlertFailed);
}

struct ProgressProbe {
    static inline std::string seen[6];
    static inline uint8_t stopSeen = 99;
    static inline ResultCode nested = 0;

    static ResultCode Work(FilterGlobals* g) {
        seen[0] = ProgressWindowOpen() ? "open" : "closed";
        seen[1] = ProgressWindowText();
        stopSeen = g->work->exportRequest.stop;
        g->exportLayersDone = 0;
        SetProgressPercent(g, 50, 200, 1);
        seen[2] = ProgressWindowText();
        g->exportLayersDone = 1;
        SetProgressPercent(g, 50, 200, 2);
        seen[3] = ProgressWindowText();
        ShowProgressCancelling(g);
        seen[4] = ProgressWindowText();
        SetProgressPercent(g, 199, 200, 2);  // a stopping export keeps saying so
        seen[5] = ProgressWindowText();
        nested = RunProgressWindow(g, [](FilterGlobals*) -> ResultCode { return 42; });
        return kResultWriteError;
    }
};

TEST(ExportProgress, TheWindowRunsTheExportShowsItsProgressAndStops) {
    test::ShellFixture f;
    f.work->exportRequest.stop = 1;  // left over from an earlier export
    const ResultCode result = RunProgressWindow(&f.globals, ProgressProbe::Work);
    EXPECT_EQ(result, kResultWriteError);  // the export's own result comes back
    EXPECT_EQ(ProgressProbe::seen[0], "open");
    EXPECT_EQ(ProgressProbe::seen[1], "0%");
    EXPECT_EQ(ProgressProbe::stopSeen, 0);
    EXPECT_EQ(ProgressProbe::seen[2], "25%");
    EXPECT_EQ(ProgressProbe::seen[3], "62%");
    EXPECT_EQ(ProgressProbe::seen[4], "Cancelling...");
    EXPECT_EQ(ProgressProbe::seen[5], "Cancelling...");
    EXPECT_EQ(ProgressProbe::nested, kResultCannotRun);  // one export at a time
    EXPECT_EQ(f.work->exportRequest.stop, 1);
    EXPECT_FALSE(ProgressWindowOpen());

    // Closed: updates and the stop request change nothing.
    f.work->exportRequest.stop = 0;
    SetProgressPercent(&f.globals, 1, 2, 1);
    ShowProgressCancelling(&f.globals);
    EXPECT_EQ(f.work->exportRequest.stop, 0);
    EXPECT_EQ(RunProgressWindow(&f.globals, nullptr), kResultCannotRun);
}

TEST(FileDialogs, WithoutAWindowSystemNothingIsChosenAndTheFailureIsReported) {
    char path[kPathCapacity] = "C:\\old.q4t", folder[kPathCapacity] = "C:\\presets\\";
    ResultCode failure = 0;
    EXPECT_FALSE(AskOpenFileName(path, nullptr, folder, kFileTypeSettings, "Open a settings file", nullptr, nullptr,
                                 &failure));
    EXPECT_STREQ(path, "");
    EXPECT_STREQ(folder, "C:\\presets\\");
    EXPECT_NE(failure, 0);

    // A busy file dialog refuses at once, without counting as a failure.
    SetFileDialogBusy(true);
    failure = 0;
    EXPECT_FALSE(AskSaveFileName(path, nullptr, folder, kFileTypePsd, "Save a PSD file", nullptr, &failure));
    EXPECT_EQ(failure, 0);
    SetFileDialogBusy(false);
}

}  // namespace
}  // namespace qf
