// The three records that carry a plug-in's state: FilterGlobals (host data slot), FilterParameters
// (host parameters handle) and WorkRecord (per run).
#pragma once

#include <cstdint>

#include "ground/host_abi.h"
#include "util/files.h"
#include "util/result_codes.h"

namespace qf {

constexpr int kParameterWords = 160;
constexpr int kWorkBufferSlots = 10;  // slot n (1..10) sizes work buffer n
constexpr int kControlCount = 200;
constexpr int kMemoryDotCount = 25;
constexpr uint16_t kFirstMemoryDotControl = 121;  // the 25 memory dots are controls 121..145

// Framework words of FilterParameters.
enum ParameterWord : int {
    kWordShowDialog = 0,
    kWordPressedControl = 14,
    kWordDragPrevious = 18,
    kWordDragCurrent = 19,
    kWordGlueMode = 52,
    kWordSamplingFactor = 73,
    kWordOutputTarget = 74,
    kWordResaveFlag = 75,
    kWordPreviewOffsetX = 76,
    kWordPreviewOffsetY = 77,
};

enum OutputTarget : int32_t { kTargetHost = 0, kTargetPreview = 1, kTargetCapture = 2 };

// Words are addressed by index and sit at byte 4 * index: some filters address them by byte place.
struct FilterParameters {
    int32_t words[kParameterWords];
    uint8_t previewPossible;
    uint8_t sourceLoaded;
    uint8_t reservedFlags[2];
    char settingsFolder[kPathCapacity];
    char exportFolder[kPathCapacity];
    char sourceFolder[kPathCapacity];
    char settingsName[kPathCapacity];
    char dialogText[3][kPathCapacity];
};

struct ParameterSnapshot {
    FilterParameters parameters;
    uint8_t filled;
    uint8_t fileWritten;  // this run wrote the slot's undo file whole
};

struct MemoryDotTable {
    uint16_t controlIds[kMemoryDotCount];
    uint16_t states[kMemoryDotCount];
    int32_t shownSlot;
    int32_t hoveredSlot;
    uint32_t inUse[kMemoryDotCount];  // the MemoryDotMap
};

struct ExportRequest {
    FileSpec target;
    int32_t kind;
    uint8_t stop;
};

struct WorkRecord {
    uint32_t abortPollCounter;
    uint32_t progressCounter;
    int32_t lastProgress;
    uint32_t controlEnabled[kControlCount];
    void* images;  // the run's images, kept beside the WorkRecord by the run: ImagesOf (image/run_images.h)
    int32_t spareIndex;
    ParameterSnapshot undo[2];
    MemoryDotTable memoryDots;
    ExportRequest exportRequest;
};

// Work buffer n lives in slot n of these arrays (index 0 and 2 unused by the framework); index 11 holds the
// WorkRecord with the run's own records, 12 the filter's own record for the run.
constexpr int kWorkRecordSlot = 11;
constexpr int kFilterRunSlot = 12;
constexpr int kBufferSlotCount = 13;

struct FilterGlobals {
    int16_t* result;
    HostFilterRecord* host;
    Rect16 previewBox;
    int32_t previewSamplingFactor;
    int32_t previewMaxZoom;
    WorkRecord* work;
    int32_t workTop, workBottom, workLeft, workRight;
    int32_t currentRow;
    int32_t renderRow;
    int32_t stripRows;  // rows a row request asks for from currentRow on; below 2: one row
    int32_t maskTop, maskBottom, inputTop, inputBottom;
    uint8_t moreRows;
    uint8_t repeat;
    uint8_t maskWanted;
    Rect16 filterRectAtPrepare;
    int32_t bufferSizes[kWorkBufferSlots + 1];  // [1]..[10]
    int32_t filterWidth, filterHeight;
    int32_t workingWidth, workingHeight;
    int32_t thumbnailWidth, thumbnailHeight;
    int32_t rowBufferSize;
    uint8_t firstCall;
    BufferID bufferIds[kBufferSlotCount];
    void* buffers[kBufferSlotCount];
    int32_t exportLayerCount, exportLayersDone;
    int32_t dialogExitCode;
    int32_t undoSlot;
    void* dialogWindow;
    uint8_t dialogShown, rightButton, ctrlKey;
    int32_t rowScanColumn, rowScanStep;
    uint8_t rowScanFlags;
    uint16_t* rowScan16;
};

inline FilterParameters* Parameters(FilterGlobals* g) {
    return reinterpret_cast<FilterParameters*>(*g->host->parameters);
}
inline int32_t& Word(FilterGlobals* g, int index) { return Parameters(g)->words[index]; }
inline ResultCode& Result(FilterGlobals* g) { return *g->result; }
// The filter's own record for the run (its definition's runRecord, zero-filled), or null.
inline void* FilterRunRecord(FilterGlobals* g) { return g->buffers[kFilterRunSlot]; }

}  // namespace qf
