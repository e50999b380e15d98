// A window with child controls made as a dialog's template makes them (edit fields, lists, check boxes), for
// the tests of a filter's controls on real windows: the values travel through the window system as they do in
// the dialog. Also the fixture of such a test, for the plug-in the test is linked with.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dialog/controls.h"
#include "dialog/filter_dialog.h"
#include "ground/filter_definition.h"
#include "ground/parameters.h"
#include "tests/unit/shell_test_support.h"

namespace qf::test {

class ControlWindows {
public:
    ControlWindows() {
        dialog = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 400, nullptr, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
    }
    ~ControlWindows() {
        if (dialog) DestroyWindow(dialog);
    }
    ControlWindows(const ControlWindows&) = delete;
    ControlWindows& operator=(const ControlWindows&) = delete;

    void Edit(int32_t id) { Child("EDIT", id, WS_BORDER | ES_AUTOHSCROLL); }
    void List(int32_t id) { Child("COMBOBOX", id, WS_VSCROLL | CBS_DROPDOWNLIST); }
    void CheckBox(int32_t id) { Child("BUTTON", id, BS_AUTOCHECKBOX); }

    std::string Text(int32_t id) const {
        char text[64];
        GetDlgItemTextA(dialog, id, text, int(sizeof text));
        return text;
    }

    HWND dialog = nullptr;

private:
    void Child(const char* cls, int32_t id, DWORD style) {
        CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 60, 200, dialog,
                        reinterpret_cast<HMENU>(intptr_t(id)), GetModuleHandleA(nullptr), nullptr);
    }
};

// The filter's controls made by MakeControls, then what the dialog does at its start: the framework's tables
// cleared, the filter's defaults written, its lists filled and the sliders' ranges taken.
class FilterControlWindows : public ::testing::Test {
protected:
    virtual void MakeControls() = 0;
    void SetUp() override {
        ASSERT_NE(dialog, nullptr);
        MakeControls();
        ClearControlTables();
        InitControlEnableFlags(&f.globals);
        SetFilterDefaults(&f.globals);
        FilterDialog().FillParameterLists(dialog, &f.globals);
        RecordSliderRanges(dialog, &f.globals);
    }
    int32_t& W(int32_t word) { return f.parameters.words[word]; }
    std::string Text(int32_t id) { return windows.Text(id); }

    ControlWindows windows;
    HWND dialog = windows.dialog;
    ShellFixture f;
};

}  // namespace qf::test
