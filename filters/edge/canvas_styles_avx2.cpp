// The scribble corners on AVX2, four doubles a vector; reached only from DrawScribbleEdges on a processor that
// has it. Built with -mavx2 and without -mfma, so each sum rounds as on the baseline.
#include <immintrin.h>

#include "filters/edge/edge_kernels.h"
#include "filters/edge/scribble_corners.h"
#include "filters/edge/vector_lanes_avx2.h"

namespace qf {

void TurnGradientCornersAvx2(const double* H, const double* V, const int64_t* q, int32_t count, double turn,
                             float* corner, int8_t* sector) {
    TurnGradientCornerList<Avx2Lanes>(H, V, q, count, turn, corner, sector);
}

}  // namespace qf
