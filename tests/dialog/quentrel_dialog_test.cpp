// Quentrel's dialog opened through the test host under wine and driven with window messages from inside its
// own message loop: every control of its table in its place, a slider dragged, a field typed into, the
// symmetry picked, a switch toggled, the dice and reset buttons pressed, then OK or Cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_script.h"
#include "filters/pattern/pattern_dialog_rows.h"
#include "ground/records.h"
#include "host/host.h"

namespace qf::host {
namespace {

using namespace dialog_test;

// Control ids that the steps pass to SendDlgItemMessageA, Click, Pick and Type; an id that matches
// no control makes those calls reach nothing, and the expectations that follow fail.
constexpr int32_t kSymmetryList = 77, kGlueList = 9, kMirror = 58, kMixerOneField = 20, kDensityField = 62;
constexpr int32_t kPatternDice = 69, kColourDice = 49, kColourReset = 7, kPhaseDice = 47, kNextGlue = 80;

constexpr int32_t kEmblem = 54;

// SetUp opens the Quentrel plug-in's dialog on a 1000 by 700 EdgePicture at depth 8; each test
// then hands a list of steps to RunWith.
class QuentrelDialog : public DialogTest {
protected:
    void SetUp() override { OpenDialogOf("Quentrel", test::EdgePicture(1000, 700, 8)); }
};

TEST_F(QuentrelDialog, OpensWithEveryControlOfItsTableInItsPlace) {
    // Opened comes first; the second step checks the layout and cancels, and returns true so the
    // script moves on.
    std::vector<Step> steps = {Opened(), [](HWND dialog) -> bool {
        ExpectItemsInPlace(dialog, kPatternDialog, kEmblem);
        // Icon buttons carry their icons instead of their template captions.
        for (int32_t id : {6, 7, 47, 48, 49, 50, 69, 70}) {
            EXPECT_EQ(Text(dialog, id), "") << id;
            EXPECT_NE(SendDlgItemMessageA(dialog, id, BM_GETIMAGE, IMAGE_ICON, 0), 0) << id;
        }
        // The glue list holds 62 entries and the symmetry list 4; index 3, the last entry, reads
        // "5".
        EXPECT_EQ(SendDlgItemMessageA(dialog, kGlueList, CB_GETCOUNT, 0, 0), 62);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kSymmetryList, CB_GETCOUNT, 0, 0), 4);
        char item[8];
        SendDlgItemMessageA(dialog, kSymmetryList, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(item));
        EXPECT_STREQ(item, "5");
        EXPECT_EQ(SendDlgItemMessageA(dialog, kSymmetryList, CB_GETCURSEL, 0, 0), 1);  // the default, 3-fold
        EXPECT_EQ(Text(dialog, kMixerOneField), "33");
        Click(dialog, kCancel);
        return true;
    }};
    // Cancel ends the run with -128, while the runs closed with OK below end with 0.
    EXPECT_EQ(RunWith(steps).result, -128);
}

