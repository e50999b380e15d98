// The import's widening of packed host pixels on wider instruction sets, chosen at run time.
#pragma once

#include <cstdint>

namespace qf {

// The first pixels of count packed red, green, blue byte triples into four-byte pixels whose fourth byte is
// alpha; returns how many it took (a multiple of eight, leaving the last pixels for the caller). AVX2 only:
// called where platform::ProcessorHasAvx2().
int32_t WidenRgbPixelsAvx2(const uint8_t* source, int32_t count, uint8_t* target, uint8_t alpha);

// The first pixels of count packed words (first channel << 24 | second << 16 | third << 8 | fourth) as red,
// green, blue byte triples; returns how many it took (a multiple of eight, leaving at least the last two
// pixels for the caller, as each step's store reaches four bytes further). AVX2 only, as above.
int32_t NarrowPackedRgbAvx2(const uint32_t* words, int32_t count, uint8_t* target);

}  // namespace qf
