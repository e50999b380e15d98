// Sarnwick's dialog memory under wine: memory dots stored and recalled, undo toggling, the factory reset,
// random settings and the next glue mode, settings saved and loaded through the file dialogs (a damaged
// file refused with an alert), and the files the run leaves in its temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "ground/records.h"
#include "host/host.h"
#include "temp_env.h"

namespace qf::host {
namespace {

using namespace dialog_test;
namespace fs = std::filesystem;

constexpr int32_t kSave = 9, kLoad = 15, kRandom = 24, kUndo = 25, kNextGlue = 42, kReset = 115;
constexpr int32_t kSmoothing = 117, kGlue = 52;
// The edge filter's stored words in its settings file, after the version.
constexpr int32_t kFileWords[] = {116, 117, 118, 119, 120, 121, 122, 123, 124, 125, -1, -1, 52, 126};

// A press and release on a memory dot, as the mouse makes them; the dialog posts the dot's command.
void PressDot(HWND dialog, int32_t slot) {
    const POINT p = ItemCentre(dialog, kFirstMemoryDotControl + slot);
    SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
    SendMessageA(dialog, WM_LBUTTONUP, 0, At(p.x, p.y));
}

// A button whose command opens a window of its own is posted, so that the script can answer that window.
void PostClick(HWND dialog, int32_t id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string Title(HWND w) {
    char text[128] = {};
    GetWindowTextA(w, text, int(sizeof text));
    return text;
}

std::vector<int32_t> FileWords(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<int32_t> words;
    for (size_t i = 0; i + 4 <= bytes.size() && words.size() < 15; i += 4)
        words.push_back(int32_t(uint32_t(bytes[i]) << 24 | uint32_t(bytes[i + 1]) << 16 | uint32_t(bytes[i + 2]) << 8 |
                                bytes[i + 3]));
    return words;
}

class SarnwickPresets : public SarnwickDialog {
protected:
    void SetUp() override {
        SarnwickDialog::SetUp();
        if (IsSkipped()) return;
        // A temporary folder of the test's own: no dots, map or cached settings of any earlier run.
        std::error_code ignored;
        folder = fs::temp_directory_path(ignored) / ("qf presets " + std::to_string(GetTickCount()));
        fs::create_directories(folder);
        previous = test::PointTemporaryFolderAt((folder.string() + "\\").c_str());
    }
    void TearDown() override {
        if (folder.empty()) return;
        test::RestoreTemporaryFolder(previous);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path In(const std::string& name) const { return folder / name; }

    // Waits until the window of that title takes input and has settled, then acts on it.
    Step InWindow(const char* title, std::function<void(HWND)> act) {
        auto seen = std::make_shared<int32_t>(0);
        return [title, act, seen](HWND w) {
            if (Title(w) != title || ++*seen < 3) return false;
            act(w);
            return true;
        };
    }
    // Waits until the main dialog takes input again, then checks what it must.
    Step Back(std::function<void(HWND)> check) {
        return [this, check](HWND w) {
            if (w != main) return false;
            check(w);
            return true;
        };
    }
    // Types a path into a file dialog and confirms it.
    Step Choose(const char* title, const fs::path& file) {
        return InWindow(title, [file](HWND w) {
            const std::string path = file.string();
            for (int id : {0x47c, 0x480}) SendMessageA(GetDlgItem(w, id), WM_SETTEXT, 0, LPARAM(path.c_str()));
            Click(w, IDOK);
        });
    }
    void ExpectFileHoldsParameters(const fs::path& file, const FilterParameters& p) {
        const std::vector<int32_t> words = FileWords(file);
        ASSERT_EQ(words.size(), 15u) << file;
        EXPECT_EQ(words[0], 190);
        for (size_t i = 0; i < std::size(kFileWords); ++i) {
            if (kFileWords[i] >= 0) {
                EXPECT_EQ(words[i + 1], p.words[kFileWords[i]]) << kFileWords[i];
            }
        }
    }

    fs::path folder;
    test::TemporaryFolderSetting previous;
    HWND main = nullptr;
};

TEST_F(SarnwickPresets, DotsUndoCommandsAndSettingsFiles) {
    FilterParameters randomised{};
    std::vector<Step> steps = {
        Opened(),
        [&](HWND dialog) {
            main = dialog;
            // The settings the dialog opened with wait in the first free dot.
            EXPECT_TRUE(fs::exists(In("Sarnwick memory dot 0.q4t")));
            return true;
        },
        Change("smoothing dragged to its end", [](HWND dialog) { Drag(dialog, POINT{121, 51}, POINT{300, 51}); }),
        [](HWND dialog) {
            PressDot(dialog, 3);  // empty: the settings go into it
            return true;
        },
        Change("next glue mode", [this](HWND dialog) {
            EXPECT_TRUE(fs::exists(In("Sarnwick memory dot 3.q4t")));
            Click(dialog, kNextGlue);
            EXPECT_EQ(Parameters().words[kGlue], 2);
        }),
        Change("undo", [this](HWND dialog) {
            Click(dialog, kUndo);
            EXPECT_EQ(Parameters().words[kGlue], 1);
            EXPECT_EQ(Parameters().words[kSmoothing], 100);
        }),
        Change("undo again", [this](HWND dialog) {
            Click(dialog, kUndo);
            EXPECT_EQ(Parameters().words[kGlue], 2) << "undo toggles";
        }),
        Change("factory reset", [this](HWND dialog) {
            Click(dialog, kReset);
            const FilterParameters p = Parameters();
            EXPECT_EQ(p.words[kSmoothing], 20);
            EXPECT_EQ(p.words[kGlue], 1);
            EXPECT_STREQ(p.settingsName, "plain settings.q4t");
        }),
        [](HWND dialog) {
            PressDot(dialog, 3);  // filled: its settings come back
            return true;
        },
        Change("random settings", [&](HWND dialog) {
            const FilterParameters recalled = Parameters();
            EXPECT_EQ(recalled.words[kSmoothing], 100);
            EXPECT_EQ(recalled.words[kGlue], 1);
            Click(dialog, kRandom);
            randomised = Parameters();
            EXPECT_STREQ(randomised.settingsName, "random settings.q4t");
        }),
        [](HWND dialog) {
            PostClick(dialog, kSave);
            return true;
        },
        Choose("Save a settings file", In("mine.q4t")),
        Back([&](HWND dialog) {
            ExpectFileHoldsParameters(In("mine.q4t"), randomised);
            EXPECT_STREQ(Parameters().settingsName, "mine.q4t");
            Click(dialog, kReset);
            EXPECT_EQ(Parameters().words[kSmoothing], 20);
            PostClick(dialog, kLoad);
        }),
        Choose("Open a settings file", In("mine.q4t")),
        Back([&](HWND dialog) {
            const FilterParameters loaded = Parameters();
            for (int32_t word : kFileWords) {
                if (word >= 0) {
                    EXPECT_EQ(loaded.words[word], randomised.words[word]) << word;
                }
            }
            EXPECT_STREQ(loaded.settingsName, "mine.q4t");
            // A damaged copy: cut inside its thumbnail.
            fs::copy_file(In("mine.q4t"), In("bad.q4t"));
            fs::resize_file(In("bad.q4t"), fs::file_size(In("bad.q4t")) - 10);
            PostClick(dialog, kLoad);
        }),
        Choose("Open a settings file", In("bad.q4t")),
        InWindow("Settings file", [](HWND alert) {
            char text[512] = {};
            GetDlgItemTextA(alert, 99, text, int(sizeof text));
            EXPECT_NE(std::string(text).find("bad.q4t"), std::string::npos) << text;
            EXPECT_NE(std::string(text).find("damaged"), std::string::npos) << text;
            PressDefaultButton(alert);
        }),
        Back([&](HWND dialog) {
            const FilterParameters kept = Parameters();
            for (int32_t word : kFileWords) {
                if (word >= 0) {
                    EXPECT_EQ(kept.words[word], randomised.words[word]) << word;
                }
            }
            EXPECT_STREQ(kept.settingsName, "mine.q4t");
            Click(dialog, kOk);
        }),
    };
    EXPECT_EQ(RunWith(steps).result, 0);

    // What the next run finds: the dialog's settings cached, dot 3 kept, dot 0 free for the next start.
    ExpectFileHoldsParameters(In("Sarnwick cached settings C"), randomised);
    const std::vector<int32_t> map = FileWords(In("Sarnwick memdot map 3"));
    ASSERT_GE(map.size(), 5u);
    EXPECT_EQ(map[0], 190);
    EXPECT_EQ(map[1 + 0], 0);
    EXPECT_EQ(map[1 + 3], 1);
}

}  // namespace
}  // namespace qf::host
