// Sarnwick's dialog opened through the test host under wine and driven with window messages from inside its
// own message loop: every control of its table in its place, sliders dragged, fields typed into, every edge
// style picked, check boxes toggled, the preview zoomed and panned, then OK or Cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "filters/edge/edge_dialog_rows.h"
#include "ground/records.h"
#include "host/host.h"

namespace qf::host {
namespace {

// Control ids of the edge dialog; 37 is the list picked as "glue" in the cancel test, and 42 sits
// beside it in the float test.
constexpr int32_t kStyleList = 33, kChromeList = 36, kSmoothingEdit = 28, kTweakerEdit = 27, kColorize = 6;
constexpr int32_t kZoomIn = 12, kZoomCaption = 14;

using namespace dialog_test;

TEST_F(SarnwickDialog, OpensWithEveryControlOfItsTableInItsPlace) {
    std::vector<Step> steps = {Opened(), [](HWND dialog) -> bool {
        // Item 8 is also the control that the nested-window test clicks as the emblem.
        ExpectItemsInPlace(dialog, kEdgeDialog, 8);
        // Icon buttons carry their icons instead of their template captions.
        EXPECT_EQ(Text(dialog, 9), "");
        EXPECT_NE(SendDlgItemMessageA(dialog, 9, BM_GETIMAGE, IMAGE_ICON, 0), 0);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kStyleList, CB_GETCOUNT, 0, 0), 13);
        EXPECT_EQ(SendDlgItemMessageA(dialog, 37, CB_GETCOUNT, 0, 0), 62);
        Click(dialog, kCancel);
        return true;
    }};
    // As in the other open test, Cancel ends the run with -128.
    EXPECT_EQ(RunWith(steps).result, -128);
}

TEST_F(SarnwickDialog, ChangesReachTheParametersAfterOK) {
    // Shared by reference between the two typing steps. A step that returns false is offered the
    // dialog again on a later pass, which is how the second step waits.
    size_t beforeTyping = 0;
    std::chrono::steady_clock::time_point typed;
    std::vector<Step> steps = {
        Opened(),
        Change("smoothing dragged to its end", [](HWND dialog) {
            Drag(dialog, POINT{121, 51}, POINT{300, 51});
            EXPECT_EQ(Text(dialog, kSmoothingEdit), "100");
        }),
        [&](HWND dialog) {
            // Typing moves the slider at once; the preview follows a second after the last key.
            beforeTyping = Shown();
            HWND edit = GetDlgItem(dialog, kTweakerEdit);
            // Selecting the whole text lets the two typed characters replace the old value, giving
            // "42" instead of appending to it.
            SendMessageA(edit, EM_SETSEL, 0, -1);
            SendMessageA(edit, WM_CHAR, '4', 0);
            SendMessageA(edit, WM_CHAR, '2', 0);
            EXPECT_EQ(Text(dialog, kTweakerEdit), "42");
            // The slider moved, but no preview has been shown yet right after the keys.
            EXPECT_EQ(Shown(), beforeTyping);
            typed = std::chrono::steady_clock::now();
            return true;
        },
        [&](HWND) {
            const auto waited = std::chrono::steady_clock::now() - typed;
            // Before 800 ms the preview count must stay unchanged and the step waits. From 800 to
            // 1500 ms it waits without checking, which gives slack around the one-second delay.
            // After that, exactly one more preview must have appeared.
            if (waited < std::chrono::milliseconds(800)) {
                EXPECT_EQ(Shown(), beforeTyping) << "the preview did not wait for the pause";
                return false;
            }
            if (waited < std::chrono::milliseconds(1500)) return false;
            EXPECT_EQ(Shown(), beforeTyping + 1) << "one preview after the pause";
            return true;
        },
    };
    // Each of the 13 styles, 1 to 13, is picked in turn; the chrome list must be enabled for style
    // 4 and disabled for every other style.
    for (int32_t style = 1; style <= 13; ++style) {
        steps.push_back(Change("an edge style picked", [style](HWND dialog) {
            Pick(dialog, kStyleList, style);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kChromeList)) != 0, style == 4) << "style " << style;
        }));
    }
    // Style 4 is picked again after style 13 so that the chrome list is enabled for the pick that
    // follows.
    steps.push_back(Change("chrome picked", [](HWND dialog) { Pick(dialog, kStyleList, 4); }));
    steps.push_back(Change("chrome style picked", [](HWND dialog) { Pick(dialog, kChromeList, 3); }));
    steps.push_back(Change("colorize toggled", [](HWND dialog) {
        Click(dialog, kColorize);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kColorize), BST_CHECKED);
    }));
    steps.push_back(Change("zoomed in", [](HWND dialog) {
        EXPECT_EQ(Text(dialog, kZoomCaption), "50%");
        // One click takes the zoom from 50% to 100%, and at 100% the zoom-in button turns
        // disabled.
        Click(dialog, kZoomIn);
        EXPECT_EQ(Text(dialog, kZoomCaption), "100%");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kZoomIn)));
    }));
    steps.push_back(Change("panned", [this](HWND dialog) {
        const FilterParameters before = Parameters();
        const POINT centre = ItemCentre(dialog, 5);
        // Dragging the preview (item 5) by -60, -40 raises each stored offset by +60, +40, moving
        // it opposite to the drag.
        Drag(dialog, centre, POINT{centre.x - 60, centre.y - 40});
        const FilterParameters after = Parameters();
        EXPECT_EQ(after.words[kWordPreviewOffsetX], before.words[kWordPreviewOffsetX] + 60);
        EXPECT_EQ(after.words[kWordPreviewOffsetY], before.words[kWordPreviewOffsetY] + 40);
    }));
    steps.push_back(Press(kOk));
    const Document source = host.document;
    const RunResult run = RunWith(steps);
    EXPECT_EQ(run.result, 0);
    const FilterParameters p = Parameters();
    EXPECT_EQ(p.words[117], 100);  // smoothing
    EXPECT_EQ(p.words[118], 42);   // tweaker
    EXPECT_EQ(p.words[116], 4);    // chrome
    EXPECT_EQ(p.words[123], 3);    // puddles
    EXPECT_EQ(p.words[121], 1);    // colorize
    EXPECT_EQ(p.words[kWordShowDialog], 0);
    // The chosen values are recorded, and the image is rendered with them.
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    const DescriptorItem* style = FindItem(*host.recordedDescriptor, FourCC("EDky"));
    ASSERT_NE(style, nullptr);
    // ED04 agrees with word 116 = 4, the chrome style picked last.
    EXPECT_EQ(style->enumValue, FourCC("ED04"));
    EXPECT_NE(host.document.pixels, source.pixels);
}

