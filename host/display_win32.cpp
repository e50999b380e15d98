// The host's screen side on Windows: display-pixels drawn into the plug-in's device context, window
// captures, and the dialog driver that runs a script inside the plug-in's own message loop.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_internal.h"

namespace qf::host {

namespace {

// One run drives its dialogs at a time; the timer callback carries no context of its own.
struct DriverState {
    // The host whose dialogDriver is called, or null when no driver is running.
    Host* host = nullptr;
    UINT_PTR timer = 0;
    int32_t tick = 0;
    // Stops a timer tick that arrives while the driver is still running, such as one dispatched by
    // a message loop entered during its call.
    bool busy = false;
    // Set once the driver returns false. Later ticks then do nothing until the state is reset.
    bool done = false;
};
// The only driver state. A second StartDialogDriver call while a timer runs changes nothing.
DriverState gDriver;

struct FoundDialog {
    HWND window = nullptr;
};

// The thread's dialog that takes input: a visible, enabled dialog window (the owner of a nested one is
// disabled while it runs).
BOOL CALLBACK FindEnabledDialog(HWND w, LPARAM context) {
    char name[16];
    GetClassNameA(w, name, int(sizeof name));
    // The first visible, enabled window of the standard dialog class ends the search. A longer
    // class name is cut off at 15 characters and never matches.
    if (std::string(name) != "#32770" || !IsWindowVisible(w) || !IsWindowEnabled(w)) return TRUE;
    reinterpret_cast<FoundDialog*>(context)->window = w;
    return FALSE;
}

// A thread timer with no window. It fires in whichever message loop of this thread dispatches
// WM_TIMER, including the plug-in's modal dialog loops.
void CALLBACK DriverTick(HWND, UINT, UINT_PTR, DWORD) {
    DriverState& d = gDriver;
    if (d.host == nullptr || d.busy || d.done) return;
    FoundDialog found;
    EnumThreadWindows(GetCurrentThreadId(), FindEnabledDialog, reinterpret_cast<LPARAM>(&found));
    // A tick that finds no dialog is not counted, so d.tick only counts the calls that reach the
    // driver.
    if (found.window == nullptr) return;
    d.busy = true;
    const bool more = d.host->options.dialogDriver(found.window, d.tick++);
    d.busy = false;
    if (!more) d.done = true;
}

}  // namespace

void StartDialogDriver(Host& host) {
    if (!host.options.dialogDriver || gDriver.timer != 0) return;
    gDriver = DriverState{};
    gDriver.host = &host;
    // Intervals below 10 ms are raised to 10.
    gDriver.timer = SetTimer(nullptr, 0, UINT(std::max(host.options.dialogDriverInterval, 10)), DriverTick);
}

void StopDialogDriver(Host& host) {
    if (gDriver.host != &host) return;
    if (gDriver.timer != 0) KillTimer(nullptr, gDriver.timer);
    // Reset to the defaults, so the next run starts again at tick 0.
    gDriver = DriverState{};
}

void DrawToContext(void* context, int32_t left, int32_t top, int32_t width, int32_t height, const uint8_t* rgb) {
    if (context == nullptr || width <= 0 || height <= 0) return;
    // Rows of a device-independent bitmap are padded to 4 bytes. A width of 5 needs 15 bytes and
    // gets 16.
    const int32_t stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bgr(size_t(stride) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* p = rgb + (size_t(y) * size_t(width) + size_t(x)) * 3;
            uint8_t* q = &bgr[size_t(y) * size_t(stride) + size_t(x) * 3];
            // The input is packed RGB with no row padding, and the bitmap wants BGR.
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(static_cast<HDC>(context), left, top, DWORD(width), DWORD(height), 0, 0, 0, UINT(height),
                      bgr.data(), &info, DIB_RGB_COLORS);
}

bool CaptureWindow(void* window, CapturedImage* out, bool withFrame) {
    HWND w = static_cast<HWND>(window);
    RECT r;
    if (w == nullptr) return false;
    // With the frame, the window rectangle is already in screen coordinates. The client rectangle
    // has to be mapped to screen coordinates first.
    if (withFrame) {
        if (!GetWindowRect(w, &r)) return false;
    } else {
        if (!GetClientRect(w, &r)) return false;
        MapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
    }
    const int32_t width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0) return false;
    // Only what lies on the screen can be read; a window hanging over its edge would come back black.
    const int32_t screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN), screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    if (r.left < screenLeft || r.top < screenTop || r.right > screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN) ||
        r.bottom > screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN))
        return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Copies from the screen, so the picture shows whatever lies on top at those pixels.
    // CAPTUREBLT also takes in layered windows.
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
    // The bitmap is deselected before GetDIBits, which requires a bitmap that is not selected into
    // any device context.
    SelectObject(memory, previous);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bgra(size_t(width) * size_t(height) * 4);
    // GetDIBits returns the number of lines read. Anything short of the full height counts as a
    // failure.
    const bool read = copied && GetDIBits(memory, bitmap, 0, UINT(height), bgra.data(), &info, DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!read) return false;
    out->width = width;
    out->height = height;
    out->rgb.resize(size_t(width) * size_t(height) * 3);
    out->written.assign(size_t(width) * size_t(height), 1);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
        // The bytes are read as BGRA, so blue and red swap places and alpha is dropped.
        out->rgb[i * 3] = bgra[i * 4 + 2];
        out->rgb[i * 3 + 1] = bgra[i * 4 + 1];
        out->rgb[i * 3 + 2] = bgra[i * 4];
    }
    return true;
}

void PressDefaultButton(void* dialog) {
    HWND w = static_cast<HWND>(dialog);
    const LRESULT answer = SendMessageA(w, DM_GETDEFID, 0, 0);
    // Uses the dialog's default button when it reports one (DC_HASDEFID in the high word), and
    // IDOK otherwise.
    const int id = HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : IDOK;
    PostMessageA(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, id)));
}

void PressOkButton(void* dialog) {
    // Posts a click from control 3, whatever the dialog's default button is.
    constexpr int kOkButton = 3;
    HWND w = static_cast<HWND>(dialog);
    PostMessageA(w, WM_COMMAND, MAKEWPARAM(kOkButton, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, kOkButton)));
}

}  // namespace qf::host
