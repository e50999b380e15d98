// Sarnwick's exports through the test host: the export commands run where the dialog would, as its buttons
// run them, and a test stands in for the user at the progress window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include "dialog/export_commands.h"
#include "dialog/progress_window.h"
#include "image/accessors.h"
#include "image/run_images.h"
#include "presets/jpeg_streams.h"
#include "presets/psd_writer.h"
#include "presets/run_files.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"
#include "run/render_plumbing.h"
#include "tests/exports/export_folder.h"
#include "tests/exports/plugin_run.h"
#include "tests/exports/psd_checks.h"
#include "tests/support/temp_env.h"

namespace qf {
namespace {

// The host reference is declared after sarnwick, so it binds to a run whose host already exists.
// Tests set the document and options through it.
struct SarnwickExport : test::ExportFolderTest {
    test::PluginRun sarnwick;
    host::Host& host = sarnwick.host;
};

TEST_F(SarnwickExport, ThePsdHoldsTheRenderedImageAtFullSizeWhateverTheZoom) {
    for (int32_t depth : {8, 16}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        host.document = test::EdgePicture(300, 200, depth);
        const std::string path = PathOf(depth == 8 ? "eight.psd" : "sixteen.psd");
        ResultCode exported = -1;
        bool viewBack = false;
        // The export runs inside the run's callback, where the dialog's globals exist. viewBack
        // reports whether the zoomed preview's request, target and result were restored
        // afterwards.
        const host::RunResult run =
            sarnwick.Run([&](FilterGlobals* g) { exported = test::ExportPsdFromZoomedPreview(g, path, &viewBack); });
        ASSERT_EQ(run.result, 0);
        EXPECT_EQ(exported, kResultOk);
        EXPECT_TRUE(viewBack) << "the dialog's zoomed preview request, target and result are as they were";
        // Every buffer the run and the export made is freed by the time the run ends.
        EXPECT_EQ(host::LiveBufferCount(host), 0);

        // The file against the image the run rendered with the same settings.
        test::PsdContents psd;
        test::ExpectPsdHoldsImage(path, host.document, &psd);
        EXPECT_EQ(psd.channels, depth == 16 ? 4 : 3);
    }
}

TEST_F(SarnwickExport, AStopAtTheProgressWindowLeavesTheEarlierFileAndTheRunGoesOn) {
    host.document = test::EdgePicture(700, 600, 8);  // several tiles, so the stop arrives between two
    // The earlier file holds the 7 bytes "earlier". A size of 7 afterwards shows it was neither
    // replaced nor truncated.
    const FileSpec earlier = MakeFile("result.psd", "earlier");
    int32_t answered = 0, answeredAfterStop = 0;
    SetProgressStandIn([&](FilterGlobals*) {
        if (++answered == 2) CloseProgressWindow();
        if (ProgressWindowText() == std::string("Cancelling...")) ++answeredAfterStop;
    });
    ResultCode exported = -1;
    // A copy taken before the run. A different pixel pointer afterwards shows the run still
    // rendered its result after the export stopped.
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

// The wide case fails before any render, so no progress is seen. The missing folder fails at
// opening the file after rendering. The abort falls mid-render.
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
    // The earlier file must survive all three failures, and no temporary file may remain beside
    // it.
    const FileSpec earlier = MakeFile("result.psd", "earlier");
    // One worker polls the host before each tile, so the abort falls at a known tile.
    const test::ScopedProcessVariable oneWorker("QF_THREADS", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Widths under 1000 get 2 + 300 = 302 rows, while the 30001-wide picture gets only 2.
        host.document = test::EdgePicture(c.width, 2 + (c.width < 1000 ? 300 : 0), 8);
        // Cleared before the run so no host poll during the run's own start aborts. The callback
        // arms the abort only around the export.
        host.options.abortAtPoll = 0;
        int32_t progress = 0;
        SetProgressStandIn([&](FilterGlobals*) { ++progress; });
        ResultCode exported = -1, runResultAfter = -1;
        const host::RunResult run = sarnwick.Run([&](FilterGlobals* g) {
            // abortAtPoll counts from the run's start, so the offset is added to the polls already
            // recorded. For example, with 5 polls recorded and an offset of 3, the abort falls at
            // poll 8, the third after the export starts.
            host.options.abortAtPoll = c.abortAtPoll == 0 ? 0 : host.recording.abortPolls + c.abortAtPoll;
            exported = ExportToPath(g, nullptr, PathOf(c.target).c_str(), kExportPsd);
            // Read after the export: a failed export must not leave its error as the run's result.
            runResultAfter = Result(g);
            // Cleared again so the rest of the run after the export is not aborted.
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
    // The nested export returns stopped without writing anything, and its stopped flag ends false.
    // Only first.psd reaches the folder.
    EXPECT_EQ(nested, kResultExportStopped);
    EXPECT_FALSE(nestedStopped);
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"first.psd"});
}

// The preview is zoomed to 2 and the source is 16-bit, yet the JPEG must be 260 × 170 with three
// components.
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

// --- Pages and the re-save ---

constexpr int32_t kStyleWord = 116;

// The pictures an HTML page shows: the src of every img element, URL escapes undone.
std::vector<std::string> PageSources(const std::string& html) {
    std::vector<std::string> sources;
    // Matches only img tags whose first attribute is src in double quotes, capturing the quoted
    // value.
    const std::regex img("<img src=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), img); it != std::sregex_iterator(); ++it) {
        const std::string escaped = (*it)[1];
        std::string plain;
        for (size_t i = 0; i < escaped.size(); ++i) {
            // A '%' with two characters after it is read as a hex escape, so "A%20b.jpg" gives "A
            // b.jpg". A '%' among the last two characters is copied as it stands.
            if (escaped[i] == '%' && i + 2 < escaped.size()) {
                plain += char(std::stoi(escaped.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                plain += escaped[i];
            }
        }
        sources.push_back(plain);
    }
    return sources;
}

std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = test::ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Reads the 128 × 128 settings thumbnail as RGBA8 into 128 × 128 × 4 = 65536 bytes, so two
// snapshots compare with ==.
std::vector<uint8_t> ThumbnailBytes(FilterGlobals* g) {
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) {
            int32_t c[4];
            GetPixelRGBA8(x, y, &ImagesOf(g)->settingsThumbnail, 0, &c[0], &c[1], &c[2], &c[3]);
            bytes.insert(bytes.end(), {uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), uint8_t(c[3])});
        }
    return bytes;
}

// The thumbnail's placeholder: grey 255 - y on row y of 128, as a picture of any height shows it.
bool LooksLikePlaceholder(const std::string& path) {
    // Returns false if the file cannot be decoded.
    ImageBuffer image;
    if (!test::DecodeJpegFile(path, &image)) return false;
    const int32_t h = image.levelHeight[0];
    int32_t r[4];
    bool like = true;
    // Samples the middle column at rows 2, h/2 and h−3 against a ramp from 255 down to 128. For h
    // = 128, row 2 expects 255 − 254/127 = 253 and row 125 expects 130. The tolerance of 12 allows
    // for JPEG loss, and red equal to blue requires grey.
    for (int32_t y : {2, h / 2, h - 3}) {
        GetPixelRGBA8(image.rowLength[0] / 2, y, &image, 0, &r[0], &r[1], &r[2], &r[3]);
        like = like && std::abs(r[0] - (255 - 127 * y / (h - 1))) < 12 && r[0] == r[2];
    }
    FreeImageBuffer(&image);
    return like;
}

TEST_F(SarnwickExport, ThePresetPageShowsEveryPresetOfTheFolderAndNothingElse) {
    host.document = test::EdgePicture(240, 180, 8);
    std::filesystem::create_directories(folder / "presets");
    const std::string presets = (folder / "presets").string() + "/";
    FilterParameters before{}, after{};
    std::vector<uint8_t> thumbnailBefore, thumbnailAfter;
    ResultCode exported = -1;
    sarnwick.Run([&](FilterGlobals* g) {
        test::ZoomPreview(g, 2);
        // Each preset is saved after its own preview and thumbnail, so the three files hold
        // different thumbnails.
        for (int32_t style : {1, 4, 9}) {
            Word(g, kStyleWord) = style;
            RenderPreview(g);
            BuildThumbnail(g);
            const FileSpec preset = In(("presets/style " + std::to_string(style) + ".q4t").c_str());
            ASSERT_EQ(SaveSettingsFile(g, &preset), kResultOk);
        }
        const std::vector<uint8_t> style4 = test::ReadWholeFile(presets + "style 4.q4t");
        const auto put = [&](const std::string& name, const std::string& bytes) {
            std::ofstream(presets + name, std::ios::binary) << bytes;
        };
        const std::string whole(style4.begin(), style4.end());
        put("x.q4t.exe", whole);                                  // only contains the extension
        put("notes.txt", "not a preset");
        std::filesystem::create_directories(presets + "folder.q4t");
        put("broken.q4t", "garbage");                             // not a settings file at all
        put("bare.q4t", whole.substr(0, 60) + std::string(4, '\0'));  // its thumbnail block says: none
        put("A b.q4t", whole);
        put(std::string("A") + char(1) + "b.q4t", whole);        // sanitised, the same name as "A b"
        // The dialog is moved to a style no preset holds and its thumbnail rebuilt, so before and
        // after show whether the export restores the dialog's own state.
        Word(g, kStyleWord) = 6;
        RenderPreview(g);
        BuildThumbnail(g);
        before = *Parameters(g);
        thumbnailBefore = ThumbnailBytes(g);
        FileSpec source = {};
        StrCopy(source.path, presets.c_str(), kPathCapacity);
        // The source names the presets folder, with its trailing slash.
        exported = ExportPageToPath(g, nullptr, PathOf("page").c_str(), &source);
        after = *Parameters(g);
        thumbnailAfter = ThumbnailBytes(g);
    });
    ASSERT_EQ(exported, kResultOk);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "the dialog's settings are as they were";
    EXPECT_EQ(thumbnailBefore, thumbnailAfter) << "the dialog's thumbnail is as it was";
    EXPECT_EQ(ShellOpenedPaths(), std::vector<std::string>{PathOf("page.html")});

    // Seven JPEGs come from the three styles, "A b", its sanitised twin numbered "A b 2", bare and
    // broken. The four GIFs are frames. x.q4t.exe, notes.txt and the folder.q4t directory yield no
    // picture.
    const std::vector<std::string> pictures = {"A b 2.jpg", "A b.jpg", "bare.jpg", "bottom.gif", "broken.jpg",
                                               "left.gif",  "right.gif", "style 1.jpg", "style 4.jpg", "style 9.jpg",
                                               "top.gif"};
    EXPECT_EQ(FolderNames("web_images"), pictures);
    const std::string html = FileText(PathOf("page.html"));
    std::vector<std::string> shown;
    for (const std::string& source : PageSources(html)) {
        EXPECT_TRUE(std::filesystem::exists(folder / source)) << source << " does not resolve";
        if (source.rfind("web_images/", 0) == 0 && source.find(".jpg") != std::string::npos) shown.push_back(source);
    }
    EXPECT_EQ(shown.size(), 7u);
    // The preset without a thumbnail and the unreadable one are both shown as the placeholder.
    EXPECT_TRUE(LooksLikePlaceholder(PathOf("web_images/bare.jpg")));
    EXPECT_TRUE(LooksLikePlaceholder(PathOf("web_images/broken.jpg")));
    EXPECT_FALSE(LooksLikePlaceholder(PathOf("web_images/style 4.jpg")));
    EXPECT_NE(test::ReadWholeFile(PathOf("web_images/style 1.jpg")), test::ReadWholeFile(PathOf("web_images/style 9.jpg")));
}

TEST_F(SarnwickExport, TheMemoryDotPageShowsTheDotsThatHoldSettings) {
    host.document = test::EdgePicture(300, 200, 16);
    ResultCode exported = -1, stopped = -1;
    std::vector<uint8_t> earlierPage;
    sarnwick.Run([&](FilterGlobals* g) {
        test::ZoomPreview(g, 3);
        // Slots 1 and 6 are saved with styles 4 and 9 and marked. The page names them dot 2 and
        // dot 7, one above the slot. Slot 3 is marked with no file, and "dot 4" must not appear.
        for (int32_t slot : {1, 6}) {
            Word(g, kStyleWord) = slot == 1 ? 4 : 9;
            ASSERT_EQ(SaveMemoryDotFile(g, slot), kResultOk);
            g->work->memoryDots.states[slot] = 1;
        }
        g->work->memoryDots.states[3] = 1;  // its file is gone
        Word(g, kStyleWord) = 2;
        const FilterParameters before = *Parameters(g);
        exported = ExportPageToPath(g, nullptr, PathOf("dots.html").c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&before, Parameters(g), sizeof before), 0);
        // Stopped at the progress window, the page is not written: the earlier one stays.
        earlierPage = test::ReadWholeFile(PathOf("dots.html"));
        // Closing the window at the first poll stops the second export before it writes. The
        // earlier page bytes must then be unchanged.
        SetProgressStandIn([](FilterGlobals*) { CloseProgressWindow(); });
        stopped = ExportPageToPath(g, nullptr, PathOf("dots.html").c_str(), nullptr);
    });
    ASSERT_EQ(exported, kResultOk);
    EXPECT_EQ(stopped, kResultExportStopped);
    EXPECT_EQ(test::ReadWholeFile(PathOf("dots.html")), earlierPage);
    EXPECT_EQ(ShellOpenedPaths(), std::vector<std::string>{PathOf("dots.html")});
    const std::string html = FileText(PathOf("dots.html"));
    EXPECT_EQ(PageSources(html).size(), 2u * 5u) << "two cells of a picture and four frames";
    EXPECT_NE(html.find(">dot 2</font>"), std::string::npos);
    EXPECT_NE(html.find(">dot 7</font>"), std::string::npos);
    EXPECT_EQ(html.find("dot 4"), std::string::npos);
    for (const char* name : {"web_images/dot 2.jpg", "web_images/dot 7.jpg"}) {
        const FileSpec picture = In(name);
        int32_t w = 0, h = 0, c = 0;
        EXPECT_EQ(ReadJpegFileDimensions(&picture, &w, &h, &c), kResultOk);
        // The dot pictures come at the full 300 × 200 despite the preview's zoom of 3.
        EXPECT_EQ(w, 300);
        EXPECT_EQ(h, 200);
    }
    EXPECT_NE(test::ReadWholeFile(PathOf("web_images/dot 2.jpg")), test::ReadWholeFile(PathOf("web_images/dot 7.jpg")));
}

TEST_F(SarnwickExport, APageWithoutAFolderForItsPicturesIsNotWritten) {
    host.document = test::EdgePicture(120, 90, 8);
    // The working directory is kept and restored after each case, before the checks, so later
    // tests resolve paths as before.
    const std::filesystem::path kept = std::filesystem::current_path();
    struct Case {
        const char* what;
        bool fileInTheWay;
        bool bareName;  // the page named without a folder, from the current one
    } cases[] = {{"a file where the pictures' folder would be", true, false}, {"a page without a folder", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder / "web_images");
        if (c.fileInTheWay) MakeFile("web_images", "a file");
        // Inside the folder, the bare name "dots.html" resolves there.
        std::filesystem::current_path(folder);
        ResultCode exported = -1;
        sarnwick.Run([&](FilterGlobals* g) {
            ASSERT_EQ(SaveMemoryDotFile(g, 1), kResultOk);
            g->work->memoryDots.states[1] = 1;
            exported = ExportPageToPath(g, nullptr, c.bareName ? "dots.html" : PathOf("dots.html").c_str(), nullptr);
        });
        std::filesystem::current_path(kept);
        EXPECT_EQ(exported, kResultFileNotOpened);
        // Nothing new reaches the folder: only the blocking file when there is one, otherwise
        // nothing.
        EXPECT_EQ(FolderNames(), c.fileInTheWay ? std::vector<std::string>{"web_images"} : std::vector<std::string>{});
        EXPECT_TRUE(ShellOpenedPaths().empty());
    }
}

TEST_F(SarnwickExport, TheResaveTouchesOnlyThisPluginsMarkedPresets) {
    host.document = test::EdgePicture(200, 160, 8);
    std::filesystem::create_directories(folder / "presets");
    const std::string presets = (folder / "presets").string() + "/";
    const auto put = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(presets + name, std::ios::binary) << bytes;
    };
    ResaveOutcome outcome{};
    FilterParameters before{};
    bool same = false;
    std::map<std::string, std::vector<uint8_t>> untouched;
    sarnwick.Run([&](FilterGlobals* g) {
        test::ZoomPreview(g, 2);
        // Every preset saved below carries the placeholder thumbnail and style 4. The checks at
        // the end show the resave replaced the thumbnail with a real one.
        PaintThumbnailPlaceholder(g);
        Word(g, kStyleWord) = 4;
        for (const char* name : {"x q9q.q4t", "y Q5Q.q4t", "z q9q.q4t", "plain.q4t"}) {
            const FileSpec preset = In((std::string("presets/") + name).c_str());
            ASSERT_EQ(SaveSettingsFile(g, &preset), kResultOk);
        }
        put("z q9q.q5q", "another file");
        put("notes q9q.txt", "not a preset");
        put("bad q9q.q4t", "garbage");
        put("ro q9q.q4t", FileText(presets + "plain.q4t"));
        std::filesystem::permissions(presets + "ro q9q.q4t", std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
        for (const char* name : {"z q9q.q5q", "notes q9q.txt", "bad q9q.q4t", "ro q9q.q4t", "plain.q4t"})
            untouched[name] = test::ReadWholeFile(presets + name);
        // The dialog moves to style 7 before the resave. A style byte of 4 in the re-saved files
        // then shows each was written with its own settings, not the dialog's.
        Word(g, kStyleWord) = 7;
        before = *Parameters(g);
        FileSpec source = {};
        StrCopy(source.path, presets.c_str(), kPathCapacity);
        outcome = ResavePresetFiles(g, nullptr, &source);
        same = std::memcmp(&before, Parameters(g), sizeof before) == 0;
    });
    EXPECT_TRUE(same) << "the dialog's settings are as they were";
    // "bad q9q.q4t" is the one unread file. "z q9q.q4t" keeps its name because "z q9q.q5q" already
    // exists, and "x q9q.q4t" becomes "x q9q.q5q".
    EXPECT_EQ(outcome.resaved, 3);
    EXPECT_EQ(outcome.unread, 1);
    EXPECT_EQ(outcome.unwritten, 0);
    EXPECT_EQ(outcome.kept, 1);
    EXPECT_EQ(FolderNames("presets"),
              (std::vector<std::string>{"bad q9q.q4t", "notes q9q.txt", "plain.q4t", "ro q9q.q4t", "x q9q.q5q",
                                        "y Q5Q.q4t", "z q9q.q4t", "z q9q.q5q"}));
    for (const auto& [name, bytes] : untouched) EXPECT_EQ(test::ReadWholeFile(presets + name), bytes) << name;
    // The renamed preset holds its settings and a thumbnail of them now, no longer the placeholder.
    for (const char* name : {"x q9q.q5q", "y Q5Q.q4t"}) {
        const std::vector<uint8_t> bytes = test::ReadWholeFile(presets + name);
        // More than 80 bytes guarantees that offsets 7 and 76 exist.
        ASSERT_GT(bytes.size(), 80u) << name;
        EXPECT_EQ(bytes[4 + 3], 4) << name << ": the edge style";
        // The bytes from offset 76 on are written out as a JPEG to be decoded and compared against
        // the placeholder.
        const std::string jpeg(bytes.begin() + 76, bytes.end());
        std::ofstream(PathOf("thumbnail.jpg"), std::ios::binary) << jpeg;
        EXPECT_FALSE(LooksLikePlaceholder(PathOf("thumbnail.jpg"))) << name;
    }
    char text[256];
    // Returns true and fills the text from the outcome's counts.
    ASSERT_TRUE(ResaveProblemText(outcome, text, int32_t(sizeof text)));
    EXPECT_STREQ(text, "3 presets were re-saved. 1 could not be read and were left as they were. 1 kept their names: a "
                       "file of the new name is already in the folder.");
}

}  // namespace
}  // namespace qf
