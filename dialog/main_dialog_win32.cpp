// The main filter dialog's procedure: opening and layout, painting, commands, the edit-pause timer, mouse
// capture and drags, cursors, and the ending with OK or Cancel.
#include <windows.h>

#include <cstring>

#include "dialog/control_geometry.h"
#include "dialog/controls.h"
#include "dialog/dialog_buttons.h"
#include "dialog/dialog_calls_win32.h"
#include "dialog/dialog_items.h"
#include "dialog/dialog_services.h"
#include "dialog/drawing_win32.h"
#include "dialog/export_commands.h"
#include "dialog/filter_dialog.h"
#include "dialog/main_dialog.h"
#include "dialog/memory_dots.h"
#include "dialog/painted_controls_win32.h"
#include "dialog/preview.h"
#include "dialog/undo.h"
#include "dialog/window_placement.h"
#include "ground/records.h"
#include "ground/rects.h"

namespace qf {

namespace {

// The pressed-control word holds this while no control has the mouse; HitTestControls also answers
// -1 for a miss, so a click on no control leaves nothing pressed.
constexpr int32_t kNothingPressed = -1;
// Resource ids of cursors loaded from the plug-in's own module by ShowGrabCursor and
// ShowPanCursor.
constexpr int32_t kGrabCursor = 107;
constexpr int32_t kPanCursor = 108;
// Kept beside gCursor so that RestoreArrowCursor can tell whether the arrow already shows; the
// shown code only compares it with kCursorArrow.
enum CursorState : int32_t { kCursorArrow = 0, kCursorPan = 1, kCursorGrab = 2, kCursorWait = 4 };

// One main dialog is open at a time per plug-in.
struct MainDialogState {
    // Taken from WM_INITDIALOG's lParam; while it is null the procedure answers no other message.
    FilterGlobals* globals = nullptr;
    // Set at initialisation and cleared before EndDialog and again after the modal run, so
    // messages that reach the procedure after the ending are ignored.
    HWND window = nullptr;
    // The parameters as the host handed them in, restored on Cancel and on a failed run after
    // initialisation.
    FilterParameters cancelSnapshot{};
    // Cleared before each run, so a run that fails before initialisation restores no snapshot that
    // was never taken.
    bool opened = false;  // the dialog's initialisation ran
    // Commands in progress: a command that arrives while another runs (from a nested window's message
    // loop) may not end the dialog.
    int32_t commandDepth = 0;
};
MainDialogState gDialog;
int32_t gCursorState = kCursorArrow;
// The cursor that WM_SETCURSOR sets again over the client area; null after the run so the default
// handling applies.
HCURSOR gCursor = nullptr;

// A reference into the globals' word table, so every read and write of the pressed control goes
// through one place.
int32_t& PressedControl(FilterGlobals* g) { return Word(g, kWordPressedControl); }

// Recording the cursor is what keeps it showing: without gCursor the next WM_SETCURSOR would fall
// to the default handling.
void SetDialogCursor(HCURSOR cursor, int32_t state) {
    gCursor = cursor;
    gCursorState = state;
    SetCursor(cursor);
}

void ShowGrabCursor() { SetDialogCursor(LoadCursorA(PluginInstance(), MAKEINTRESOURCEA(kGrabCursor)), kCursorGrab); }
void ShowPanCursor() { SetDialogCursor(LoadCursorA(PluginInstance(), MAKEINTRESOURCEA(kPanCursor)), kCursorPan); }
void ShowArrowCursor() { SetDialogCursor(LoadCursorA(nullptr, IDC_ARROW), kCursorArrow); }

// The Cancel snapshot, as an undo snapshot is taken.
void KeepCancelSnapshot(FilterGlobals* g) { SaveParameterSnapshot(&gDialog.cancelSnapshot, g); }

void RestoreCancelSnapshot(FilterGlobals* g) { RestoreParameterSnapshot(&gDialog.cancelSnapshot, g); }

// --- Layout ---

// Moves and sizes a window so that its client area is the rectangle (in its parent's client coordinates,
// or on the screen for the dialog itself, whose place is kept).
void FitClientArea(HWND window, const ClientRect& r, bool keepPlace, int32_t height) {
    RECT outer, inner;
    GetWindowRect(window, &outer);
    GetClientRect(window, &inner);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int32_t leftFrame = origin.x - outer.left, topFrame = origin.y - outer.top;
    const int32_t extraWidth = (outer.right - outer.left) - inner.right;
    const int32_t extraHeight = (outer.bottom - outer.top) - inner.bottom;
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    // With SWP_NOMOVE the position arguments are ignored and only the size changes.
    if (keepPlace) flags |= SWP_NOMOVE;
    SetWindowPos(window, nullptr, r.left - leftFrame, r.top - topFrame, (r.right - r.left) + extraWidth,
                 height + extraHeight, flags);
}

// ControlPlace(0) is the dialog's own client rectangle. Without a design nothing moves and every
// item keeps its template place.
void ApplyDialogLayout(HWND dialog) {
    if (FilterDialog().design == nullptr) return;
    const ClientRect client = ControlPlace(0);
    FitClientArea(dialog, client, true, client.bottom - client.top);
    // Only ids 1 to 200 are placed; ids with no window in the template are skipped.
    for (int32_t id = 1; id <= 200; ++id) {
        HWND item = GetDlgItem(dialog, id);
        if (item == nullptr) continue;
        const ClientRect r = ControlPlace(id);
        // A list's window reaches down far enough for its items to drop down.
        const bool list = IsListControl(id);
        FitClientArea(item, r, false, list ? client.bottom - client.top : r.bottom - r.top);
    }
}

// --- Preview ---

void StartPreview(HWND dialog, FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    Rect16 well;
    // Without a well the dialog runs without a preview for the rest of its life.
    if (!PreviewWellRect(dialog, &well)) {
        Parameters(g)->previewPossible = 0;
        return;
    }
    // Fits the filter rectangle into the well, giving the box the preview is drawn in.
    FitPreviewRect(&h->filterRect, &well, &g->previewBox);
    int32_t fit = 1;
    // Fit starts at 1 and is overwritten with the factor at which the whole image fits the box;
    // that factor becomes the preview's largest zoom-out.
    ComputeSamplingFactor(g, &h->filterRect, &g->previewBox, &fit);
    RequestPreviewImage(g, fit);
    g->previewMaxZoom = fit;
    // The view opens fully zoomed out and unpanned, and the image is requested for that factor
    // before rendering.
    Word(g, kWordSamplingFactor) = fit;
    Word(g, kWordPreviewOffsetX) = 0;
    Word(g, kWordPreviewOffsetY) = 0;
    RequestPreviewImage(g, Word(g, kWordSamplingFactor));
    ShowWaitCursor();
    // A nonzero result here is the host's failure to hand the preview image.
    if (Result(g) == 0) {
        RenderHandedPreview(g);
    } else {
        // The dialog still opens, without a preview.
        Parameters(g)->previewPossible = 0;
        Result(g) = 0;
    }
    RestoreArrowCursor();
    // Read back from the word, so the largest zoom is whatever factor the preview actually opened
    // with.
    g->previewMaxZoom = Word(g, kWordSamplingFactor);
}

// The parameters as the controls show them, the filter's preview render (under the wait cursor) and the
// well drawn with it.
void RefreshPreview(HWND dialog, FilterGlobals* g) {
    // The controls are read first, so the render uses what they show now.
    ControlsToParameters(dialog, g);
    ShowWaitCursor();
    RenderHandedPreview(g);
    RestoreArrowCursor();
    DrawPreview(g, dialog, true);
}

// --- Opening ---

void OnInitMainDialog(HWND dialog, FilterGlobals* g) {
    // Window and globals are recorded before anything else, since the procedure ignores messages
    // for any other window.
    gDialog.window = dialog;
    gDialog.opened = true;
    gDialog.commandDepth = 0;
    g->dialogWindow = dialog;
    SetActiveDialogGlobals(g);
    SetAlertStrings("", "", "", "");
    ApplyDialogLayout(dialog);
    CenterWindow(dialog);
    InitControlEnableFlags(g);
    Word(g, kWordOutputTarget) = kTargetPreview;
    // Nothing holds the mouse when the dialog opens.
    PressedControl(g) = kNothingPressed;
    // Taken before lists are filled and before the controls round trip, so Cancel gives back the
    // host's parameters as they came, not as the controls trimmed them.
    KeepCancelSnapshot(g);
    SetButtonIcons(dialog, g);
    ResetPopupItems();
    // Lists are filled and slider ranges recorded before the round trip below, so that round trip
    // sees the entries and ranges.
    if (FilterDialog().FillParameterLists) FilterDialog().FillParameterLists(dialog, g);
    RecordSliderRanges(dialog, g);
    // The parameters then hold exactly what the controls can show.
    ParametersToControls(g, dialog);
    ControlsToParameters(dialog, g);
    InitMemoryDotTable(g, dialog);
    if (FilterDialog().DisableDeepImageControls) FilterDialog().DisableDeepImageControls(dialog, g);
    if (Parameters(g)->previewPossible) StartPreview(dialog, g);
    DrawAllMemoryDots(dialog, g);
    UpdateZoomButtons(dialog, g);
    // Zero while the dialog is open; OK sets 1 and Cancel sets 2 on ending.
    g->dialogExitCode = 0;
    StoreStartMemoryDot(dialog, g);
}

// --- Ending ---

void EndMainDialog(HWND dialog, FilterGlobals* g, int32_t id) {
    // Every button click reaches here, and only OK and Cancel go past this test.
    if (id != kOkControl && id != kCancelControl) return;
    // The outer command counts 1. A Cancel arriving from a nested message loop counts 2 and is
    // dropped, so the dialog cannot end under a running command.
    if (gDialog.commandDepth > 1) return;
    // The timer is stopped first, so no WM_TIMER comes after the ending.
    KillEditPauseTimer(dialog);
    if (id == kOkControl) {
        // OK takes the controls' values as the final parameters.
        ControlsToParameters(dialog, g);
        Result(g) = kResultOk;
        g->dialogExitCode = 1;
    } else {
        RestoreCancelSnapshot(g);
        Result(g) = kResultCancelled;
        g->dialogExitCode = 2;
    }
    // Cleared before EndDialog so that further messages to this window are ignored.
    gDialog.window = nullptr;
    CloseSmallWindows();
    EndDialog(dialog, id);
}

// --- Commands ---

void UpdateLinked(HWND dialog, FilterGlobals* g, int32_t id) {
    // Both hooks must be present; the update runs only for ids the filter calls linked.
    const DialogDefinition& filter = FilterDialog();
    if (filter.IsLinkedControl && filter.UpdateLinkedControls && filter.IsLinkedControl(uint16_t(id)))
        filter.UpdateLinkedControls(dialog, g, uint16_t(id));
}

void OnEditChange(HWND dialog, FilterGlobals* g, int32_t id) {
    // Only edit fields paired with a slider are handled here.
    if (!IsEditPartner(id)) return;
    const ControlTableEntry entry = ControlEntry(id);
    int32_t minimum, maximum;
    GetSliderRange(entry.mainId, &minimum, &maximum);
    // The typed number is clamped to the slider's range; with a range of 0 to 100, typing 250
    // caches 100.
    SetCachedValue(dialog, entry.mainId, int32_t(LimitToRange(GetEditNumber(dialog, id), minimum, maximum)));
    // A typed value moves its slider, so the filter's rules for that slider apply as they do to a drag.
    if (!EditNumberSetByProgram()) UpdateLinked(dialog, g, entry.mainId);
    // Restarted on each keystroke, so the preview renders only once typing pauses.
    StartEditPauseTimer(dialog);
}

void OnButtonCommand(HWND dialog, FilterGlobals* g, int32_t id) {
    // Every handler is given the id and ignores ids that are not its own; any of them may set
    // changed.
    const DialogControlIds& ids = FilterDialog().ids;
    bool changed = false;
    AskColorForSwatch(g, dialog, id, &changed);
    HandleZoomButtons(g, dialog, id, &changed);
    // Runs on every click, so the zoom buttons' state follows the zoom buttons' handler above.
    UpdateZoomButtons(dialog, g);
    HandlePresetCommands(g, dialog, id, &changed);
    HandleExportCommands(g, dialog, id, &changed);
    if (id == ids.about) ShowAboutBox(dialog);
    if (id == ids.info) ShowInfoBox(dialog);
    HandleUndoButton(g, dialog, id, &changed);
    HandleGlueAndRandomButtons(g, dialog, id, &changed);
    HandleResetButton(g, dialog, id, &changed);
    if (FilterDialog().HandleFilterButtons) {
        uint8_t filterChanged = 0;
        FilterDialog().HandleFilterButtons(g, dialog, uint16_t(id), &filterChanged);
        // The filter hook reports through a byte, folded here into the same flag.
        changed = changed || filterChanged != 0;
    }
    StoreUndoForChange(g, id, dialog);
    KillEditPauseTimer(dialog);
    // The preview is rendered again only when some handler reported a change.
    if (changed) RefreshPreview(dialog, g);
    // Last, so that OK reads the controls after every handler has run.
    EndMainDialog(dialog, g, id);
}

void OnCommand(HWND dialog, FilterGlobals* g, int32_t id, int32_t code) {
    // A check box refreshes on any notification it sends, not only on clicks.
    if (IsCheckBox(id)) {
        KillEditPauseTimer(dialog);
        RefreshPreview(dialog, g);
    }
    // A new list selection is cached, passed to linked controls and recorded for undo before the
    // preview refreshes.
    if (IsListControl(id) && code == CBN_SELCHANGE) {
        SetCachedValue(dialog, id, GetControlInteger(dialog, id));
        UpdateLinked(dialog, g, id);
        StoreUndoForChange(g, id, dialog);
        KillEditPauseTimer(dialog);
        RefreshPreview(dialog, g);
    }
    // Ids from kFirstPopupCommand up are popup menu items and are mapped back to their control;
    // the return keeps them from being treated as button clicks.
    if (id >= kFirstPopupCommand) {
        const int32_t control = PopupCommandToControl(dialog, id);
        ControlsToParameters(dialog, g);
        UpdateLinked(dialog, g, control);
        StoreUndoForChange(g, control, dialog);
        KillEditPauseTimer(dialog);
        RefreshPreview(dialog, g);
        return;
    }
    if (code == EN_CHANGE) {
        OnEditChange(dialog, g, id);
        return;
    }
    // Only clicks go on to the button handlers, counted in commandDepth while they run.
    if (code != BN_CLICKED) return;
    ++gDialog.commandDepth;
    OnButtonCommand(dialog, g, id);
    --gDialog.commandDepth;
}

// Fires once typing has paused: the typed values are recorded for undo under their own id, and
// stopping the timer makes it fire only once per pause.
void OnEditPause(HWND dialog, FilterGlobals* g) {
    StoreUndoForChange(g, kEditPauseUndoId, dialog);
    KillEditPauseTimer(dialog);
    RefreshPreview(dialog, g);
}

// --- Mouse ---

int32_t HitTestControls(HWND dialog, FilterGlobals* g, ClientPoint p) {
    // Controls are tried in id order, and the first clickable one containing the point wins.
    for (int32_t id = 0; id < kControlCount; ++id) {
        if (!IsClickableControl(g, id)) continue;
        ClientRect r;
        if (GetItemClientRect(dialog, id, &r) && PointInClientRect(r, p)) return id;
    }
    return -1;
}

// Panning needs a zoom factor other than the preview's base sampling factor.
bool PreviewCanPan(FilterGlobals* g) { return Word(g, kWordSamplingFactor) != g->previewSamplingFactor; }

void OnButtonDown(HWND dialog, FilterGlobals* g, bool right, WPARAM keys, LPARAM position) {
    g->rightButton = right ? 1 : 0;
    // The control key counts only with the left button.
    g->ctrlKey = !right && (keys & MK_CONTROL) ? 1 : 0;
    // The coordinates are read as signed shorts, so points left of or above the client area come
    // out negative.
    const ClientPoint p{short(LOWORD(position)), short(HIWORD(position))};
    const int32_t hit = HitTestControls(dialog, g, p);
    // A press on a pannable well captures the mouse and seeds the previous drag point, so the
    // first move pans by its distance from the press.
    if (hit == kPreviewWellControl && PreviewCanPan(g)) {
        PressedControl(g) = kPreviewWellControl;
        SetCapture(dialog);
        DragPoints points = ReadDragPoints(g);
        points.previousH = int16_t(p.x);
        points.previousV = int16_t(p.y);
        WriteDragPoints(g, points);
        ShowGrabCursor();
        return;
    }
    // For a capturing control the posted move makes the press act at once as a first drag step,
    // and forgetting the previous point keeps that step from jumping.
    if (hit >= 0 && CapturesMouse(hit)) {
        SetCapture(dialog);
        PressedControl(g) = hit;
        PostMessageA(dialog, WM_MOUSEMOVE, keys, position);
        ForgetPreviousDragPoint(g);
    }
}

void DragPreview(HWND dialog, FilterGlobals* g, ClientPoint p) {
    // Nothing happens when RecordDragPoint does not take the point.
    if (!RecordDragPoint(g, p.x, p.y)) return;
    const DragPoints points = ReadDragPoints(g);
    const int32_t factor = Word(g, kWordSamplingFactor);
    // The offsets change against the pointer, scaled to image pixels: at factor 4 a move 5 pixels
    // to the right lowers offset X by 20.
    Word(g, kWordPreviewOffsetX) -= (points.currentH - points.previousH) * factor;
    Word(g, kWordPreviewOffsetY) -= (points.currentV - points.previousV) * factor;
    // Clamped before the image is requested, so the request stays within the image.
    ClampPreviewOffsets(g, factor);
    RequestPreviewImage(g, factor);
    ShowGrabCursor();
    TransferSourceRows(g);
    if (Parameters(g)->previewPossible) DrawPreview(g, dialog, false);
    EndDragStep(g);
}

void OnMouseMove(HWND dialog, FilterGlobals* g, LPARAM position) {
    const ClientPoint p{short(LOWORD(position)), short(HIWORD(position))};
    const int32_t pressed = PressedControl(g);
    // With nothing pressed only the cursor and memory-dot hovering change; the pan cursor shows
    // over the well unless the preview is at its largest zoom.
    if (pressed == kNothingPressed) {
        ClientRect well;
        const bool overWell = GetItemClientRect(dialog, kPreviewWellControl, &well) && PointInClientRect(well, p);
        if (overWell && Word(g, kWordSamplingFactor) != g->previewMaxZoom) ShowPanCursor();
        else ShowArrowCursor();
        for (int32_t id = kFirstMemoryDotControl; id < kFirstMemoryDotControl + kMemoryDotCount; ++id) {
            bool filled = false;
            int32_t slot = -1;
            ClientRect r;
            if (IsMemoryDotControl(g, id, &filled, &slot) && GetItemClientRect(dialog, id, &r) &&
                PointInClientRect(r, p))
                HoverMemoryDot(g, dialog, filled, slot);
        }
        return;
    }
    if (pressed == kPreviewWellControl) {
        ShowGrabCursor();
        DragPreview(dialog, g, p);
        return;
    }
    // Drags of other controls show the arrow and act by kind; slider drags and pressed-look
    // tracking also update linked controls.
    ShowArrowCursor();
    const int32_t kind = GetControlKind(pressed);
    bool filled = false;
    int32_t slot = -1;
    if (kind == kKindLightBall) {
        DragLightBall(dialog, g, p.x, p.y, pressed);
    } else if (kind == kKindAngleDial) {
        DragAngleDial(dialog, g, p.x, p.y, pressed);
    } else if (kind == kKindSlider) {
        DragSlider(dialog, g, p.x, p.y, pressed);
        UpdateLinked(dialog, g, pressed);
    } else if (kind == kKindCheckBox || kind == kKindPressedLook || kind == kKindBitmapToggle ||
               IsMemoryDotControl(g, pressed, &filled, &slot)) {
        TrackPressedLook(dialog, g, p.x, p.y, pressed);
        UpdateLinked(dialog, g, pressed);
    }
}

void OnMouseUp(HWND dialog, FilterGlobals* g) {
    const int32_t pressed = PressedControl(g);
    if (pressed == kNothingPressed) return;
    // The capture taken at the press is released before the value is read.
    ReleaseCapture();
    bool refresh = true;
    const int32_t kind = GetControlKind(pressed);
    const int32_t value = GetCachedValue(dialog, pressed);
    if (kind == kKindBitmapToggle) {
        // The pressed-look bit means the release came inside the toggle, so its low bit flips: a
        // cached value with the bit set and low bit 1 becomes 0.
        if (value & kPressedLookBit) {
            SetControlValue(dialog, pressed, double((value & 1) ^ 1));
        } else {
            refresh = false;  // released outside
        }
    }
    bool filled = false;
    int32_t slot = -1;
    // A memory dot only loses its pressed look here; its action comes from the click posted below.
    if (IsMemoryDotControl(g, pressed, &filled, &slot) && (value & kPressedLookBit)) {
        SetCachedValue(dialog, pressed, value & ~kPressedLookBit);
        refresh = false;
    }
    // These kinds act through a posted click, and clearing the pressed control skips the undo and
    // refresh below, which the click's own handling covers.
    if (kind == kKindClickBitmap || kind == kKindMemoryDot || kind == kKindBigDot) {
        // Such a click counts at the release wherever the pointer is.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(pressed, BN_CLICKED), 0);
        PressedControl(g) = kNothingPressed;
    }
    if (PressedControl(g) != kNothingPressed) {
        StoreUndoForChange(g, pressed, dialog);
        if (refresh) {
            KillEditPauseTimer(dialog);
            RefreshPreview(dialog, g);
        }
    }
    PressedControl(g) = kNothingPressed;
}

// Statics and check boxes draw over the background bitmap; edit fields keep their own background.
INT_PTR OnControlColour(HDC dc, HWND control) {
    char name[16];
    GetClassNameA(control, name, int(sizeof name));
    // Answering FALSE leaves edit fields with the default colours.
    if (lstrcmpiA(name, "Edit") == 0) return FALSE;
    SetBkMode(dc, TRANSPARENT);
    // A hollow brush with transparent text mode lets the painted background show through.
    return reinterpret_cast<INT_PTR>(GetStockObject(HOLLOW_BRUSH));
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // RunMainDialogWindow passes the globals as the dialog's creation parameter.
        gDialog.globals = reinterpret_cast<FilterGlobals*>(lParam);
        OnInitMainDialog(dialog, gDialog.globals);
        return FALSE;  // the system sets no first focus
    }
    FilterGlobals* g = gDialog.globals;
    // Messages before initialisation, after the ending or for another window get the default
    // handling.
    if (g == nullptr || dialog != gDialog.window) return FALSE;
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            BeginPaint(dialog, &paint);
            if (Parameters(g)->previewPossible) DrawPreview(g, dialog, true);
            DrawAllControls(dialog, g);
            EndPaint(dialog, &paint);
            return TRUE;
        }
        case WM_ERASEBKGND:
            EraseDialogBackground(dialog, reinterpret_cast<HDC>(wParam));
            // The message result 1 tells the system the background is erased.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 1);
            return TRUE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_DRAWITEM:
            return OnDrawItem(dialog, int32_t(wParam), *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), g);
        case WM_COMMAND: OnCommand(dialog, g, LOWORD(wParam), HIWORD(wParam)); return TRUE;
        case WM_TIMER: OnEditPause(dialog, g); return TRUE;
        case WM_LBUTTONDOWN: OnButtonDown(dialog, g, false, wParam, lParam); return TRUE;
        case WM_RBUTTONDOWN: OnButtonDown(dialog, g, true, wParam, lParam); return TRUE;
        case WM_MOUSEMOVE: OnMouseMove(dialog, g, lParam); return TRUE;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: OnMouseUp(dialog, g); return TRUE;
        case WM_SETCURSOR:
            // Only the dialog's own client area keeps the recorded cursor; over child controls and
            // frames the default handling chooses.
            if (LOWORD(lParam) == HTCLIENT && reinterpret_cast<HWND>(wParam) == dialog && gCursor != nullptr) {
                SetCursor(gCursor);
                SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
                return TRUE;
            }
            return FALSE;
        default: return FALSE;
    }
}

}  // namespace

