// The Drellmoor plug-in: the framework's constants, the emboss filter's hooks, its images in the tiled store and
// its render through the row driver.
#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_dialog.h"
#include "filters/emboss/emboss_dialog_rows.h"
#include "filters/emboss/emboss_render.h"
#include "shell/filter_definition.h"
#include "tiled/row_render.h"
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
    .hasBandJobs = true,
    .bandJobBytes = int32_t(sizeof(BandJob)) * kBandCount,
    .filter = DriveRows({
        .SetDefaultParameters = SetEmbossDefaultParameters,
        .ReadParameters = ReadEmbossParameters,
        .WriteParameters = WriteEmbossParameters,
        .ReadSettingsFile = ReadEmbossSettingsFile,
        .RandomizeParameters = RandomizeEmbossParameters,
        .CopyParameterSnapshot = CopyEmbossParameterSnapshot,
        .AppendEffectKeywords = AppendEmbossKeywords,
        .dialog = &kEmbossDialog,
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
    .bindImage = InitTiledImageBuffer,
    .rows = &kEmbossRows,
    .dialogIds = {.nextGlue = 36},
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
