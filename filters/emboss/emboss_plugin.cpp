// The Drellmoor plug-in: the framework's constants and the emboss filter's hooks.
#include "filters/emboss/emboss_definition.h"
#include "shell/filter_definition.h"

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
    .bandJobBytes = 64,
    .filter =
        {
            .SetDefaultParameters = SetEmbossDefaultParameters,
            .ReadParameters = ReadEmbossParameters,
            .WriteParameters = WriteEmbossParameters,
            .ReadSettingsFile = ReadEmbossSettingsFile,
            .RandomizeParameters = RandomizeEmbossParameters,
            .CopyParameterSnapshot = CopyEmbossParameterSnapshot,
            .AppendEffectKeywords = AppendEmbossKeywords,
            .IsLinkedControl = IsEmbossLinkedControl,
        },
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
