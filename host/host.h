// The test host: loads a filter plug-in, fills a filter record as a Photoshop-interface host does, drives
// the selectors, serves every callback the plug-ins use from an in-memory document, records what the
// plug-in asked for and can inject faults.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ground/host_abi.h"

namespace qf::host {

// ---------------------------------------------------------------------------------------------------
// Documents

// Interleaved samples, rows packed: 8-bit 0..255, 16-bit 0..32768, 32-bit float 0..1 (above 1 allowed).
struct Document {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colorPlanes = 3;  // 1 grey, 3 RGB
    bool hasAlpha = false;    // a transparency plane after the colour planes (filter cases 4 and 5)
    int32_t depth = 8;        // 8, 16 or 32
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> selection;  // empty: no selection; else one byte per pixel
};

// A document of that shape whose pixels are not held yet.
Document DocumentShape(int32_t width, int32_t height, int32_t colorPlanes, int32_t depth, bool hasAlpha = false);
// Throws std::bad_alloc when memory for the pixels runs out, as every allocation of pixels below may.
Document MakeDocument(int32_t width, int32_t height, int32_t colorPlanes, int32_t depth, bool hasAlpha = false);
// Every allocation of pixels the host and its image files make (documents, decoded rows, the run's copy of
// its input, deliveries, written rows) calls this first with its size; it throws std::bad_alloc where the
// image memory fault asks for it, so that a test can run out of memory at each of them in turn.
void BeforeImageAllocation(size_t bytes);
// For tests: the nth allocation of pixels from now on fails (1-based; 0: none), and so does any allocation of
// pixels, or any block libpng asks for, larger than `largest` bytes (0: no limit).
struct ImageMemoryFault {
    int32_t nth = 0;
    size_t largest = 0;
};
void SetImageMemoryFault(const ImageMemoryFault& fault);
// Whether a block of `bytes` that libpng asks for fails by the fault.
bool ImageMemoryFaultRefuses(size_t bytes);
int32_t DocumentPlanes(const Document& doc);
int32_t BytesPerSample(int32_t depth);
// Image mode of the interface: 1, 3, 10, 11, 16 or 17.
int16_t DocumentImageMode(const Document& doc);
// Sample values as numbers (exact for the integer depths).
double GetSample(const Document& doc, int32_t x, int32_t y, int32_t plane);
void SetSample(Document& doc, int32_t x, int32_t y, int32_t plane, double value);
// Largest sample value of the depth: 255, 32768 or 1.
double SampleMaximum(int32_t depth);

// 8-bit RGB image captured from display-pixels calls.
struct CapturedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> written;  // 1 where a display call drew
};

// ---------------------------------------------------------------------------------------------------
// Scripting descriptors: a list of (key, type, value) items.

struct DescriptorItem {
    uint32_t key = 0;
    uint32_t type = 0;  // 'long', 'bool', 'enum', 'doub', 'UntF', 'type', 'TEXT'
    int32_t flags = 0;  // handed out by get-key (the aete parameter flags when known)
    int32_t integer = 0;  // 'long' and 'bool'
    uint32_t enumType = 0;
    uint32_t enumValue = 0;  // 'enum' value, 'type' class
    uint32_t unit = 0;
    double number = 0;  // 'doub', 'UntF'
    std::string text;   // 'TEXT'
};
using Descriptor = std::vector<DescriptorItem>;

const DescriptorItem* FindItem(const Descriptor& d, uint32_t key);
DescriptorItem IntegerItem(uint32_t key, int32_t value);
DescriptorItem BooleanItem(uint32_t key, bool value);
DescriptorItem EnumeratedItem(uint32_t key, uint32_t enumType, uint32_t value);
std::string FourCCText(uint32_t code);

// ---------------------------------------------------------------------------------------------------
// Options and faults

// A callback that fails: always, or only its Nth call (1-based) of a run.
struct Fault {
    int32_t nth = 0;
    bool always = false;
};

