// Samples of the host's rows. A host may start a row at any byte (it pads rows as it likes, and its data
// pointer need not be aligned), so a 16-bit or float sample read through a pointer of its type would be
// undefined there: samples go in and out by a copy of their bytes, which the compiler makes one move, aligned
// or not.
#pragma once

#include <cstdint>
#include <cstring>

namespace qf {

// Sample `index` of the samples that start at p.
template <typename Sample>
inline Sample LoadSample(const uint8_t* p, int64_t index = 0) {
    Sample value;
    std::memcpy(&value, p + index * int64_t(sizeof(Sample)), sizeof value);
    return value;
}

template <typename Sample>
inline void StoreSample(uint8_t* p, int64_t index, Sample value) {
    std::memcpy(p + index * int64_t(sizeof(Sample)), &value, sizeof value);
}

}  // namespace qf
