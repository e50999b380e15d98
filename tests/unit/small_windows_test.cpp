// The small windows' arithmetic: alert text expansion, window placement, export percentages, file-dialog
// lists and folders, the preview pane's geometry and pixels, and the host's colour picker.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialog/alerts.h"
#include "dialog/file_dialogs.h"
#include "dialog/progress_window.h"
#include "dialog/window_placement.h"
#include "image/accessors.h"
#include "image/image_buffer.h"
#include "tests/unit/shell_test_support.h"

namespace qf {
namespace {

// Fills the four alert texts in order, leaving unnamed ones empty; strcpy copies without a length
// check, so every argument must fit its slot.
AlertStrings Strings(const char* t0, const char* t1 = "", const char* t2 = "", const char* t3 = "") {
    AlertStrings s = {};
    std::strcpy(s.text[0], t0);
    std::strcpy(s.text[1], t1);
    std::strcpy(s.text[2], t2);
    std::strcpy(s.text[3], t3);
    return s;
}

// Runs ExpandAlertText on a copy of text in a buffer always kAlertTextCapacity bytes long, passing
// capacity separately so a case can claim a smaller buffer without allocating one, and returns the
// text up to its first zero byte; whole, when given, receives the call's report of whether
// everything fit.
std::string Expanded(const std::string& text, const AlertStrings& strings, size_t capacity = kAlertTextCapacity,
                     bool* whole = nullptr) {
    std::string buffer(kAlertTextCapacity, '\0');
    // At most kAlertTextCapacity - 1 bytes are copied, so the zero fill always leaves a terminator
    // after the text.
    std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
    const bool w = ExpandAlertText(buffer.data(), capacity, strings);
    if (whole) *whole = w;
    return std::string(buffer.c_str());
}

// Markers ^0 to ^3 take the matching string when it is non-empty; carets before other characters
// or at the end are copied unchanged.
TEST(AlertText, MarkersAreReplacedOnceAndOtherCaretsStay) {
    struct Case {
        const char* text;
        AlertStrings strings;
        const char* expected;
    } cases[] = {
        {"Cannot open ^0 now.", Strings("Dusk.q4t"), "Cannot open Dusk.q4t now."},
        {"Cannot open ^0 now.", Strings(""), "Cannot open ^0 now."},  // empty text: marker shown
        {"^^0", Strings("x"), "^x"},                                   // a doubled caret keeps one
        {"^4 and ^a and a final ^", Strings("x"), "^4 and ^a and a final ^"},
        {"^1^2^3", Strings("", "a", "b", "c"), "abc"},
        {"", Strings("x"), ""},
        // A substitution is never scanned again, so a marker inside one stays and nothing can loop.
        {"A^0B", Strings("^1", "X"), "A^1B"},
        {"^0", Strings("^0^0"), "^0^0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Expanded(c.text, c.strings), c.expected) << c.text;
}

// Two markers worth 255 characters each after 1400 plain ones would need 1910 characters; the
// result stops one short of the buffer size, keeping all 1400 t's and filling the rest with L's,
// and whole comes back false.
TEST(AlertText, ExpansionIsCutAtTheBufferAndReportsIt) {
    const std::string long255(255, 'L');
    const AlertStrings s = Strings(long255.c_str());
    bool whole = true;
    const std::string text = std::string(1400, 't') + "^0^0";
    const std::string out = Expanded(text, s, kAlertTextCapacity, &whole);
    EXPECT_FALSE(whole);
    ASSERT_EQ(out.size(), size_t(kAlertTextCapacity - 1));
    EXPECT_EQ(out.substr(0, 1400), std::string(1400, 't'));
    EXPECT_EQ(out.substr(1400), std::string(kAlertTextCapacity - 1 - 1400, 'L'));

    // With capacity 8 there is room for seven characters: ab plus 123456 makes eight, so the copy
    // stops at ab12345 and cd is dropped, while ab12cd is six and fits whole.
    EXPECT_EQ(Expanded("ab^0cd", Strings("123456"), 8, &whole), "ab12345");
    EXPECT_FALSE(whole);
    EXPECT_EQ(Expanded("ab^0cd", Strings("12"), 8, &whole), "ab12cd");
    EXPECT_TRUE(whole);
}

// The arguments are copied into shared slots that CurrentAlertStrings returns by reference; the
// 400-character third string keeps only its first 255 characters.
TEST(AlertText, SetAlertStringsCutsAt255AndTakesNullAsEmpty) {
    const std::string big(400, 'b');
    SetAlertStrings("one", nullptr, big.c_str(), "");
    const AlertStrings& s = CurrentAlertStrings();
    EXPECT_STREQ(s.text[0], "one");
    EXPECT_STREQ(s.text[1], "");
    EXPECT_EQ(std::string(s.text[2]), std::string(255, 'b'));
    EXPECT_STREQ(s.text[3], "");
    // Clearing the shared strings keeps this test's values out of later tests in the same run.
    SetAlertStrings("", "", "", "");
}

// The origin is the parent's left plus half the spare width minus a shift, and its top plus a
// third of the spare height: for a 1000x800 parent and a 300x200 window, x = 350 - 20 = 330 and y
// = 600 / 3 = 200; without the system menu the shift is 14, giving 336.
TEST(WindowPlacement, CenterWindowUsesAThirdOfTheHeightAndStaysOnScreen) {
    struct Case {
        ScreenRect parent, window;
        int32_t screenW, screenH;
        bool systemMenu;
        ScreenPoint expected;
    } cases[] = {
        {{0, 0, 1000, 800}, {0, 0, 300, 200}, 1920, 1080, true, {330, 200}},
        {{0, 0, 1000, 800}, {0, 0, 300, 200}, 1920, 1080, false, {336, 200}},  // k = 20 - 20/3
        {{100, 50, 1100, 850}, {7, 9, 307, 209}, 1920, 1080, true, {430, 250}},
        // A parent smaller than the window: no negative share, only the shift.
        {{0, 0, 200, 100}, {0, 0, 300, 200}, 1920, 1080, true, {-20, 0}},
        // Past the screen's right and bottom edges: pulled back inside.
        {{1700, 900, 2700, 1900}, {0, 0, 300, 200}, 1920, 1080, true, {1620, 880}},
        // A window larger than the screen sits at the origin.
        {{0, 0, 1000, 800}, {0, 0, 2400, 1300}, 1920, 1080, true, {0, 0}},
    };
    for (const Case& c : cases) {
        // In the fifth case 1700 + 350 - 20 = 2030 would pass the 1920 screen, so x becomes 1920 -
        // 300 = 1620, and y = 900 + 200 = 1100 becomes 1080 - 200 = 880.
        const ScreenPoint p = CenterWindowOrigin(c.parent, c.window, c.screenW, c.screenH, c.systemMenu, 20);
        EXPECT_EQ(p.x, c.expected.x) << c.parent.left << "," << c.parent.top;
        EXPECT_EQ(p.y, c.expected.y) << c.parent.left << "," << c.parent.top;
    }
}

// Unlike CenterWindowOrigin, both axes take half the spare room: 100 + (800 - 400) / 2 = 300 and
// 100 + (600 - 300) / 2 = 250; a window larger than the parent gets 0 rather than a negative
// offset.
TEST(WindowPlacement, CenterOnParentCentresAndNeverGoesNegative) {
    const ScreenPoint a = CenterOnParentOrigin({100, 100, 900, 700}, {0, 0, 400, 300});
    EXPECT_EQ(a.x, 300);
    EXPECT_EQ(a.y, 250);
    const ScreenPoint b = CenterOnParentOrigin({0, 0, 200, 100}, {50, 50, 650, 450});
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
}

// The percentage is 100 * (layersDone + done / total) / layers, truncated: the second case gives
// (1 + 50/200) / 2 = 62.5, so 62, and the fifth (2 + 0.5) / 3 = 83.3, so 83; a zero total or zero
// layers gives 0.
TEST(ExportProgress, PercentCountsFinishedLayers) {
    struct Case {
        int32_t layersDone, done, total, layers, expected;
    } cases[] = {
        {0, 50, 200, 1, 25},
        {1, 50, 200, 2, 62},  // 62.5 truncated
        {0, 0, 10, 1, 0},
        {0, 10, 10, 1, 100},
        {2, 1000000000, 2000000000, 3, 83},  // would overflow 32-bit arithmetic
        {0, 5, 0, 1, 0},                     // no steps: no division by zero
        {0, 5, 10, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportPercent(c.layersDone, c.done, c.total, c.layers), c.expected)
            << c.layersDone << " " << c.done << "/" << c.total << " of " << c.layers;
}

// The list holds a description, a zero, a pattern, a zero and a closing zero, so n is their
// lengths plus 3: Bitmap files (*.bmp) is 20 characters and *.bmp 5, giving 28. The settings entry
// is built from the name and extension arguments; types not offered in a direction, such as
// kFileTypeAny when saving or kFileTypePsd when opening, and unknown types give just two zeros.
TEST(FileDialogLists, EachTypeHasItsDescriptionAndPattern) {
    struct Case {
        int32_t type;
        bool forOpen;
        const char* description;
        const char* pattern;
    } cases[] = {
        {kFileTypeBitmap, false, "Bitmap files (*.bmp)", "*.bmp"},
        {kFileTypeSettings, false, "Sarnwick presets (*.q4t)", "*.q4t"},
        {kFileTypePsd, false, "Photoshop files (*.psd)", "*.psd"},
        {kFileTypeHtml, false, "HTML files (*.html)", "*.html"},
        {kFileTypeLDraw, false, "LDraw files (*.ldr)", "*.ldr"},
        {kFileTypeWavefront, false, "Wavefront files (*.obj)", "*.obj"},
        {kFileTypeAny, false, "", ""},
        {kFileTypeBitmap, true, "Bitmap files (*.bmp)", "*.bmp"},
        {kFileTypeAny, true, "All files (*.*)", "*.*"},
        {kFileTypeSettings, true, "Sarnwick presets (*.q4t)", "*.q4t"},
        {kFileTypePsd, true, "", ""},
        {99, true, "", ""},
    };
    for (const Case& c : cases) {
        char list[200];
        // Filling with x first means any byte the builder leaves unwritten shows up in the string
        // and zero checks below.
        std::memset(list, 'x', sizeof list);
        const size_t n = BuildFileFilterList(c.type, c.forOpen, "Sarnwick", ".q4t", list, sizeof list);
        const std::string description = list;
        EXPECT_EQ(description, c.description) << c.type << " " << c.forOpen;
        if (description.empty()) {
            EXPECT_EQ(n, 2u);
            EXPECT_EQ(list[1], 0);
            continue;
        }
        const char* pattern = list + description.size() + 1;
        EXPECT_STREQ(pattern, c.pattern);
        EXPECT_EQ(n, description.size() + std::strlen(pattern) + 3);
        EXPECT_EQ(list[n - 1], 0);  // the list ends with an empty string
    }
    // Ten bytes cannot hold the bitmap entry, so the builder returns 0 and leaves an empty string
    // rather than part of a list.
    char tiny[10];
    EXPECT_EQ(BuildFileFilterList(kFileTypeBitmap, false, "S", ".q", tiny, sizeof tiny), 0u);
    EXPECT_EQ(tiny[0], 0);
}

// The extension is the first pattern's text after its dot: *.psd gives psd, while *.* and an empty
// list give an empty string.
TEST(FileDialogLists, DefaultExtensionFollowsTheFirstPattern) {
    char list[200], ext[16];
    struct Case {
        int32_t type;
        bool forOpen;
        const char* expected;
    } cases[] = {{kFileTypePsd, false, "psd"}, {kFileTypeSettings, true, "q4t"}, {kFileTypeAny, true, ""}, {42, false, ""}};
    for (const Case& c : cases) {
        BuildFileFilterList(c.type, c.forOpen, "Sarnwick", ".q4t", list, sizeof list);
        DefaultExtensionOf(list, ext, sizeof ext);
        EXPECT_STREQ(ext, c.expected) << c.type;
    }
}

// offset is the index where the file name starts: in C:\presets\dusk.q4t the name begins at 11, so
// the folder is the first 11 characters, trailing separator included.
TEST(FileDialogFolders, TheChosenFolderEndsBeforeTheFileName) {
    struct Case {
        const char* path;
        int32_t offset;
        const char* expected;
    } cases[] = {
        {"C:\\presets\\dusk.q4t", 11, "C:\\presets\\"},
        {"C:\\presets\\dusk.q4t", 0, "C:\\presets\\"},  // no offset: up to the last separator
        {"C:\\a\\b.psd", 99, "C:\\a\\"},                 // an offset outside the path is not trusted
        {"dusk.q4t", 0, ""},
    };
    for (const Case& c : cases) {
        // Starting from unchanged makes a case fail if nothing is written; the case without a
        // separator must actually clear it to empty.
        char folder[kPathCapacity] = "unchanged";
        ChosenFolder(c.path, c.offset, folder, sizeof folder);
        EXPECT_STREQ(folder, c.expected) << c.path;
    }
    // Eleven characters plus a terminator do not fit in four bytes, so the old contents stay
    // whole.
    char small[4] = "abc";
    ChosenFolder("C:\\presets\\dusk.q4t", 11, small, sizeof small);
    EXPECT_STREQ(small, "abc");  // never remembered in part
}

// The picture is scaled by the smaller of boxW / w and boxH / h, which may enlarge it, then
// centred with truncation: 128x64 in 130x120 scales by 130/128 to 130x65 and sits (120 - 65) / 2 =
// 27 from the top, and 50x200 scales by 0.6 to 30x120 at left (130 - 30) / 2 = 50; a zero size
// gives an empty rectangle.
TEST(PreviewPane, PicturesFitTheBoxKeepingTheirShape) {
    struct Case {
        int32_t w, h, boxW, boxH;
        FitRect expected;
    } cases[] = {
        {128, 128, 130, 120, {5, 0, 120, 120}},
        {128, 64, 130, 120, {0, 27, 130, 65}},
        {50, 200, 130, 120, {50, 0, 30, 120}},
        {1000, 1, 100, 100, {0, 49, 100, 1}},  // never thinner than a pixel
        {0, 64, 130, 120, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const FitRect r = FitPictureInBox(c.w, c.h, c.boxW, c.boxH);
        EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
        EXPECT_EQ(r.top, c.expected.top) << c.w << "x" << c.h;
        EXPECT_EQ(r.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(r.height, c.expected.height) << c.w << "x" << c.h;
    }
}

// Each pixel becomes one word with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, rows
// in order; 10, 20, 30 gives 0x000A141E, and the top byte is zero whatever the alpha, as the last
// pixel with alpha 0 shows.
TEST(PreviewPane, ThumbnailPixelsBecomeBlueGreenRedWords) {
    test::ShellFixture f;
    ImageBuffer image;
    InitImageBuffer(&image, f.host.bufferProcs, nullptr);
    ASSERT_TRUE(CreateImageBuffer(&image, 2, 2, kPixelRGBA8, 0, false));
    SetPixelRGBA8(0, 0, &image, 0, 10, 20, 30, 255);
    SetPixelRGBA8(1, 0, &image, 0, 255, 0, 0, 255);
    SetPixelRGBA8(0, 1, &image, 0, 0, 255, 0, 255);
    SetPixelRGBA8(1, 1, &image, 0, 0, 0, 255, 0);
    uint32_t out[4] = {};
    int32_t w = 0, h = 0;
    ASSERT_TRUE(ImageToBgrx(&image, out, 4, &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(out[0], 0x000A141Eu);
    EXPECT_EQ(out[1], 0x00FF0000u);
    EXPECT_EQ(out[2], 0x0000FF00u);
    EXPECT_EQ(out[3], 0x000000FFu);
    // Four pixels need four words, so a capacity of three is refused.
    EXPECT_FALSE(ImageToBgrx(&image, out, 3, &w, &h));  // does not fit
    FreeImageBuffer(&image);
    EXPECT_FALSE(ImageToBgrx(&image, out, 4, &w, &h));  // no pixels
}

// Plays the host's colour picker as a plain function with static state, so its address can be
// stored in the host record's colour-services field and the test can read what it was given.
struct ColourProbe {
    static inline int16_t infoSize, selector, components[3];
    static inline std::string prompt;
    // What the picker does: the components it leaves and the result it returns.
    static inline int16_t chosen[3];
    static inline int16_t answer;
    // Reads the record at fixed offsets: a 16-bit size at 0, a 16-bit selector at 4, three 16-bit
    // components at 32 and a pointer to the prompt at 48; it then writes chosen over the
    // components and returns answer.
    static int16_t Pick(void* record) {
        auto* bytes = static_cast<uint8_t*>(record);
        std::memcpy(&infoSize, bytes, 2);
        std::memcpy(&selector, bytes + 4, 2);
        std::memcpy(components, bytes + 32, 6);
        const uint8_t* text;
        std::memcpy(&text, bytes + 48, sizeof text);
        // The prompt's first byte is its length and the characters follow without a terminator.
        prompt.assign(reinterpret_cast<const char*>(text + 1), text[0]);
        std::memcpy(bytes + 32, chosen, 6);
        return answer;
    }
};

TEST(ColourChooser, TheHostPickerGetsHighBytesAndAPascalPrompt) {
    test::ShellFixture f;
    const RGBColor16 start = {0x1234, 0xFF00, 0x0080};
    RGBColor16 out = {1, 2, 3};
    // With no colour services in the host record the call reports kNoPicker and leaves out
    // untouched.
    EXPECT_EQ(AskHostColor(&f.globals, "Edge colour", start, &out), HostColourAnswer::kNoPicker);
    EXPECT_EQ(out.red, 1);

    f.host.colorServices = reinterpret_cast<void*>(&ColourProbe::Pick);
    struct Case {
        const char* what;
        int16_t left[3];
        int16_t answer;
        HostColourAnswer expected;
        RGBColor16 colour;  // out afterwards
    };
    // Each component the picker leaves is taken as a high byte, so 200 becomes 51200; when all
    // three match the high bytes sent, start is kept whole, low bytes 0x34 and 0x80 included; a
    // result of -128 counts as a cancel.
    const Case cases[] = {
        {"a new colour", {200, 100, 0}, 0, HostColourAnswer::kChosen, {200 * 256, 100 * 256, 0}},
        {"the same colour keeps its low bytes", {0x12, 0xFF, 0x00}, 0, HostColourAnswer::kChosen, start},
        {"a cancel changes nothing", {200, 100, 0}, -128, HostColourAnswer::kCancelled, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(ColourProbe::chosen, c.left, sizeof c.left);
        ColourProbe::answer = c.answer;
        out = {1, 2, 3};
        EXPECT_EQ(AskHostColor(&f.globals, "Edge colour", start, &out), c.expected);
        EXPECT_EQ(ColourProbe::infoSize, 56);
        EXPECT_EQ(ColourProbe::selector, 0);
        // Only the high bytes go to the picker: 0x1234 sends 0x12, 0xFF00 sends 0xFF and 0x0080
        // sends 0.
        EXPECT_EQ(ColourProbe::components[0], 0x12);
        EXPECT_EQ(ColourProbe::components[1], 0xFF);
        EXPECT_EQ(ColourProbe::components[2], 0x00);
        EXPECT_EQ(ColourProbe::prompt, "Edge colour");
        EXPECT_EQ(out.red, c.colour.red);
        EXPECT_EQ(out.green, c.colour.green);
        EXPECT_EQ(out.blue, c.colour.blue);
    }
}

}  // namespace
}  // namespace qf
