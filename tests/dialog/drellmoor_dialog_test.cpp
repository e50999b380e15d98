// Drellmoor's dialog opened through the test host under wine and driven with window messages from inside its
// own message loop: every control of its table in its place, a slider dragged, a field typed into, the lists,
// the check box and the next glue changed, the preview zoomed, random settings, then OK or Cancel; on a float
// image the glue controls are off.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_script.h"
#include "filters/emboss/emboss_dialog_rows.h"
#include "ground/records.h"
#include "host/host.h"

namespace qf::host {
namespace {

using namespace dialog_test;

// Control ids of Drellmoor's dialog that these tests drive; kOk and kCancel come from the script
// header, and each id must be the id of its row in kEmbossDialog.
constexpr int32_t kSourceList = 35, kGlueList = 37, kNextGlue = 36, kUnsparkle = 6;
constexpr int32_t kHeightEdit = 28, kMeltEdit = 41, kZoomIn = 12, kZoomCaption = 14;

// Each test starts from a fresh 900 by 650 8-bit edge picture, with the dialog asked for on a real
// window and an empty input descriptor, so the dialog opens with its defaults.
class DrellmoorDialog : public DialogTest {
protected:
    void SetUp() override { OpenDialogOf("Drellmoor", test::EdgePicture(900, 650, 8)); }
};

TEST_F(DrellmoorDialog, OpensWithEveryControlOfItsTableInItsPlace) {
    // The first step waits for the first preview, and the second checks everything in one tick and
    // then cancels, so the run ends with -128.
    std::vector<Step> steps = {Opened(), [](HWND dialog) -> bool {
        char caption[32];
        GetWindowTextA(dialog, caption, int(sizeof caption));
        EXPECT_STREQ(caption, "Drellmoor");
        // Id 8 is the picture, the one static that must be visible; the other statics must be
        // hidden.
        ExpectItemsInPlace(dialog, kEmbossDialog, 8);
        EXPECT_EQ(Text(dialog, kHeightEdit), "33");
        EXPECT_EQ(SendDlgItemMessageA(dialog, kSourceList, CB_GETCOUNT, 0, 0), 6);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kGlueList, CB_GETCOUNT, 0, 0), 62);
        // CB_GETCURSEL counts from zero, so 11 is the twelfth of the 62 glues.
        EXPECT_EQ(SendDlgItemMessageA(dialog, kGlueList, CB_GETCURSEL, 0, 0), 11) << "overlay";
        EXPECT_NE(SendDlgItemMessageA(dialog, kNextGlue, BM_GETIMAGE, IMAGE_ICON, 0), 0);
        Click(dialog, kCancel);
        return true;
    }};
    EXPECT_EQ(RunWith(steps).result, -128);
}