// Null whenever no main dialog is open.
WindowRef MainDialogWindow() { return gDialog.window; }

void DrawPreviewPane(FilterGlobals* g, int32_t row) {
    // Row 0 asks for the full draw; other rows draw without it, and nothing is drawn while no
    // dialog is open.
    if (gDialog.window != nullptr) DrawPreview(g, gDialog.window, row == 0);
}

void ShowWaitCursor() { SetDialogCursor(LoadCursorA(nullptr, IDC_WAIT), kCursorWait); }

void RestoreArrowCursor() {
    // Nothing is reloaded when the arrow already shows.
    if (gCursorState == kCursorArrow) return;
    ShowArrowCursor();
}

bool RunMainDialogWindow(FilterGlobals* g) {
    HWND owner = nullptr;
    // Without the host's platform data the dialog has no owner window.
    if (g->host->platformData != nullptr)
        owner = reinterpret_cast<HWND>(static_cast<PlatformData*>(g->host->platformData)->hwnd);
    gDialog.opened = false;
    // The answer is the id the dialog ended with through EndDialog; any other value means the
    // dialog did not run to an ending.
    const INT_PTR ended = RunModalDialog("DISSOLVESANSPARAM", owner, MainDialogProc, reinterpret_cast<LPARAM>(g));
    // The shared state is cleared whichever way the dialog ended, so a later run starts afresh.
    gDialog.window = nullptr;
    gDialog.globals = nullptr;
    SetActiveDialogGlobals(nullptr);
    gCursor = nullptr;
    if (ended == kOkControl) return true;
    if (ended == kCancelControl) return false;
    // The dialog could not run: its failure is the run's, and the parameters are as they were.
    if (gDialog.opened) RestoreCancelSnapshot(g);
    Result(g) = kResultCannotRun;
    g->dialogExitCode = 0;
    return false;
}

}  // namespace qf
