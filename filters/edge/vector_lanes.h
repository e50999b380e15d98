// The vector lanes the edge kernels are written over, on the baseline instruction set: two doubles or four
// floats a vector, which every x86-64 processor runs. A file built for a wider set brings its own lanes with
// the same members (vector_lanes_avx2.h). Internal linkage, so each file keeps its own copy.
#pragma once

#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace qf {

namespace {

// Each lane of a where the mask's lane is set, else of b.
inline __m128d SelectLanes(__m128d mask, __m128d a, __m128d b) {
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

// A comparison gives a mask, every bit of a lane set where it holds.
struct Sse2Lanes {
    using Vector = __m128d;
    static constexpr int32_t kCount = 2;
    static Vector Load(const double* p) { return _mm_loadu_pd(p); }
    static void Store(double* p, Vector v) { _mm_storeu_pd(p, v); }
    static Vector Broadcast(double v) { return _mm_set1_pd(v); }
    static Vector Add(Vector a, Vector b) { return _mm_add_pd(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm_sub_pd(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm_mul_pd(a, b); }
    static Vector Div(Vector a, Vector b) { return _mm_div_pd(a, b); }
    static Vector Sqrt(Vector a) { return _mm_sqrt_pd(a); }
    // Four 32-bit integers as doubles, each multiplied by scale.
    static void StoreFourScaled(double* p, __m128i v, Vector scale) {
        _mm_storeu_pd(p, _mm_mul_pd(_mm_cvtepi32_pd(v), scale));
        _mm_storeu_pd(p + 2, _mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)), scale));
    }
    static void StoreFour(double* p, __m128i v) {
        _mm_storeu_pd(p, _mm_cvtepi32_pd(v));
        _mm_storeu_pd(p + 2, _mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)));
    }
    // p[q[0]], p[q[1]].
    static Vector Gather(const double* p, const int64_t* q) { return _mm_set_pd(p[q[1]], p[q[0]]); }
    static Vector Zero() { return _mm_setzero_pd(); }
    static Vector Min(Vector a, Vector b) { return _mm_min_pd(a, b); }
    static Vector Max(Vector a, Vector b) { return _mm_max_pd(a, b); }
    static Vector And(Vector a, Vector b) { return _mm_and_pd(a, b); }
    static Vector AndNot(Vector a, Vector b) { return _mm_andnot_pd(a, b); }  // ~a & b
    static Vector Or(Vector a, Vector b) { return _mm_or_pd(a, b); }
    static Vector Xor(Vector a, Vector b) { return _mm_xor_pd(a, b); }
    static Vector Less(Vector a, Vector b) { return _mm_cmplt_pd(a, b); }
    static Vector Greater(Vector a, Vector b) { return _mm_cmpgt_pd(a, b); }
    static Vector NotGreater(Vector a, Vector b) { return _mm_cmpngt_pd(a, b); }
    static Vector GreaterOrEqual(Vector a, Vector b) { return _mm_cmpge_pd(a, b); }
    static Vector Equal(Vector a, Vector b) { return _mm_cmpeq_pd(a, b); }
    // Each lane of a where the mask's lane is set, else of b.
    static Vector Select(Vector mask, Vector a, Vector b) { return SelectLanes(mask, a, b); }
    // Bit l set where lane l of the mask is.
    static int32_t Bits(Vector mask) { return _mm_movemask_pd(mask); }
    // Each lane truncated through a 32-bit integer (0x80000000 where it does not fit), back as a double.
    static Vector TruncateThroughInt32(Vector v) { return _mm_cvtepi32_pd(_mm_cvttpd_epi32(v)); }
    // Where the lanes of a and b round to equal floats.
    static Vector SameFloat(Vector a, Vector b) {
        const __m128 same = _mm_cmpeq_ps(_mm_cvtpd_ps(a), _mm_cvtpd_ps(b));
        return _mm_castps_pd(_mm_unpacklo_ps(same, same));
    }
    // The lanes rounded to floats, into p[0..kCount).
    static void StoreFloats(float* p, Vector v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    }
    // Each lane rounded to the nearest float and back.
    static Vector RoundToFloat(Vector v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }
    // The lanes truncated to 32-bit integers (0x80000000 where they do not fit), into p[0..kCount).
    static void StoreTruncated(int32_t* p, Vector v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_cvttpd_epi32(v));
    }
};

