// What the framework knows of a filter (its FilterDefinition) and the per-plug-in constants.
// Each plug-in defines ThisPlugin() once; the framework never names a filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ground/parameter_table.h"
#include "ground/records.h"

namespace qf {

using WindowRef = void*;
using FileRef = intptr_t;  // a platform file handle; kInvalidFile when none
constexpr FileRef kInvalidFile = -1;

struct IptcWriter;
struct TileRenderer;  // run/render_run.h
struct RowRenderer;   // run/row_render.h
struct DialogDesign;  // dialog/dialog_rows.h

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

// A filter's own record for a run: its size, and the places of the image records in it, which the run binds
// to the store of the filter's render when the run begins and frees when it ends. Zero-filled when made.
struct RunRecordLayout {
    int32_t bytes = 0;
    std::span<const size_t> images = {};
};

// What a filter brings: its parameter table and the few rules the table cannot state, its dialog rows, and a
// tile renderer or a row renderer with its record for a run; the framework does the rest. A null hook is one
// the filter does not have; the framework does not call it.
struct FilterDefinition {
    // Parameters. The framework writes the table's defaults, reads and writes descriptors and settings files
    // and copies snapshots by the table.
    const ParameterTable* parameters = nullptr;
    // After the table's defaults: words no row describes (the edge filter's render copy).
    void (*SetExtraDefaults)(FilterParameters*) = nullptr;
    // After a descriptor, or the words of a settings file, were read into the parameters.
    void (*ParametersRead)(FilterParameters*) = nullptr;
    // After a snapshot was copied either way.
    void (*SnapshotCopied)(FilterParameters*) = nullptr;
    void (*RandomizeParameters)(FilterGlobals*, WindowRef dialog) = nullptr;
    // The effect's keywords of an exported picture; the glue mode's follows them.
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
    // Render: square tiles of the flat store, or rows of the tiled store; the run's own form follows from which.
    const TileRenderer* tiles = nullptr;
    const RowRenderer* rows = nullptr;
    RunRecordLayout runRecord = {};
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
    FilterDefinition filter;
    // Zero bytes the EXIF block carries after the product name and its terminator (quentrel 1); the
    // Software entry's count does not include them.
    int32_t exifNamePadding = 0;
    DialogControlIds dialogIds = {};
};

// Defined once per plug-in (and by the unit tests' own configuration).
const PluginConfiguration& ThisPlugin();
inline const FilterDefinition& Filter() { return ThisPlugin().filter; }

}  // namespace qf
