// The median of radius 1 written once over a set of vector lanes: median.cpp builds it with SSE2, which
// every x86-64 processor has, and median_avx2.cpp with AVX2. Everything here has internal linkage, so each
// file keeps its own copy compiled for its own instruction set and no AVX2 code can be reached from the
// baseline. Both builds give the same bits.
#pragma once

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include <cstdint>

namespace qf {

// The radius-1 medians of count pixels into out: pixel i's window is up[i + 1], mid[i .. i + 2] and
// down[i + 1], bins of one byte. The AVX2 form only where platform::ProcessorHasAvx2().
void PlusMedianRunSse2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t count, uint16_t* out);
void PlusMedianRunAvx2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t count, uint16_t* out);

namespace {

// 128 (5 - 2 below) / m of the window's five bins, indexed by 6 below + m: below is 1 when the smallest bin
// lies under the second, m counts the bins equal to the second.
struct PlusWithinTable {
    uint16_t within[16];
    constexpr PlusWithinTable() : within() {
        for (int32_t below = 0; below < 2; ++below)
            for (int32_t m = 1; m <= 5; ++m) within[6 * below + m] = uint16_t(128 * (5 - 2 * below) / m);
    }
};
constexpr PlusWithinTable kPlusWithin;

struct PlusBytes {
    alignas(16) uint8_t low[16];
    alignas(16) uint8_t high[16];
    constexpr PlusBytes() : low(), high() {
        for (int32_t i = 0; i < 16; ++i) {
            low[i] = uint8_t(kPlusWithin.within[i] & 255);
            high[i] = uint8_t(kPlusWithin.within[i] >> 8);
        }
    }
};
constexpr PlusBytes kPlusBytes;

inline void SortPair(uint8_t& a, uint8_t& b) {
    const uint8_t low = a < b ? a : b;
    b = a < b ? b : a;
    a = low;
}

// One pixel: 256 b + 128 (5 - 2 below) / m with b the second of the five sorted bins.
inline uint16_t PlusMedian(uint8_t v0, uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4) {
    SortPair(v0, v1);
    SortPair(v3, v4);
    SortPair(v2, v4);
    SortPair(v2, v3);
    SortPair(v0, v3);
    SortPair(v0, v2);
    SortPair(v1, v4);
    SortPair(v1, v3);
    SortPair(v1, v2);
    const int32_t place = 6 * (v0 < v1) + (v0 == v1) + 1 + (v2 == v1) + (v3 == v1) + (v4 == v1);
    return uint16_t(256 * v1 + kPlusWithin.within[place]);
}

// Sixteen bytes a vector.
struct Sse2Bytes {
    using Vector = __m128i;
    static constexpr int32_t kCount = 16;
    static Vector Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Vector Min(Vector a, Vector b) { return _mm_min_epu8(a, b); }
    static Vector Max(Vector a, Vector b) { return _mm_max_epu8(a, b); }
    static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm_sub_epi8(a, b); }
    static Vector Add(Vector a, Vector b) { return _mm_add_epi8(a, b); }
    static Vector AndNot(Vector a, Vector b) { return _mm_andnot_si128(a, b); }
    static Vector Broadcast(uint8_t v) { return _mm_set1_epi8(char(v)); }
    // table[index] for indices 0..15.
    static Vector Lookup(const uint8_t* table, Vector index) {
#if defined(__SSSE3__)
        return _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(table)), index);
#else
        Vector r = _mm_setzero_si128();
        for (int32_t k = 2; k < 12; ++k)
            if (k != 6)
                r = _mm_or_si128(r, _mm_and_si128(_mm_cmpeq_epi8(index, Broadcast(uint8_t(k))), Broadcast(table[k])));
        return r;
#endif
    }
    // out[i] = high[i] << 8 | low[i].
    static void StoreWords(uint16_t* out, Vector low, Vector high) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(low, high));
    }
};

// The radius-1 medians of Lanes::kCount pixels from i on.
template <typename Lanes>
inline void PlusMedianLanes(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t i, uint16_t* out) {
    using V = typename Lanes::Vector;
    V v0 = Lanes::Load(up + i + 1), v1 = Lanes::Load(mid + i), v2 = Lanes::Load(mid + i + 1);
    V v3 = Lanes::Load(mid + i + 2), v4 = Lanes::Load(down + i + 1);
    const auto sort = [](V& a, V& b) {
        const V low = Lanes::Min(a, b);
        b = Lanes::Max(a, b);
        a = low;
    };
    sort(v0, v1);
    sort(v3, v4);
    sort(v2, v4);
    sort(v2, v3);
    sort(v0, v3);
    sort(v0, v2);
    sort(v1, v4);
    sort(v1, v3);
    sort(v1, v2);
    // Equal lanes are all ones, so subtracting each adds one to m.
    const V first = Lanes::Equal(v0, v1);
    V place = Lanes::Sub(Lanes::Broadcast(1), first);
    place = Lanes::Sub(place, Lanes::Equal(v2, v1));
    place = Lanes::Sub(place, Lanes::Equal(v3, v1));
    place = Lanes::Sub(place, Lanes::Equal(v4, v1));
    place = Lanes::Add(place, Lanes::AndNot(first, Lanes::Broadcast(6)));
    // The within part reaches 256 only when the second bin is below 255, so its high byte never carries.
    const V low = Lanes::Lookup(kPlusBytes.low, place);
    const V high = Lanes::Add(v1, Lanes::Lookup(kPlusBytes.high, place));
    Lanes::StoreWords(out + i, low, high);
}

template <typename Lanes>
inline void PlusMedianRunOn(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t count,
                            uint16_t* out) {
    int32_t i = 0;
    for (; i + Lanes::kCount <= count; i += Lanes::kCount) PlusMedianLanes<Lanes>(up, mid, down, i, out);
    // The last pixels again with the vector before them, when the run holds one.
    if (i < count && count >= Lanes::kCount) return PlusMedianLanes<Lanes>(up, mid, down, count - Lanes::kCount, out);
    for (; i < count; ++i) out[i] = PlusMedian(up[i + 1], mid[i], mid[i + 1], mid[i + 2], down[i + 1]);
}

}  // namespace

}  // namespace qf
