// The Enter key in each plug-in's dialog, as the dialog manager delivers it from the dialog's own message loop:
// it is the command of the default push button, so it confirms where OK carries the default-button style
// (Sarnwick, Drellmoor, Quentrel) and does nothing in Lussomer, whose OK does not.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_script.h"
#include "plugin_list.h"

namespace qf::host {
namespace {

using namespace dialog_test;

struct EnterCase {
    const char* plugin;
    bool okIsDefault;
};

class EnterKey : public DialogTest, public ::testing::WithParamInterface<EnterCase> {
protected:
    void SetUp() override { OpenDialogOf(GetParam().plugin, test::EdgePicture(400, 300, 8)); }
};

TEST_P(EnterKey, ConfirmsOnlyWhereOkIsTheDefaultButton) {
    const EnterCase& c = GetParam();
    std::vector<Step> steps = {Opened(), [&c](HWND dialog) {
                                   const LONG style = GetWindowLongA(GetDlgItem(dialog, kOk), GWL_STYLE);
                                   EXPECT_EQ(style & BS_TYPEMASK, c.okIsDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
                                   PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 1);
                                   PostMessageA(dialog, WM_KEYUP, VK_RETURN, 0xC0000001);
                                   return true;
                               }};
    // Where Enter does nothing the dialog is still open at the next tick, and Cancel ends it.
    if (!c.okIsDefault) {
        steps.push_back([](HWND dialog) {
            EXPECT_TRUE(IsWindowVisible(dialog));
            Click(dialog, kCancel);
            return true;
        });
    }
    const RunResult run = RunWith(steps);
    EXPECT_EQ(run.result, c.okIsDefault ? 0 : -128);
}

const EnterCase kEnterCases[] = {{"Sarnwick", true}, {"Drellmoor", true}, {"Quentrel", true}, {"Lussomer", false}};

INSTANTIATE_TEST_SUITE_P(Plugins, EnterKey, ::testing::ValuesIn(kEnterCases),
                         [](const ::testing::TestParamInfo<EnterCase>& info) { return std::string(info.param.plugin); });

// Every plug-in of plugins.txt has its case above, in the list's order.
TEST(EnterKeyPlugins, EveryListedPlugInHasItsCase) {
    ASSERT_EQ(std::size(kEnterCases), kPluginList.size());
    for (std::size_t i = 0; i < kPluginList.size(); ++i) EXPECT_EQ(kEnterCases[i].plugin, kPluginList[i].name);
}

}  // namespace
}  // namespace qf::host
