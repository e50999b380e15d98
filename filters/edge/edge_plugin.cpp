// The Sarnwick plug-in: the framework's constants, the edge filter's table, dialog rows and tiles.
#include "dialog/filter_dialog.h"
#include "filters/edge/edge_definition.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_dialog_rows.h"
#include "filters/edge/edge_parameters.h"
#include "filters/edge/edge_render_settings.h"
#include "filters/edge/edge_tile.h"
#include "ground/filter_definition.h"
#include "run/filter_render.h"

namespace qf {

namespace {

// The constants the framework reads for this plug-in: the edge table supplies defaults, ranges and
// settings words, and WriteEdgeRenderStartWords runs as the extra defaults so the render copy
// holds its start values before any render.
const PluginConfiguration kPlugin = {
    .productName = "Sarnwick",
    .settingsExtension = ".q4t",
    .exportOptionWord = 91,
    .exportModeWord = 132,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .parameters = &kEdgeTable,
    .SetExtraDefaults = WriteEdgeRenderStartWords,
    .RandomizeParameters = RandomizeEdgeParameters,
    .EffectKeyword = EdgeEffectKeyword,
};

// The dialog's design and its hooks, which the framework calls to fill lists, keep controls and
// parameter words in step, update linked controls and disable controls for deep images.
const DialogDefinition kDialog = {
    .design = &kEdgeDialog,
    .DialogString = EdgeDialogString,
    .FillParameterLists = FillEdgeParameterLists,
    .SyncControlsAndParameters = SyncEdgeControlsAndParameters,
    .IsLinkedControl = IsEdgeLinkedControl,
    .UpdateLinkedControls = UpdateEdgeLinkedControls,
    .DisableDeepImageControls = DisableEdgeDeepImageControls,
};

// The tiles render the image; the run record is sized from EdgeRun and names its images.
const FilterRender kRender = {
    .tiles = &kEdgeTiles,
    .runRecord = {int32_t(sizeof(EdgeRun)), kEdgeRunImages},
};

}  // namespace

// These accessors are how the framework reaches this filter's constants.
const PluginConfiguration& ThisPlugin() { return kPlugin; }
const DialogDefinition& FilterDialog() { return kDialog; }
const FilterRender& Filter() { return kRender; }

}  // namespace qf
