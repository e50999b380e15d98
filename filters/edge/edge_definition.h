// The edge filter's hooks of FilterDefinition.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

void SetEdgeDefaultParameters(FilterGlobals* g);
uint8_t ReadEdgeParameters(FilterGlobals* g);
int16_t WriteEdgeParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token);
int16_t ReadEdgeSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t spare, int16_t mode, uint8_t* thumbnailRead);
void CopyEdgeParameterSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction);
void RandomizeEdgeParameters(FilterGlobals* g, WindowRef dialog);

void SetEdgeWorkBufferSizes(FilterGlobals* g);
void EnsureEdgeWorkImages(FilterGlobals* g);
void StartEdgeRender(FilterGlobals* g);
void StepEdgeRender(FilterGlobals* g);
void RenderEdgePreviewImage(FilterGlobals* g);
void PrepareEdgeStartRender(FilterGlobals* g);
void RenderEdgeForExport(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor* descriptor);
void BindEdgeImages(FilterGlobals* g, FilterKernelTable* kernels);
void FreeEdgeImages(FilterGlobals* g);

const char* EdgeDialogString(int32_t number);
bool IsEdgeLinkedControl(uint16_t id);

// The keywords of an exported picture: the edge style's name, then the glue mode's unless it is the first.
void AppendEdgeEffectKeywords(IptcWriter* keywords, FilterGlobals* g);

}  // namespace qf
