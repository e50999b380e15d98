// The tables of the noise library; a run that uses noise keeps a set of its own.
#pragma once

#include <cstdint>

namespace qf {

struct NoiseTables {
    int32_t latticePermutation[514];
    float g3[514][3];
    float g2[514][2];
    float g1[514];
    int32_t improvedPermutation[512];
    int32_t hashTable[2048];
    int32_t companionTable[2048];
    float valueTable[256];
};

}  // namespace qf
