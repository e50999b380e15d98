// What a filter brings to its dialog: its rows, which answer the control table and the layout and make the
// dialog's template, the hooks the dialog calls, and the ids of the framework's own controls in it. A null
// hook is one the filter does not have; the dialog does not call it.
#pragma once

#include <cstdint>

#include "dialog/dialog_rows.h"
#include "ground/filter_definition.h"

namespace qf {

// Control ids of the framework's own dialog controls, which differ between plug-ins; none = 65535.
struct DialogControlIds {
    uint16_t zoomIn = 12, zoomOut = 13, zoomToFull = 14;
    uint16_t undo = 25, settingsName = 26, nextGlue = 42, random = 24;
    uint16_t saveSettings = 9, loadSettings = 15;
    uint16_t about = 8, info = 39;
    uint16_t glueList = 37;
};

struct DialogDefinition {
    const DialogDesign* design = nullptr;
    const char* (*DialogString)(int32_t number) = nullptr;
    void (*FillParameterLists)(WindowRef dialog, FilterGlobals*) = nullptr;
    void (*SyncControlsAndParameters)(WindowRef dialog, FilterGlobals*, int32_t flag, int32_t direction) = nullptr;
    bool (*IsLinkedControl)(uint16_t id) = nullptr;
    void (*UpdateLinkedControls)(WindowRef dialog, FilterGlobals*, uint16_t id) = nullptr;
    void (*DisableDeepImageControls)(WindowRef dialog, FilterGlobals*) = nullptr;
    void (*HandleFilterButtons)(FilterGlobals*, WindowRef dialog, uint16_t id, uint8_t* changed) = nullptr;
    DialogControlIds ids = {};
};

// Defined once per plug-in (and by the unit tests' own configuration).
const DialogDefinition& FilterDialog();

}  // namespace qf
