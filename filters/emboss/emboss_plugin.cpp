// The Drellmoor plug-in: the framework's constants and the emboss filter's hooks.
#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_render.h"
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
    .bandJobBytes = int32_t(sizeof(BandJob)) * kBandCount,
    .filter =
        {
            .SetDefaultParameters = SetEmbossDefaultParameters,
            .ReadParameters = ReadEmbossParameters,
            .WriteParameters = WriteEmbossParameters,
            .ReadSettingsFile = ReadEmbossSettingsFile,
            .RandomizeParameters = RandomizeEmbossParameters,
            .CopyParameterSnapshot = CopyEmbossParameterSnapshot,
            .AppendEffectKeywords = AppendEmbossKeywords,
            .DialogString = EmbossDialogString,
            .IsLinkedControl = IsEmbossLinkedControl,
            .SetWorkBufferSizes = SetEmbossWorkBufferSizes,
            .StartRender = StartEmbossRender,
            .StepRender = StepEmbossRender,
            .RenderPreviewImage = RenderEmbossPreviewImage,
            .EnsureWorkImages = EnsureEmbossWorkImages,
            .PrepareStartRender = PrepareEmbossStartRender,
            .BindFilterImages = BindEmbossImages,
            .FreeFilterImages = FreeEmbossImages,
        },
    .filterRunBytes = int32_t(sizeof(EmbossRun)),
};
}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
