/*
 * Sets up the ground for the plug-in's Win32 dialogs. It picks the module that holds the dialog
 * resources: a module set by SetDialogResourceModule wins over the plug-in's own. Modal dialogs
 * run inside an activation context built from that module's manifest resource. The common dialog
 * entry points are loaded once from comdlg32. The white look paints the body white above a
 * coloured footer band and colours the static texts on each side of it. That band's top comes from
 * a divider, or else from the OK or progress-stop button.
 */
#include "dialog/dialog_calls_win32.h"

#include "dialog/small_windows_layout.h"
#include "platform/platform.h"

namespace qf {

namespace {

// Made once for the module that holds the dialogs.
HANDLE PluginActivationContext() {
    static HINSTANCE madeFor = nullptr;
    static HANDLE context = INVALID_HANDLE_VALUE;
    // The context belongs to one module, so when PluginInstance changes (say after
    // SetDialogResourceModule) the old context is released and a new one is made.
    if (madeFor != PluginInstance()) {
        if (context != INVALID_HANDLE_VALUE) ReleaseActCtx(context);
        context = INVALID_HANDLE_VALUE;
        madeFor = PluginInstance();
        // The manifest resource of the module's own file.
        char path[MAX_PATH];
        // madeFor is already updated, so a failed lookup keeps INVALID_HANDLE_VALUE until the
        // instance changes again.
        if (GetModuleFileNameA(madeFor, path, MAX_PATH) == 0) return context;
        ACTCTXA request = {};
        request.cbSize = sizeof request;
        request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
        request.lpSource = path;
        request.hModule = madeFor;
        request.lpResourceName = MAKEINTRESOURCEA(2);  // ISOLATIONAWARE_MANIFEST_RESOURCE_ID
        context = CreateActCtxA(&request);
    }
    return context;
}

}  // namespace

ActivationScope::ActivationScope() {
    HANDLE context = PluginActivationContext();
    // active_ turns true only when activation succeeded, so the destructor deactivates only what
    // this scope activated.
    if (context != INVALID_HANDLE_VALUE) active_ = ActivateActCtx(context, &cookie_) != FALSE;
}

ActivationScope::~ActivationScope() {
    if (active_) DeactivateActCtx(0, cookie_);
}

namespace {
HINSTANCE gResourceModule = nullptr;
}  // namespace

HINSTANCE PluginInstance() {
    return gResourceModule ? gResourceModule : static_cast<HINSTANCE>(platform::ModuleInstance());
}

void SetDialogResourceModule(HINSTANCE module) { gResourceModule = module; }

bool PluginHasTemplate(const char* templateName) {
    return FindResourceA(PluginInstance(), templateName, MAKEINTRESOURCEA(5)) != nullptr;  // RT_DIALOG
}

INT_PTR RunModalDialog(const char* templateName, HWND owner, DLGPROC procedure, LPARAM parameter) {
    // A missing template answers -1 before any activation, the same value DialogBoxParamA gives on
    // failure.
    if (!PluginHasTemplate(templateName)) return -1;
    // The scope lives through the whole modal loop, so the dialog's controls are created under the
    // manifest's context.
    ActivationScope scope;
    return DialogBoxParamA(PluginInstance(), templateName, owner, procedure, parameter);
}

const CommonDialogEntries& CommonDialogs() {
    // Built on first call only; without the library every entry stays null, and each missing
    // export leaves its own entry null.
    static const CommonDialogEntries entries = [] {
        CommonDialogEntries e = {};
        HMODULE library = LoadLibraryA("comdlg32.dll");
        if (library == nullptr) return e;
        e.getOpenFileName = reinterpret_cast<decltype(e.getOpenFileName)>(
            reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameA")));
        e.getSaveFileName = reinterpret_cast<decltype(e.getSaveFileName)>(
            reinterpret_cast<void*>(GetProcAddress(library, "GetSaveFileNameA")));
        e.chooseColor = reinterpret_cast<decltype(e.chooseColor)>(
            reinterpret_cast<void*>(GetProcAddress(library, "ChooseColorA")));
        e.extendedError = reinterpret_cast<decltype(e.extendedError)>(
            reinterpret_cast<void*>(GetProcAddress(library, "CommDlgExtendedError")));
        return e;
    }();
    return entries;
}

namespace {

// The band's top in client coordinates.
int FooterTop(HWND dialog) {
    RECT r;
    // The divider's bottom edge is the band's top.
    if (HWND divider = GetDlgItem(dialog, kSmallWindowDivider)) {
        GetWindowRect(divider, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        return r.bottom;
    }
    HWND button = GetDlgItem(dialog, IDOK);
    if (button == nullptr) button = GetDlgItem(dialog, QF_ID_PROGRESS_STOP);
    if (button != nullptr) {
        GetWindowRect(button, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        // Half a button height above the button: top 300, bottom 324 gives 300 - 12 = 288.
        return r.top - MulDiv(r.bottom - r.top, 1, 2);
    }
    // With neither divider nor button the band is empty, sitting at the client bottom.
    GetClientRect(dialog, &r);
    return r.bottom;
}

HBRUSH FooterBrush() {
    static HBRUSH band = CreateSolidBrush(kFooterColour);
    return band;
}

}  // namespace

void PaintWhiteWithFooter(HWND dialog, HDC dc) {
    RECT client;
    GetClientRect(dialog, &client);
    RECT body = client, footer = client;
    body.bottom = footer.top = FooterTop(dialog);
    FillRect(dc, &body, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &footer, FooterBrush());
}

HBRUSH SmallWindowStaticBrush(HWND dialog, HWND item, HDC dc) {
    SetBkMode(dc, TRANSPARENT);
    RECT r;
    GetWindowRect(item, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    // Statics starting inside the band take the band's colour and brush.
    if (r.top >= FooterTop(dialog)) {
        SetBkColor(dc, kFooterColour);
        return FooterBrush();
    }
    COLORREF colour = kBodyTextColour;
    // The last matching entry wins; texts without an entry keep the body colour.
    for (const SmallWindowText& t : kSmallWindowTexts)
        if (t.id == GetDlgCtrlID(item)) colour = t.colour;
    SetTextColor(dc, colour);
    SetBkColor(dc, RGB(255, 255, 255));
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

HFONT DialogFont(HWND dialog, int points, int weight) {
    struct Made {
        int points, weight;
        HFONT font;
    };
    static Made made[8] = {};
    // Fonts are matched by size and weight only, so the face of the first dialog that asked serves
    // every later one.
    for (Made& m : made)
        if (m.font && m.points == points && m.weight == weight) return m.font;
    LOGFONTA face = {};
    HFONT current = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    if (current == nullptr || GetObjectA(current, sizeof face, &face) == 0) lstrcpynA(face.lfFaceName, "Tahoma", LF_FACESIZE);
    HDC screen = GetDC(nullptr);
    // Points to pixels as a character height: 9 points at 96 dpi gives -MulDiv(9, 96, 72) = -12.
    face.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    face.lfWidth = 0;
    face.lfWeight = weight;
    face.lfQuality = CLEARTYPE_QUALITY;
    HFONT font = CreateFontIndirectA(&face);
    // Kept in the first free slot; when all eight are taken the font is returned without being
    // kept.
    for (Made& m : made)
        if (m.font == nullptr) {
            m = {points, weight, font};
            break;
        }
    return font;
}

// True when the message was handled, with answer holding the dialog procedure's result.
bool AnswerWhiteLook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* answer) {
    switch (message) {
        case WM_ERASEBKGND:
            PaintWhiteWithFooter(dialog, reinterpret_cast<HDC>(wParam));
            *answer = TRUE;
            return true;
        case WM_CTLCOLORSTATIC:
            *answer = reinterpret_cast<INT_PTR>(
                SmallWindowStaticBrush(dialog, reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)));
            return true;
    }
    return false;
}

}  // namespace qf
