// The Quentrel plug-in: the framework's constants for it, the pattern filter's hooks, its images in the tiled
// store and its render through the row driver.
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_dialog.h"
#include "filters/pattern/pattern_dialog_rows.h"
#include "filters/pattern/pattern_render.h"
#include "shell/filter_definition.h"
#include "tiled/row_render.h"
#include "tiled/tiled_store.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Quentrel",
    .settingsExtension = ".q1r",
    .exportOptionWord = 91,
    .exportModeWord = 138,
    .rowBufferFactor = 4,
    .memoryDotMapVersion = 190,
    .hasBandJobs = false,
    .bandJobBytes = 0,
    .filter = DriveRows({
        .SetDefaultParameters = SetPatternDefaultParameters,
        .ReadParameters = ReadPatternParameters,
        .WriteParameters = WritePatternParameters,
        .ReadSettingsFile = ReadPatternSettingsFile,
        .RandomizeParameters = RandomizePatternParameters,
        .CopyParameterSnapshot = CopyPatternSnapshot,
        .AppendEffectKeywords = AppendPatternKeywords,
        .dialog = &kPatternDialog,
        .DialogString = PatternDialogString,
        .FillParameterLists = FillPatternParameterLists,
        .SyncControlsAndParameters = SyncPatternControlsAndParameters,
        .DisableDeepImageControls = DisablePatternDeepImageControls,
        .HandleFilterButtons = HandlePatternButtons,
    }),
    .filterRunBytes = sizeof(PatternRun),
    .exifNamePadding = 1,
    .bindImage = InitTiledImageBuffer,
    .rows = &kPatternRows,
    .dialogIds = kPatternDialogIds,
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
