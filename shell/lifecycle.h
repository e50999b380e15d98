// Selector handlers and the routines that open and close a run.
#pragma once

#include "shell/records.h"

namespace qf {

void OnParametersSelector(FilterGlobals* g);
void OnPrepareSelector(FilterGlobals* g);
void OnStartSelector(FilterGlobals* g);
void OnContinueSelector(FilterGlobals* g);
// Records the parameters into a new descriptor through the filter's WriteParameters.
void OnFinishSelector(FilterGlobals* g);
void BeginRun(FilterGlobals* g);
void EndRun(FilterGlobals* g);
bool AllocateWorkBuffers(FilterGlobals* g);
void FailWorkBuffers(FilterGlobals* g);
void FreeWorkBuffers(FilterGlobals* g);
void GrowRowBuffer(FilterGlobals* g);
void SetWorkingRect(FilterGlobals* g, const Rect16* r, int32_t factor);
void ComputeRowBufferSizes(FilterGlobals* g);
void RunRenderSteps(FilterGlobals* g);
void ClearGlobals(FilterGlobals* g);
// Fills the memory-dot table of the WorkRecord for a new dialog.
void InitMemoryDotTable(FilterGlobals* g, void* dialog);
void EnsureParameterBlock(FilterGlobals* g);
OSErr CallHostProc(AdvanceStateProc proc);

}  // namespace qf