struct HostOptions {
    OSType hostSig = FourCC("8BIM");
    int16_t imageMode = -1;   // -1: the document's; 7 for the multichannel refusal
    int16_t filterCase = -1;  // -1: 1 or 2 (selection) for flat documents, 4 or 5 with a transparency plane
    std::optional<Rect16> filterRect;  // default: the whole image
    RGBColor16 foreground{0, 0, 0};
    RGBColor16 background{65535, 65535, 65535};
    char samplingSupport = 1;
    int16_t playInfo = kPlayDialogDontDisplay;
    bool callParameters = false;    // selector 1 before Prepare, as when the dialog is asked for
    bool finishAfterError = true;   // Finish also after Start or Continue answered an error
    int32_t continueCap = 1 << 20;  // more Continue calls than this is a protocol failure
    // The memory the host grants: its buffer suite's limit, in maxSpace (at most what 32 bits name) and, with
    // offerSpace64, in maxSpace64; without it the record's 64-bit fields stay 0, as an older host leaves them.
    int64_t maxSpace = 256 << 20;
    bool offerSpace64 = true;
    int32_t rowPadding = 0;         // extra bytes after each delivered row
    int32_t dataOffset = 0;         // bytes before the first delivered row in its buffer: 1 starts it at an odd address
    // The tests' checking: each delivery in a buffer of its own, freed at the next request, and every new
    // delivery, buffer and handle filled with newMemoryFill, so a plug-in that reads what it was not given or
    // keeps a pointer past the next request is caught. Off (as in qfhost apply), deliveries reuse the
    // host's buffers and new memory is not filled.
    bool checking = true;
    uint8_t newMemoryFill = 0xA5;   // real hosts do not zero new handles and buffers
    bool captureDelivered = false;  // keep a copy of each delivered input and mask in the recording
    bool realWindow = false;        // win64: a hidden window as the platform data's hwnd
    bool staleWindow = false;       // win64: the platform data names a window that no longer exists
    bool watchDialogs = false;      // win64: record the plug-in's dialogs and dismiss them
    // win64: a script run inside the plug-in's own message loop while one of its dialogs is open, every
    // dialogDriverInterval ms, with the dialog window and the number of earlier calls; it answers false
    // once it has nothing more to do. Its window calls reach the dialog at once, on the dialog's thread.
    std::function<bool(void* dialog, int32_t tick)> dialogDriver;
    int32_t dialogDriverInterval = 100;
    // As a paint program does for a filter that does not write outside the selection: what the
    // plug-in writes reaches the document in proportion to the selection.
    bool applySelection = true;

    // Record tampering: a record at odds with the document the host delivers (the image mode above, too).
    int32_t depth = -1;             // the depth field; -1: the document's
    int16_t planes = -1;            // the plane count; -1: the document's
    int16_t layerPlanes = -1;       // the transparency index (input and output layer planes); -1: the document's
    bool dropLastPlane = false;     // each delivery holds one plane fewer than asked for (and its record says so)
    int32_t rowBytesShortfall = 0;  // each delivered row holds this many bytes fewer than its rectangle needs

    bool offerAdvanceState = true;
    bool offerBufferSuite = true;
    bool offerHandleSuite = true;
    bool offerScripting = true;
    bool offerDisplayPixels = true;

    Fault failBufferAllocate;
    Fault failBufferLock;
    Fault failHandleNew;
    Fault failAdvanceState;   // the plug-in's advance-state call answers -36 (the previous output is kept)
    OSErr closeReaderAnswer = 0;  // what closing a read descriptor answers (-1715: a key was not read)
    int32_t abortAtPoll = 0;  // 0: never; N: the abort callback answers true from its Nth poll on
};

// ---------------------------------------------------------------------------------------------------
// Recording of one run (or of the single selector calls since the last run)

struct SelectorCall {
    int16_t selector;
    int16_t result;
    Rect16 inRect, outRect, maskRect;  // the request as the plug-in left it
    int32_t bufferSpace;
    int64_t bufferSpace64;
};

struct AdvanceCall {
    bool byPlugin;     // false: the host satisfied a request left by a selector before calling Continue
    int16_t selector;  // the selector during which it happened
    Rect16 inRect, outRect, maskRect;
    int16_t inLoPlane, inHiPlane, outLoPlane, outHiPlane;
    Fixed inputRate, maskRate;
    int16_t inputPadding, outputPadding, maskPadding;
    OSErr result;
    // With captureDelivered: the delivered input and mask, rows packed (no row padding).
    std::vector<uint8_t> input;
    std::vector<uint8_t> mask;
};

struct ProgressCall {
    int32_t done, total;
};

struct DisplayCall {
    int32_t version, imageMode, rowBytes, colBytes, planeBytes;
    VRect bounds, srcRect;
    int32_t dstRow, dstCol;
    void* context;
    OSErr result;
};

struct DescriptorRead {
    uint32_t key;
    uint32_t storedType;
    uint32_t askedType;  // the type of the get procedure ('long', 'bool', 'enum', ...)
    OSErr result;
};

struct SeenDialog {
    std::string title;
    std::vector<std::string> texts;  // the text of each child control
};

struct Recording {
    std::vector<SelectorCall> selectors;
    std::vector<AdvanceCall> advances;
    // The pixels the host served over the run (each delivery counted, a pixel delivered twice twice): input and
    // output delivered, output written back into the document, selection mask delivered.
    int64_t inputPixels = 0, outputPixels = 0, writtenPixels = 0, maskPixels = 0;
    std::vector<ProgressCall> progress;
    int32_t abortPolls = 0;

    int32_t bufferAllocations = 0, bufferAllocationFailures = 0;
    int32_t bufferLocks = 0, bufferLockFailures = 0, bufferUnlocks = 0, bufferFrees = 0, bufferSpaceQueries = 0;
    int64_t peakBufferBytes = 0;
    std::vector<int32_t> bufferSizes;       // the size of every allocation asked for
    std::vector<int32_t> freedBufferSizes;  // the size of every buffer freed, in order

