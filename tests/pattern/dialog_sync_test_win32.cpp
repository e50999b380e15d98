// The pattern filter's controls on real windows: edit fields, lists and check boxes made as the dialog's
// template makes them, so the values travel through the window system as they do in the dialog.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialog/controls.h"
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_dialog.h"
#include "filters/pattern/pattern_dialog_rows.h"
#include "filters/pattern/pattern_parameters.h"
#include "tests/unit/control_windows_win32.h"
#include "tests/unit/shell_test_support.h"

namespace qf {
namespace {

class PatternDialogWindows : public test::FilterControlWindows {
protected:
    void MakeControls() override {
        for (const DialogRow& row : kPatternDialog.rows) {
            if (row.item.itemClass == ItemClass::Edit) windows.Edit(row.id);
            else if (row.kind == kKindCheckBox) windows.CheckBox(row.id);
        }
        for (int32_t id : {9, 77}) windows.List(id);
    }
};

TEST_F(PatternDialogWindows, WordsInRangeComeBackUnchanged) {
    // Every controlled word at a value of its own inside its row; the colour words and [127], [128] at values
    // no control could hold.
    for (const ParameterRow& row : kPatternParameters)
        if (ControlOfWord(kPatternDialog, row.word) != kNoControl)
            W(row.word) = row.maximum - (row.word % 3 == 0 && row.maximum > 1 ? 1 : 0);
    for (int32_t word = 115; word <= 128; ++word) W(word) = -5000 + word;
    const FilterParameters before = f.parameters;
    SyncPatternControlsAndParameters(dialog, &f.globals, 0, 0);
    EXPECT_EQ(Text(20), std::to_string(before.words[97]));
    EXPECT_EQ(SendDlgItemMessageA(dialog, 77, CB_GETCURSEL, 0, 0), before.words[132] - 1);
    EXPECT_EQ(SendDlgItemMessageA(dialog, 9, CB_GETCURSEL, 0, 0), before.words[52] - 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 74), BST_CHECKED);
    SyncPatternControlsAndParameters(dialog, &f.globals, 0, 1);
    EXPECT_EQ(std::memcmp(&before, &f.parameters, sizeof before), 0);
}

TEST_F(PatternDialogWindows, FieldsAreReadInsideTheirSlidersRanges) {
    struct Case {
        int32_t field, word;
        const char* typed;
        int32_t read;
    };
    const Case cases[] = {{18, 103, "0", 1}, {18, 103, "250", 200}, {21, 106, "-7", 1}, {20, 97, "250", 100},
                          {62, 129, "12.9", 12}, {73, 130, "-1", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        SetDlgItemTextA(dialog, c.field, c.typed);
        ControlsToParameters(dialog, &f.globals);
        EXPECT_EQ(W(c.word), c.read);
    }
}

TEST_F(PatternDialogWindows, PickedItemsAndBoxes) {
    SendDlgItemMessageA(dialog, 77, CB_SETCURSEL, 3, 0);  // "5"
    CheckDlgButton(dialog, 58, BST_CHECKED);
    CheckDlgButton(dialog, 79, BST_UNCHECKED);
    ControlsToParameters(dialog, &f.globals);
    EXPECT_EQ(W(kWordPatternSymmetry), 4);
    EXPECT_EQ(W(kWordPatternMirror), 1);
    EXPECT_EQ(W(kWordPatternSmooth), 0);
    char item[8];
    SendDlgItemMessageA(dialog, 77, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "5");
    // On a float image the glue list is disabled as a window, so it cannot be changed.
    f.host.depth = 32;
    DisablePatternDeepImageControls(dialog, &f.globals);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 9)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 77)));
}

}  // namespace
}  // namespace qf
