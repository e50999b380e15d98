// The Quentrel plug-in: the framework's constants, the pattern filter's table, dialog rows and rows.
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_dialog.h"
#include "filters/pattern/pattern_dialog_rows.h"
#include "filters/pattern/pattern_parameters.h"
#include "filters/pattern/pattern_render.h"
#include "ground/filter_definition.h"

namespace qf {

namespace {
const PluginConfiguration kPlugin = {
    .productName = "Quentrel",
    .settingsExtension = ".q1r",
    .exportOptionWord = 91,
    .exportModeWord = 138,
    .rowBufferFactor = 4,
    .memoryDotMapVersion = 190,
    .filter =
        {
            .parameters = &kPatternTable,
            .RandomizeParameters = RandomizePatternParameters,
            .AppendEffectKeywords = AppendPatternKeywords,
            .dialog = &kPatternDialog,
            .DialogString = PatternDialogString,
            .FillParameterLists = FillPatternParameterLists,
            .SyncControlsAndParameters = SyncPatternControlsAndParameters,
            .DisableDeepImageControls = DisablePatternDeepImageControls,
            .HandleFilterButtons = HandlePatternButtons,
            .rows = &kPatternRows,
            .runRecord = {int32_t(sizeof(PatternRun))},
        },
    .exifNamePadding = 1,
    .dialogIds = kPatternDialogIds,
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