    int32_t handleNews = 0, handleNewFailures = 0, handleDisposes = 0;
    int32_t handleLocks = 0, handleUnlocks = 0, handleSetSizes = 0;

    int32_t readersOpened = 0, readersClosed = 0, writersOpened = 0, writersClosed = 0;
    std::vector<std::vector<uint32_t>> keyLists;  // each key list handed to open-read
    std::vector<DescriptorRead> descriptorReads;
    Descriptor descriptorWrites;
    int16_t recordInfo = -1;  // as the plug-in left it at the end of the run

    std::vector<DisplayCall> displayCalls;
    std::vector<SeenDialog> dialogs;
    std::vector<std::string> violations;  // protocol failures the host noticed
    bool hostOutOfMemory = false;         // the host could not hold a delivery (the request failed with -108)
    std::string errorString;              // the plug-in's message with errReportString

    // Wall time inside the plug-in's entry point, and the part of it the host spent serving advance-state
    // (writing back output, delivering input); their difference is the plug-in's own work.
    double pluginSeconds = 0;
    double advanceSeconds = 0;
};

// ---------------------------------------------------------------------------------------------------
// The host

struct HostState;

struct Host {
    Host();
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HostOptions options;
    Document document;  // the destination: filtered in place by each run
    Recording recording;
    std::optional<Descriptor> inputDescriptor;     // handed to every run as the recorded descriptor
    std::optional<Descriptor> recordedDescriptor;  // what the last Finish wrote
    CapturedImage display;
    std::unique_ptr<HostState> state;
};

struct RunResult {
    int16_t result = 0;           // the first error, else Finish's answer
    int16_t failedSelector = -1;  // the selector that answered the error
    int32_t continueCalls = 0;
    bool capReached = false;
};

// Loads the plug-in module and finds PluginMain. False with a message on failure.
bool OpenPlugin(Host& host, const std::string& path, std::string* error);
// Drives an entry point of this process instead of a loaded module: tests of the framework run their own
// plug-in configuration through the same host.
void UseEntryPoint(Host& host, PluginMainProc main);
void ClosePlugin(Host& host);

// The host as `qfhost apply` sets it up: none of the tests' checking, a real window, the memory a paint program on
// this machine grants (PaintProgramGrant).
void SetUpAsCommandLine(Host& host);
// And for a run without the dialog: unattended (an alert the plug-in raises is recorded and dismissed rather than
// waited for), the recorded step's descriptor handed over.
void SetUpUnattended(Host& host, const Descriptor& keys);

// Parameters (optional), Prepare, Start, Continue while a rectangle is requested, Finish.
RunResult RunFilter(Host& host);
// One selector with the current record (set up as for a run when none is current). The request
// left by the call is not served.
int16_t CallSelector(Host& host, int16_t selector);
// Runs code as the plug-in's own between selector calls would run inside one: its callbacks reach this host
// (the record set up as for a run when none is current).
void RunAsPlugin(Host& host, const std::function<void()>& code);
int16_t CallAbout(Host& host);

// What the host keeps for the plug-in between runs.
intptr_t DataSlot(const Host& host);
Handle ParametersHandle(const Host& host);
// Hands the plug-in a parameter block made by the host (replacing any kept block).
void SetParameterBlock(Host& host, const void* bytes, int32_t size);
std::vector<uint8_t> ParameterBlock(const Host& host);
HostFilterRecord* CurrentRecord(Host& host);

int32_t LiveHandleCount(const Host& host);
// How often a live handle is locked now; -1 for a handle the host does not hold.
int32_t HandleLockCount(const Host& host, Handle h);
// Live handles other than the globals handle in the data slot and the parameters handle.
int32_t StrayHandleCount(const Host& host);
int32_t LiveBufferCount(const Host& host);
int64_t LiveBufferBytes(const Host& host);

// Every pass (a run of reports that starts at done 0) non-decreasing, 0 <= done <= total.
bool ProgressMonotonic(const Recording& recording);

// The pixels of a window's client area, or with withFrame of the whole window, as the screen shows them
// (win64); false natively, for a window not wholly on the screen, or when the screen cannot be read.
bool CaptureWindow(void* window, CapturedImage* out, bool withFrame = false);
// Presses a dialog's default button, as the Enter key does (win64).
void PressDefaultButton(void* dialog);
// Clicks the OK button of a plug-in's filter dialog (id 3 in every plug-in), whether or not it is the default
// button (win64).
void PressOkButton(void* dialog);

// Platform facts: the module suffix (".so" or ".8bf") and whether plug-ins show real dialogs.
const char* PluginSuffix();
bool PlatformHasDialogs();
// The memory a paint program on this machine grants a filter (its maxSpace): half the physical memory, and
// never less than the tests' grant (HostOptions::maxSpace).
int64_t PaintProgramGrant();
// The raw aete of a plug-in module: its aete resource (id 16000) in a .8bf, the bytes its PluginTerminology
// export hands out in a native module; empty when it has none.
std::vector<uint8_t> ReadAeteResource(const std::string& pluginPath);

}  // namespace qf::host
