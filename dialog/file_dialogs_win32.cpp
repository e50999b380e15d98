// The common dialogs: save, open with the settings-file preview pane, and the colour chooser.
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialog/dialog_calls_win32.h"
#include "dialog/file_dialogs.h"
#include "dialog/small_window_ids.h"
#include "dialog/window_placement.h"
#include "ground/filter_definition.h"
#include "image/run_images.h"
#include "presets/settings_files.h"
#include "util/strings.h"

namespace qf {

namespace {

// Static, so custom colours the user defines stay for later AskColor calls.
COLORREF gCustomColours[16] = {};

// The open dialog's preview: which globals, and whether the selected file's thumbnail is shown.
struct PreviewPane {
    FilterGlobals* g;
    bool shown;
};

// The hook of dialogs without a preview pane; it only centres the dialog, whose window is the
// hook's parent.
UINT_PTR CALLBACK SaveDialogHook(HWND hook, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return 0;
    CenterOnParent(GetParent(hook));
    return 1;
}

// Reads the thumbnail of a settings file of this plug-in into the SettingsThumbnail.
bool ReadPreview(FilterGlobals* g, const char* path) {
    // Needs the plug-in's parameters to read a file into.
    if (g == nullptr || ThisPlugin().parameters == nullptr) return false;
    // Any path not containing the settings extension, case ignored, is not read, so other files
    // show "No preview".
    if (FindSubstring(ThisPlugin().settingsExtension, path, true) < 0) return false;
    FileSpec spec = {};
    if (!StrCopy(spec.path, path, kPathCapacity)) return false;
    uint8_t thumbnailRead = 0;
    // The flag reports whether the file held a thumbnail; success also needs a size pair and
    // pixels.
    ReadSettingsFileMode(g, &spec, 1, &thumbnailRead);
    const RunImages* images = ImagesOf(g);
    return thumbnailRead != 0 && g->thumbnailWidth > 0 && g->thumbnailHeight > 0 && images != nullptr &&
           HasPixels(&images->settingsThumbnail);
}

void DrawPreviewPane(const PreviewPane& pane, const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    // A one-pixel frame, a light well, then three more pixels of margin: the picture sits four
    // pixels inside the item on each side.
    HBRUSH frame = CreateSolidBrush(RGB(160, 166, 174));
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
    InflateRect(&r, -1, -1);
    HBRUSH well = CreateSolidBrush(RGB(246, 247, 249));
    FillRect(dc, &r, well);
    DeleteObject(well);
    InflateRect(&r, -3, -3);

    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    if (pane.shown) {
        const ImageBuffer& thumbnail = ImagesOf(pane.g)->settingsThumbnail;
        // Sized from the thumbnail's own dimensions, negatives taken as zero; an empty buffer
        // makes ImageToBgrx fail, which ends in "No preview".
        pixels.resize(size_t(std::max(thumbnail.rowLength[0], 0)) * size_t(std::max(thumbnail.levelHeight[0], 0)));
        if (!ImageToBgrx(&thumbnail, pixels.data(), pixels.size(), &w, &h)) w = h = 0;
    }
    if (w > 0 && h > 0) {
        // The thumbnail holds the file's picture stretched to its square; its size pair gives the shape back.
        const FitRect fit = FitPictureInBox(pane.g->thumbnailWidth, pane.g->thumbnailHeight, r.right - r.left,
                                            r.bottom - r.top);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        // A negative height makes the bitmap top down, matching the row order ImageToBgrx writes.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, HALFTONE);
        // HALFTONE stretching needs the brush origin reset after the mode is set.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchDIBits(dc, r.left + fit.left, r.top + fit.top, fit.width, fit.height, 0, 0, w, h, pixels.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    } else {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(128, 134, 142));
        // The control's own font is selected for the text and the previous one put back after it.
        HFONT old = static_cast<HFONT>(SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0))));
        DrawTextA(dc, "No preview", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(dc, old);
    }
}

