// The host's record and selector sequence.
#include <algorithm>
#include <cstring>

#include "host/host_internal.h"

namespace qf::host {
namespace {

// The result that makes Call copy the message from errorString. Call and CallAbout also return it
// when no entry point is loaded.
constexpr OSErr kErrReportString = -30904;

// Set by ActiveHostScope for as long as plug-in code runs, and restored to the previous host
// afterwards.
Host* gActiveHost = nullptr;

bool AnyRequest(const HostFilterRecord& r) {
    // The plug-in still wants data while any of its three request rectangles is non-empty.
    return !RectEmpty(r.inRect) || !RectEmpty(r.outRect) || !RectEmpty(r.maskRect);
}

// Stricter than RectEmpty: an end rectangle such as 5,5,5,5 is empty but not all zero.
bool AllZero(const Rect16& r) { return r.top == 0 && r.left == 0 && r.bottom == 0 && r.right == 0; }

void WatchDialogs(Host& host, bool on) {
    HostState& s = *host.state;
    // Starts or resumes the watcher only when watching is asked for and the platform has dialogs.
    // A second call with on while already watching does nothing.
    if (on && !s.watching && host.options.watchDialogs && PlatformHasDialogs()) {
        if (s.watcher) ResumeDialogWatcher(s.watcher);
        else s.watcher = StartDialogWatcher(s.window);
        s.watching = s.watcher != nullptr;
    } else if (!on && s.watching) {
        s.watching = false;
        // The dialogs seen while watching are appended to the run's recording.
        std::vector<SeenDialog> seen = PauseDialogWatcher(s.watcher);
        host.recording.dialogs.insert(host.recording.dialogs.end(), seen.begin(), seen.end());
    }
}

void EnsureWindow(Host& host) {
    HostState& s = *host.state;
    // Asked again only where windows can be made: without a display wine takes milliseconds to refuse each one.
    if (host.options.realWindow && !s.window && PlatformHasDialogs()) s.window = CreateHostWindow();
    // Zero when no window exists.
    s.platform.hwnd = reinterpret_cast<intptr_t>(s.window);
    if (host.options.staleWindow) {
        // A window that existed once: its handle is no longer any window's.
        void* gone = CreateHostWindow();
        if (gone) DestroyHostWindow(gone);
        s.platform.hwnd = reinterpret_cast<intptr_t>(gone);
    }
}

// Keeps the high byte of a 16-bit colour component: 0xFF80 gives 0xFF.
uint8_t Byte(uint16_t v) { return uint8_t(v >> 8); }

void FilterColorOf(const RGBColor16& c, bool grey, uint8_t out[4]) {
    if (grey) {
        // Weights the components 299, 587 and 114 in thousandths, and the +500 rounds. Pure red
        // 255 gives (76245+500)/1000 = 76.
        out[0] = uint8_t((Byte(c.red) * 299 + Byte(c.green) * 587 + Byte(c.blue) * 114 + 500) / 1000);
        out[1] = out[2] = 0;
    } else {
        out[0] = Byte(c.red);
        out[1] = Byte(c.green);
        out[2] = Byte(c.blue);
    }
    out[3] = 0;
}

// A fresh record for a run, as a host fills it before Parameters or Prepare.
void FillRecord(Host& host) {
    HostState& s = *host.state;
    const Document& doc = host.document;
    const HostOptions& o = host.options;
    HostFilterRecord& r = s.record;
    // The record is rebuilt from zero on every run. The callbacks are installed first, so that the
    // two optional ones can be removed afterwards.
    r = HostFilterRecord{};
    InstallImageCallbacks(s);
    if (!o.offerAdvanceState) r.advanceState = nullptr;
    if (!o.offerDisplayPixels) r.displayPixels = nullptr;
    r.parameters = s.parameters;
    r.imageSize = {int16_t(doc.height), int16_t(doc.width)};
    r.planes = o.planes >= 0 ? o.planes : int16_t(DocumentPlanes(doc));
    r.filterRect = o.filterRect ? *o.filterRect : Rect16{0, 0, int16_t(doc.height), int16_t(doc.width)};
    r.background = o.background;
    r.foreground = o.foreground;
    // The 32-bit field is clamped to 0..INT32_MAX. The 64-bit field carries the grant only when
    // offerSpace64 is set, and 0 otherwise.
    r.maxSpace = int32_t(std::clamp<int64_t>(o.maxSpace, 0, INT32_MAX));
    r.maxSpace64 = o.offerSpace64 ? std::max<int64_t>(o.maxSpace, 0) : 0;
    const bool selection = !doc.selection.empty();
    r.haveMask = selection ? 1 : 0;
    r.autoMask = 0;  // this host never masks the plug-in's output itself
    FilterColorOf(o.background, doc.colorPlanes == 1, r.backColor);
    FilterColorOf(o.foreground, doc.colorPlanes == 1, r.foreColor);
    r.hostSig = o.hostSig;
    r.imageMode = o.imageMode >= 0 ? o.imageMode : DocumentImageMode(doc);
    // 72 in 16.16 fixed point.
    r.imageHRes = r.imageVRes = 72 << 16;
    r.wholeSize = r.imageSize;
    r.platformData = &s.platform;
    r.bufferProcs = o.offerBufferSuite ? &s.bufferProcs : nullptr;
    r.handleProcs = o.offerHandleSuite ? &s.handleProcs : nullptr;
    r.wantLayout = 0;
    // A default filter case follows from alpha and selection. For example, alpha without a
    // selection gives 4, and no alpha with a selection gives 2.
    r.filterCase = o.filterCase >= 0 ? o.filterCase : int16_t(doc.hasAlpha ? (selection ? 5 : 4) : (selection ? 2 : 1));
    r.dummyPlaneValue = -1;
    r.supportsPadding = 1;
    r.inputPadding = r.outputPadding = r.maskPadding = -3;
    r.samplingSupport = o.samplingSupport;
    r.inputRate = r.maskRate = 1 << 16;
    const int16_t colour = int16_t(doc.colorPlanes);
    // A document with alpha reports its colour planes as layer planes with a transparency mask;
    // otherwise they are non-layer planes.
    if (doc.hasAlpha) {
        r.inLayerPlanes = r.outLayerPlanes = r.absLayerPlanes = colour;
        r.inTransparencyMask = r.outTransparencyMask = r.absTransparencyMask = 1;
    } else {
        r.inNonLayerPlanes = r.outNonLayerPlanes = r.absNonLayerPlanes = colour;
    }
    if (o.layerPlanes >= 0) r.inLayerPlanes = r.outLayerPlanes = o.layerPlanes;
    // Each tile spans the whole document.
    r.inTileHeight = r.outTileHeight = r.absTileHeight = r.maskTileHeight = int16_t(doc.height);
    r.inTileWidth = r.outTileWidth = r.absTileWidth = r.maskTileWidth = int16_t(doc.width);
    s.scripting = HostScriptingRecord{};
    s.scripting.playInfo = o.playInfo;
    s.scripting.recordInfo = 0;
    s.scripting.readDescriptorProcs = &s.readProcs;
    s.scripting.writeDescriptorProcs = &s.writeProcs;
    r.descriptorParameters = o.offerScripting ? &s.scripting : nullptr;
    // The first byte holds the length of the message that follows, as Call reads it back.
    std::memset(s.errorString, 0, sizeof s.errorString);
    r.errorString = &s.errorString;
    r.depth = o.depth >= 0 ? o.depth : doc.depth;
    s.bigDocument = BigDocumentStruct{};
    s.bigDocument.imageSize32 = {doc.height, doc.width};
    // The 32-bit filter rectangle copies the 16-bit one, including an override from filterRect.
    s.bigDocument.filterRect32 = {r.filterRect.top, r.filterRect.left, r.filterRect.bottom, r.filterRect.right};
    s.bigDocument.wholeSize32 = s.bigDocument.imageSize32;
    r.bigDocumentData = &s.bigDocument;
}

void BeginRun(Host& host);
void EndRun(Host& host);

int16_t Call(Host& host, int16_t selector) {
    HostState& s = *host.state;
    // Without an entry point, nothing is called and nothing is recorded.
    if (!s.main) return kErrReportString;
    int16_t result = 0;
    {
        ActiveHostScope scope(host);
        s.currentSelector = selector;
        const auto start = std::chrono::steady_clock::now();
        s.main(selector, &s.record, &s.dataSlot, &result);
        // Only the time spent inside the plug-in's entry point is added.
        host.recording.pluginSeconds += SecondsSince(start);
        s.currentSelector = -1;
    }
    // The plug-in may replace the parameter handle during a call, so the host keeps whatever the
    // record holds afterwards.
    s.parameters = s.record.parameters;
    const HostFilterRecord& r = s.record;
    host.recording.selectors.push_back({selector, result, r.inRect, r.outRect, r.maskRect, r.bufferSpace,
                                        r.bufferSpace64});
    if (result == kErrReportString) {
        // The length comes from errorString[0], and the text starts at byte 1.
        host.recording.errorString.assign(reinterpret_cast<const char*>(&s.errorString[1]), s.errorString[0]);
    }
    return result;
}

void BeginRun(Host& host) {
    HostState& s = *host.state;
    // A run left open by CallSelector or RunAsPlugin is ended first.
    if (s.recordReady) EndRun(host);
    // The lists of a row's calls keep their memory: the next run records as many, and a list that grows anew
    // meets fresh memory where the heap gives large blocks back.
    Recording fresh;
    fresh.selectors.swap(host.recording.selectors);
    fresh.advances.swap(host.recording.advances);
    fresh.progress.swap(host.recording.progress);
    fresh.selectors.clear();
    fresh.advances.clear();
    fresh.progress.clear();
    // The selector, advance and progress lists of the previous run are taken over, emptied but
    // keeping their capacity. Every other field starts fresh.
    host.recording = std::move(fresh);
    host.recordedDescriptor.reset();
    // Checked before the document is copied into source, so a refused allocation throws before the
    // copy is made.
    BeforeImageAllocation(host.document.pixels.size() + host.document.selection.size());
    // The snapshot that RunFilter restores when a run fails.
    s.source = host.document;
    s.bufferAllocateCalls = s.bufferLockCalls = s.handleNewCalls = s.advanceStateCalls = 0;
    EnsureWindow(host);
    FillRecord(host);
    // The input descriptor is handed over as an encoded host handle, and only when scripting is
    // offered.
    if (host.inputDescriptor && host.options.offerScripting) {
        const std::vector<uint8_t> bytes = EncodeDescriptor(*host.inputDescriptor);
        s.inputDescriptorHandle = NewHostHandle(host, bytes.data(), int32_t(bytes.size()));
        s.scripting.descriptor = s.inputDescriptorHandle;
    }
    s.recordReady = true;
    // The watcher and the driver start only after the record is filled, so the plug-in's first
    // dialog is already covered.
    WatchDialogs(host, true);
    StartDialogDriver(host);
}

// Takes back what the plug-in left: the recorded descriptor, the input descriptor, open readers.
void EndRun(Host& host) {
    HostState& s = *host.state;
    StopDialogDriver(host);
    WatchDialogs(host, false);
    DropDelivered(host);
    Handle d = s.scripting.descriptor;
    // A descriptor handle the plug-in left in place of the input one is decoded into
    // recordedDescriptor and then freed. A handle the host did not make is reported, and nothing
    // is decoded from it.
    if (d && d != s.inputDescriptorHandle) {
        if (!IsLiveHandle(host, d)) {
            Violation(host, "the descriptor handed back is not a handle the host made");
        } else {
            Descriptor recorded;
            if (DecodeDescriptor(reinterpret_cast<const uint8_t*>(*d), size_t(s.handles[d]->size), &recorded)) {
                host.recordedDescriptor = std::move(recorded);
            } else {
                Violation(host, "the descriptor handed back holds no descriptor");
            }
            DisposeHostHandle(host, d);
        }
    }
    // The liveness check keeps a handle the plug-in has already disposed from being freed a second
    // time.
    if (s.inputDescriptorHandle && IsLiveHandle(host, s.inputDescriptorHandle)) {
        DisposeHostHandle(host, s.inputDescriptorHandle);
    }
    s.inputDescriptorHandle = nullptr;
    s.scripting.descriptor = nullptr;
    host.recording.recordInfo = s.scripting.recordInfo;
    CloseDanglingDescriptors(host);
    // The run counts as closed only after everything it handed out has been taken back.
    s.recordReady = false;
}

}  // namespace

Host::Host() : state(std::make_unique<HostState>()) {
    InstallMemorySuites(*state);
    InstallDescriptorSuites(*state);
}

// Ends any open run and unloads the plug-in together with the host.
Host::~Host() { ClosePlugin(*this); }

Host* ActiveHost() { return gActiveHost; }

ActiveHostScope::ActiveHostScope(Host& host) : previous(gActiveHost) { gActiveHost = &host; }
ActiveHostScope::~ActiveHostScope() { gActiveHost = previous; }

void Violation(Host& host, std::string text) { host.recording.violations.push_back(std::move(text)); }

// Fires on every call when always is set, or only on call number nth. An nth of 0 never fires.
bool Fires(const Fault& fault, int32_t callNumber) { return fault.always || (fault.nth > 0 && callNumber == fault.nth); }

// A rectangle with zero or negative width or height is empty: left 5 and right 5 give an empty
// one.
bool RectEmpty(const Rect16& r) { return r.left >= r.right || r.top >= r.bottom; }

bool OpenPlugin(Host& host, const std::string& path, std::string* error) {
    // Any plug-in already loaded is closed first. The new module is unloaded again if it exports
    // no PluginMain.
    ClosePlugin(host);
    HostState& s = *host.state;
    s.module = LoadModule(path, error);
    if (!s.module) return false;
    s.main = reinterpret_cast<PluginMainProc>(FindEntry(s.module, "PluginMain"));
    if (!s.main) {
        if (error) *error = path + ": no PluginMain export";
        UnloadModule(s.module);
        s.module = nullptr;
        return false;
    }
    s.path = path;
    return true;
}

void UseEntryPoint(Host& host, PluginMainProc main) {
    ClosePlugin(host);
    // No module is loaded; the given function serves as the entry point.
    host.state->main = main;
    host.state->path = "(this process)";
}

void ClosePlugin(Host& host) {
    HostState& s = *host.state;
    // The run is ended first, so the descriptors and handles it gave out are taken back before all
    // memory is freed.
    if (s.recordReady) EndRun(host);
    WatchDialogs(host, false);
    if (s.watcher) EndDialogWatcher(s.watcher);
    s.watcher = nullptr;
    // The plug-in never frees its globals or parameter block: the host does, with the instance.
    FreeAllMemory(host);
    s.dataSlot = 0;
    s.parameters = nullptr;
    s.record.parameters = nullptr;
    if (s.module) UnloadModule(s.module);
    s.module = nullptr;
    s.main = nullptr;
    if (s.window) DestroyHostWindow(s.window);
    s.window = nullptr;
}

void SetUpAsCommandLine(Host& host) {
    host.options.checking = false;
    host.options.realWindow = true;
    // A command-line run stops checking the plug-in, uses a real window and grants the memory a
    // paint program would.
    host.options.maxSpace = PaintProgramGrant();
}

void SetUpUnattended(Host& host, const Descriptor& keys) {
    SetUpAsCommandLine(host);
    host.options.watchDialogs = true;
    // The plug-in is told not to show its dialog, and the dialog watcher records any dialog that
    // shows all the same.
    host.options.playInfo = kPlayDialogDontDisplay;
    host.inputDescriptor = keys;
}

RunResult RunFilter(Host& host) {
    HostState& s = *host.state;
    RunResult run;
    BeginRun(host);
    int16_t result = 0;
    int16_t last = 0;
    auto step = [&](int16_t selector) {
        last = selector;
        result = Call(host, selector);
        return result == 0;
    };
    // If Parameters (when asked for) or Prepare fails, the run ends at once, without Start or
    // Finish.
    if ((host.options.callParameters && !step(kSelectorParameters)) || !step(kSelectorPrepare)) {
        run.result = result;
        run.failedSelector = last;
        EndRun(host);
        return run;
    }
    // The result of Start is tested by the loop's condition, so a failed Start requests no data.
    step(kSelectorStart);
    while (result == 0 && AnyRequest(s.record)) {
        // continueCap bounds the Continue calls. Reaching it is reported as a violation and ends
        // the loop with result still 0.
        if (run.continueCalls >= host.options.continueCap) {
            Violation(host, "the plug-in kept asking for data past " + std::to_string(run.continueCalls) +
                                " Continue calls");
            run.capReached = true;
            break;
        }
        // The request the plug-in's own advance-state call served and left standing is in its buffers already:
        // the host delivers a request again only when it changed.
        const bool held = s.servedByPluginHeld && SameRequest(s.servedByPlugin, RequestOf(s.record));
        const OSErr served = held ? OSErr(0) : ServeRequest(host, false);
        if (served != 0) {
            result = served;
            break;
        }
        ++run.continueCalls;
        step(kSelectorContinue);
    }
    if (result == 0) {
        WriteBackOutput(host);
        const HostFilterRecord& r = s.record;
        // After a successful run the plug-in must leave all three rectangles zeroed. A run stopped
        // at the cap is excused from this check.
        if (!run.capReached && (!AllZero(r.inRect) || !AllZero(r.outRect) || !AllZero(r.maskRect))) {
            Violation(host, "the run ended with empty rectangles that are not all zero");
        }
    } else {
        run.result = result;
        run.failedSelector = last;
        // A failed or cancelled run leaves the image as it was, as a paint program's does; what previews
        // wrote meanwhile goes with it.
        host.document = s.source;
    }
    // Delivered buffers are dropped before Finish, so the plug-in cannot reach them during Finish.
    DropDelivered(host);
    // After an error, Finish is called only when finishAfterError is set. A Finish failure
    // replaces the result only when the run had succeeded up to then.
    if (result == 0 || host.options.finishAfterError) {
        const int16_t finish = Call(host, kSelectorFinish);
        if (result == 0 && finish != 0) {
            run.result = finish;
            run.failedSelector = kSelectorFinish;
        }
    }
    EndRun(host);
    return run;
}

int16_t CallSelector(Host& host, int16_t selector) {
    // Opens a run on the first call. The run stays open for later calls until RunFilter,
    // ClosePlugin or another BeginRun ends it.
    if (!host.state->recordReady) BeginRun(host);
    return Call(host, selector);
}

void RunAsPlugin(Host& host, const std::function<void()>& code) {
    if (!host.state->recordReady) BeginRun(host);
    ActiveHostScope scope(host);
    code();
}

int16_t CallAbout(Host& host) {
    HostState& s = *host.state;
    // About gets its own record and is neither timed nor given the filter record.
    if (!s.main) return kErrReportString;
    EnsureWindow(host);
    AboutRecord about{};
    about.platformData = &s.platform;
    int16_t result = 0;
    // The watcher's earlier state is kept, so a call made during an open run leaves its watching
    // on.
    const bool watching = s.watching;
    WatchDialogs(host, true);
    {
        ActiveHostScope scope(host);
        s.currentSelector = kSelectorAbout;
        s.main(kSelectorAbout, &about, &s.dataSlot, &result);
        s.currentSelector = -1;
    }
    if (!watching) WatchDialogs(host, false);
    // Recorded with empty rectangles and no buffer space, since About requests no data.
    host.recording.selectors.push_back({kSelectorAbout, result, {}, {}, {}, 0, 0});
    return result;
}

intptr_t DataSlot(const Host& host) { return host.state->dataSlot; }

Handle ParametersHandle(const Host& host) { return host.state->parameters; }

void SetParameterBlock(Host& host, const void* bytes, int32_t size) {
    HostState& s = *host.state;
    // A previous handle is freed only while it is still live, so one the plug-in has disposed is
    // not freed twice.
    if (s.parameters && IsLiveHandle(host, s.parameters)) DisposeHostHandle(host, s.parameters);
    s.parameters = NewHostHandle(host, bytes, size);
    s.record.parameters = s.parameters;
}

std::vector<uint8_t> ParameterBlock(const Host& host) {
    const HostState& s = *host.state;
    auto it = s.handles.find(s.parameters);
    // An empty vector when the parameter handle is null or not one the host knows.
    if (it == s.handles.end()) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(it->second->data);
    return std::vector<uint8_t>(p, p + it->second->size);
}

HostFilterRecord* CurrentRecord(Host& host) { return &host.state->record; }

}  // namespace qf::host
