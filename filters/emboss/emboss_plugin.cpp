// The Drellmoor plug-in: the framework's constants, the emboss filter's table, dialog rows and rows.
#include "dialog/filter_dialog.h"
#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_dialog.h"
#include "filters/emboss/emboss_dialog_rows.h"
#include "filters/emboss/emboss_parameters.h"
#include "filters/emboss/emboss_render.h"
#include "ground/filter_definition.h"
#include "run/filter_render.h"

namespace qf {

namespace {
// The readers hand recorded values over as they are, so ParametersRead (LimitEmbossParameters)
// brings each word back inside its row; the memory-dot map version matches the table's settings
// version, 190.
const PluginConfiguration kPlugin = {
    .productName = "Drellmoor",
    .settingsExtension = ".q2t",
    .exportOptionWord = 91,
    .exportModeWord = 134,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .parameters = &kEmbossTable,
    .ParametersRead = LimitEmbossParameters,
    .RandomizeParameters = RandomizeEmbossParameters,
};

// The next-glue id, 36, is the "next glue mode" item of kEmbossLayout.
const DialogDefinition kDialog = {
    .design = &kEmbossDialog,
    .DialogString = EmbossDialogString,
    .FillParameterLists = FillEmbossParameterLists,
    .SyncControlsAndParameters = SyncEmbossControlsAndParameters,
    .IsLinkedControl = IsEmbossLinkedControl,
    .UpdateLinkedControls = UpdateEmbossLinkedControls,
    .DisableDeepImageControls = DisableEmbossDeepImageControls,
    .ids = {.nextGlue = 36},
};

// The framework sizes the run record as an EmbossRun and binds and frees the five image records at
// the kEmbossRunImages offsets.
const FilterRender kRender = {
    .rows = &kEmbossRows,
    .runRecord = {int32_t(sizeof(EmbossRun)), kEmbossRunImages},
};
}  // namespace

// Each accessor returns a static constant of this file, so the references stay valid for the whole
// program.
const PluginConfiguration& ThisPlugin() { return kPlugin; }
const DialogDefinition& FilterDialog() { return kDialog; }
const FilterRender& Filter() { return kRender; }

}  // namespace qf
