// The import's widening of packed host pixels on wider instruction sets, chosen at run time.
#pragma once

#include <cstdint>

namespace qf {

// The first pixels of count packed red, green, blue byte triples into four-byte pixels whose fourth byte is
// alpha; returns how many it took (a multiple of eight, leaving the last pixels for the caller). AVX2 only:
// called where platform::ProcessorHasAvx2().
int32_t WidenRgbPixelsAvx2(const uint8_t* source, int32_t count, uint8_t* target, uint8_t alpha);

}  // namespace qf