// Float lanes, twice as many as the double lanes beside them (Doubles), with 32-bit integer lanes of the same
// count.
struct Sse2Floats {
    using Vector = __m128;
    using Integers = __m128i;
    using Doubles = Sse2Lanes;
    static constexpr int32_t kCount = 4;
    static Vector Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, Vector v) { _mm_storeu_ps(p, v); }
    static Vector Broadcast(float v) { return _mm_set1_ps(v); }
    static Vector Zero() { return _mm_setzero_ps(); }
    static Vector Add(Vector a, Vector b) { return _mm_add_ps(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm_sub_ps(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm_mul_ps(a, b); }
    static Vector Div(Vector a, Vector b) { return _mm_div_ps(a, b); }
    static Vector Sqrt(Vector a) { return _mm_sqrt_ps(a); }
    // b where either is no number, as the instruction has it.
    static Vector Max(Vector a, Vector b) { return _mm_max_ps(a, b); }
    static Vector And(Vector a, Vector b) { return _mm_and_ps(a, b); }
    static Vector AndNot(Vector a, Vector b) { return _mm_andnot_ps(a, b); }  // ~a & b
    static Vector Or(Vector a, Vector b) { return _mm_or_ps(a, b); }
    static Vector Xor(Vector a, Vector b) { return _mm_xor_ps(a, b); }
    static Vector Less(Vector a, Vector b) { return _mm_cmplt_ps(a, b); }
    static Vector Greater(Vector a, Vector b) { return _mm_cmpgt_ps(a, b); }
    static Vector NotGreater(Vector a, Vector b) { return _mm_cmple_ps(a, b); }  // ordered: false for a NaN
    static Vector GreaterOrEqual(Vector a, Vector b) { return _mm_cmpge_ps(a, b); }
    static Vector Select(Vector mask, Vector a, Vector b) {
        return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
    }
    static int32_t Bits(Vector mask) { return _mm_movemask_ps(mask); }
    // The low and the high half of the lanes as doubles, and doubles rounded back into floats.
    static Doubles::Vector Low(Vector v) { return _mm_cvtps_pd(v); }
    static Doubles::Vector High(Vector v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); }
    static Vector FromHalves(Doubles::Vector low, Doubles::Vector high) {
        return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    }
    // float(1.0 - double(v)) of each lane.
    static Vector OneLessInDouble(Vector v) {
        const __m128d one = _mm_set1_pd(1.0);
        return FromHalves(_mm_sub_pd(one, Low(v)), _mm_sub_pd(one, High(v)));
    }
    // first, first + 1, ... as floats.
    static Vector Ramp(int32_t first) {
        return _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3)));
    }
    // Integer lanes.
    static Integers LoadIntegers(const int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void StoreIntegers(int32_t* p, Integers v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static Integers BroadcastInteger(int32_t v) { return _mm_set1_epi32(v); }
    static Vector FromIntegers(Integers v) { return _mm_cvtepi32_ps(v); }
    // Truncated to 32-bit integers (0x80000000 where they do not fit).
    static Integers Truncate(Vector v) { return _mm_cvttps_epi32(v); }
    // Where the integer lanes are above 0, as a float mask.
    static Vector Positive(Integers v) { return _mm_castsi128_ps(_mm_cmpgt_epi32(v, _mm_setzero_si128())); }
    static Integers IntegerGreater(Integers a, Integers b) { return _mm_cmpgt_epi32(a, b); }
    static Integers IntegerEqual(Integers a, Integers b) { return _mm_cmpeq_epi32(a, b); }
    // kCount bytes, each widened to an integer lane without its sign.
    static Integers LoadBytes(const int8_t* p) {
        int32_t four;
        std::memcpy(&four, p, 4);
        const __m128i zero = _mm_setzero_si128();
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
    }
    static Integers IntegerSub(Integers a, Integers b) { return _mm_sub_epi32(a, b); }
    static Integers IntegerSelect(Integers mask, Integers a, Integers b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // |v| with the wrap of the processor's negation: 0x80000000 stays.
    static Integers IntegerAbsolute(Integers v) {
        const __m128i sign = _mm_srai_epi32(v, 31);
        return _mm_sub_epi32(_mm_xor_si128(v, sign), sign);
    }
    // The bits of each float lane as an integer, and back.
    static Integers BitsOf(Vector v) { return _mm_castps_si128(v); }
    static Vector FromBits(Integers v) { return _mm_castsi128_ps(v); }
    static Integers ShiftRight(Integers v, int32_t n) { return _mm_srli_epi32(v, n); }
    static Integers IntegerAnd(Integers a, Integers b) { return _mm_and_si128(a, b); }
    static Integers IntegerOr(Integers a, Integers b) { return _mm_or_si128(a, b); }
    static Integers IntegerAdd(Integers a, Integers b) { return _mm_add_epi32(a, b); }
    // The low and the high half of the integer lanes as doubles.
    static Doubles::Vector LowIntegers(Integers v) { return _mm_cvtepi32_pd(v); }
    static Doubles::Vector HighIntegers(Integers v) { return _mm_cvtepi32_pd(_mm_unpackhi_epi64(v, v)); }
    // Two vectors of doubles truncated into one of integers.
    static Integers TruncateHalves(Doubles::Vector low, Doubles::Vector high) {
        return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
    }
};

}  // namespace

}  // namespace qf
