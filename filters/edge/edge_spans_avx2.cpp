// The span steps on AVX2, four doubles a vector; reached only through ChosenEdgeSpanSteps on a processor that
// has it. Built with -mavx2 and without -mfma, so each sum rounds as on the baseline.
#include <immintrin.h>

#include "filters/edge/edge_spans.h"
#include "filters/edge/vector_lanes_avx2.h"

namespace qf {

const EdgeSpanSteps kEdgeSpanStepsAvx2 = {
    BlurrySpan<Avx2Lanes>,        HaloSpan<Avx2Lanes>,           ThinHardSpan<Avx2Lanes>,
    ThinSoftDotSpan<Avx2Lanes>,   PlaceDots<Avx2Floats>,         ChromeSpan<Avx2Lanes>,
    PatternSpanOf<Avx2Floats>,    ScribbleFactorSpan<Avx2Lanes>, ScribbleCellSpan<Avx2Floats>,
    PlaceScribbleSplats<Avx2Floats>,
};

}  // namespace qf