UINT_PTR CALLBACK OpenDialogHook(HWND hook, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG stores the pane, so messages before it fall through unhandled.
    auto* pane = reinterpret_cast<PreviewPane*>(GetWindowLongPtrA(hook, GWLP_USERDATA));
    switch (message) {
        case WM_INITDIALOG: {
            CenterOnParent(GetParent(hook));
            const auto* record = reinterpret_cast<const OPENFILENAMEA*>(lParam);
            SetWindowLongPtrA(hook, GWLP_USERDATA, LONG_PTR(record->lCustData));
            return 1;
        }
        case WM_DRAWITEM:
            // Only the preview control is drawn here; other owner-drawn items go on to the dialog.
            if (pane == nullptr || wParam != QF_ID_OPEN_PREVIEW) return 0;
            DrawPreviewPane(*pane, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 1;
        case WM_NOTIFY: {
            const auto* note = reinterpret_cast<const OFNOTIFYA*>(lParam);
            if (pane == nullptr || note->hdr.code != CDN_SELCHANGE) return 0;
            char path[kPathCapacity];
            // The answer is the length the path needs; a path longer than the buffer shows no
            // preview.
            const LRESULT length = SendMessageA(GetParent(hook), CDM_GETFILEPATH, kPathCapacity, LPARAM(path));
            pane->shown = length > 0 && length <= kPathCapacity && ReadPreview(pane->g, path);
            // The pane paints its whole rectangle, so no erase is asked for.
            InvalidateRect(GetDlgItem(hook, QF_ID_OPEN_PREVIEW), nullptr, FALSE);
            return 0;
        }
        case WM_DESTROY:
            return 1;
    }
    return 0;
}

// Keeps the process's current folder for the life of a scope.
struct CurrentFolderKeep {
    std::wstring folder;
    CurrentFolderKeep() {
        // The first call answers the size with the terminating zero; the second answers the length
        // without it, so n < size means success and anything else leaves nothing to restore.
        const DWORD size = GetCurrentDirectoryW(0, nullptr);
        if (size == 0) return;
        folder.resize(size);
        const DWORD n = GetCurrentDirectoryW(size, folder.data());
        folder.resize(n < size ? n : 0);
    }
    ~CurrentFolderKeep() {
        if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
    }
    CurrentFolderKeep(const CurrentFolderKeep&) = delete;
    CurrentFolderKeep& operator=(const CurrentFolderKeep&) = delete;
};

// Runs one common file dialog on copies of the caller's buffers, which change only when a file was chosen.
bool RunFileDialog(bool save, OPENFILENAMEA& record, char* path, char* fileName, char* folder, ResultCode* failure) {
    const CommonDialogEntries& entries = CommonDialogs();
    auto call = save ? entries.getSaveFileName : entries.getOpenFileName;
    if (call == nullptr) {
        if (failure) *failure = kResultCannotRun;
        return false;
    }
    // Copies, so the caller's buffers stay as they were on cancel or failure.
    char chosenPath[kPathCapacity], chosenName[kPathCapacity] = {}, initialFolder[kPathCapacity] = {};
    StrCopy(chosenPath, path, kPathCapacity);
    if (folder) StrCopy(initialFolder, folder, kPathCapacity);
    record.lpstrFile = chosenPath;
    record.nMaxFile = kPathCapacity;
    record.lpstrFileTitle = fileName ? chosenName : nullptr;
    record.nMaxFileTitle = fileName ? kPathCapacity : 0;
    // An empty folder passes null, letting the dialog choose where to start.
    record.lpstrInitialDir = initialFolder[0] ? initialFolder : nullptr;

    // Set before the call, so a command started from inside the dialog cannot open another one.
    SetFileDialogBusy(true);
    BOOL chosen;
    {
        // The current folder is the host's, which may resolve its own relative paths against it: the open
        // dialog moves it to the folder browsed to even when asked not to, so it is put back.
        CurrentFolderKeep keep;
        ActivationScope scope;
        chosen = call(&record);
    }
    SetFileDialogBusy(false);
    if (!chosen) {
        // A zero extended error means the user cancelled: false without a failure code.
        const DWORD error = entries.extendedError ? entries.extendedError() : 0;
        if (error != 0 && failure) *failure = kResultCannotRun;
        return false;
    }
    StrCopy(path, chosenPath, kPathCapacity);
    if (fileName) StrCopy(fileName, chosenName, kPathCapacity);
    // The dialog's nFileOffset marks where the file name starts in chosenPath.
    if (folder) ChosenFolder(chosenPath, record.nFileOffset, folder, kPathCapacity);
    return true;
}

// The parts of a file dialog's record the two dialogs share; the filter list lives as long as the record.
struct FileDialog {
    // A list that does not fit leaves the empty list BuildFileFilterList writes first.
    char filter[400];
    char defaultExtension[32];
    OPENFILENAMEA record;

    FileDialog(int32_t type, bool forOpen, const char* title, void* owner, DWORD flags) {
        BuildFileFilterList(type, forOpen, ThisPlugin().productName, ThisPlugin().settingsExtension, filter,
                            sizeof filter);
        DefaultExtensionOf(filter, defaultExtension, sizeof defaultExtension);
        record = {};
        record.lStructSize = sizeof record;
        record.hwndOwner = static_cast<HWND>(owner);
        record.hInstance = PluginInstance();
        record.lpstrFilter = filter;
        record.nFilterIndex = 1;
        record.lpstrTitle = title;
        // None for "*.*", so no extension is added to typed names then.
        record.lpstrDefExt = defaultExtension[0] ? defaultExtension : nullptr;
        record.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | flags;
        // The plain hook by default; AskOpenFileName swaps in OpenDialogHook for settings files.
        record.lpfnHook = SaveDialogHook;
    }
};

}  // namespace

