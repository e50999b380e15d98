// How far the pictures the two builds rendered lie apart, sample by sample.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace qf::host {

struct SampleDifference {
    size_t samples = 0, differing = 0;
    int32_t largest = 0;  // in the samples' own units
};

// Samples of one byte, or 16-bit little-endian ones; the shorter picture's samples are compared.
inline SampleDifference CompareSamples(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool sixteen) {
    SampleDifference d;
    const size_t bytes = std::min(a.size(), b.size());
    d.samples = sixteen ? bytes / 2 : bytes;
    for (size_t i = 0; i < d.samples; ++i) {
        const int32_t va = sixteen ? a[2 * i] | a[2 * i + 1] << 8 : a[i];
        const int32_t vb = sixteen ? b[2 * i] | b[2 * i + 1] << 8 : b[i];
        if (va != vb) {
            ++d.differing;
            d.largest = std::max(d.largest, std::abs(va - vb));
        }
    }
    return d;
}

}  // namespace qf::host
