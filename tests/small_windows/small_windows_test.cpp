// The small windows as a user meets them: each opened through its function from a plug-in's resources,
// answered from a second thread with window messages, its result checked; the about box, an alert, the
// progress window and the open dialog with its preview are photographed into the build tree.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dialog/alerts.h"
#include "dialog/dialog_calls_win32.h"
#include "dialog/file_dialogs.h"
#include "dialog/progress_window.h"
#include "dialog/small_windows.h"
#include "filters/edge/edge_parameters.h"
#include "ground/filter_definition.h"
#include "ground/parameters.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/image_buffer.h"
#include "image/run_images.h"
#include "platform/platform.h"
#include "plugin_list.h"
#include "presets/export_files.h"
#include "presets/jpeg_streams.h"
#include "presets/psd_writer.h"
#include "presets/settings_words.h"
#include "run/dispatch.h"
#include "run/row_render.h"
#include "tests/unit/shell_test_support.h"
#include "tests/unit/test_plugin.h"
#include "tiled/tiled_store.h"

namespace qf {
namespace {

// The bound on every wait for a dialog to open or go; polled in 20 ms steps, that is up to 1000
// looks.
constexpr DWORD kWaitMs = 20000;

// A settings file of the plug-in's table whose thumbnail block holds a little landscape in the given colour,
// width x height pixels: sky, a sun and hills.
bool WriteLandscapeSettings(const std::string& path, int32_t r, int32_t gr, int32_t b, int32_t width,
                            int32_t height) {
    // The settings words written below come from this fixture's globals as SetFilterDefaults
    // leaves them.
    test::ShellFixture f;
    SetFilterDefaults(&f.globals);
    ImageBuffer picture{};
    InitImageBuffer(&picture, nullptr, nullptr);
    // On failure nothing is written and no file is opened.
    if (!CreateImageBuffer(&picture, width, height, kPixelRGBA8, 0, false)) return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // v runs from 0 on the top row to 1 on the bottom; sun is the distance from the point
            // (84, 46), and pixels within 16 of it take the sun's colour.
            const float v = float(y) / float(height - 1), sun = std::hypot(float(x) - 84.0f, float(y) - 46.0f);
            // The sky darkens the given colour toward fixed values by row: on Dusk's bottom row
            // red is 232 * 0.45 + 90, about 194.
            float cr = float(r) * (1.0f - 0.55f * v) + 90.0f * v, cg = float(gr) * (1.0f - 0.45f * v) + 70.0f * v,
                  cb = float(b) * (1.0f - 0.3f * v) + 60.0f * v;
            if (sun < 16.0f) cr = 255, cg = 236, cb = 180;
            // The hill line waves 10 pixels either side of 69% of the height; for Dusk's 96 rows
            // that is about row 66.
            const float hill = 0.69f * float(height) + 10.0f * std::sin(float(x) / 14.0f);
            // Checked after the sun, so hills cover any part of the sun below the line.
            if (float(y) > hill) cr = 40 + 0.3f * float(r), cg = 70 + 0.2f * float(gr), cb = 45;
            // fmin keeps each channel at most 255 before it becomes an integer.
            SetPixelRGBA8(x, y, &picture, 0, int32_t(std::fmin(cr, 255.0f)), int32_t(std::fmin(cg, 255.0f)),
                          int32_t(std::fmin(cb, 255.0f)), 255);
        }
    FileSpec spec{};
    // The path must fit spec.path.
    std::strcpy(spec.path, path.c_str());
    FileHandle file = platform::kNoFile;
    bool written = OpenFileSpec(&spec, &file, 1) == kResultOk;
    // The && chain writes the picture stream only after the settings words succeed, and reports
    // failure from any step.
    written = written && WriteSettingsWords(&f.globals, file, *ThisPlugin().parameters) == kResultOk &&
              WriteJpegStream(&picture, file, true, 80, 0, nullptr, nullptr, nullptr) == kResultOk;
    // Closed whenever it was opened, even when a write failed.
    if (file != platform::kNoFile) platform::CloseFile(file);
    FreeImageBuffer(&picture);
    return written;
}

// Carries the wanted title into the enumeration callback and the found window out of it.
struct FoundDialog {
    const char* title;
    HWND window;
};

BOOL CALLBACK VisitWindow(HWND w, LPARAM context) {
    auto* found = reinterpret_cast<FoundDialog*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    char cls[32] = {}, text[256] = {};
    GetClassNameA(w, cls, sizeof cls);
    // Only visible standard dialog-class windows of this process are considered, so windows of
    // other programs with the same title are skipped.
    if (process != GetCurrentProcessId() || !IsWindowVisible(w) || std::strcmp(cls, "#32770") != 0) return TRUE;
    if (GetWindowTextA(w, text, sizeof text) > 0 && std::strcmp(text, found->title) == 0) {
        found->window = w;
        // Returning FALSE stops EnumWindows at the first match.
        return FALSE;
    }
    return TRUE;
}

HWND FindDialog(const char* title) {
    FoundDialog found = {title, nullptr};
    EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// Returns null after about kWaitMs with no match, so each answering thread gives up rather than
// loop forever.
HWND WaitForDialog(const char* title) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 20) {
        if (HWND w = FindDialog(title)) return w;
        Sleep(20);
    }
    return nullptr;
}

