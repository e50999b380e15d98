// The common dialogs' lists, folders and preview geometry; the dialogs are in file_dialogs_win32.cpp.
#include "dialog/file_dialogs.h"

#include <cstdio>
#include <cstring>

#include "image/accessors.h"

namespace qf {

namespace {

// Read by FileDialogBusy and set around every dialog run by RunFileDialog, so AskSaveFileName and
// AskOpenFileName refuse to open a second dialog.
bool gFileDialogBusy = false;

struct FileFilter {
    const char* description;
    const char* pattern;
};

// Answers whether the dialog direction offers the type: bitmap both ways, all files only for open,
// the rest only for save; f is written even when false, and callers then ignore it.
bool FixedFilter(int32_t type, bool forOpen, FileFilter* f) {
    switch (type) {
        case kFileTypeBitmap: *f = {"Bitmap files (*.bmp)", "*.bmp"}; return true;
        case kFileTypePsd: *f = {"Photoshop files (*.psd)", "*.psd"}; return !forOpen;
        case kFileTypeHtml: *f = {"HTML files (*.html)", "*.html"}; return !forOpen;
        case kFileTypeLDraw: *f = {"LDraw files (*.ldr)", "*.ldr"}; return !forOpen;
        case kFileTypeAny: *f = {"All files (*.*)", "*.*"}; return forOpen;
        case kFileTypeWavefront: *f = {"Wavefront files (*.obj)", "*.obj"}; return !forOpen;
        default: return false;
    }
}

}  // namespace

size_t BuildFileFilterList(int32_t type, bool forOpen, const char* productName, const char* settingsExtension,
                           char* out, size_t capacity) {
    // With no room for the two zeros nothing is written and 0 is answered.
    if (out == nullptr || capacity < 2) return 0;
    // The empty list is written first, so the early returns below leave a valid empty list.
    std::memset(out, 0, 2);
    char description[300], pattern[64];
    if (type == kFileTypeSettings) {
        std::snprintf(description, sizeof description, "%s presets (*%s)", productName, settingsExtension);
        std::snprintf(pattern, sizeof pattern, "*%s", settingsExtension);
    } else {
        FileFilter f;
        // An unoffered type answers 2, the size of the empty list.
        if (!FixedFilter(type, forOpen, &f)) return 2;
        std::snprintf(description, sizeof description, "%s", f.description);
        std::snprintf(pattern, sizeof pattern, "%s", f.pattern);
    }
    // Both lengths include their zero, so "Bitmap files (*.bmp)" gives 21, "*.bmp" gives 6, and
    // the answer with the final zero is 28.
    const size_t d = std::strlen(description) + 1, p = std::strlen(pattern) + 1;
    if (d + p + 1 > capacity) return 0;
    std::memcpy(out, description, d);
    std::memcpy(out + d, pattern, p);
    out[d + p] = 0;
    return d + p + 1;
}

void DefaultExtensionOf(const char* filterList, char* out, size_t capacity) {
    if (out == nullptr || capacity == 0) return;
    out[0] = 0;
    if (filterList == nullptr || filterList[0] == 0) return;
    // The pattern starts right after the description's zero.
    const char* pattern = filterList + std::strlen(filterList) + 1;
    // "*.bmp" gives "bmp"; "*.*" and patterns not starting "*." give the empty extension.
    if (pattern[0] != '*' || pattern[1] != '.' || std::strcmp(pattern + 2, "*") == 0) return;
    std::snprintf(out, capacity, "%s", pattern + 2);
}

void ChosenFolder(const char* path, int32_t nameOffset, char* folder, size_t capacity) {
    if (folder == nullptr || capacity == 0) return;
    const size_t length = path ? strnlen(path, kPathCapacity) : 0;
    size_t keep;
    // For example "C:\a\b.txt" with offset 5 keeps "C:\a\".
    if (nameOffset > 0 && size_t(nameOffset) <= length) {
        keep = size_t(nameOffset);
    } else {
        keep = 0;
        // Fallback: everything up to the last separator of either kind; a path without one gives
        // the empty folder.
        for (size_t i = 0; i < length; ++i)
            if (path[i] == '\\' || path[i] == '/') keep = i + 1;
    }
    if (keep >= capacity) return;  // never remembered in part
    if (keep) std::memcpy(folder, path, keep);
    folder[keep] = 0;
}

FitRect FitPictureInBox(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight) {
    if (width <= 0 || height <= 0 || boxWidth <= 0 || boxHeight <= 0) return {0, 0, 0, 0};
    // Fills the width first and falls back to the height: 200x100 in 80x80 gives 80x40 at (0, 20);
    // 100x200 in 80x80 gives 40x80 at (20, 0).
    int32_t w = boxWidth, h = int32_t(int64_t(boxWidth) * height / width);
    if (h > boxHeight) {
        h = boxHeight;
        w = int32_t(int64_t(boxHeight) * width / height);
    }
    // At least one pixel each way, so an extreme shape still gets a visible rectangle.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    return {(boxWidth - w) / 2, (boxHeight - h) / 2, w, h};
}

// The host's colour picker record (56 bytes on x64).
struct ColorServicesInfo {
    int32_t infoSize;
    int16_t selector;  // 0: choose a colour
    int16_t sourceSpace;
    int16_t resultSpace;
    uint8_t resultGamutInfoValid;
    uint8_t resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    const uint8_t* pickerPrompt;  // a length-prefixed text
};
// The record is handed to the host by pointer, so its layout must match the host's; the assert
// stops a padding change at compile time.
static_assert(sizeof(ColorServicesInfo) == 56);
using ColorServicesProc = int16_t (*)(ColorServicesInfo*);

HostColourAnswer AskHostColor(FilterGlobals* g, const char* title, const RGBColor16& colour, RGBColor16* out) {
    if (g == nullptr || g->host == nullptr || g->host->colorServices == nullptr || out == nullptr)
        return HostColourAnswer::kNoPicker;
    // Length-prefixed: the first byte holds the count, so 256 bytes carry at most 255 title
    // characters.
    uint8_t prompt[256] = {};
    const size_t n = title ? strnlen(title, 255) : 0;
    prompt[0] = uint8_t(n);
    if (n) std::memcpy(prompt + 1, title, n);
    ColorServicesInfo info = {};
    info.infoSize = int32_t(sizeof info);
    info.selector = 0;
    info.sourceSpace = 0;  // RGB
    info.resultSpace = 0;
    // Each 16-bit channel is reduced to its high byte, so 0x8A40 starts the picker at 0x8A.
    const int16_t start[3] = {int16_t(colour.red >> 8), int16_t(colour.green >> 8), int16_t(colour.blue >> 8)};
    std::memcpy(info.colorComponents, start, sizeof start);
    info.pickerPrompt = prompt;
    const int16_t answer = reinterpret_cast<ColorServicesProc>(g->host->colorServices)(&info);
    // A cancel, whether the host reports it or leaves the starting components, keeps the whole colour: the
    // picker only knows its high bytes.
    if (answer != 0) return HostColourAnswer::kCancelled;
    if (std::memcmp(info.colorComponents, start, sizeof start) == 0) {
        *out = colour;
        return HostColourAnswer::kChosen;
    }
    // The chosen byte returns as the high byte with a zero low byte, so 0x8A gives 0x8A00.
    out->red = uint16_t(info.colorComponents[0] << 8);
    out->green = uint16_t(info.colorComponents[1] << 8);
    out->blue = uint16_t(info.colorComponents[2] << 8);
    return HostColourAnswer::kChosen;
}

bool ImageToBgrx(const ImageBuffer* image, uint32_t* out, size_t capacity, int32_t* width, int32_t* height) {
    // Only 8-bit RGBA is converted; rowLength[0] is taken as the width in pixels.
    if (!HasPixels(image) || image->kind != kPixelRGBA8 || out == nullptr) return false;
    const int32_t w = image->rowLength[0], h = image->levelHeight[0];
    if (w <= 0 || h <= 0 || size_t(w) * size_t(h) > capacity) return false;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int32_t r, g, b, a;
            GetPixelRGBA8(x, y, image, 0, &r, &g, &b, &a);
            // Alpha is dropped and the top byte stays zero: r 255, g 128, b 0 gives 0x00FF8000.
            out[size_t(y) * size_t(w) + size_t(x)] = uint32_t(b) | uint32_t(g) << 8 | uint32_t(r) << 16;
        }
    *width = w;
    *height = h;
    return true;
}

bool FileDialogBusy() { return gFileDialogBusy; }
void SetFileDialogBusy(bool busy) { gFileDialogBusy = busy; }

}  // namespace qf
