// What the framework knows of a plug-in, held floor by floor, each record on the floor that reads it: here the
// plug-in's constants and its filter's parameters (ThisPlugin()); the filter's dialog on the dialog's floor
// (dialog/filter_dialog.h, FilterDialog()); its render on the run's (run/filter_render.h, Filter()). Each
// plug-in defines the three once; the framework never names a filter.
#pragma once

#include <cstdint>

#include "ground/parameter_table.h"
#include "ground/records.h"

namespace qf {

using WindowRef = void*;
using FileRef = intptr_t;  // a platform file handle; kInvalidFile when none
constexpr FileRef kInvalidFile = -1;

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

struct PluginConfiguration {
    const char* productName;        // "Sarnwick"
    const char* settingsExtension;  // ".q4t"
    int32_t exportOptionWord;       // first of the five export option words
    int32_t exportModeWord;
    int32_t rowBufferFactor;        // bytes per input column of the row buffer (quentrel 4)
    int32_t memoryDotMapVersion;
    // The filter's parameters: its table and the few rules the table cannot state. The framework writes the
    // table's defaults, reads and writes descriptors and settings files and copies snapshots by the table. A
    // null hook is one the filter does not have; the framework does not call it.
    const ParameterTable* parameters = nullptr;
    // After the table's defaults: words no row describes (the edge filter's render copy).
    void (*SetExtraDefaults)(FilterParameters*) = nullptr;
    // After a descriptor, or the words of a settings file, were read into the parameters.
    void (*ParametersRead)(FilterParameters*) = nullptr;
    // After a snapshot was copied either way.
    void (*SnapshotCopied)(FilterParameters*) = nullptr;
    void (*RandomizeParameters)(FilterGlobals*, WindowRef dialog) = nullptr;
    // The effect's keyword of an exported picture, or null; the glue mode's follows it.
    const char* (*EffectKeyword)(FilterGlobals*) = nullptr;
    // Zero bytes the EXIF block carries after the product name and its terminator (quentrel 1); the
    // Software entry's count does not include them.
    int32_t exifNamePadding = 0;
};

// Defined once per plug-in (and by the unit tests' own configuration).
const PluginConfiguration& ThisPlugin();

}  // namespace qf
