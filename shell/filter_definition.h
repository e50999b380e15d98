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
    void (*SetDefaultParameters)(FilterGlobals*);
    uint8_t (*ReadParameters)(FilterGlobals*);
    int16_t (*WriteParameters)(FilterGlobals*, FileRef file, uint16_t mode, PIWriteDescriptor token);
    int16_t (*ReadSettingsFile)(FilterGlobals*, const FileSpec*, int32_t spare, int16_t mode, uint8_t* thumbnailRead);
    void (*RandomizeParameters)(FilterGlobals*, WindowRef dialog);
    void (*CopyParameterSnapshot)(FilterParameters* snapshot, FilterGlobals*, int32_t direction);
    void (*AppendEffectKeywords)(IptcWriter*, FilterGlobals*);
    // Dialog.
    void (*LayoutDialogControls)(int32_t id, ClientRect* out);
    void (*ControlTable)(int16_t id, ControlTableEntry* out);
    const char* (*DialogString)(int32_t number);
    void (*FillParameterLists)(WindowRef dialog, FilterGlobals*);
    void (*SyncControlsAndParameters)(WindowRef dialog, FilterGlobals*, int32_t flag, int32_t direction);
    bool (*IsLinkedControl)(uint16_t id);
    void (*UpdateLinkedControls)(WindowRef dialog, FilterGlobals*, uint16_t id);
    void (*DisableDeepImageControls)(WindowRef dialog, FilterGlobals*);
    void (*HandleFilterButtons)(FilterGlobals*, WindowRef dialog, uint16_t id, uint8_t* changed);
    // Rendering.
    void (*SetWorkBufferSizes)(FilterGlobals*);
    void (*StartRender)(FilterGlobals*);
    void (*StepRender)(FilterGlobals*);
    void (*FinishRender)(FilterGlobals*);
    void (*RenderPreviewImage)(FilterGlobals*);
    void (*EnsureWorkImages)(FilterGlobals*);
    // Framework operations bound per plug-in (flat edge form or tiled form).
    void (*PrepareStartRender)(FilterGlobals*);
    void (*RenderForExport)(FilterGlobals*, ImageBuffer* exportImage, ExportDescriptor* descriptor);
    // The plug-in's own images in FilterGlobals: bind (kernel table may be null) and free.
    void (*BindFilterImages)(FilterGlobals*, FilterKernelTable* kernels);
    void (*FreeFilterImages)(FilterGlobals*);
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
    int32_t noisePermutationWord = 82;  // FilterParameters word that rotates the improved noise (lussomer 104)
    // Zero bytes the EXIF block carries after the product name and its terminator (quentrel 1); the
    // Software entry's count does not include them.
    int32_t exifNamePadding = 0;
};

// Defined once per plug-in (and by the unit tests' own configuration).
const PluginConfiguration& ThisPlugin();
inline const FilterDefinition& Filter() { return ThisPlugin().filter; }

}  // namespace qf
