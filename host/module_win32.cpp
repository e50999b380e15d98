// Loading plug-ins on Windows, the host window, reading the aete resource, and the dialog watcher
// that records and dismisses the plug-in's modal dialogs so that an unattended run never hangs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "host/host_internal.h"

namespace qf::host {

void* LoadModule(const std::string& path, std::string* error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (!module && error) *error = path + ": LoadLibrary failed with error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

void* FindEntry(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

void* CreateHostWindow() {
    static const char kClass[] = "QuillfenTestHost";
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance;
        wc.lpszClassName = kClass;
        registered = RegisterClassA(&wc) != 0;
    }
    // As large as a paint program's maximised main window: the plug-in's dialogs centre on it.
    RECT area{0, 0, 640, 480};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return CreateWindowExA(0, kClass, "qfhost", WS_OVERLAPPEDWINDOW, area.left, area.top, area.right - area.left,
                           area.bottom - area.top, nullptr, nullptr, instance, nullptr);
}

void DestroyHostWindow(void* window) { DestroyWindow(static_cast<HWND>(window)); }

struct DialogWatcher {
    HWND hostWindow = nullptr;
    DWORD process = 0;
    std::mutex lock;
    // A change of watching or of end, and the end of a scan.
    std::condition_variable changed;
    bool watching = true, scanning = false, end = false;
    std::vector<SeenDialog> seen;
    std::vector<std::pair<HWND, int>> dismissing;  // window, attempts so far
    std::thread thread;
};

namespace {

std::string WindowText(HWND w) {
    char text[1024];
    const int n = GetWindowTextA(w, text, int(sizeof text));
    return std::string(text, size_t(n > 0 ? n : 0));
}

BOOL CALLBACK CollectChildText(HWND child, LPARAM context) {
    auto* texts = reinterpret_cast<std::vector<std::string>*>(context);
    std::string text = WindowText(child);
    if (!text.empty()) texts->push_back(std::move(text));
    return TRUE;
}

BOOL CALLBACK VisitTopLevel(HWND w, LPARAM context) {
    auto* watcher = reinterpret_cast<DialogWatcher*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process != watcher->process || w == watcher->hostWindow || !IsWindowVisible(w)) return TRUE;
    char cls[64];
    GetClassNameA(w, cls, int(sizeof cls));
    if (std::string(cls) != "#32770") return TRUE;
    for (auto& [window, attempts] : watcher->dismissing) {
        if (window != w) continue;
        // Still there: try the other ways a dialog can be closed.
        ++attempts;
        if (attempts == 10) PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (attempts == 20) PostMessageA(w, WM_CLOSE, 0, 0);
        return TRUE;
    }
    SeenDialog dialog;
    dialog.title = WindowText(w);
    EnumChildWindows(w, CollectChildText, reinterpret_cast<LPARAM>(&dialog.texts));
    {
        std::lock_guard<std::mutex> guard(watcher->lock);
        watcher->seen.push_back(std::move(dialog));
    }
    watcher->dismissing.push_back({w, 0});
    PostMessageA(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

// Scans every 25 ms while watching; between runs it sleeps, so a host makes its thread once.
void Watch(DialogWatcher* watcher) {
    std::unique_lock<std::mutex> guard(watcher->lock);
    for (;;) {
        watcher->changed.wait(guard, [watcher] { return watcher->watching || watcher->end; });
        if (watcher->end) return;
        watcher->scanning = true;
        guard.unlock();
        EnumWindows(VisitTopLevel, reinterpret_cast<LPARAM>(watcher));
        std::erase_if(watcher->dismissing, [](const auto& entry) { return !IsWindow(entry.first); });
        guard.lock();
        watcher->scanning = false;
        watcher->changed.notify_all();
        watcher->changed.wait_for(guard, std::chrono::milliseconds(25),
                                  [watcher] { return !watcher->watching || watcher->end; });
    }
}

}  // namespace

DialogWatcher* StartDialogWatcher(void* hostWindow) {
    auto* watcher = new DialogWatcher;
    watcher->hostWindow = static_cast<HWND>(hostWindow);
    watcher->process = GetCurrentProcessId();
    watcher->thread = std::thread(Watch, watcher);
    return watcher;
}

std::vector<SeenDialog> PauseDialogWatcher(DialogWatcher* watcher) {
    std::unique_lock<std::mutex> guard(watcher->lock);
    watcher->watching = false;
    watcher->changed.notify_all();
    watcher->changed.wait(guard, [watcher] { return !watcher->scanning; });
    std::vector<SeenDialog> seen;
    seen.swap(watcher->seen);
    return seen;
}

void ResumeDialogWatcher(DialogWatcher* watcher) {
    std::lock_guard<std::mutex> guard(watcher->lock);
    watcher->watching = true;
    watcher->changed.notify_all();
}

void EndDialogWatcher(DialogWatcher* watcher) {
    {
        std::lock_guard<std::mutex> guard(watcher->lock);
        watcher->end = true;
        watcher->changed.notify_all();
    }
    watcher->thread.join();
    delete watcher;
}

const char* PluginSuffix() { return ".8bf"; }

// Without a display (wine with no X server) no window can be made, so no dialog can appear.
bool PlatformHasDialogs() {
    static const bool canShow = [] {
        HWND probe = static_cast<HWND>(CreateHostWindow());
        if (probe) DestroyWindow(probe);
        return probe != nullptr;
    }();
    return canShow;
}

int64_t PaintProgramGrant() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    const int64_t physical = GlobalMemoryStatusEx(&status) ? int64_t(status.ullTotalPhys) : 0;
    return std::max(HostOptions{}.maxSpace, physical / 2);
}

namespace {

// The first aete's name: an integer id, or a string copied while it is valid.
struct ResourceName {
    LPCSTR id = nullptr;
    std::string text;
};

BOOL CALLBACK FirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR context) {
    auto* found = reinterpret_cast<ResourceName*>(context);
    if (IS_INTRESOURCE(name)) {
        found->id = name;
    } else {
        found->text = name;
    }
    return FALSE;
}

}  // namespace

std::vector<uint8_t> ReadAeteResource(const std::string& pluginPath) {
    std::vector<uint8_t> bytes;
    HMODULE module = LoadLibraryExA(pluginPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return bytes;
    // The dictionary id is the one 'hstm' names (16000 by convention); take any aete if it differs.
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(16000), "AETE");
    if (!found) {
        ResourceName name;
        EnumResourceNamesA(module, "AETE", FirstName, reinterpret_cast<LONG_PTR>(&name));
        if (name.id) found = FindResourceA(module, name.id, "AETE");
        if (!name.text.empty()) found = FindResourceA(module, name.text.c_str(), "AETE");
    }
    if (found) {
        HGLOBAL loaded = LoadResource(module, found);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        const DWORD size = SizeofResource(module, found);
        if (data && size > 0) bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    FreeLibrary(module);
    return bytes;
}

}  // namespace qf::host
