// The Drellmoor plug-in: the framework's constants, the emboss filter's hooks, its images in the tiled store and
// its render through the row driver.
#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_dialog.h"
#include "filters/emboss/emboss_render.h"
#include "ground/filter_definition.h"
#include "run/row_render.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Drellmoor",
    .settingsExtension = ".q2t",
    .exportOptionWord = 91,
    .exportModeWord = 134,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .filter = DriveRows({
        .SetDefaultParameters = SetEmbossDefaultParameters,
        .ReadParameters = ReadEmbossParameters,
        .WriteParameters = WriteEmbossParameters,
        .ReadSettingsFile = ReadEmbossSettingsFile,
        .RandomizeParameters = RandomizeEmbossParameters,
        .CopyParameterSnapshot = CopyEmbossParameterSnapshot,
        .AppendEffectKeywords = AppendEmbossKeywords,
        .LayoutDialogControls = LayoutEmbossDialogControls,
        .ControlTable = EmbossControlTable,
        .DialogString = EmbossDialogString,
        .FillParameterLists = FillEmbossParameterLists,
        .SyncControlsAndParameters = SyncEmbossControlsAndParameters,
        .IsLinkedControl = IsEmbossLinkedControl,
        .UpdateLinkedControls = UpdateEmbossLinkedControls,
        .DisableDeepImageControls = DisableEmbossDeepImageControls,
        .EnsureWorkImages = EnsureEmbossWorkImages,
        .BindFilterImages = BindEmbossImages,
        .FreeFilterImages = FreeEmbossImages,
    }),
    .filterRunBytes = int32_t(sizeof(EmbossRun)),
    .rows = &kEmbossRows,
    .dialogIds = {.nextGlue = 36},
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
