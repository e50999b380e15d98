// The span steps on the baseline instruction set, and the choice of the wider one where the processor has it.
#include "filters/edge/edge_spans.h"

#include "filters/edge/vector_lanes.h"
#include "platform/processor.h"

namespace qf {

const EdgeSpanSteps kEdgeSpanStepsSse2 = {
    BlurrySpan<Sse2Lanes>,        HaloSpan<Sse2Lanes>,           ThinHardSpan<Sse2Lanes>,
    ThinSoftDotSpan<Sse2Lanes>,   PlaceDots<Sse2Floats>,         ChromeSpan<Sse2Lanes>,
    PatternSpanOf<Sse2Floats>,    ScribbleFactorSpan<Sse2Lanes>, ScribbleCellSpan<Sse2Floats>,
    PlaceScribbleSplats<Sse2Floats>,
};

const EdgeSpanSteps& ChosenEdgeSpanSteps() {
    return platform::ProcessorHasAvx2() ? kEdgeSpanStepsAvx2 : kEdgeSpanStepsSse2;
}

}  // namespace qf
