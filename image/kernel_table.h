// The shared resampling weights: 2560 entries, four encodings of five taps by 128 phases.
#pragma once

#include <cstdint>
#include <cstring>

#include "image/image_buffer.h"

namespace qf {

constexpr int32_t kKernelPhases = 128;
constexpr int32_t kKernelTaps = 5;
constexpr int32_t kKernelEncodingEntries = 640;

// Entry 640 e + 128 k + p: weight of tap k at phase p in encoding e
// (0 float, 1 integer x 2048, 2 integer x 32768, 3 float again).
inline int32_t KernelEntryIndex(int32_t encoding, int32_t tap, int32_t phase) {
    return kKernelEncodingEntries * encoding + kKernelPhases * tap + phase;
}
inline int32_t KernelWeightInt(const FilterKernelTable* table, int32_t encoding, int32_t tap, int32_t phase) {
    return table->entries[KernelEntryIndex(encoding, tap, phase)];
}
inline float KernelWeightFloat(const FilterKernelTable* table, int32_t encoding, int32_t tap, int32_t phase) {
    float f;
    std::memcpy(&f, &table->entries[KernelEntryIndex(encoding, tap, phase)], sizeof f);
    return f;
}

void BuildSincKernel(FilterKernelTable* table);
void BuildGaussKernel(FilterKernelTable* table);
void InitFilterKernelTable(FilterKernelTable* table);
// 0 sinc, 1 Gaussian; any other value does nothing.
void SelectFilterKernel(FilterKernelTable* table, int32_t which);

}  // namespace qf
