// The painted kinds drawn over placeholders of a real window and read back pixel by pixel: level bar,
// slider bar, dial hand, light line and colour swatch, each in its enabled and disabled look. This module
// holds none of the plug-ins' bitmaps, so what is drawn here is what the dialog draws itself.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialog/controls.h"
#include "dialog/painted_controls_win32.h"
#include "tests/unit/shell_test_support.h"
#include "tests/unit/test_plugin.h"

namespace qf {
namespace {

enum : int16_t { kSlider = 40, kSliderEdit = 41, kDial = 52, kBall = 53, kLevel = 54, kSwatch = 56 };

// A slider's word, ranging over 5..50.
constexpr int16_t kSliderWord = 100;
constexpr ParameterRow kWords[] = {{kSliderWord, 0, ScriptKind::NotScripted, 0, nullptr, 5, 50, 5}};

// The painted kinds, with no bitmaps of their own; the places below are the windows'.
constexpr Place kSomewhere = {0, 0, 10, 10};
constexpr DialogRow Of(int16_t id, int32_t kind) { return {id, kind, item_style::kPlaceholder, kSomewhere}; }
constexpr DialogRow kPaintedRows[] = {
    Slider(kSlider, kSliderWord, kSliderEdit, -1, 0, kSomewhere),
    Field(kSliderEdit, kSomewhere),
    Of(kDial, kKindAngleDial),
    Of(kBall, kKindLightBall),
    Of(kLevel, kKindLevelBar),
    Of(kSwatch, kKindColorSwatch),
};
constexpr DialogDesign kPaintedKinds = {.parameters = kWords, .client = {0, 0, 300, 200}, .frame = {},
                                       .rows = kPaintedRows};

// Placeholders where the table's controls are painted: left, top, right, bottom.
struct PlaceholderWindow {
    int32_t id;
    RECT r;
    const char* cls;
    DWORD style;
};
const PlaceholderWindow kPlaces[] = {
    {kSlider, {10, 10, 145, 22}, "STATIC", SS_SUNKEN},
    {kSliderEdit, {150, 8, 180, 24}, "EDIT", WS_VISIBLE | WS_BORDER},
    {kDial, {200, 10, 254, 64}, "STATIC", SS_SUNKEN},
    {kBall, {10, 80, 96, 162}, "STATIC", SS_SUNKEN},
    {kLevel, {120, 100, 220, 110}, "STATIC", SS_SUNKEN},
    {kSwatch, {240, 100, 280, 130}, "BUTTON", WS_VISIBLE | BS_OWNERDRAW},
};

class DialogPainting : public ::testing::Test {
protected:
    // One window for the suite: without a window manager a shown window takes wine a while to go.
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QuillfenPaintingTest";
        RegisterClassA(&wc);
        window = CreateWindowExA(WS_EX_TOPMOST, "QuillfenPaintingTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        for (const PlaceholderWindow& p : kPlaces)
            CreateWindowExA(0, p.cls, "", WS_CHILD | p.style, p.r.left, p.r.top, p.r.right - p.r.left,
                            p.r.bottom - p.r.top, window, reinterpret_cast<HMENU>(intptr_t(p.id)),
                            GetModuleHandleA(nullptr), nullptr);
        UpdateWindow(window);
    }
    static void TearDownTestSuite() {
        if (window) DestroyWindow(window);
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        saved = test::MutableTestDialog();
        test::MutableTestDialog().design = &kPaintedKinds;
        ClearControlTables();
        InitControlEnableFlags(&f.globals);
        RecordSliderRanges(window, &f.globals);
    }
    void TearDown() override {
        test::MutableTestDialog() = saved;
        ClearControlTables();
    }
    // Fills the window white, draws one control and reads a pixel.
    COLORREF DrawnAt(int32_t id, int32_t x, int32_t y) {
        HDC dc = GetDC(window);
        RECT all{0, 0, 300, 200};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawControl(id, window, &f.globals);
        GdiFlush();
        const COLORREF pixel = GetPixel(dc, x, y);
        ReleaseDC(window, dc);
        return pixel;
    }
    DialogDefinition saved{};
    test::ShellFixture f;
    static inline HWND window = nullptr;
};

TEST_F(DialogPainting, LevelBarsFillTheirShareBlack) {
    SetCachedValue(nullptr, kLevel, 50);
    EXPECT_EQ(DrawnAt(kLevel, 130, 105), RGB(0, 0, 0));
    EXPECT_EQ(DrawnAt(kLevel, 200, 105), RGB(255, 255, 255));
    SetCachedValue(nullptr, kLevel, 150);  // drawn as at 100
    EXPECT_EQ(DrawnAt(kLevel, 218, 105), RGB(0, 0, 0));
    EXPECT_EQ(DrawnAt(kLevel, 120, 100), RGB(0, 0, 0));  // the frame
}

TEST_F(DialogPainting, SlidersWithoutATrackBitmapDrawTheirBarByTheirLook) {
    SetCachedValue(nullptr, kSlider, 20);
    EXPECT_EQ(DrawnAt(kSlider, 60, 15), RGB(0xDE, 0xDE, 0xFF));
    SetControlEnabled(&f.globals, kSlider, false);
    EXPECT_EQ(DrawnAt(kSlider, 60, 15), RGB(0xDE, 0xDE, 0xDE));
    EXPECT_EQ(DrawnAt(kSlider, 10, 15), RGB(0x8C, 0x8C, 0x8C));
}

TEST_F(DialogPainting, DialsShowTheirHandOnlyWhenEnabled) {
    SetCachedValue(nullptr, kDial, 90);  // straight right of the centre (226, 37)
    EXPECT_EQ(DrawnAt(kDial, 238, 37), RGB(0x40, 0x40, 0x80));
    SetControlEnabled(&f.globals, kDial, false);
    EXPECT_EQ(DrawnAt(kDial, 238, 37), RGB(255, 255, 255));
}

TEST_F(DialogPainting, LightBallsDrawTheLightLineByItsSide) {
    SetLightVector(nullptr, kBall, 1.0f, 0.0f, 0.0f);  // at the rim, in front: yellow
    EXPECT_EQ(DrawnAt(kBall, 10 + 62, 80 + 40), RGB(255, 255, 0));
    SetLightVector(nullptr, kBall, 1.0f, 0.0f, -0.1f);  // behind: magenta
    EXPECT_EQ(DrawnAt(kBall, 10 + 62, 80 + 40), RGB(255, 0, 255));
}

TEST_F(DialogPainting, SwatchesShowTheirColour) {
    SetSwatchColour(nullptr, kSwatch, RGBColor16{0xFF00, 0x8000, 0x0000});
    EXPECT_EQ(DrawnAt(kSwatch, 260, 115), RGB(0xFF, 0x80, 0x00));
}

TEST_F(DialogPainting, EveryControlIsDrawnWithoutItsBitmaps) {
    // Nothing of the table's art exists in this module: every kind still draws what it can.
    SetCachedValue(nullptr, kSlider, 1000);
    SetCachedValue(nullptr, kDial, -7);
    DrawAllControls(window, &f.globals);
    for (int32_t id = -1; id < 260; id += 7) DrawControl(id, window, &f.globals);
    SUCCEED();
}

}  // namespace
}  // namespace qf
