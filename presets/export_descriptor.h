// What an export renders and writes: the record the exporters hand to the render plumbing and the writers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/records.h"

namespace qf {

// Ten 32-bit words; the render plumbing reads the export mode as the sixth.
struct ExportDescriptor {
    int32_t channels;         // 4 (1 would mean grey)
    int32_t layers;           // 1
    int32_t width, height;
    int32_t firstRenderIndex; // 1
    int32_t exportMode;       // the host parameter word: a layer is rendered only for 3 or 6
    int32_t unused;           // -1
    int32_t bytesPerChannel;  // 1, 2 or 4
    int32_t filePerLayer;     // 0
    int32_t currentLayer;     // -1
};
static_assert(sizeof(ExportDescriptor) == 40 && offsetof(ExportDescriptor, exportMode) == 20);

// Bytes per channel of the host's image: 2 for the 16-bit modes at depth 16, 4 for the 32-bit modes or
// depth 32, else 1.
int32_t ExportBytesPerChannel(int16_t imageMode, int32_t depth);
// Fills the descriptor for an export of the current run: the filter rectangle saved at Prepare, or the
// export size options (words 94 and 95) when the export mode word is 6.
void DescribeExport(FilterGlobals* g, ExportDescriptor* descriptor);

}  // namespace qf