TEST_F(QuentrelDialog, ChangesReachTheParametersAfterOK) {
    // Holds the mirror box's state as it is read inside the step, 1 for checked, so that after OK
    // word 112 can be checked as its toggle.
    int32_t mirrorBefore = -1;
    std::vector<Step> steps = {
        Opened(),
        Change("the dice", [this](HWND dialog) {
            Click(dialog, kPatternDice);
            const FilterParameters p = Parameters();
            EXPECT_STREQ(p.settingsName, "random settings.q1r");
            // The dice draw each of words 103 to 108 within 1 to 200 inclusive.
            for (int32_t word = 103; word <= 108; ++word) EXPECT_TRUE(p.words[word] >= 1 && p.words[word] <= 200);
            // The controls show what the dice drew.
            EXPECT_EQ(SendDlgItemMessageA(dialog, kSymmetryList, CB_GETCURSEL, 0, 0), p.words[132] - 1);
            EXPECT_EQ(Text(dialog, kMixerOneField), std::to_string(p.words[97]));
        }),
        Change("the colour dice", [](HWND dialog) {
            Click(dialog, kColourDice);
            Click(dialog, kPhaseDice);
        }),
        Change("the colour reset", [this](HWND dialog) {
            Click(dialog, kColourReset);
            const FilterParameters p = Parameters();
            // The three colours are laid out 4 words apart: c = 0 gives words 117 and 118, c = 1
            // gives 121 and 122, and c = 2 gives 125 and 126. The reset sets the first of each
            // pair to 0 and the second to 100.
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_EQ(p.words[117 + 4 * c], 0);
                EXPECT_EQ(p.words[118 + 4 * c], 100);
            }
        }),
        Change("mixer 1 dragged to its end", [](HWND dialog) {
            // The drag runs along y = 34 from x = 100 to x = 300, past the slider's end, so the
            // field clamps to its top value of 100.
            Drag(dialog, POINT{100, 34}, POINT{300, 34});
            EXPECT_EQ(Text(dialog, kMixerOneField), "100");
        }),
        Change("five-fold picked", [](HWND dialog) { Pick(dialog, kSymmetryList, 4); }),
        Change("mirror toggled", [&](HWND dialog) {
            mirrorBefore = IsDlgButtonChecked(dialog, kMirror) == BST_CHECKED ? 1 : 0;
            Click(dialog, kMirror);
        }),
        Change("glue back to normal", [](HWND dialog) { Pick(dialog, kGlueList, 1); }),
        [](HWND dialog) {
            // Typing moves the slider at once; the preview follows after a pause.
            Type(dialog, kDensityField, "7");
            return true;
        },
        Press(kOk),
    };
    // The document is copied before the run so that the final check can show OK wrote new pixels.
    const Document source = host.document;
    const RunResult run = RunWith(steps);
    EXPECT_EQ(run.result, 0);
    const FilterParameters p = Parameters();
    EXPECT_EQ(p.words[97], 100);
    EXPECT_EQ(p.words[132], 4);
    // A box that started checked (1) leaves word 112 at 0, and one that started unchecked leaves
    // it at 1.
    EXPECT_EQ(p.words[112], 1 - mirrorBefore);
    EXPECT_EQ(p.words[52], 1);
    EXPECT_EQ(p.words[129], 7);
    // Words 115, 119 and 123 each take the typed density of 7, the same value as word 129.
    for (int32_t cycles : {115, 119, 123}) EXPECT_EQ(p.words[cycles], 7) << cycles;  // the render took the density
    EXPECT_EQ(p.words[kWordShowDialog], 0);
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    // The recorded descriptor stores the symmetry under key SYky as the enum SY04, in line with
    // word 132 = 4.
    const DescriptorItem* symmetry = FindItem(*host.recordedDescriptor, FourCC("SYky"));
    ASSERT_NE(symmetry, nullptr);
    EXPECT_EQ(symmetry->enumValue, FourCC("SY04"));
    EXPECT_NE(host.document.pixels, source.pixels);
}

TEST_F(QuentrelDialog, CancelRestoresTheParametersAndLeavesTheImage) {
    // Taken before the run, so that each word the steps changed can be compared with its starting
    // value after Cancel.
    const FilterParameters start = StartingParameters();

    const Document source = host.document;
    std::vector<Step> steps = {
        Opened(),
        Change("the dice", [](HWND dialog) { Click(dialog, kPatternDice); }),
        Change("mixer 1 dragged", [](HWND dialog) { Drag(dialog, POINT{100, 34}, POINT{180, 34}); }),
        Change("two-fold picked", [](HWND dialog) { Pick(dialog, kSymmetryList, 1); }),
        Change("the next glue", [](HWND dialog) { Click(dialog, kNextGlue); }),
        Press(kCancel),
    };
    EXPECT_EQ(RunWith(steps).result, -128);
    const FilterParameters after = Parameters();
    // The range is inclusive and covers the 36 words from 97 to 132.
    for (int32_t word = 97; word <= 132; ++word) EXPECT_EQ(after.words[word], start.words[word]) << word;
    EXPECT_EQ(after.words[50], start.words[50]);
    EXPECT_EQ(after.words[52], start.words[52]);
    EXPECT_STREQ(after.settingsName, start.settingsName);
    EXPECT_EQ(host.document.pixels, source.pixels);
}

TEST_F(QuentrelDialog, OnAFloatImageTheGlueControlsAreDisabled) {
    // The 32-bit picture replaces the one SetUp made. In ExpectEnabling, the first list holds the
    // glue list and the next-glue button, and the second holds the symmetry list.
    host.document = test::EdgePicture(200, 150, 32);
    EXPECT_EQ(RunWith({Opened(), ExpectEnabling({kGlueList, kNextGlue}, {kSymmetryList})}).result, 0);
}

}  // namespace
}  // namespace qf::host