bool WaitUntilGone(HWND w) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 20) {
        if (!IsWindow(w)) return true;
        Sleep(20);
    }
    return false;
}

// The text of an item, read through the window's own thread: the read only returns while that thread
// answers its messages.
bool ItemText(HWND dialog, int id, std::string* out) {
    char text[512] = {};
    DWORD_PTR copied = 0;
    // SMTO_ABORTIFHUNG with 2000 ms makes the read fail, leaving *out unchanged, when the window's
    // thread is hung or does not answer in time, such as after the window has gone.
    if (!SendMessageTimeoutA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, LPARAM(text), SMTO_ABORTIFHUNG, 2000,
                             &copied))
        return false;
    *out = text;
    return true;
}

// Posted rather than sent, so the answering thread does not wait for the dialog's handler; the
// dialog sees the same WM_COMMAND a button press sends.
void Click(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dialog, id))); }

// Photographs a window from the screen into build/win64/screenshots/<name>.png.
bool Screenshot(HWND w, const char* name) {
    Sleep(400);  // let it finish painting
    host::CapturedImage picture;
    if (!host::CaptureWindow(w, &picture, true)) return false;
    host::Document doc = host::MakeDocument(picture.width, picture.height, 3, 8);
    doc.pixels = picture.rgb;
    // The result is ignored: once the folder exists the call fails and the write below goes ahead.
    CreateDirectoryA(QF_SCREENSHOT_DIR, nullptr);
    std::string error;
    return host::WriteImageFile(std::string(QF_SCREENSHOT_DIR) + "/" + name + ".png", doc, &error);
}