bool AskSaveFileName(char* path, char* fileName, char* folder, int32_t type, const char* title, void* owner,
                     ResultCode* failure) {
    if (FileDialogBusy() || path == nullptr) return false;
    FileDialog dialog(type, false, title, owner, OFN_OVERWRITEPROMPT);
    return RunFileDialog(true, dialog.record, path, fileName, folder, failure);
}

bool AskOpenFileName(char* path, char* fileName, char* folder, int32_t type, const char* title, FilterGlobals* g,
                     void* owner, ResultCode* failure) {
    if (path == nullptr) return false;
    // Emptied before the busy check, so a refused call still leaves an empty path.
    path[0] = 0;
    if (FileDialogBusy()) return false;
    FileDialog dialog(type, true, title, owner, OFN_FILEMUSTEXIST);
    PreviewPane pane = {g, false};
    if (type == kFileTypeSettings && g != nullptr) {
        // The template comes from the plug-in's own resources; without it the open dialog runs
        // without the preview.
        HRSRC found = FindResourceA(PluginInstance(), "FANCY_OPEN3", MAKEINTRESOURCEA(5));  // RT_DIALOG
        HGLOBAL loaded = found ? LoadResource(PluginInstance(), found) : nullptr;
        void* layout = loaded ? LockResource(loaded) : nullptr;
        if (layout != nullptr) {
            // With OFN_ENABLETEMPLATEHANDLE the locked template goes in hInstance; the pane is
            // passed through lCustData and lives on this frame for the whole modal dialog.
            dialog.record.hInstance = static_cast<HINSTANCE>(layout);
            dialog.record.Flags |= OFN_ENABLETEMPLATEHANDLE;
            dialog.record.lpfnHook = OpenDialogHook;
            dialog.record.lCustData = reinterpret_cast<LPARAM>(&pane);
        }
    }
    return RunFileDialog(false, dialog.record, path, fileName, folder, failure);
}

bool AskColor(FilterGlobals* g, const char* title, const RGBColor16& colour, RGBColor16* out, void* owner) {
    if (out == nullptr) return false;
    // The host's picker comes first; only when it has none does the system colour dialog open.
    switch (AskHostColor(g, title, colour, out)) {
        case HostColourAnswer::kChosen: return true;
        case HostColourAnswer::kCancelled: return false;
        case HostColourAnswer::kNoPicker: break;
    }
    const CommonDialogEntries& entries = CommonDialogs();
    if (entries.chooseColor == nullptr) return false;
    CHOOSECOLORA record = {};
    record.lStructSize = sizeof record;
    record.hwndOwner = static_cast<HWND>(owner);
    record.hInstance = reinterpret_cast<HWND>(PluginInstance());
    // The system dialog also starts from the high bytes of each channel.
    record.rgbResult = RGB(colour.red >> 8, colour.green >> 8, colour.blue >> 8);
    record.lpCustColors = gCustomColours;
    record.Flags = CC_RGBINIT;
    BOOL chosen;
    {
        ActivationScope scope;
        chosen = entries.chooseColor(&record);
    }
    if (!chosen) return false;
    if (record.rgbResult == RGB(colour.red >> 8, colour.green >> 8, colour.blue >> 8)) {
        *out = colour;  // the dialog only knows the high bytes
        return true;
    }
    // The chosen byte becomes the high byte with a zero low byte: 0x8A gives 0x8A00.
    out->red = uint16_t(GetRValue(record.rgbResult) << 8);
    out->green = uint16_t(GetGValue(record.rgbResult) << 8);
    out->blue = uint16_t(GetBValue(record.rgbResult) << 8);
    return true;
}

}  // namespace qf
