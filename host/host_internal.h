// The test host's inner state, shared by its source files.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace qf::host {

// A host handle: the handle is the address of `data`, so *handle is the block.
struct HandleBlock {
    char* data = nullptr;
    int32_t size = 0;
    int32_t locks = 0;
};

struct BufferBlock {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;
    int32_t locks = 0;
};

// The output rectangle last delivered, written back into the document before the next request.
struct DeliveredOutput {
    bool pending = false;
    const uint8_t* data = nullptr;  // the first row, dataOffset bytes into the output buffer
    Rect16 rect{};
    int16_t loPlane = 0, hiPlane = 0;
    int32_t rowBytes = 0;
};

// The memory of one kind of delivery (input, output or mask).
struct DeliveryBuffer {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

// What a request asks for, as the record states it.
struct RequestFields {
    Rect16 inRect, outRect, maskRect;
    int16_t inLoPlane, inHiPlane, outLoPlane, outHiPlane;
    Fixed inputRate, maskRate;
    int16_t inputPadding, outputPadding, maskPadding;
};
RequestFields RequestOf(const HostFilterRecord& r);
bool SameRequest(const RequestFields& a, const RequestFields& b);

struct Reader {
    Descriptor items;
    size_t next = 0;
    int64_t current = -1;
    uint32_t* keys = nullptr;
};

struct Writer {
    Descriptor items;
};

struct DialogWatcher;

struct HostState {
    // The plug-in module.
    void* module = nullptr;
    PluginMainProc main = nullptr;
    std::string path;

    // The record and the suites it points at.
    HostFilterRecord record{};
    bool recordReady = false;
    BigDocumentStruct bigDocument{};
    PlatformData platform{};
    BufferProcs bufferProcs{};
    HandleProcs handleProcs{};
    HostScriptingRecord scripting{};
    ReadDescriptorProcs readProcs{};
    WriteDescriptorProcs writeProcs{};
    unsigned char errorString[256]{};

    // Kept for the plug-in between selectors and runs.
    intptr_t dataSlot = 0;
    Handle parameters = nullptr;

    std::map<Handle, std::unique_ptr<HandleBlock>> handles;
    std::map<BufferID, std::unique_ptr<BufferBlock>> buffers;
    int64_t liveBufferBytes = 0;
    // Without checking, the memory of freed buffers by size, for the next buffer of that size, as a paint program
    // hands out memory it already holds: the Windows heap (and wine's) gives every block of about half a
    // megabyte or more back to the system at once, so each run would pay for fresh pages the native library keeps.
    std::multimap<int32_t, std::unique_ptr<uint8_t[]>> keptBuffers;
    int64_t keptBufferBytes = 0;

    // Per run.
    Document source;  // the run's input: output written back never feeds later input requests
    DeliveryBuffer inBuffer, outBuffer, maskBuffer;
    DeliveredOutput delivered;
    // The request the plug-in's own advance-state call served, while its deliveries stand.
    RequestFields servedByPlugin{};
    bool servedByPluginHeld = false;
    std::vector<std::unique_ptr<Reader>> readers;
    std::vector<std::unique_ptr<Writer>> writers;
    Handle inputDescriptorHandle = nullptr;
    int16_t currentSelector = -1;
    int32_t bufferAllocateCalls = 0, bufferLockCalls = 0, handleNewCalls = 0, advanceStateCalls = 0;

    void* window = nullptr;
    DialogWatcher* watcher = nullptr;
    bool watching = false;  // the watcher is scanning
};

// The host whose plug-in call is in progress; the callbacks carry no context of their own.
Host* ActiveHost();
struct ActiveHostScope {
    explicit ActiveHostScope(Host& host);
    ~ActiveHostScope();
    Host* previous;
};

void Violation(Host& host, std::string text);
bool Fires(const Fault& fault, int32_t callNumber);
bool RectEmpty(const Rect16& r);

// Suites (memory_suites.cpp, descriptor_suites.cpp, advance_state.cpp).
void InstallMemorySuites(HostState& s);
void InstallDescriptorSuites(HostState& s);
void InstallImageCallbacks(HostState& s);
Handle NewHostHandle(Host& host, const void* bytes, int32_t size);
bool IsLiveHandle(const Host& host, Handle h);
void DisposeHostHandle(Host& host, Handle h);
void FreeAllMemory(Host& host);
std::vector<uint8_t> EncodeDescriptor(const Descriptor& d);
bool DecodeDescriptor(const uint8_t* bytes, size_t size, Descriptor* out);
void CloseDanglingDescriptors(Host& host);

// Serves the request in the record: writes back the previous output, delivers input, output and mask.
OSErr ServeRequest(Host& host, bool byPlugin);
void WriteBackOutput(Host& host);
void DropDelivered(Host& host);

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Platform layer (module_posix.cpp / module_win32.cpp).
void* LoadModule(const std::string& path, std::string* error);
void* FindEntry(void* module, const char* name);
void UnloadModule(void* module);
void* CreateHostWindow();
void DestroyHostWindow(void* window);
// The dialog watcher of a host, made at its first run that watches: paused between runs (handing over what it
// saw), resumed at the next, ended with the host's plug-in.
DialogWatcher* StartDialogWatcher(void* hostWindow);
std::vector<SeenDialog> PauseDialogWatcher(DialogWatcher* watcher);
void ResumeDialogWatcher(DialogWatcher* watcher);
void EndDialogWatcher(DialogWatcher* watcher);
// The run's dialog driver, on the calling thread (display_*.cpp).
void StartDialogDriver(Host& host);
void StopDialogDriver(Host& host);
// Draws packed 8-bit RGB rows into the device context a display-pixels call names (win64).
void DrawToContext(void* context, int32_t left, int32_t top, int32_t width, int32_t height, const uint8_t* rgb);

}  // namespace qf::host
