// The Drellmoor plug-in: the framework's constants, the emboss filter's table, dialog rows and rows.
#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_dialog.h"
#include "filters/emboss/emboss_dialog_rows.h"
#include "filters/emboss/emboss_parameters.h"
#include "filters/emboss/emboss_render.h"
#include "ground/filter_definition.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Drellmoor",
    .settingsExtension = ".q2t",
    .exportOptionWord = 91,
    .exportModeWord = 134,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .filter =
        {
            .parameters = &kEmbossTable,
            .ParametersRead = LimitEmbossParameters,
            .RandomizeParameters = RandomizeEmbossParameters,
            .dialog = &kEmbossDialog,
            .DialogString = EmbossDialogString,
            .FillParameterLists = FillEmbossParameterLists,
            .SyncControlsAndParameters = SyncEmbossControlsAndParameters,
            .IsLinkedControl = IsEmbossLinkedControl,
            .UpdateLinkedControls = UpdateEmbossLinkedControls,
            .DisableDeepImageControls = DisableEmbossDeepImageControls,
            .rows = &kEmbossRows,
            .runRecord = {int32_t(sizeof(EmbossRun)), kEmbossRunImages},
        },
    .dialogIds = {.nextGlue = 36},
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
