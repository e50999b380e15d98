// The dialog script's steps as window messages: clicks are posted, so that a window a command opens runs its
// own message loop while the driver goes on to its next step.
#include <windows.h>

#include <memory>

#include "host/cli_support.h"
#include "host/dialog_script.h"

namespace qf::host {

namespace {

// Ticks count the driver's calls. During the first eight ticks the run only records the main
// dialog and does nothing else.
constexpr int32_t kSettleTicks = 8;      // the main dialog has painted its preview
constexpr int32_t kPatienceTicks = 3000;  // a step that waits longer than this fails the script
// Used with waitedAtMain: it counts only the ticks that a file, stop or alert step spends while
// the main dialog itself takes input.
constexpr int32_t kAnswerTicks = 100;     // a window a step waits for shows within this, or it never will
constexpr int kFileNameCombo = 0x47c;     // cmb13
constexpr int kFileNameEdit = 0x480;      // edt1
// These are control ids in the export progress window: the stop button is pressed, and the percent
// text is read to tell whether the export has begun.
constexpr int kProgressStop = 4;
constexpr int kProgressPercent = 2;

// Reads at most 1023 characters. A failed or empty read gives an empty string.
std::string TextOf(HWND w) {
    char text[1024];
    const int n = GetWindowTextA(w, text, int(sizeof text));
    return std::string(text, size_t(n > 0 ? n : 0));
}

// Appends " | " and the text of each descendant that has one. The result therefore starts with the
// separator, or is empty when no child shows any text.
BOOL CALLBACK CollectTexts(HWND child, LPARAM context) {
    const std::string text = TextOf(child);
    if (!text.empty()) *reinterpret_cast<std::string*>(context) += " | " + text;
    return TRUE;
}

std::string AllTexts(HWND w) {
    std::string texts;
    EnumChildWindows(w, CollectTexts, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Compares class names without regard to case. The callback returns FALSE as soon as a match is
// found, which stops the enumeration early.
bool HasChildOfClass(HWND w, const char* wanted) {
    struct Search {
        const char* wanted;
        bool found;
    } search{wanted, false};
    EnumChildWindows(
        w,
        [](HWND child, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            char name[64];
            GetClassNameA(child, name, int(sizeof name));
            if (lstrcmpiA(name, s->wanted) == 0) s->found = true;
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The edit field of an open or save dialog's file name, or null for any other window.
HWND FileNameField(HWND w) {
    // Looks for the edit box inside the file name combo, either directly or within a nested combo.
    // Failing that, it falls back to the plain edit id. A window that has neither control gives
    // null.
    if (HWND combo = GetDlgItem(w, kFileNameCombo)) {
        if (HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr)) return edit;
        if (HWND inner = FindWindowExA(combo, nullptr, "ComboBox", nullptr))
            if (HWND edit = FindWindowExA(inner, nullptr, "Edit", nullptr)) return edit;
    }
    return GetDlgItem(w, kFileNameEdit);
}

bool IsProgressWindow(HWND w) { return HasChildOfClass(w, "msctls_progress32"); }
// A question with a Yes button: the common dialog's "replace the existing file?".
bool IsConfirmation(HWND w) { return GetDlgItem(w, IDYES) != nullptr; }

// Posted rather than sent, so the command is handled by the message loop after this tick returns.
// A window the command opens can then run its own loop while the driver keeps ticking.
void PostCommand(HWND w, int32_t id) {
    PostMessageA(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, id)));
}

// Aims at the centre of the item in the main dialog's client coordinates. For example, an item at
// 10,20 to 50,40 is pressed at 30,30. The press carries the button flag, while the release carries
// only the ctrl flag, since the button is up by then.
void PostPress(HWND main, int32_t id, bool right, bool ctrl) {
    RECT r;
    GetWindowRect(GetDlgItem(main, id), &r);
    MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&r), 2);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const WPARAM keys = (right ? MK_RBUTTON : MK_LBUTTON) | (ctrl ? MK_CONTROL : 0);
    PostMessageA(main, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, keys, at);
    PostMessageA(main, right ? WM_RBUTTONUP : WM_LBUTTONUP, ctrl ? MK_CONTROL : 0, at);
}

// Captures the window with its frame and copies the capture's RGB bytes into a three-plane, 8-bit
// document that is sized the same.
bool WritePicture(HWND w, const std::string& path, std::string* error) {
    CapturedImage picture;
    if (!CaptureWindow(w, &picture, true)) {
        *error = "the picture of \"" + TextOf(w) + "\" cannot be taken";
        return false;
    }
    Document doc = MakeDocument(picture.width, picture.height, 3, 8);
    doc.pixels = picture.rgb;
    return WriteImageFile(path, doc, error);
}

// Holds the state that lasts across ticks. It is shared through a shared_ptr, so every copy of the
// driver function advances the same run.
struct ScriptRun {
    DialogScript steps;
    std::function<void(const std::string&)> report;
    bool* failed;
    size_t next = 0;
    HWND main = nullptr;
    int32_t waited = 0, waitedAtMain = 0;
    bool cancelling = false;

