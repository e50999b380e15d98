// The Quentrel plug-in: the framework's constants and the pattern filter's hooks.
#include "filters/pattern/pattern_definition.h"
#include "shell/filter_definition.h"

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
    .filter =
        {
            .SetDefaultParameters = SetPatternDefaultParameters,
            .ReadParameters = ReadPatternParameters,
            .WriteParameters = WritePatternParameters,
            .ReadSettingsFile = ReadPatternSettingsFile,
            .RandomizeParameters = RandomizePatternParameters,
            .CopyParameterSnapshot = CopyPatternSnapshot,
            .AppendEffectKeywords = AppendPatternKeywords,
        },
    .exifNamePadding = 1,
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
