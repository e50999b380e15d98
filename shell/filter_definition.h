// The hooks through which the framework reaches a filter, and the per-plug-in constants.
// Each plug-in defines ThisPlugin() once; the framework never names a filter.
#pragma once

#include <cstdint>

#include "shell/records.h"

namespace qf {

using WindowRef = void*;
using FileRef = intptr_t;  // a platform file handle; kInvalidFile when none
constexpr FileRef kInvalidFile = -1;

struct IptcWriter;
struct ExportDescriptor;
struct RowRenderer;
struct DialogDesign;

// Left, top, right, bottom in client pixels.
struct ClientRect {
    int32_t left, top, right, bottom;
};

struct ControlTableEntry {
    uint16_t editId;
    uint16_t mainId;
    int32_t kind;
    int32_t bitmaps[4];
    int32_t label;
    int32_t minimum;
    int32_t maximum;
};

// A null hook is one the plug-in does not have; the framework does not call it.
struct FilterDefinition {
    // Parameters.
    void (*SetDefaultParameters)(FilterGlobals*) = nullptr;
    uint8_t (*ReadParameters)(FilterGlobals*) = nullptr;
    int16_t (*WriteParameters)(FilterGlobals*, FileRef file, uint16_t mode, PIWriteDescriptor token) = nullptr;
    int16_t (*ReadSettingsFile)(FilterGlobals*, const FileSpec*, int32_t spare, int16_t mode,
                                uint8_t* thumbnailRead) = nullptr;
    void (*RandomizeParameters)(FilterGlobals*, WindowRef dialog) = nullptr;
    void (*CopyParameterSnapshot)(FilterParameters* snapshot, FilterGlobals*, int32_t direction) = nullptr;
    void (*AppendEffectKeywords)(IptcWriter*, FilterGlobals*) = nullptr;
    // Dialog. Its rows answer the control table and the layout, and make the dialog's template.
    const DialogDesign* dialog = nullptr;
    const char* (*DialogString)(int32_t number) = nullptr;
    void (*FillParameterLists)(WindowRef dialog, FilterGlobals*) = nullptr;
    void (*SyncControlsAndParameters)(WindowRef dialog, FilterGlobals*, int32_t flag, int32_t direction) = nullptr;
    bool (*IsLinkedControl)(uint16_t id) = nullptr;
    void (*UpdateLinkedControls)(WindowRef dialog, FilterGlobals*, uint16_t id) = nullptr;
    void (*DisableDeepImageControls)(WindowRef dialog, FilterGlobals*) = nullptr;
    void (*HandleFilterButtons)(FilterGlobals*, WindowRef dialog, uint16_t id, uint8_t* changed) = nullptr;
    // Rendering.
    void (*SetWorkBufferSizes)(FilterGlobals*) = nullptr;
    void (*StartRender)(FilterGlobals*) = nullptr;
    void (*StepRender)(FilterGlobals*) = nullptr;
    void (*FinishRender)(FilterGlobals*) = nullptr;
    void (*RenderPreviewImage)(FilterGlobals*) = nullptr;
    void (*EnsureWorkImages)(FilterGlobals*) = nullptr;
    // Framework operations bound per plug-in (flat edge form or tiled form).
    void (*PrepareStartRender)(FilterGlobals*) = nullptr;
    void (*RenderForExport)(FilterGlobals*, ImageBuffer* exportImage, ExportDescriptor* descriptor) = nullptr;
    // The images of the filter's run record: bound when the run begins, freed before the record goes.
    void (*BindFilterImages)(FilterGlobals*, FilterKernelTable* kernels) = nullptr;
    void (*FreeFilterImages)(FilterGlobals*) = nullptr;
};

// Control ids of the framework's own dialog controls, which differ between plug-ins; none = 65535.
struct DialogControlIds {
    uint16_t zoomIn = 12, zoomOut = 13, zoomToFull = 14;
    uint16_t undo = 25, settingsName = 26, nextGlue = 42, random = 24;
    uint16_t saveSettings = 9, loadSettings = 15;
    uint16_t about = 8, info = 39;
    uint16_t glueList = 37;
};

struct PluginConfiguration {
    const char* productName;        // "Sarnwick"
    const char* settingsExtension;  // ".q4t"
    int32_t exportOptionWord;       // first of the five export option words
    int32_t exportModeWord;
    int32_t rowBufferFactor;        // bytes per input column of the row buffer (quentrel 4)
    int32_t memoryDotMapVersion;
    bool hasBandJobs;  // drellmoor's extra per-run buffer
    int32_t bandJobBytes;
    FilterDefinition filter;
    int32_t filterRunBytes = 0;  // the filter's own record for a run (FilterRunRecord), 0 for none
    int32_t noisePermutationWord = 82;  // FilterParameters word that rotates the improved noise (lussomer 104)
    // Zero bytes the EXIF block carries after the product name and its terminator (quentrel 1); the
    // Software entry's count does not include them.
    int32_t exifNamePadding = 0;
    // How the run's images are bound: the flat store, or the tiled store of the row-rendering plug-ins.
    void (*bindImage)(ImageBuffer* image, FilterGlobals* g, FilterKernelTable* kernels) = InitImageBuffer;
    // The filter's rows, for the plug-ins whose render the row driver runs (null in the others).
    const RowRenderer* rows = nullptr;
    DialogControlIds dialogIds = {};
};

// Defined once per plug-in (and by the unit tests' own configuration).
const PluginConfiguration& ThisPlugin();
inline const FilterDefinition& Filter() { return ThisPlugin().filter; }

}  // namespace qf
