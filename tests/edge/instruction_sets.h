// The edge kernels' span steps on every instruction set this processor runs, so each is tested where it can be.
#pragma once

#include <vector>

#include "filters/edge/edge_kernels.h"
#include "platform/processor.h"

namespace qf {

inline std::vector<const EdgeSpanSteps*> InstructionSets() {
    std::vector<const EdgeSpanSteps*> sets = {&kEdgeSpanStepsSse2};
    if (platform::ProcessorHasAvx2()) sets.push_back(&kEdgeSpanStepsAvx2);
    return sets;
}

inline const char* SetName(const EdgeSpanSteps* steps) { return steps == &kEdgeSpanStepsAvx2 ? "AVX2" : "SSE2"; }

}  // namespace qf
