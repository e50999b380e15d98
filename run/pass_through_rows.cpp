// The rows of a filter that changes nothing: each source row copied to the output as the host delivered it.
#include <algorithm>
#include <cstring>

#include "run/row_render.h"

namespace qf {

namespace {

void CopySourceRow(void*, const RowUnit& unit) {
    // The capture image already holds its source.
    if (unit.output == nullptr) return;
    const int64_t sample = RowSampleBytes(unit.glue.depth);
    const int64_t inPixel = int64_t(unit.glue.inputStride) * sample;
    const int64_t outPixel = int64_t(unit.glue.outputStride) * sample;
    const size_t copied = size_t(std::min(inPixel, outPixel));
    for (int64_t x = 0; x < unit.columns; ++x)
        std::memcpy(unit.output + x * outPixel, unit.input + x * inPixel, copied);
}

}  // namespace

const RowRenderer kPassThroughRows = {nullptr, nullptr, CopySourceRow, nullptr, nullptr, nullptr};

}  // namespace qf
