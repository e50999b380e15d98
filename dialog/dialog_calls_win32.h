// Win32 helpers of the dialog layer's windows: the plug-in's activation context around every dialog call,
// the module instance, the common-dialog library loaded by name, and the small windows' white look.
#pragma once

#include <windows.h>
#include <commdlg.h>

namespace qf {

// Activates the plug-in's manifest (version 6 common controls) for the lifetime of the scope.
class ActivationScope {
public:
    ActivationScope();
    ~ActivationScope();
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;

private:
    ULONG_PTR cookie_ = 0;
    bool active_ = false;
};

// The module whose templates, pictures and manifest the dialogs use: the plug-in itself, unless a test
// points the dialogs at another module's resources.
HINSTANCE PluginInstance();
void SetDialogResourceModule(HINSTANCE module);
bool PluginHasTemplate(const char* templateName);

// DialogBoxParamA inside the activation context; -1 when the template is missing or the window failed.
INT_PTR RunModalDialog(const char* templateName, HWND owner, DLGPROC procedure, LPARAM parameter);

// The common-dialog entries, null when the library or the entry cannot be had.
struct CommonDialogEntries {
    BOOL(WINAPI* getOpenFileName)(LPOPENFILENAMEA);
    BOOL(WINAPI* getSaveFileName)(LPOPENFILENAMEA);
    BOOL(WINAPI* chooseColor)(LPCHOOSECOLORA);
    DWORD(WINAPI* extendedError)();
};
const CommonDialogEntries& CommonDialogs();

// The small windows' white look: a white client area over a light footer band that holds the buttons.
// The band begins below the divider item, or a little above the OK (or stop) button of a window without one.
void PaintWhiteWithFooter(HWND dialog, HDC dc);
// The brush and text colour for a static of such a window (WM_CTLCOLORSTATIC).
HBRUSH SmallWindowStaticBrush(HWND dialog, HWND item, HDC dc);
// Answers WM_ERASEBKGND and WM_CTLCOLORSTATIC for a window of that look; true when it did.
bool AnswerWhiteLook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* answer);
// A font of the dialog's face at the given point size and weight, made once per (size, weight).
HFONT DialogFont(HWND dialog, int points, int weight);

}  // namespace qf
