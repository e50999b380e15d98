// The Lussomer plug-in: the framework's constants, the colour-wave filter's table, dialog rows and rows.
#include "dialog/filter_dialog.h"
#include "filters/colorwave/colorwave_dialog.h"
#include "filters/colorwave/colorwave_dialog_rows.h"
#include "filters/colorwave/colorwave_parameters.h"
#include "filters/colorwave/colorwave_render.h"
#include "filters/colorwave/colorwave_rules.h"
#include "ground/filter_definition.h"
#include "run/filter_render.h"

namespace qf {

namespace {
// Hands the framework the colour-wave table. SnapshotCopied is FollowWaveDensity, so a copied
// snapshot leaves the previous density equal to the density. Without it, ApplyLinkedRules would
// later see a density change and overwrite the three cycles words.
const PluginConfiguration kPlugin = {
    .productName = "Lussomer",
    .settingsExtension = ".q3t",
    .exportOptionWord = 113,
    .exportModeWord = 124,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 200,
    .parameters = &kColorWaveTable,
    .SnapshotCopied = FollowWaveDensity,
};

const DialogDefinition kDialog = {
    .design = &kColorWaveDialog,
    .DialogString = ColorWaveDialogString,
    .FillParameterLists = FillColorWaveParameterLists,
    .SyncControlsAndParameters = SyncColorWaveControlsAndParameters,
    .IsLinkedControl = IsColorWaveLinkedControl,
    .UpdateLinkedControls = UpdateColorWaveLinkedControls,
    .DisableDeepImageControls = DisableColorWaveDeepImageControls,
    .HandleFilterButtons = HandleColorWaveButtons,
    // No framework random-settings button: the filter's own dice are its buttons.
    .ids = {.zoomIn = 10, .zoomOut = 11, .zoomToFull = 12, .undo = 57, .settingsName = 13, .nextGlue = 70,
            .random = kNoControl, .saveSettings = 6, .loadSettings = 8, .about = 54, .info = 55, .glueList = 9},
};

// The run record is a whole ColorWaveRun, which BeginColorWaveRows fills: 3 × 256 bytes of sine
// tables plus 3 × 65536 16-bit entries (768 + 393216 bytes), then the plan.
const FilterRender kRender = {
    .rows = &kColorWaveRows,
    .runRecord = {int32_t(sizeof(ColorWaveRun))},
};
}  // namespace

// The three accessors return the file's constants, which have static storage, so the references
// stay valid for as long as they are held.
const PluginConfiguration& ThisPlugin() { return kPlugin; }
const DialogDefinition& FilterDialog() { return kDialog; }
const FilterRender& Filter() { return kRender; }

}  // namespace qf
