// The host's packed red, green and blue bytes widened to four-byte pixels on AVX2, eight pixels a step; reached
// only from the import on a processor that has it.
#include <immintrin.h>

#include "image/import_lanes.h"

namespace qf {

int32_t WidenRgbPixelsAvx2(const uint8_t* source, int32_t count, uint8_t* target, uint8_t alpha) {
    // Each 128-bit half takes four pixels: twelve bytes spread over sixteen, the fourth of each pixel set apart.
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i fourth = _mm256_set1_epi32(int32_t(uint32_t(alpha) << 24));
    int32_t i = 0;
    // The second half's load ends 28 bytes after the first pixel: inside the count while ten pixels remain.
    for (; i + 10 <= count; i += 8, source += 24, target += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 12));
        const __m256i pixels = _mm256_shuffle_epi8(_mm256_set_m128i(high, low), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), _mm256_or_si256(pixels, fourth));
    }
    return i;
}

}  // namespace qf
