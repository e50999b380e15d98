// The emboss filter's pixel loops on the x86-64 baseline, and the choice of the widest the processor has.
#include "filters/emboss/emboss_lanes.h"

#include "platform/processor.h"

namespace qf {

const EmbossLanes& EmbossLanesBaseline() {
    static constexpr EmbossLanes kLanes = MakeEmbossLanes();
    return kLanes;
}

const EmbossLanes& EmbossLanesForProcessor() {
    static const EmbossLanes& lanes = platform::ProcessorHasAvx2() ? EmbossLanesAvx2() : EmbossLanesBaseline();
    return lanes;
}

}  // namespace qf
