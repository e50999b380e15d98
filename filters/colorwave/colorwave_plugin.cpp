// The Lussomer plug-in: the framework's constants and the colour-wave filter's hooks.
#include "filters/colorwave/colorwave_definition.h"
#include "filters/colorwave/colorwave_rules.h"
#include "shell/filter_definition.h"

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
    .filter =
        {
            .SetDefaultParameters = SetColorWaveDefaultParameters,
            .ReadParameters = ReadColorWaveParameters,
            .WriteParameters = WriteColorWaveParameters,
            .ReadSettingsFile = ReadColorWaveSettingsFile,
            .CopyParameterSnapshot = CopyColorWaveSnapshot,
            .AppendEffectKeywords = AppendColorWaveKeywords,
            .IsLinkedControl = IsColorWaveLinkedControl,
        },
    .noisePermutationWord = 104,
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