TEST_F(SarnwickDialog, CancelRestoresTheParametersAndLeavesTheImage) {
    // The parameters a replay without the dialog starts from.
    const FilterParameters start = StartingParameters();

    const Document source = host.document;
    std::vector<Step> steps = {
        Opened(),
        Change("smoothing dragged", [](HWND dialog) { Drag(dialog, POINT{121, 51}, POINT{200, 51}); }),
        Change("style picked", [](HWND dialog) { Pick(dialog, kStyleList, 5); }),
        Change("glue picked", [](HWND dialog) { Pick(dialog, 37, 9); }),
        Press(kCancel),
    };
    const RunResult run = RunWith(steps);
    // Cancel ends the run with -128, just as in the open test.
    EXPECT_EQ(run.result, -128);
    const FilterParameters after = Parameters();
    // Words 116 to 126, plus glue word 52, must come back unchanged.
    for (int32_t word : {116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 52})
        EXPECT_EQ(after.words[word], start.words[word]) << word;
    EXPECT_STREQ(after.settingsName, start.settingsName);
    EXPECT_EQ(host.document.pixels, source.pixels);
}

TEST_F(SarnwickDialog, OkAndCancelWaitWhileANestedWindowRuns) {
    // The main dialog's handle, kept so that the later steps can tell it apart from the about box
    // they are handed.
    HWND main = nullptr;
    std::vector<Step> steps = {
        Opened(),
        [&](HWND dialog) {
            main = dialog;
            // A click on the emblem opens the about box once the release's command arrives.
            const POINT logo = ItemCentre(dialog, 8);
            SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, At(logo.x, logo.y));
            SendMessageA(dialog, WM_LBUTTONUP, 0, At(logo.x, logo.y));
            return true;
        },
        [&](HWND dialog) {
            // The step waits until the loop hands it a window other than the main dialog.
            if (dialog == main) return false;  // the about box is not up yet
            EXPECT_FALSE(IsWindowEnabled(main)) << "the main dialog stays usable under the about box";
            // Cancel and OK are both sent to the main dialog while the about box is up, and the
            // main dialog must still exist afterwards.
            SendMessageA(main, WM_COMMAND, MAKEWPARAM(kCancel, BN_CLICKED), 0);
            SendMessageA(main, WM_COMMAND, MAKEWPARAM(kOk, BN_CLICKED), 0);
            EXPECT_TRUE(IsWindow(main));
            PressDefaultButton(dialog);  // closes the about box
            return true;
        },
        [&](HWND dialog) {
            // After the about box closes, the step waits for the main dialog, which must be
            // enabled again before OK is clicked.
            if (dialog != main) return false;
            EXPECT_TRUE(IsWindowEnabled(main));
            Click(dialog, kOk);
            return true;
        },
    };
    EXPECT_EQ(RunWith(steps).result, 0);
}

TEST_F(SarnwickDialog, OnAFloatImageTheGlueControlsAreDisabled) {
    // On a 32-bit picture, the first list given to ExpectEnabling holds controls 37 and 42, and
    // the second holds the style list.
    host.document = test::EdgePicture(200, 150, 32);
    EXPECT_EQ(RunWith({Opened(), ExpectEnabling({37, 42}, {kStyleList})}).result, 0);
}

}  // namespace
}  // namespace qf::host
