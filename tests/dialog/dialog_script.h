// Driving a plug-in's dialog through the test host under wine: a script of steps run inside the dialog's own
// message loop, and the window messages a user's mouse and keys would send.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "dialog/dialog_rows.h"
#include "ground/records.h"
#include "host/host.h"
#include "tests/exports/edge_picture.h"

namespace qf::host::dialog_test {

// A script that never finishes presses Cancel after this many ticks, so a failing test cannot hang.
inline constexpr int32_t kTickBudget = 600;
inline constexpr int32_t kOk = 3, kCancel = 2;

inline POINT ItemCentre(HWND dialog, int32_t id) {
    RECT r;
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline LPARAM At(int32_t x, int32_t y) { return MAKELPARAM(x, y); }

inline void Drag(HWND dialog, POINT from, POINT to) {
    SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, At(from.x, from.y));
    SendMessageA(dialog, WM_MOUSEMOVE, MK_LBUTTON, At((from.x + to.x) / 2, (from.y + to.y) / 2));
    SendMessageA(dialog, WM_MOUSEMOVE, MK_LBUTTON, At(to.x, to.y));
    SendMessageA(dialog, WM_LBUTTONUP, 0, At(to.x, to.y));
}

inline void Pick(HWND dialog, int32_t list, int32_t value) {
    HWND combo = GetDlgItem(dialog, list);
    SendMessageA(combo, CB_SETCURSEL, WPARAM(value - 1), 0);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

inline void Click(HWND dialog, int32_t id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

inline std::string Text(HWND dialog, int32_t id) {
    char text[64];
    GetDlgItemTextA(dialog, id, text, int(sizeof text));
    return text;
}

// Types a text into an edit field over what it held, key by key, as a user with the field focused does.
inline void Type(HWND dialog, int32_t id, const char* text) {
    HWND edit = GetDlgItem(dialog, id);
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (const char* c = text; *c; ++c) SendMessageA(edit, WM_CHAR, WPARAM(*c), 0);
}

// The dialog's client size and every item of its rows in the row's place; the statics other than the picture
// are placeholders the dialog paints over, never shown. A list's height is its dropped size, so its bottom is
// not compared.
inline void ExpectItemsInPlace(HWND dialog, const DialogDesign& design, int32_t picture) {
    RECT size;
    GetClientRect(dialog, &size);
    EXPECT_EQ(size.right, design.client.right);
    EXPECT_EQ(size.bottom, design.client.bottom);
    for (const DialogRow& row : design.rows) {
        SCOPED_TRACE(row.id);
        HWND item = GetDlgItem(dialog, row.id);
        if (item == nullptr) {
            ADD_FAILURE() << "no item";
            continue;
        }
        char name[16];
        GetClassNameA(item, name, int(sizeof name));
        const std::string className = name;
        EXPECT_EQ(IsWindowVisible(item) != 0, !(className == "Static" && row.id != picture));
        RECT r;
        GetClientRect(item, &r);
        MapWindowPoints(item, dialog, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, row.place.left);
        EXPECT_EQ(r.top, row.place.top);
        EXPECT_EQ(r.right, row.place.right);
        if (className != "ComboBox") {
            EXPECT_EQ(r.bottom, row.place.bottom);
        }
    }
}

// One step of a script: answers true when done, false to be asked again at the next tick.
using Step = std::function<bool(HWND dialog)>;

// A step that presses a button.
inline Step Press(int32_t id) {
    return [id](HWND dialog) {
        Click(dialog, id);
        return true;
    };
}

// A step that finds the controls `off` disabled and the controls `on` enabled, then presses OK.
inline Step ExpectEnabling(std::initializer_list<int32_t> off, std::initializer_list<int32_t> on) {
    const std::vector<int32_t> disabled(off), enabled(on);
    return [disabled, enabled](HWND dialog) {
        for (int32_t id : disabled) EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        for (int32_t id : enabled) EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id))) << id;
        Click(dialog, kOk);
        return true;
    };
}

// A plug-in's dialog opened through the test host, scripted from inside its own message loop.
class DialogTest : public ::testing::Test {
protected:
    // The plug-in module of that name, with its dialog asked for on a real window.
    void OpenDialogOf(const char* plugin, Document document) {
        if (!PlatformHasDialogs()) GTEST_SKIP() << "no display";
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, std::string(QF_PLUGIN_DIR) + "/" + plugin + ".8bf", &error)) << error;
        host.document = std::move(document);
        host.options.realWindow = true;
        host.options.callParameters = true;
        host.options.playInfo = kPlayDialogDisplay;
        // A replayed step that shows its dialog starts from its descriptor: an empty one gives the defaults.
        host.inputDescriptor = Descriptor{};
    }

    // Runs the filter with the script driving its dialog; each step runs at a tick of its own.
    RunResult RunWith(std::vector<Step> steps) {
        size_t next = 0;
        host.options.dialogDriver = [&, steps](void* window, int32_t tick) {
            HWND dialog = static_cast<HWND>(window);
            if (tick >= kTickBudget) {
                ADD_FAILURE() << "the script stopped at step " << next;
                Click(dialog, kCancel);
                return false;
            }
            if (next < steps.size() && steps[next](dialog)) ++next;
            return next < steps.size();
        };
        const RunResult run = RunFilter(host);
        EXPECT_EQ(next, steps.size()) << "the dialog ended before its script";
        return run;
    }

    size_t Shown() const { return host.recording.displayCalls.size(); }

    FilterParameters Parameters() const {
        FilterParameters p{};
        const std::vector<uint8_t> block = ParameterBlock(host);
        if (block.size() >= sizeof p) std::memcpy(&p, block.data(), sizeof p);
        return p;
    }

    // The parameters a run starts from: those a run whose dialog is cancelled at once leaves.
    FilterParameters StartingParameters() {
        host.options.dialogDriver = [](void* window, int32_t) {
            Click(static_cast<HWND>(window), kCancel);
            return false;
        };
        EXPECT_EQ(RunFilter(host).result, -128);
        return Parameters();
    }

    // A step that does something and expects the preview to be drawn again through display-pixels.
    Step Change(const char* what, std::function<void(HWND)> act) {
        return [this, what, act](HWND dialog) {
            const size_t before = Shown();
            act(dialog);
            EXPECT_GT(Shown(), before) << what << ": the preview was not drawn";
            return true;
        };
    }

    // Waits until the dialog has painted its first preview.
    Step Opened() {
        return [this](HWND) { return Shown() > 0; };
    }

    Host host;
};

class SarnwickDialog : public DialogTest {
protected:
    void SetUp() override { OpenDialogOf("Sarnwick", test::EdgePicture(1000, 700, 8)); }
};

}  // namespace qf::host::dialog_test
