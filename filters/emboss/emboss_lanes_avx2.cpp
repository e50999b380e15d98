// The emboss filter's pixel loops on AVX2, eight floats or integers a vector; reached only through
// EmbossLanesForProcessor on a processor that has it.
#include "filters/emboss/emboss_lanes.h"

namespace qf {

const EmbossLanes& EmbossLanesAvx2() {
    static constexpr EmbossLanes kLanes = MakeEmbossLanes();
    return kLanes;
}

}  // namespace qf
