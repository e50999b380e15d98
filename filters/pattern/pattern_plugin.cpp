// The Quentrel plug-in: the framework's constants, the pattern filter's table, dialog rows and rows.
#include "dialog/filter_dialog.h"
#include "filters/pattern/pattern_definition.h"
#include "filters/pattern/pattern_dialog.h"
#include "filters/pattern/pattern_dialog_rows.h"
#include "filters/pattern/pattern_parameters.h"
#include "filters/pattern/pattern_render.h"
#include "ground/filter_definition.h"
#include "run/filter_render.h"

namespace qf {

namespace {
// The constants the framework reads through ThisPlugin. The parameter table and the randomize and
// keyword hooks come from the pattern files. SetExtraDefaults, ParametersRead and SnapshotCopied
// are left out, so they stay null and the framework never calls them.
const PluginConfiguration kPlugin = {
    .productName = "Quentrel",
    .settingsExtension = ".q1r",
    .exportOptionWord = 91,
    .exportModeWord = 138,
    .rowBufferFactor = 4,
    .memoryDotMapVersion = 190,
    .parameters = &kPatternTable,
    .RandomizeParameters = RandomizePatternParameters,
    .EffectKeyword = PatternKeyword,
    .exifNamePadding = 1,
};

// The dialog floor's record, returned by FilterDialog: the pattern dialog's design and ids, plus
// the hooks that fill lists, sync controls with parameters, disable deep-image controls and handle
// buttons.
const DialogDefinition kDialog = {
    .design = &kPatternDialog,
    .DialogString = PatternDialogString,
    .FillParameterLists = FillPatternParameterLists,
    .SyncControlsAndParameters = SyncPatternControlsAndParameters,
    .DisableDeepImageControls = DisablePatternDeepImageControls,
    .HandleFilterButtons = HandlePatternButtons,
    .ids = kPatternDialogIds,
};

// The run record's size is sizeof(PatternRun), the type that BeginPattern and PatternRow cast the
// record to.
const FilterRender kRender = {
    .rows = &kPatternRows,
    .runRecord = {int32_t(sizeof(PatternRun))},
};
}  // namespace

// Each accessor returns a reference to a namespace-scope constant, so every caller sees the same
// record.
const PluginConfiguration& ThisPlugin() { return kPlugin; }
const DialogDefinition& FilterDialog() { return kDialog; }
const FilterRender& Filter() { return kRender; }

}  // namespace qf
