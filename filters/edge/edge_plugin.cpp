// The Sarnwick plug-in: the framework's constants and the edge filter's hooks.
#include "filters/edge/edge_definition.h"
#include "filters/edge/edge_dialog.h"
#include "filters/edge/edge_dialog_rows.h"
#include "filters/edge/edge_tile.h"
#include "shell/filter_definition.h"

namespace qf {

namespace {

const PluginConfiguration kPlugin = {
    .productName = "Sarnwick",
    .settingsExtension = ".q4t",
    .exportOptionWord = 91,
    .exportModeWord = 132,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .hasBandJobs = false,
    .bandJobBytes = 0,
    .filter =
        {
            .SetDefaultParameters = SetEdgeDefaultParameters,
            .ReadParameters = ReadEdgeParameters,
            .WriteParameters = WriteEdgeParameters,
            .ReadSettingsFile = ReadEdgeSettingsFile,
            .RandomizeParameters = RandomizeEdgeParameters,
            .CopyParameterSnapshot = CopyEdgeParameterSnapshot,
            .AppendEffectKeywords = AppendEdgeEffectKeywords,
            .dialog = &kEdgeDialog,
            .DialogString = EdgeDialogString,
            .FillParameterLists = FillEdgeParameterLists,
            .SyncControlsAndParameters = SyncEdgeControlsAndParameters,
            .IsLinkedControl = IsEdgeLinkedControl,
            .UpdateLinkedControls = UpdateEdgeLinkedControls,
            .DisableDeepImageControls = DisableEdgeDeepImageControls,
            .SetWorkBufferSizes = SetEdgeWorkBufferSizes,
            .StartRender = StartEdgeRender,
            .StepRender = StepEdgeRender,
            .RenderPreviewImage = RenderEdgePreviewImage,
            .EnsureWorkImages = EnsureEdgeWorkImages,
            .PrepareStartRender = PrepareEdgeStartRender,
            .RenderForExport = RenderEdgeForExport,
            .BindFilterImages = BindEdgeImages,
            .FreeFilterImages = FreeEdgeImages,
        },
    .filterRunBytes = int32_t(sizeof(EdgeRun)),
};

}  // namespace

const PluginConfiguration& ThisPlugin() { return kPlugin; }

}  // namespace qf