TEST_F(DrellmoorDialog, ChangesReachTheParametersAfterOK) {
    std::vector<Step> steps = {
        Opened(),
        Change("height dragged to its end", [](HWND dialog) {
            // The thumb of 33 on the 135-pixel track from 89.
            Drag(dialog, POINT{89 + 7 + 40, 28}, POINT{300, 28});
            // The drag ends at x 300, past the track's end at 89 + 135 = 224, so the value is held
            // at its top of 100.
            EXPECT_EQ(Text(dialog, kHeightEdit), "100");
        }),
        [](HWND dialog) {
            // A fraction typed into the melt field is kept as its whole part.
            HWND edit = GetDlgItem(dialog, kMeltEdit);
            // This step is not a Change, so the preview need not be redrawn; selecting all first
            // makes "12.7" replace the field's text.
            SendMessageA(edit, EM_SETSEL, 0, -1);
            for (char c : std::string("12.7")) SendMessageA(edit, WM_CHAR, WPARAM(c), 0);
            return true;
        },
        Change("the colour source picked", [](HWND dialog) { Pick(dialog, kSourceList, 5); }),
        Change("unsparkle toggled", [](HWND dialog) {
            Click(dialog, kUnsparkle);
            EXPECT_EQ(IsDlgButtonChecked(dialog, kUnsparkle), BST_CHECKED);
        }),
        Change("a glue picked", [](HWND dialog) { Pick(dialog, kGlueList, 38); }),
        Change("the next glue", [](HWND dialog) {
            Click(dialog, kNextGlue);
            // Pick set index 37 for glue 38; the next glue button moves it to index 38, which the
            // parameters store as 39.
            EXPECT_EQ(SendDlgItemMessageA(dialog, kGlueList, CB_GETCURSEL, 0, 0), 38);
        }),
        Change("zoomed in", [](HWND dialog) {
            const std::string before = Text(dialog, kZoomCaption);
            Click(dialog, kZoomIn);
            EXPECT_NE(Text(dialog, kZoomCaption), before);
        }),
        Press(kOk),
    };
    // A copy of the image is taken before the run, so the test can show that OK changed the
    // pixels.
    const Document source = host.document;
    EXPECT_EQ(RunWith(steps).result, 0);
    const FilterParameters p = Parameters();
    EXPECT_EQ(p.words[117], 100);  // height
    EXPECT_EQ(p.words[125], 12);   // melt
    // Pick(…, 5) selected index 4, and the word holds the one-based 5.
    EXPECT_EQ(p.words[120], 5);    // colour
    EXPECT_EQ(p.words[121], 1);    // unsparkle
    EXPECT_EQ(p.words[52], 39);    // the glue after 38
    EXPECT_EQ(p.words[kWordShowDialog], 0);
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    // The descriptor recorded after OK carries the picked colour source as an enum item.
    const DescriptorItem* sourceItem = FindItem(*host.recordedDescriptor, FourCC("BCky"));
    ASSERT_NE(sourceItem, nullptr);
    EXPECT_EQ(sourceItem->enumValue, FourCC("BC05"));
    EXPECT_NE(host.document.pixels, source.pixels);
}

TEST_F(DrellmoorDialog, RandomSettingsStayInsideTheirRowsAndAreNamed) {
    std::vector<Step> steps = {Opened()};
    // Id 24 is pressed six times, each press in a tick of its own, and each press must redraw the
    // preview.
    for (int32_t i = 0; i < 6; ++i) steps.push_back(Change("random settings", [](HWND dialog) { Click(dialog, 24); }));
    steps.push_back(Press(kOk));
    EXPECT_EQ(RunWith(steps).result, 0);
    const FilterParameters p = Parameters();
    EXPECT_STREQ(p.settingsName, "random settings.q2t");
    // Each row gives a parameter word and its inclusive range; every random draw must land inside
    // it.
    const struct { int32_t word, minimum, maximum; } rows[] = {
        {117, 5, 100}, {118, 5, 100}, {119, 0, 100}, {120, 1, 6}, {124, 0, 359}, {125, 0, 50}, {52, 1, 62}};
    for (const auto& r : rows) {
        EXPECT_GE(p.words[r.word], r.minimum) << r.word;
        EXPECT_LE(p.words[r.word], r.maximum) << r.word;
    }
}

TEST_F(DrellmoorDialog, CancelRestoresTheParametersAndLeavesTheImage) {
    const Document source = host.document;
    std::vector<Step> steps = {
        Opened(),
        Change("height dragged", [](HWND dialog) { Drag(dialog, POINT{89 + 7 + 40, 28}, POINT{150, 28}); }),
        Change("source picked", [](HWND dialog) { Pick(dialog, kSourceList, 6); }),
        Press(kCancel),
    };
    EXPECT_EQ(RunWith(steps).result, -128);
    const FilterParameters p = Parameters();
    // After Cancel the dragged height and the picked source are back to their opening values of 33
    // and 1.
    EXPECT_EQ(p.words[117], 33);
    EXPECT_EQ(p.words[120], 1);
    EXPECT_EQ(host.document.pixels, source.pixels);
}

TEST_F(DrellmoorDialog, OnAFloatImageTheGlueControlsAreDisabled) {
    // The document set in SetUp is replaced before the run, so the dialog opens on a 32-bit
    // picture; ExpectEnabling presses OK, hence the result 0.
    host.document = test::EdgePicture(300, 200, 32);
    EXPECT_EQ(RunWith({Opened(), ExpectEnabling({kGlueList, kNextGlue}, {kSourceList})}).result, 0);
}

}  // namespace
}  // namespace qf::host
