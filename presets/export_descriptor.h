// What an export renders and writes: the record the exporters hand to the render plumbing and the writers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ground/records.h"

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

// Fills the descriptor for an export of the current run: the filter rectangle saved at Prepare, or the
// export size options (words 94 and 95) when the export mode word is 6; bytes per channel those of the
// export image the render fills (HostPixelFormat: 1, 2 or 4).
void DescribeExport(FilterGlobals* g, ExportDescriptor* descriptor);

// The host's ICC profile, locked while an export writes it; length 0 when the host offers none (no
// profile, a zero size, or profiles not allowed). The length never exceeds the handle's own size.
struct HostIccProfile {
    const uint8_t* data;
    int32_t length;
    Handle handle;
};
void LockHostIccProfile(FilterGlobals* g, HostIccProfile* profile);
void UnlockHostIccProfile(FilterGlobals* g, HostIccProfile* profile);

}  // namespace qf
