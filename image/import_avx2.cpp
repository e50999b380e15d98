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

int32_t NarrowPackedRgbAvx2(const uint32_t* words, int32_t count, uint8_t* target) {
    // Each 128-bit half takes four words: the three high bytes of each, highest first, into twelve bytes.
    const __m256i gather = _mm256_setr_epi8(3, 2, 1, 7, 6, 5, 11, 10, 9, 15, 14, 13, -1, -1, -1, -1,
                                            3, 2, 1, 7, 6, 5, 11, 10, 9, 15, 14, 13, -1, -1, -1, -1);
    int32_t i = 0;
    // The second half's store ends 28 bytes after the first pixel: inside the count while ten pixels remain.
    for (; i + 10 <= count; i += 8, words += 8, target += 24) {
        const __m256i pixels =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words)), gather);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm256_castsi256_si128(pixels));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 12), _mm256_extracti128_si256(pixels, 1));
    }
    return i;
}

}  // namespace qf
