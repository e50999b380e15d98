// The Lussomer plug-in: the framework's constants, the colour-wave filter's hooks, and its render through the
// row driver.
#include "filters/colorwave/colorwave_definition.h"
#include "filters/colorwave/colorwave_dialog.h"
#include "filters/colorwave/colorwave_dialog_rows.h"
#include "filters/colorwave/colorwave_render.h"
#include "filters/colorwave/colorwave_rules.h"
#include "shell/filter_definition.h"
#include "tiled/row_render.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Lussomer",
    .settingsExtension = ".q3t",
    .exportOptionWord = 113,
    .exportModeWord = 124,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 200,
    .hasBandJobs = false,
    .bandJobBytes = 0,
    .filter = DriveRows({
        .SetDefaultParameters = SetColorWaveDefaultParameters,
        .ReadParameters = ReadColorWaveParameters,
        .WriteParameters = WriteColorWaveParameters,
        .ReadSettingsFile = ReadColorWaveSettingsFile,
        .CopyParameterSnapshot = CopyColorWaveSnapshot,
        .AppendEffectKeywords = AppendColorWaveKeywords,
        .dialog = &kColorWaveDialog,
        .DialogString = ColorWaveDialogString,
        .FillParameterLists = FillColorWaveParameterLists,
        .SyncControlsAndParameters = SyncColorWaveControlsAndParameters,
        .IsLinkedControl = IsColorWaveLinkedControl,
        .UpdateLinkedControls = UpdateColorWaveLinkedControls,
        .DisableDeepImageControls = DisableColorWaveDeepImageControls,
        .HandleFilterButtons = HandleColorWaveButtons,
    }),
    .filterRunBytes = sizeof(ColorWaveRun),
    .noisePermutationWord = 104,
    .bindImage = InitTiledImageBuffer,
    .rows = &kColorWaveRows,
    // No framework random-settings button: the filter's own dice are its buttons.
    .dialogIds = {.zoomIn = 10, .zoomOut = 11, .zoomToFull = 12, .undo = 57, .settingsName = 13, .nextGlue = 70,
                  .random = kNoControl, .saveSettings = 6, .loadSettings = 8, .about = 54, .info = 55, .glueList = 9},
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
