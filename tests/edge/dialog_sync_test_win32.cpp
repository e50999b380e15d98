// The edge filter's controls on real windows: edit fields, lists and check boxes made as the dialog's
// template makes them, so the values travel through the window system as they do in the dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialog/controls.h"
#include "filters/edge/edge_definition.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_parameters.h"
#include "tests/unit/control_windows_win32.h"
#include "tests/unit/shell_test_support.h"

namespace qf {
namespace {

class EdgeDialogWindows : public test::FilterControlWindows {
protected:
    void MakeControls() override {
        for (int32_t id : {27, 28}) windows.Edit(id);
        for (int32_t id : {33, 34, 35, 36, 37}) windows.List(id);
        for (int32_t id : {6, 31, 41}) windows.CheckBox(id);
    }
};

TEST_F(EdgeDialogWindows, WordsInRangeComeBackUnchanged) {
    W(kWordEdgeStyle) = 4;
    W(kWordSmoothing) = 37;
    W(kWordTweaker) = 0;
    W(kWordExtent) = 2;
    W(kWordSource) = 4;
    W(kWordColorize) = 1;
    W(kWordChromeStyle) = 5;
    W(kWordAngle) = 359;
    W(kWordRemoveNoise) = 0;
    W(kWordEdgeGlue) = 61;
    W(kWordFlip) = 1;
    W(kWordHidden) = 6;
    const FilterParameters before = f.parameters;
    ParametersToControls(&f.globals, dialog);
    EXPECT_EQ(Text(28), "37");
    EXPECT_EQ(SendDlgItemMessageA(dialog, 37, CB_GETCURSEL, 0, 0), 60);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 6), BST_CHECKED);
    ControlsToParameters(dialog, &f.globals);
    EXPECT_EQ(std::memcmp(&before, &f.parameters, sizeof before), 0);
}

TEST_F(EdgeDialogWindows, SlidersReadTheirEditFieldsLimitedToTheirRange) {
    W(kWordSmoothing) = 150;  // from a script
    ParametersToControls(&f.globals, dialog);
    EXPECT_EQ(GetCachedValue(dialog, 17), 150);
    ControlsToParameters(dialog, &f.globals);
    EXPECT_EQ(W(kWordSmoothing), 100);
    EXPECT_EQ(Text(28), "100");  // the text is corrected when it is read

    struct Case {
        const char* typed;
        int32_t word;
        const char* shown;
    };
    for (const Case& c : {Case{"250", 100, "100"}, Case{"12.7", 12, "12.7"}, Case{"-4", 0, "0"},
                          Case{"abc", 0, "abc"}, Case{"", 0, ""}}) {
        SCOPED_TRACE(c.typed);
        SetDlgItemTextA(dialog, 27, c.typed);
        ControlsToParameters(dialog, &f.globals);
        EXPECT_EQ(W(kWordTweaker), c.word);
        EXPECT_EQ(Text(27), c.shown);
    }
}

TEST_F(EdgeDialogWindows, ChangingTheStyleEnablesAndReallyDisablesTheChromeList) {
    W(kWordEdgeStyle) = 1;
    ParametersToControls(&f.globals, dialog);
    HWND chromeList = GetDlgItem(dialog, 36);
    EXPECT_FALSE(IsWindowEnabled(chromeList));
    SendDlgItemMessageA(dialog, 33, CB_SETCURSEL, 4 - 1, 0);  // chrome
    UpdateEdgeLinkedControls(dialog, &f.globals, 33);
    EXPECT_EQ(W(kWordEdgeStyle), 4);
    EXPECT_TRUE(IsWindowEnabled(chromeList));
    EXPECT_TRUE(ControlEnabled(&f.globals, 29));
    SendDlgItemMessageA(dialog, 33, CB_SETCURSEL, 5 - 1, 0);  // scribble
    UpdateEdgeLinkedControls(dialog, &f.globals, 33);
    EXPECT_FALSE(IsWindowEnabled(chromeList));
    EXPECT_TRUE(ControlEnabled(&f.globals, 29));
    EXPECT_TRUE(ControlEnabled(&f.globals, 38));
    EXPECT_FALSE(ControlEnabled(&f.globals, 22));

    // On a float image the glue list is disabled as a window, so it cannot be changed.
    f.host.depth = 32;
    DisableEdgeDeepImageControls(dialog, &f.globals);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 37)));
}

}  // namespace
}  // namespace qf
