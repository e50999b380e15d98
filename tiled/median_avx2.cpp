// The median of radius 1 on AVX2, 32 pixels a vector; reached only through the radius-1 row on a processor
// that has it.
#include <immintrin.h>

#include "tiled/median_lanes.h"

namespace qf {

namespace {

struct Avx2Bytes {
    using Vector = __m256i;
    static constexpr int32_t kCount = 32;
    static Vector Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static Vector Min(Vector a, Vector b) { return _mm256_min_epu8(a, b); }
    static Vector Max(Vector a, Vector b) { return _mm256_max_epu8(a, b); }
    static Vector Equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm256_sub_epi8(a, b); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_epi8(a, b); }
    static Vector AndNot(Vector a, Vector b) { return _mm256_andnot_si256(a, b); }
    static Vector Broadcast(uint8_t v) { return _mm256_set1_epi8(char(v)); }
    static Vector Lookup(const uint8_t* table, Vector index) {
        return _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(table))),
                                   index);
    }
    // The unpacks work within each 128-bit half; the halves are put back in order before the stores.
    static void StoreWords(uint16_t* out, Vector low, Vector high) {
        const Vector a = _mm256_unpacklo_epi8(low, high), b = _mm256_unpackhi_epi8(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_permute2x128_si256(a, b, 0x31));
    }
};

}  // namespace

void PlusMedianRunAvx2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t count, uint16_t* out) {
    PlusMedianRunOn<Avx2Bytes>(up, mid, down, count, out);
}

}  // namespace qf
