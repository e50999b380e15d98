// Selector handlers and the routines that open and close a run.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

// The run's SettingsThumbnail: a square of this side, RGBA 8-bit, made when the run begins.
constexpr int32_t kSettingsThumbnailSide = 128;

void OnParametersSelector(FilterGlobals* g);
void OnPrepareSelector(FilterGlobals* g);
void OnStartSelector(FilterGlobals* g);
void OnContinueSelector(FilterGlobals* g);
// Records the parameters into a new descriptor through the filter's WriteParameters.
void OnFinishSelector(FilterGlobals* g);
void BeginRun(FilterGlobals* g);
void EndRun(FilterGlobals* g);
bool AllocateWorkBuffers(FilterGlobals* g);
// The bytes AllocateWorkBuffers takes from the host for the sizes set at Prepare.
int64_t WorkBufferBytes(FilterGlobals* g);
void FailWorkBuffers(FilterGlobals* g);
void FreeWorkBuffers(FilterGlobals* g);
void GrowRowBuffer(FilterGlobals* g);
void ComputeRowBufferSizes(FilterGlobals* g);
void RunRenderSteps(FilterGlobals* g);
void ClearGlobals(FilterGlobals* g);
void EnsureParameterBlock(FilterGlobals* g);

}  // namespace qf