    // After a failure the run turns to cancelling. Tick then closes the open windows and does not
    // start any further steps.
    void Fail(const std::string& what) {
        report(what);
        if (failed) *failed = true;
        cancelling = true;
    }

    // One tick with w the window that takes input; true: done with this step.
    bool Step(const DialogStep& step, HWND w) {
        // Returning false means the step could not act on this window; it is tried again on the
        // next tick.
        const bool atMain = w == main;
        switch (step.kind) {
            case DialogStep::kClick:
                if (!atMain) return false;
                PostCommand(main, step.id);
                return true;
            case DialogStep::kRightClick:
            case DialogStep::kCtrlClick:
                if (!atMain) return false;
                PostPress(main, step.id, step.kind == DialogStep::kRightClick, step.kind == DialogStep::kCtrlClick);
                return true;
            case DialogStep::kPick: {
                if (!atMain) return false;
                HWND list = GetDlgItem(main, step.id);
                // The entry counts from 1, while CB_SETCURSEL takes a 0-based index, so "pick 7 3"
                // selects index 2. Setting the selection this way sends no CBN_SELCHANGE, so the
                // notification is sent by hand right after.
                SendMessageA(list, CB_SETCURSEL, WPARAM(step.entry - 1), 0);
                SendMessageA(main, WM_COMMAND, MAKEWPARAM(step.id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                return true;
            }
            case DialogStep::kFile: {
                // This step acts only on a window other than the main dialog that has a file name
                // field.
                HWND field = atMain ? nullptr : FileNameField(w);
                if (field == nullptr) return false;
                SetWindowTextA(field, step.text.c_str());
                PostCommand(w, IDOK);
                return true;
            }
            case DialogStep::kWait: return atMain;
            case DialogStep::kStop: {
                if (atMain || !IsProgressWindow(w)) return false;
                char percent[32] = "";
                GetDlgItemTextA(w, kProgressPercent, percent, int(sizeof percent));
                // An empty text or "0%" means the export has not begun yet, so the step keeps
                // waiting.
                if (lstrcmpA(percent, "0%") == 0 || percent[0] == 0) return false;  // not begun
                PostCommand(w, kProgressStop);
                return true;
            }
            case DialogStep::kAlert: {
                // Any window other than the main dialog that is neither a file dialog nor the
                // progress window counts as the alert. An empty step.text always matches, because
                // find returns 0. An alert that does not match is still closed and the step
                // completes, but the run then cancels.
                if (atMain || FileNameField(w) != nullptr || IsProgressWindow(w)) return false;
                const std::string texts = AllTexts(w);
                if (texts.find(step.text) == std::string::npos)
                    Fail("the alert \"" + TextOf(w) + "\" does not say \"" + step.text + "\":" + texts);
                PressDefaultButton(w);
                return true;
            }
            case DialogStep::kShot: {
                std::string error;
                // Takes a picture of whichever window takes input. A picture that cannot be
                // written still completes the step, and Fail makes the run cancel.
                if (!WritePicture(w, step.text, &error)) Fail(error);
                return true;
            }
            case DialogStep::kOk:
                if (!atMain) return false;
                PressOkButton(main);
                return true;
            case DialogStep::kCancel:
                if (!atMain) return false;
                PostCommand(main, IDCANCEL);
                return true;
        }
        // Reached only by a kind the switch does not list.
        return true;
    }

    bool Tick(HWND w, int32_t tick) {
        if (main == nullptr) main = w;  // the driver first finds the dialog the run opened
        // True keeps the driver calling during the settling ticks.
        if (tick < kSettleTicks) return true;
        // A replace-file confirmation is answered Yes at any step. This happens even while
        // cancelling, because it is checked before anything else.
        if (w != main && IsConfirmation(w)) {
            PostCommand(w, IDYES);
            return true;
        }
        // Windows other than the main dialog, a file dialog or the progress window are tolerated
        // only when the next step is an alert and the run is not already cancelling.
        const bool expected = w == main || FileNameField(w) != nullptr || IsProgressWindow(w) ||
                              (next < steps.size() && steps[next].kind == DialogStep::kAlert && !cancelling);
        if (!expected) {
            Fail("the plug-in showed \"" + TextOf(w) + "\"" + AllTexts(w));
            PressDefaultButton(w);
            return true;
        }
        // While cancelling, each tick cancels one window that is not the main dialog. When only
        // the main dialog is left, it is cancelled and the driver stops.
        if (cancelling) {
            if (w != main) {
                PostCommand(w, IDCANCEL);
                return true;
            }
            PostCommand(main, IDCANCEL);
            return false;
        }
        if (next >= steps.size()) return false;
        const DialogStep& step = steps[next];
        if (Step(step, w)) {
            ++next;
            waited = waitedAtMain = 0;
            // After the last step this returns false, unless that step failed. In that case one
            // more tick runs so that the dialog gets cancelled.
            return next < steps.size() || cancelling;
        }
        // A step that waits for a window other than the main dialog while only the main dialog shows.
        const bool awaitsWindow =
            step.kind == DialogStep::kFile || step.kind == DialogStep::kStop || step.kind == DialogStep::kAlert;
        // Counts consecutive ticks at the main dialog and resets whenever another window takes
        // input. For example, a file step reaches its 101st tick at the main dialog and fails,
        // while any step fails on its 3001st tick in all.
        waitedAtMain = w == main && awaitsWindow ? waitedAtMain + 1 : 0;
        if (++waited > kPatienceTicks || waitedAtMain > kAnswerTicks)
            Fail("dialog step " + std::to_string(next + 1) + " waited in vain");
        return next < steps.size() || cancelling;
    }
};

}  // namespace

std::function<bool(void*, int32_t)> DialogScriptDriver(DialogScript script,
                                                       std::function<void(const std::string&)> report,
                                                       bool* failed) {
    // Paths are made absolute now: a file dialog moves the process's current folder.
    for (DialogStep& step : script) {
        // Only file paths are made absolute. Shot paths are kept exactly as they were written.
        if (step.kind != DialogStep::kFile) continue;
        char full[MAX_PATH];
        const DWORD n = GetFullPathNameA(step.text.c_str(), MAX_PATH, full, nullptr);
        // GetFullPathNameA returns 0 on failure, or the needed size when the buffer is too small.
        // In both cases the path is kept as written.
        if (n > 0 && n < MAX_PATH) step.text = full;
    }
    auto run = std::make_shared<ScriptRun>();
    run->steps = std::move(script);
    run->report = std::move(report);
    run->failed = failed;
    return [run](void* window, int32_t tick) { return run->Tick(static_cast<HWND>(window), tick); };
}

}  // namespace qf::host