// Answers a window from a second thread while the test's thread runs it modally.
class Answerer {
public:
    // The answering thread starts at once, before the test's thread opens the window modally.
    explicit Answerer(std::function<void()> answer) : thread_(std::move(answer)) {}
    // Joining in the destructor keeps the thread's references valid when an assertion leaves the
    // test early.
    ~Answerer() { Finish(); }
    // Waits for the answering thread; the test's checks come after.
    void Finish() {
        // The joinable test lets Finish be called explicitly and again by the destructor.
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

// A stand-in for the main dialog, which owns the nested windows.
struct OwnerWindow {
    HWND window = CreateWindowExA(0, "STATIC", "Main dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 80, 60, 900, 640,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ~OwnerWindow() { DestroyWindow(window); }
};

// Loads a plug-in and points the dialog layer at its resources.
struct PluginResources {
    HMODULE module;
    // Loads <name>.8bf from the current folder; the module may be null, which tests check, and the
    // dialog layer is pointed at it either way.
    explicit PluginResources(const char* name = "Sarnwick") {
        module = LoadLibraryA((std::string(".\\") + name + ".8bf").c_str());
        SetDialogResourceModule(module);
    }
    ~PluginResources() {
        // The dialog layer is pointed away before the module is freed, so it never holds a freed
        // module.
        SetDialogResourceModule(nullptr);
        if (module) FreeLibrary(module);
    }
};

TEST(Alerts, EachAlertShowsItsTextAndEndsWithItsButton) {
    PluginResources plugin;
    ASSERT_NE(plugin.module, nullptr);
    struct Case {
        const char* name;
        const char* caption;
        const char* text;
    } cases[] = {
        {"REFUSAL2", "Plug-in error",
         "The filter cannot run because your paint program does not support enough of the Photoshop 3.0 plug-in "
         "standard."},
        {"REFUSAL1", "Plug-in error", "The filter cannot run."},
        {"NOT_ENOUGH_MEMORY", "Not Enough Memory",
         "The filter cannot run because it can't get enough RAM (memory). Try re-selecting the image."},
        {"SETTINGS_FILE", "Settings file", "mine.q4t: This settings file is damaged and was not loaded."},
        {"EXPORT_PROBLEM", "Export", ExportProblemText(kResultExportTooLarge)},  // the longest
    };
    for (const Case& c : cases) {
        // The settings-file and export alerts say what their marker is given; the others hold no marker.
        SetAlertStrings(c.text, "", "", "");
        std::string text;
        bool shot = false;
        Answerer answer([&] {
            HWND w = WaitForDialog(c.caption);
            if (w == nullptr) return;
            // Item 99 holds the alert's text.
            ItemText(w, 99, &text);
            shot = Screenshot(w, (std::string("alert_") + c.name).c_str());
            Click(w, IDOK);  // the "Cancel" button, id 1
        });
        // Blocks while the answering thread reads, photographs and clicks.
        EXPECT_EQ(RunAlert(c.name), IDOK) << c.name;
        // Joined before the checks, since text and shot are written by the other thread.
        answer.Finish();
        EXPECT_EQ(text, c.text) << c.name;
        EXPECT_TRUE(shot) << c.name;
    }
    // Cleared so later tests start without markers.
    SetAlertStrings("", "", "", "");
}

// No Answerer runs here: both alerts must fail without opening a window.
TEST(Alerts, AMissingTemplateShowsNothingAndIsAnError) {
    PluginResources plugin;
    EXPECT_EQ(RunAlert("REFUSAL3"), kAlertFailed);
    EXPECT_EQ(RunAlert("REFUSALLAYERMASKS"), kAlertFailed);
    ShowRefusal3();  // returns at once
}

TEST(Alerts, MarkersInTheItemsAreExpandedWhenTheAlertOpens) {
    SetDialogResourceModule(GetModuleHandleA(nullptr));  // this program's own test alert
    SetAlertStrings("Dusk.q4t", "", "", "");
    std::string first, second;
    Answerer answer([&] {
        HWND w = WaitForDialog("Test alert");
        if (w == nullptr) return;
        ItemText(w, 99, &first);
        ItemText(w, 100, &second);
        // RunAlert returns the id of the button pressed, here 7.
        Click(w, 7);
    });
    EXPECT_EQ(RunAlert("TEST_ALERT"), 7);
    answer.Finish();
    EXPECT_EQ(first, "Cannot open Dusk.q4t because ^1 is locked.");
    EXPECT_EQ(second, "^Dusk.q4t and ^4");
    SetAlertStrings("", "", "", "");
    SetDialogResourceModule(nullptr);
}

// A row render whose memory cannot be had (its work images, here) ends Start with -108 and says why with the
// out-of-memory alert, and nothing of the run is left.
TEST(Alerts, ARowRenderWithoutMemoryShowsTheOutOfMemoryAlert) {
    // The shared test plug-in is changed for this run and put back below.
    PluginResources resources("Drellmoor");
    ASSERT_NE(resources.module, nullptr);
    PluginConfiguration& plugin = test::MutableTestPlugin();
    FilterRender& render = test::MutableTestRender();
    const PluginConfiguration saved = plugin;
    const FilterRender savedRender = render;
    // Every hook is null except the last, which always returns null, so each request for a work
    // image fails.
    static const RowRenderer kRowsWithoutMemory = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   [](void*, int32_t, int32_t, int32_t) -> ImageBuffer* {
                                                       return nullptr;
                                                   }};
    plugin.parameters = nullptr;
    render = {.rows = &kRowsWithoutMemory, .runRecord = {16}};
    host::Host h;
    host::UseEntryPoint(h, DispatchSelector);
    h.document = host::MakeDocument(40, 30, 3, 8);
    // The alert is checked through the host's recording below; no Answerer runs here.
    h.options.watchDialogs = true;
    const host::RunResult run = host::RunFilter(h);
    host::ClosePlugin(h);
    // Restored before the first ASSERT, so a failing assertion cannot leave the changed plug-in to
    // later tests.
    plugin = saved;
    render = savedRender;
    EXPECT_EQ(run.result, -108);
    EXPECT_EQ(run.failedSelector, kSelectorStart);
    ASSERT_EQ(h.recording.dialogs.size(), 1u);
    EXPECT_EQ(h.recording.dialogs[0].title, "Not Enough Memory");
    // Nothing of the run is left: no live buffers and no stray handles after the failed Start.
    EXPECT_EQ(host::LiveBufferCount(h), 0);
    EXPECT_EQ(host::StrayHandleCount(h), 0);
}

TEST(AboutBox, OpensOverItsOwnerOnceAndClosesWithOk) {
    // Every listed plug-in's own about box is opened and photographed in turn.
    for (const PluginListing& listing : kPluginList) {
        const std::string name(listing.name);
        PluginResources plugin(name.c_str());
        ASSERT_NE(plugin.module, nullptr) << name;
        OwnerWindow owner;
        bool ownerEnabled = true, open = false, shot = false;
        Answerer answer([&] {
            HWND w = WaitForDialog("About");
            if (w == nullptr) return;
            // Read while the box is open: a disabled owner shows that the box runs modally over
            // it.
            ownerEnabled = IsWindowEnabled(owner.window) != FALSE;
            open = AboutBoxOpen();
            shot = Screenshot(w, (std::string("about_") + name).c_str());
            Click(w, IDOK);
        });
        ShowAboutBox(owner.window);
        answer.Finish();
        EXPECT_FALSE(ownerEnabled) << name;
        EXPECT_TRUE(open) << name;
        EXPECT_TRUE(shot) << name;
        // After the box closes, no about box is open and the owner is enabled again.
        EXPECT_FALSE(AboutBoxOpen()) << name;
        EXPECT_TRUE(IsWindowEnabled(owner.window)) << name;
    }
}

TEST(AboutBox, WithoutOwnerItClosesFromItsCloseBox) {
    PluginResources plugin;
    bool seen = false;
    Answerer answer([&] {
        HWND w = WaitForDialog("About");
        seen = w != nullptr;
        // Closed by WM_CLOSE, as from the close box, since no owner was given.
        if (w) PostMessageA(w, WM_CLOSE, 0, 0);
    });
    ShowAboutBox();
    answer.Finish();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(AboutBoxOpen());
}

TEST(InfoBox, OpensOverTheMainDialogAndCloses) {
    PluginResources plugin("Quentrel");
    OwnerWindow owner;
    bool ownerEnabled = true, shot = false;
    std::string tip;
    Answerer answer([&] {
        HWND w = WaitForDialog("Info");
        if (w == nullptr) return;
        ownerEnabled = IsWindowEnabled(owner.window) != FALSE;
        // Item 114 holds the tip text, which must mention Undo.
        ItemText(w, 114, &tip);
        shot = Screenshot(w, "info_Quentrel");
        Click(w, IDOK);
    });
    ShowInfoBox(owner.window);
    answer.Finish();
    EXPECT_FALSE(ownerEnabled);
    EXPECT_NE(tip.find("Undo"), std::string::npos);
    EXPECT_TRUE(shot);
    EXPECT_FALSE(InfoBoxOpen());
}

TEST(SmallWindows, TheMainDialogsEndingClosesThem) {
    PluginResources plugin;
    OwnerWindow owner;
    bool seen = false;
    Answerer answer([&] {
        seen = WaitForDialog("Info") != nullptr;
        // Called from the answering thread while ShowInfoBox still runs on the test's thread,
        // which must then return.
        CloseSmallWindows();  // as the main dialog's OK or Cancel does
    });
    ShowInfoBox(owner.window);
    answer.Finish();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(InfoBoxOpen());
}

// An export of 400 steps of 5 ms that honours the stop byte.
struct SlowExport {
    // Written by the export and read by the answering thread, hence atomic; a finished run leaves
    // it at 400.
    static inline std::atomic<int> steps{0};
    static ResultCode Run(FilterGlobals* g) {
        // i runs 0 to 400 inclusive, about 2 s of steps; the stop byte is checked before each, so
        // a stop takes effect within one 5 ms step.
        for (int i = 0; i <= 400; ++i) {
            if (g->work->exportRequest.stop) return kResultCancelled;
            steps = i;
            SetProgressPercent(g, i, 400, 1);
            Sleep(5);
        }
        for (int i = 0; i < 15; ++i) {  // the file is written at 100%
            SetProgressPercent(g, 400, 400, 1);
            Sleep(10);
        }
        return kResultOk;
    }
};

TEST(ProgressWindow, RepaintsAnswersAndStopsWhileTheExportRuns) {
    PluginResources plugin;
    test::ShellFixture f;
    OwnerWindow owner;
    f.globals.dialogWindow = owner.window;
    f.globals.exportLayerCount = 1;
    SlowExport::steps = 0;
    std::string during, after;
    bool answered = false, ownerEnabled = true, shot = false, gone = false;
    Answerer answer([&] {
        HWND w = WaitForDialog("PSD file progress");
        if (w == nullptr) return;
        ownerEnabled = IsWindowEnabled(owner.window) != FALSE;
        // Wait for the export to be under way; every read goes through the window's thread.
        for (int tries = 0; tries < 500 && SlowExport::steps < 60; ++tries) Sleep(10);
        answered = ItemText(w, 2, &during);
        shot = Screenshot(w, "progress_window");
        // Posted to item 4; the pause after it gives the window time to react before its text is
        // read again.
        PostMessageA(GetDlgItem(w, 4), BM_CLICK, 0, 0);  // the stop button, pressed
        Sleep(100);
        ItemText(w, 2, &after);
        gone = WaitUntilGone(w);
    });
    const ResultCode result = RunProgressWindow(&f.globals, SlowExport::Run);
    answer.Finish();
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(answered);
    EXPECT_EQ(during.back(), '%');
    EXPECT_GE(std::atoi(during.c_str()), 10);
    EXPECT_TRUE(shot);
    EXPECT_EQ(result, kResultCancelled);
    EXPECT_EQ(f.work->exportRequest.stop, 1);
    EXPECT_LT(SlowExport::steps, 400);
    // after stays empty when the window had already gone and the read failed.
    EXPECT_TRUE(after.empty() || after == "Cancelling...") << after;
    EXPECT_TRUE(gone);
    EXPECT_FALSE(ProgressWindowOpen());
    EXPECT_TRUE(IsWindowEnabled(owner.window));
}

TEST(ProgressWindow, AFinishedExportClosesTheWindowWithItsResult) {
    PluginResources plugin;
    test::ShellFixture f;
    OwnerWindow owner;
    f.globals.dialogWindow = owner.window;
    SlowExport::steps = 0;
    std::string last;
    Answerer answer([&] {
        HWND w = WaitForDialog("PSD file progress");
        if (w == nullptr) return;
        // Keeps the last non-empty text until the window is destroyed.
        while (IsWindow(w)) {
            std::string t;
            if (ItemText(w, 2, &t) && !t.empty()) last = t;
            Sleep(20);
        }
    });
    EXPECT_EQ(RunProgressWindow(&f.globals, SlowExport::Run), kResultOk);
    answer.Finish();
    EXPECT_EQ(SlowExport::steps, 400);
    EXPECT_EQ(f.work->exportRequest.stop, 0);
    // atoi reads the number before the percent sign, so a final 100% gives 100.
    EXPECT_EQ(std::atoi(last.c_str()), 100) << last;
}

TEST(ProgressWindow, ClosingBeforeTheExportBeginsRunsNothing) {
    PluginResources plugin;
    test::ShellFixture f;
    // -1 marks that no step ran, since any step sets steps to 0 or more.
    SlowExport::steps = -1;
    Answerer answer([&] {
        if (HWND w = WaitForDialog("PSD file progress")) PostMessageA(w, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(RunProgressWindow(&f.globals, SlowExport::Run), kResultCancelled);
    answer.Finish();
    EXPECT_EQ(SlowExport::steps, -1);
    EXPECT_EQ(f.work->exportRequest.stop, 1);
}

TEST(ProgressWindow, TheMainDialogsEndingStopsTheExport) {
    PluginResources plugin;
    test::ShellFixture f;
    SlowExport::steps = 0;
    Answerer answer([&] {
        if (WaitForDialog("PSD file progress") == nullptr) return;
        // Waits up to 10 s for step 20 before ending the small windows, so the export is under
        // way.
        for (int tries = 0; tries < 2000 && SlowExport::steps < 20; ++tries) Sleep(5);
        CloseSmallWindows();
    });
    EXPECT_EQ(RunProgressWindow(&f.globals, SlowExport::Run), kResultCancelled);
    answer.Finish();
    EXPECT_LT(SlowExport::steps, 400);
    EXPECT_EQ(f.work->exportRequest.stop, 1);
}

TEST(ProgressWindow, WithoutItsTemplateTheExportIsNotRunAndFails) {
    // This program's own resources hold no progress template, so RunProgressWindow fails with
    // kResultCannotRun before any step.
    SetDialogResourceModule(GetModuleHandleA(nullptr));  // no progress template here
    test::ShellFixture f;
    SlowExport::steps = -1;
    EXPECT_EQ(RunProgressWindow(&f.globals, SlowExport::Run), kResultCannotRun);
    EXPECT_EQ(SlowExport::steps, -1);
    SetDialogResourceModule(nullptr);
}

// A folder of settings files for the open dialog.
struct PresetFolder {
    std::string path;
    // The folder is named by process id under the temporary folder; Dusk is 128 x 96 and Forest
    // 128 x 128, so a preview's size tells which file was read.
    PresetFolder() {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        path = std::string(temp) + "qf presets " + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(path.c_str(), nullptr);
        WriteLandscapeSettings(path + "Dusk.q4t", 232, 120, 80, 128, 96);
        WriteLandscapeSettings(path + "Forest.q4t", 90, 170, 120, 128, 128);
        // A file that is no settings file, next to the two that are.
        Write("notes.txt", {'n'});
    }
    ~PresetFolder() {
        // Every name a test here may leave is removed first, since RemoveDirectoryA removes only
        // an empty folder.
        for (const char* name : {"Dusk.q4t", "Forest.q4t", "notes.txt", "result.psd"}) DeleteFileA((path + name).c_str());
        RemoveDirectoryA(path.c_str());
    }
    void Write(const char* name, std::vector<uint8_t> bytes) {
        std::FILE* f = std::fopen((path + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

// Returns the first descendant of exactly that class, or null; the lambda captures nothing, so it
// converts to the callback type.
HWND FindChildOfClass(HWND parent, const char* wanted) {
    struct Search {
        const char* wanted;
        HWND found;
    } search = {wanted, nullptr};
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            char cls[64] = {};
            GetClassNameA(w, cls, sizeof cls);
            if (std::strcmp(cls, s->wanted) != 0) return TRUE;
            s->found = w;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(OpenDialog, PreviewsTheSelectedSettingsFileAndReturnsIt) {
    PluginResources plugin;
    test::ShellFixture f;
    // The thumbnail buffer, 128 x 128, is made before the dialog opens.
    InitImageBuffer(&ImagesOf(&f.globals)->settingsThumbnail, f.host.bufferProcs, nullptr);
    ASSERT_TRUE(CreateImageBuffer(&ImagesOf(&f.globals)->settingsThumbnail, 128, 128, kPixelRGBA8, 0, false));
    OwnerWindow owner;
    PresetFolder presets;
    // The path starts with text so that its replacement by the chosen file shows below.
    char path[kPathCapacity] = "left over", name[kPathCapacity] = {}, folder[kPathCapacity] = {};
    std::strcpy(folder, presets.path.c_str());
    bool ownerEnabled = true, shot = false, pane = false, previewed = false;
    Answerer answer([&] {
        HWND w = WaitForDialog("Open a settings file");
        if (w == nullptr) return;
        ownerEnabled = IsWindowEnabled(owner.window) != FALSE;
        // Gives the dialog time to fill its file list before it is searched.
        Sleep(500);
        const HWND extension = FindChildOfClass(w, "#32770");
        pane = extension != nullptr && GetDlgItem(extension, 123) != nullptr;  // the preview pane
        if (HWND list = FindChildOfClass(w, "SysListView32")) {
            LVITEMA item = {};
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageA(list, LVM_SETITEMSTATE, 0, LPARAM(&item));  // the first file, Dusk.q4t
        }
        // Waits up to 2 s for the preview to set the thumbnail size.
        for (int tries = 0; tries < 100 && f.globals.thumbnailWidth == 0; ++tries) Sleep(20);
        // 128 x 96 is Dusk's size, not Forest's, so this proves the selected file was the one
        // previewed.
        previewed = f.globals.thumbnailWidth == 128 && f.globals.thumbnailHeight == 96;
        shot = Screenshot(w, "open_dialog_preview");
        Click(w, IDOK);
    });
    ResultCode failure = 0;
    const bool chosen =
        AskOpenFileName(path, name, folder, kFileTypeSettings, "Open a settings file", &f.globals, owner.window, &failure);
        answer.Finish();
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(pane);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(shot);
    ASSERT_TRUE(chosen) << failure;
    EXPECT_EQ(std::string(path), presets.path + "Dusk.q4t");
    EXPECT_STREQ(name, "Dusk.q4t");
    EXPECT_EQ(std::string(folder), presets.path);
    EXPECT_FALSE(FileDialogBusy());
}

TEST(OpenDialog, CancelReturnsNothingAndKeepsTheFolder) {
    PluginResources plugin;
    test::ShellFixture f;
    PresetFolder presets;
    OwnerWindow owner;
    char path[kPathCapacity] = "left over", folder[kPathCapacity] = {};
    std::strcpy(folder, presets.path.c_str());
    bool busyWhileOpen = false;
    Answerer answer([&] {
        if (HWND w = WaitForDialog("Choose any file in the source folder")) {
            busyWhileOpen = FileDialogBusy();
            Click(w, IDCANCEL);
        }
    });
    ResultCode failure = 0;
    EXPECT_FALSE(AskOpenFileName(path, nullptr, folder, kFileTypeAny, "Choose any file in the source folder", &f.globals,
                                 owner.window, &failure));
    answer.Finish();
    EXPECT_TRUE(busyWhileOpen);
    EXPECT_EQ(failure, 0);
    // A cancel empties the path, unlike the save dialog's cancel, and does not count as a failure.
    EXPECT_STREQ(path, "");
    EXPECT_EQ(std::string(folder), presets.path);
    EXPECT_FALSE(FileDialogBusy());
}

TEST(OpenDialog, WithoutThePreviewTemplateAPlainDialogOpens) {
    SetDialogResourceModule(GetModuleHandleA(nullptr));  // no "FANCY_OPEN3" here
    test::ShellFixture f;
    OwnerWindow owner;
    char path[kPathCapacity] = {};
    bool seen = false, pane = true;
    Answerer answer([&] {
        HWND w = WaitForDialog("Open a settings file");
        if (w == nullptr) return;
        seen = true;
        const HWND extension = FindChildOfClass(w, "#32770");
        pane = extension != nullptr && GetDlgItem(extension, 123) != nullptr;
        Click(w, IDCANCEL);
    });
    ResultCode failure = 0;
    EXPECT_FALSE(AskOpenFileName(path, nullptr, nullptr, kFileTypeSettings, "Open a settings file", &f.globals,
                                 owner.window, &failure));
    answer.Finish();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(pane);
    EXPECT_EQ(failure, 0);
    SetDialogResourceModule(nullptr);
}

TEST(SaveDialog, AddsTheDefaultExtensionAndRemembersTheFolder) {
    PluginResources plugin;
    PresetFolder presets;
    OwnerWindow owner;
    char path[kPathCapacity] = "Sarnwick result.psd", name[kPathCapacity] = {}, folder[kPathCapacity] = {};
    std::strcpy(folder, presets.path.c_str());
    bool ownerEnabled = true;
    Answerer answer([&] {
        HWND w = WaitForDialog("Save a PSD file");
        if (w == nullptr) return;
        ownerEnabled = IsWindowEnabled(owner.window) != FALSE;
        Sleep(300);
        const std::string typed = presets.path + "result";
        for (int id : {0x47c, 0x480}) SendMessageA(GetDlgItem(w, id), WM_SETTEXT, 0, LPARAM(typed.c_str()));
        Click(w, IDOK);
    });
    ASSERT_TRUE(AskSaveFileName(path, name, folder, kFileTypePsd, "Save a PSD file", owner.window));
    answer.Finish();
    EXPECT_FALSE(ownerEnabled);
    // The typed name had no extension; the PSD type's is added.
    EXPECT_EQ(std::string(path), presets.path + "result.psd");
    EXPECT_STREQ(name, "result.psd");
    EXPECT_EQ(std::string(folder), presets.path);
}

TEST(SaveDialog, CancelChangesNothing) {
    PluginResources plugin;
    OwnerWindow owner;
    // A cancel here must leave both path and folder exactly as given.
    char path[kPathCapacity] = "Sarnwick presets.html", folder[kPathCapacity] = "C:\\";
    Answerer answer([&] {
        if (HWND w = WaitForDialog("Save an HTML page")) Click(w, IDCANCEL);
    });
    EXPECT_FALSE(AskSaveFileName(path, nullptr, folder, kFileTypeHtml, "Save an HTML page", owner.window));
    answer.Finish();
    EXPECT_STREQ(path, "Sarnwick presets.html");
    EXPECT_STREQ(folder, "C:\\");
}

// The system dialog knows only a colour's high bytes: confirming the colour it started from keeps the
// whole colour, and a cancel changes nothing.
TEST(ColourDialog, WithoutHostServicesTheSystemDialogChooses) {
    PluginResources plugin;
    test::ShellFixture f;
    OwnerWindow owner;
    // The low bytes of each channel are what an 8-bit dialog cannot hold, so getting start back
    // whole shows they are kept.
    const RGBColor16 start = {0x8012, 0x4034, 0xFF56};
    for (const int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        bool ownerEnabled = true;
        Answerer answer([&] {
            // Each title is waited for up to kWaitMs in turn, so a dialog titled Colour is found
            // only after the first wait runs out.
            for (const char* title : {"Color", "Colour"})
                if (HWND w = WaitForDialog(title)) {
                    ownerEnabled = IsWindowEnabled(owner.window) != FALSE;
                    Click(w, button);
                    return;
                }
        });
        // Preset values that show whether AskColor wrote out.
        RGBColor16 out = {1, 2, 3};
        EXPECT_EQ(AskColor(&f.globals, "Edge colour", start, &out, owner.window), button == IDOK);
        answer.Finish();
        EXPECT_FALSE(ownerEnabled);
        const RGBColor16 expected = button == IDOK ? start : RGBColor16{1, 2, 3};
        EXPECT_EQ(out.red, expected.red);
        EXPECT_EQ(out.green, expected.green);
        EXPECT_EQ(out.blue, expected.blue);
    }
}

// A host picker that the user cancels ends the choice: the system dialog is not offered after it.
TEST(ColourDialog, ACancelledHostPickerEndsTheChoice) {
    PluginResources plugin;
    test::ShellFixture f;
    OwnerWindow owner;
    // The picker returns -128, which this test treats as the user's cancel; the unary plus turns
    // the lambda into a plain function pointer.
    f.host.colorServices = reinterpret_cast<void*>(+[](void*) -> int16_t { return -128; });
    std::atomic<bool> asked{false}, systemDialogShown{false};
    Answerer answer([&] {
        // Looks without waiting until AskColor has returned; any system colour dialog found is
        // recorded and cancelled, so AskColor cannot stay blocked on it.
        while (!asked) {
            for (const char* title : {"Color", "Colour"})
                if (HWND w = FindDialog(title)) {
                    systemDialogShown = true;
                    Click(w, IDCANCEL);
                }
            Sleep(10);
        }
    });
    RGBColor16 out = {1, 2, 3};
    EXPECT_FALSE(AskColor(&f.globals, "Edge colour", {0x8012, 0x4034, 0xFF56}, &out, owner.window));
    // Set only after AskColor returns, which ends the watching thread's loop.
    asked = true;
    answer.Finish();
    EXPECT_FALSE(systemDialogShown);
    EXPECT_EQ(out.red, 1);
}

}  // namespace
}  // namespace qf

namespace {

// On a virtual screen without a window manager nobody draws the windows' frames and captions unless wine
// draws them itself, as Windows does. Wine reads that choice when a program starts, so a first run under
// wine records it for this program and runs itself again.
bool FramesDrawnByWine() {
    constexpr char kKey[] = "Software\\Wine\\AppDefaults\\qf_small_windows_tests.exe\\X11 Driver";
    char value[8] = {};
    DWORD size = sizeof value;
    // Any stored value counts as recorded, whatever it holds.
    if (RegGetValueA(HKEY_CURRENT_USER, kKey, "Managed", RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS)
        return true;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return true;  // cannot record it: run as we are
    // The size 2 includes the terminating zero.
    RegSetValueExA(key, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("N"), 2);
    RegCloseKey(key);
    return false;
}

// Starts this program again with the same command line and inherited handles, waits for it and
// returns its exit code, or 1 when it cannot be started.
int RunAgain() {
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, GetCommandLineA(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process))
        return 1;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
}

// Only Wine's ntdll exports wine_get_version.
bool UnderWine() { return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr; }

}  // namespace

int main(int argc, char** argv) {
    // The first run under Wine records the setting and hands the tests to a second process, which
    // finds the value and runs them.
    if (UnderWine() && !FramesDrawnByWine()) return RunAgain();
    // Set before any test runs: the plug-in named Sarnwick with the .q4t extension and the edge
    // table, matching the .q4t files and default resources the tests use.
    qf::PluginConfiguration& plugin = qf::test::MutableTestPlugin();
    plugin.productName = "Sarnwick";
    plugin.settingsExtension = ".q4t";
    plugin.parameters = &qf::kEdgeTable;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
