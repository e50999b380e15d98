// Lussomer's dialog opened through the test host under wine and driven with window messages from inside its
// own message loop: every control in its place, the linked sliders dragged and typed into, the dice and reset
// buttons, the glue controls on float images, then OK or Cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialog_script.h"
#include "filters/colorwave/colorwave_dialog_rows.h"

namespace qf::host {
namespace {

using namespace dialog_test;

// Fields of red, green and blue: cycles, phase, shift, amplitude; the density's field; sliders.
constexpr int32_t kCyclesField[3] = {20, 32, 42}, kPhaseField[3] = {19, 31, 41};
// Each array is indexed by channel: 0 red, 1 green, 2 blue.
constexpr int32_t kShiftField[3] = {18, 30, 40}, kAmplitudeField[3] = {21, 33, 43};
constexpr int32_t kDensityField = 24, kRedCyclesSlider = 15, kGreenShiftSlider = 28, kGreenAmplitudeSlider = 34;
constexpr int32_t kGlueList = 9, kNextGlue = 70;
// Ids of the icon buttons: dice and reset for glue, colours, hues and density.
constexpr int32_t kRandomGlue = 4, kResetColors = 7, kRandomHues = 47, kResetHues = 48, kRandomColors = 49,
                  kRandomDensity = 50;

// Smooth ramps of every channel, larger than the preview well.
Document Ramps(int32_t width, int32_t height, int32_t depth = 8) {
    // The image has three channels, filled below so that the preview shows a change in every
    // channel.
    Document doc = MakeDocument(width, height, 3, depth);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The multiplication comes before the division, so the ramp does not truncate to 0;
            // with a width of 900, x 450 gives half the maximum.
            SetSample(doc, x, y, 0, SampleMaximum(depth) * x / width);
            SetSample(doc, x, y, 1, SampleMaximum(depth) * y / height);
            // Blue repeats every 256 steps of x + y, reaching the maximum where (x + y) % 256 is
            // 255.
            SetSample(doc, x, y, 2, SampleMaximum(depth) * ((x + y) % 256) / 255);
        }
    return doc;
}

// atoi stops at the first non-digit and gives 0 for text with no number.
int32_t Number(HWND dialog, int32_t id) { return std::atoi(Text(dialog, id).c_str()); }

// From inside a slider to past one of its ends.
void DragToEnd(HWND dialog, int32_t slider, bool right) {
    // The slider's place is taken from the design table, which the first test checks against the
    // live window.
    const Place& r = FindDialogRow(kColorWaveDialog, slider)->place;
    const int32_t y = (r.top + r.bottom) / 2;
    // The drag starts at the slider's middle and ends 40 pixels beyond the chosen end at the same
    // height, so the value is held at that end.
    Drag(dialog, POINT{(r.left + r.right) / 2, y}, POINT{right ? r.right + 40 : r.left - 40, y});
}

class LussomerDialog : public DialogTest {
protected:
    // At 900 by 600 the ramps are larger than the preview well.
    void SetUp() override { OpenDialogOf("Lussomer", Ramps(900, 600)); }
};

TEST_F(LussomerDialog, OpensWithEveryControlInItsPlace) {
    std::vector<Step> steps = {Opened(), [](HWND dialog) -> bool {
        // Id 54 is the picture, the only static that must be visible.
        ExpectItemsInPlace(dialog, kColorWaveDialog, 54);
        // Icon buttons carry their icons instead of their template captions; the save button its own.
        for (int32_t id : {kRandomGlue, 6, kResetColors, 8, kRandomHues, kResetHues, kRandomColors, kRandomDensity}) {
            EXPECT_EQ(Text(dialog, id), "") << id;
            EXPECT_NE(SendDlgItemMessageA(dialog, id, BM_GETIMAGE, IMAGE_ICON, 0), 0) << id;
        }
        EXPECT_EQ(SendDlgItemMessageA(dialog, kGlueList, CB_GETCOUNT, 0, 0), 62);
        // The glue list opens at index 0, which the parameters hold as word 52 = 1, as the Cancel
        // test shows.
        EXPECT_EQ(SendDlgItemMessageA(dialog, kGlueList, CB_GETCURSEL, 0, 0), 0);
        for (int32_t c = 0; c < 3; ++c) {
            EXPECT_EQ(Text(dialog, kCyclesField[c]), "1");
            EXPECT_EQ(Text(dialog, kAmplitudeField[c]), "100");
        }
        Click(dialog, kCancel);
        return true;
    }};
    EXPECT_EQ(RunWith(steps).result, -128);
}

// A preview rendered row by row is drawn as its rows come: after every row on most hosts, after every
// hundredth on hosts signed '8BIM' or '8ELE', and once more when it is done.
TEST_F(LussomerDialog, APreviewIsDrawnAsItsRowsRender) {
    struct Case {
        OSType signature;
        bool everyRow;
    };
    // The '8BIM' host is expected to draw every hundredth row; 'QFTH' stands for the hosts that
    // draw every row.
    for (const Case c : {Case{FourCC("8BIM"), false}, Case{FourCC("QFTH"), true}}) {
        SCOPED_TRACE(FourCCText(c.signature));
        host.options.hostSig = c.signature;
        // Both counters are captured by reference in the step and read after RunWith returns.
        size_t drawn = 0;
        int32_t rows = 0;
        std::vector<Step> steps = {Opened(), [&](HWND dialog) {
                                       // The host records each run's pictures; the preview is the tallest (the
                                       // memory dots' thumbnail is smaller).
                                       const auto& calls = host.recording.displayCalls;
                                       // The preview's height is the tallest bounds among the
                                       // recorded display calls.
                                       for (const DisplayCall& call : calls)
                                           rows = std::max(rows, call.bounds.bottom - call.bounds.top);
                                       for (const DisplayCall& call : calls)
                                           drawn += call.bounds.bottom - call.bounds.top == rows;
                                       Click(dialog, kCancel);
                                       return true;
                                   }};
        EXPECT_EQ(RunWith(steps).result, -128);
        // Over 200 rows, rows / 100 is at least 2, so the two bounds below can tell the cases
        // apart; with 400 rows, an every-row host must draw more than 400 times, while '8BIM' must
        // draw from 4 to 99 times.
        ASSERT_GT(rows, 200);
        if (c.everyRow) {
            // One draw per row plus the final one makes more than rows.
            EXPECT_GT(drawn, size_t(rows));
        } else {
            EXPECT_GE(drawn, size_t(rows / 100));
            EXPECT_LT(drawn, size_t(rows / 4));
        }
    }
}

TEST_F(LussomerDialog, TypedAndDraggedValuesGoThroughTheLinkedRules) {
    std::vector<Step> steps = {
        Opened(),
        [](HWND dialog) {
            // A shift that no longer fits beside the amplitude moves the amplitude; the preview waits for the
            // pause in typing.
            Type(dialog, kShiftField[0], "30");
            // In each expectation of this step the amplitude and the size of the shift add to 100:
            // 30 and 70 here, 10 and 90 next, then -99 and 1.
            EXPECT_EQ(Text(dialog, kAmplitudeField[0]), "70");
            // An amplitude that no longer fits moves the shift.
            Type(dialog, kAmplitudeField[0], "90");
            EXPECT_EQ(Text(dialog, kShiftField[0]), "10");
            // A typed shift past its slider is held at its end, and so is the amplitude it leaves.
            Type(dialog, kShiftField[2], "-150");
            EXPECT_EQ(Text(dialog, kShiftField[2]), "-99");
            EXPECT_EQ(Text(dialog, kAmplitudeField[2]), "1");
            // The density sets every channel's cycles.
            Type(dialog, kDensityField, "9");
            for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(Text(dialog, kCyclesField[c]), "9");
            return true;
        },
        Change("red cycles dragged to nothing", [](HWND dialog) {
            // Dragging one channel's cycles to 0 changes only that channel; the density keeps the
            // 9 typed before.
            DragToEnd(dialog, kRedCyclesSlider, false);
            EXPECT_EQ(Text(dialog, kCyclesField[0]), "0");
            EXPECT_EQ(Text(dialog, kDensityField), "9");
        }),
        Change("green shift dragged to its end", [](HWND dialog) {
            DragToEnd(dialog, kGreenShiftSlider, true);
            EXPECT_EQ(Text(dialog, kShiftField[1]), "99");
            EXPECT_EQ(Text(dialog, kAmplitudeField[1]), "1");
        }),
        Change("green amplitude dragged to its end", [](HWND dialog) {
            DragToEnd(dialog, kGreenAmplitudeSlider, true);
            EXPECT_EQ(Text(dialog, kAmplitudeField[1]), "100");
            EXPECT_EQ(Text(dialog, kShiftField[1]), "0");
        }),
        Press(kOk),
    };
    const Document source = host.document;
    ASSERT_EQ(RunWith(steps).result, 0);
    const FilterParameters p = Parameters();
    // Per channel c the words are cycles 81 + 4c, phase 82 + 4c, shift 83 + 4c and amplitude 84 +
    // 4c, with the density at 93; red's are 0, 10 and 90, green's 9, 0 and 100, blue's 9, -99 and
    // 1.
    const struct { int32_t word, value; } expected[] = {
        {81, 0}, {83, 10}, {84, 90}, {85, 9}, {87, 0}, {88, 100}, {89, 9}, {91, -99}, {92, 1}, {93, 9},
    };
    for (auto e : expected) EXPECT_EQ(p.words[e.word], e.value) << "word " << e.word;
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    // The recorded descriptor carries the same red shift of 10 and density of 9 under its own
    // keys.
    EXPECT_EQ(FindItem(*host.recordedDescriptor, FourCC("0002"))->integer, 10);
    EXPECT_EQ(FindItem(*host.recordedDescriptor, FourCC("0012"))->integer, 9);
    EXPECT_NE(host.document.pixels, source.pixels);
}

TEST_F(LussomerDialog, DiceAndResetButtonsStayOnTheirSliders) {
    // After a reset every channel has shift 0 and amplitude 100; after a dice roll the shift lies
    // in 0..99 and the amplitude makes up the rest of 100.
    auto shiftsAndAmplitudes = [](HWND dialog, bool reset) {
        for (int32_t c = 0; c < 3; ++c) {
            const int32_t shift = Number(dialog, kShiftField[c]), amplitude = Number(dialog, kAmplitudeField[c]);
            if (reset) {
                EXPECT_EQ(shift, 0);
                EXPECT_EQ(amplitude, 100);
            } else {
                EXPECT_TRUE(shift >= 0 && shift <= 99) << shift;
                EXPECT_EQ(amplitude, 100 - shift);
            }
        }
    };
    std::vector<Step> steps = {Opened()};
    // Four rounds of four dice, each press a Change of its own, so every roll must redraw the
    // preview.
    for (int32_t round = 0; round < 4; ++round) {
        steps.push_back(Change("colours drawn", [&](HWND dialog) {
            Click(dialog, kRandomColors);
            shiftsAndAmplitudes(dialog, false);
        }));
        steps.push_back(Change("hues drawn", [](HWND dialog) {
            Click(dialog, kRandomHues);
            for (int32_t c = 0; c < 3; ++c) EXPECT_TRUE(Number(dialog, kPhaseField[c]) >= 0 && Number(dialog, kPhaseField[c]) <= 100);
        }));
        steps.push_back(Change("density drawn", [](HWND dialog) {
            Click(dialog, kRandomDensity);
            const int32_t d = Number(dialog, kDensityField);
            EXPECT_TRUE(d >= 1 && d <= 24) << d;
            for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(Number(dialog, kCyclesField[c]), d);
        }));
        steps.push_back(Change("glue drawn", [](HWND dialog) {
            const LRESULT before = SendDlgItemMessageA(dialog, kGlueList, CB_GETCURSEL, 0, 0);
            Click(dialog, kRandomGlue);
            // Every roll of the glue dice must land on a glue other than the one shown before it.
            EXPECT_NE(SendDlgItemMessageA(dialog, kGlueList, CB_GETCURSEL, 0, 0), before);
        }));
    }
    steps.push_back(Change("colours reset", [&](HWND dialog) {
        Click(dialog, kResetColors);
        shiftsAndAmplitudes(dialog, true);
    }));
    steps.push_back(Change("hues reset", [](HWND dialog) {
        Click(dialog, kResetHues);
        for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(Text(dialog, kPhaseField[c]), "0");
    }));
    steps.push_back(Press(kOk));
    ASSERT_EQ(RunWith(steps).result, 0);
    const FilterParameters p = Parameters();
    // Using any dice leaves this settings name in the parameters, even after the resets that
    // follow.
    EXPECT_STREQ(p.settingsName, "random settings.q3t");
    for (int32_t c = 0; c < 3; ++c) {
        // The resets come after all the dice, so every channel ends with shift 0, amplitude 100
        // and phase 0.
        EXPECT_EQ(p.words[83 + 4 * c], 0);
        EXPECT_EQ(p.words[84 + 4 * c], 100);
        EXPECT_EQ(p.words[82 + 4 * c], 0);
    }
}

TEST_F(LussomerDialog, TheFrameworksButtonsServeItsWords) {
    // Ids of the framework's undo and factory-settings buttons, which are not among this file's
    // template constants.
    constexpr int32_t kUndo = 57, kFactory = 115;
    std::vector<Step> steps = {
        Opened(),
        Change("the last glue mode, then the next", [](HWND dialog) {
            // Pick 62 selects index 61, the last glue; the next glue wraps around to index 0.
            Pick(dialog, kGlueList, 62);
            Click(dialog, kNextGlue);
            EXPECT_EQ(SendDlgItemMessageA(dialog, kGlueList, CB_GETCURSEL, 0, 0), 0);  // "normal" again
        }),
        Change("colours drawn, then undone", [](HWND dialog) {
            Click(dialog, kRandomColors);
            // Undo takes back the random colours, restoring the opening shifts of 0 and amplitudes
            // of 100.
            Click(dialog, kUndo);
            for (int32_t c = 0; c < 3; ++c) {
                EXPECT_EQ(Text(dialog, kShiftField[c]), "0");
                EXPECT_EQ(Text(dialog, kAmplitudeField[c]), "100");
            }
        }),
        Change("density drawn, then the factory settings", [](HWND dialog) {
            Click(dialog, kRandomDensity);
            // The factory settings put the density and every channel's cycles back to 1.
            Click(dialog, kFactory);
            EXPECT_EQ(Text(dialog, kDensityField), "1");
            for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(Text(dialog, kCyclesField[c]), "1");
        }),
        Press(kOk),
    };
    EXPECT_EQ(RunWith(steps).result, 0);
}

TEST_F(LussomerDialog, CancelRestoresTheParametersAndLeavesTheImage) {
    const Document source = host.document;
    std::vector<Step> steps = {
        Opened(),
        Change("colours drawn", [](HWND dialog) { Click(dialog, kRandomColors); }),
        Change("glue picked", [](HWND dialog) { Pick(dialog, kGlueList, 9); }),
        Press(kCancel),
    };
    ASSERT_EQ(RunWith(steps).result, -128);
    const FilterParameters p = Parameters();
    for (int32_t c = 0; c < 3; ++c) EXPECT_EQ(p.words[84 + 4 * c], 100);
    // The glue picked at 9 (index 8) is dropped by Cancel; word 52 is back to 1, the opening index
    // 0.
    EXPECT_EQ(p.words[52], 1);
    EXPECT_EQ(host.document.pixels, source.pixels);
}

TEST_F(LussomerDialog, OnAFloatImageTheGlueControlsAreDisabled) {
    // On a 32-bit image the glue controls must be disabled while the colour dice and the density
    // field stay enabled; ExpectEnabling then presses OK, so the result is 0.
    host.document = Ramps(300, 200, 32);
    EXPECT_EQ(RunWith({Opened(), ExpectEnabling({kGlueList, kNextGlue}, {kRandomColors, kDensityField})}).result, 0);
}

}  // namespace
}  // namespace qf::host
