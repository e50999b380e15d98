// The vector lanes of vector_lanes.h on AVX2: four doubles a vector, with the same members. Included only by
// files built with -mavx2 (named *_avx2.cpp), reached only on a processor that has it.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace qf {

namespace {

// Four doubles a vector. Each member wraps one or two AVX intrinsics and keeps no state.
struct Avx2Lanes {
    using Vector = __m256d;
    static constexpr int32_t kCount = 4;
    // Unaligned load and store of p[0] .. p[3]: p needs no 32-byte alignment.
    static Vector Load(const double* p) { return _mm256_loadu_pd(p); }
    static void Store(double* p, Vector v) { _mm256_storeu_pd(p, v); }
    static Vector Broadcast(double v) { return _mm256_set1_pd(v); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_pd(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm256_sub_pd(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm256_mul_pd(a, b); }
    static Vector Div(Vector a, Vector b) { return _mm256_div_pd(a, b); }
    static Vector Sqrt(Vector a) { return _mm256_sqrt_pd(a); }
    // Four 32-bit integers as doubles, each multiplied by scale.
    static void StoreFourScaled(double* p, __m128i v, Vector scale) {
        // Each int32 converts to double exactly, so the multiply is the only rounding.
        _mm256_storeu_pd(p, _mm256_mul_pd(_mm256_cvtepi32_pd(v), scale));
    }
    static void StoreFour(double* p, __m128i v) { _mm256_storeu_pd(p, _mm256_cvtepi32_pd(v)); }
    // _mm256_set_pd takes the highest lane first, so the reversed arguments put p[q[0]] in lane 0.
    // These are four scalar reads with no bounds check.
    static Vector Gather(const double* p, const int64_t* q) {
        return _mm256_set_pd(p[q[3]], p[q[2]], p[q[1]], p[q[0]]);
    }
    static Vector Zero() { return _mm256_setzero_pd(); }
    static Vector Min(Vector a, Vector b) { return _mm256_min_pd(a, b); }
    static Vector Max(Vector a, Vector b) { return _mm256_max_pd(a, b); }
    static Vector And(Vector a, Vector b) { return _mm256_and_pd(a, b); }
    // Negates its first argument: the result is (~a) & b.
    static Vector AndNot(Vector a, Vector b) { return _mm256_andnot_pd(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm256_or_pd(a, b); }
    static Vector Xor(Vector a, Vector b) { return _mm256_xor_pd(a, b); }
    // The predicates of the SSE2 comparisons: ordered where SSE2's are, unordered for the negated one.
    static Vector Less(Vector a, Vector b) { return _mm256_cmp_pd(a, b, _CMP_LT_OS); }
    static Vector Greater(Vector a, Vector b) { return _mm256_cmp_pd(a, b, _CMP_GT_OS); }
    // Example: a NaN, b 1 gives an all-ones lane here, where Greater gives zero.
    static Vector NotGreater(Vector a, Vector b) { return _mm256_cmp_pd(a, b, _CMP_NGT_US); }
    static Vector GreaterOrEqual(Vector a, Vector b) { return _mm256_cmp_pd(a, b, _CMP_GE_OS); }
    // Ordered and quiet: a NaN lane is never equal and raises no exception.
    static Vector Equal(Vector a, Vector b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    // Takes a where the top bit of a mask lane is set, else b. Compare masks are all ones or all
    // zeros, so each lane is taken whole.
    static Vector Select(Vector mask, Vector a, Vector b) { return _mm256_blendv_pd(b, a, mask); }
    // Bit i is the sign bit of lane i, so four true lanes give 15.
    static int32_t Bits(Vector mask) { return _mm256_movemask_pd(mask); }
    // Truncates toward zero: -2.7 gives -2.0 and 3.9 gives 3.0. NaN and values beyond int32 become
    // -2147483648.
    static Vector TruncateThroughInt32(Vector v) { return _mm256_cvtepi32_pd(_mm256_cvttpd_epi32(v)); }
    static Vector SameFloat(Vector a, Vector b) {
        // Both sides are rounded to float under the current rounding mode; NaN lanes compare
        // false.
        const __m128 same = _mm_cmpeq_ps(_mm256_cvtpd_ps(a), _mm256_cvtpd_ps(b));
        // The four 32-bit results are sign-extended to 64 bits, so each double lane is all ones or
        // all zeros, ready for Select and Bits.
        return _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_castps_si128(same)));
    }
    // Writes p[0] .. p[3] as floats, each rounded once from its double.
    static void StoreFloats(float* p, Vector v) { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    // The nearest float, widened back; values a float holds come back unchanged.
    static Vector RoundToFloat(Vector v) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(v)); }
    static void StoreTruncated(int32_t* p, Vector v) {
        // Truncates toward zero; out-of-range and NaN lanes store -2147483648.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_cvttpd_epi32(v));
    }
};

// Eight floats a vector. Doubles names the four-double lanes that Low, High and FromHalves move
// between.
struct Avx2Floats {
    using Vector = __m256;
    using Integers = __m256i;
    using Doubles = Avx2Lanes;
    static constexpr int32_t kCount = 8;
    static Vector Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, Vector v) { _mm256_storeu_ps(p, v); }
    static Vector Broadcast(float v) { return _mm256_set1_ps(v); }
    static Vector Zero() { return _mm256_setzero_ps(); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_ps(a, b); }
    static Vector Sub(Vector a, Vector b) { return _mm256_sub_ps(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm256_mul_ps(a, b); }
    static Vector Div(Vector a, Vector b) { return _mm256_div_ps(a, b); }
    static Vector Sqrt(Vector a) { return _mm256_sqrt_ps(a); }
    static Vector Max(Vector a, Vector b) { return _mm256_max_ps(a, b); }
    static Vector And(Vector a, Vector b) { return _mm256_and_ps(a, b); }
    static Vector AndNot(Vector a, Vector b) { return _mm256_andnot_ps(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm256_or_ps(a, b); }
    static Vector Xor(Vector a, Vector b) { return _mm256_xor_ps(a, b); }
    static Vector Less(Vector a, Vector b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static Vector Greater(Vector a, Vector b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    // Ordered, unlike Avx2Lanes::NotGreater: a NaN lane gives zero here.
    static Vector NotGreater(Vector a, Vector b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
    static Vector GreaterOrEqual(Vector a, Vector b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
    static Vector Select(Vector mask, Vector a, Vector b) { return _mm256_blendv_ps(b, a, mask); }
    static int32_t Bits(Vector mask) { return _mm256_movemask_ps(mask); }
    // Lanes 0 .. 3 widened to doubles, exactly; High does the same for lanes 4 .. 7.
    static Doubles::Vector Low(Vector v) { return _mm256_cvtps_pd(_mm256_castps256_ps128(v)); }
    static Doubles::Vector High(Vector v) { return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1)); }
    static Vector FromHalves(Doubles::Vector low, Doubles::Vector high) {
        // Each half is rounded to float; low fills lanes 0 .. 3 and high fills lanes 4 .. 7.
        return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(low)), _mm256_cvtpd_ps(high), 1);
    }
    static Vector OneLessInDouble(Vector v) {
        const __m256d one = _mm256_set1_pd(1.0);
        // Both halves are widened, subtracted from 1 in double, and narrowed back to float.
        return FromHalves(_mm256_sub_pd(one, Low(v)), _mm256_sub_pd(one, High(v)));
    }
    // Lane i holds float(first + i), so first 10 gives 10 .. 17. Conversion is exact up to 2^24.
    static Vector Ramp(int32_t first) {
        return _mm256_cvtepi32_ps(
            _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }
    static Integers LoadIntegers(const int32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void StoreIntegers(int32_t* p, Integers v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static Integers BroadcastInteger(int32_t v) { return _mm256_set1_epi32(v); }
    static Vector FromIntegers(Integers v) { return _mm256_cvtepi32_ps(v); }
    // Toward zero; NaN and out-of-range lanes give -2147483648.
    static Integers Truncate(Vector v) { return _mm256_cvttps_epi32(v); }
    // Lanes holding a positive signed integer become an all-ones mask; 0 and negative lanes become
    // zero.
    static Vector Positive(Integers v) {
        return _mm256_castsi256_ps(_mm256_cmpgt_epi32(v, _mm256_setzero_si256()));
    }
    // A signed comparison.
    static Integers IntegerGreater(Integers a, Integers b) { return _mm256_cmpgt_epi32(a, b); }
    static Integers IntegerEqual(Integers a, Integers b) { return _mm256_cmpeq_epi32(a, b); }
    // Reads eight bytes and zero-extends each one: a byte of -1 becomes 255.
    static Integers LoadBytes(const int8_t* p) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static Integers IntegerSub(Integers a, Integers b) { return _mm256_sub_epi32(a, b); }
    // Chooses byte by byte on each byte's top bit, which matches a whole-lane choice for compare
    // masks.
    static Integers IntegerSelect(Integers mask, Integers a, Integers b) { return _mm256_blendv_epi8(b, a, mask); }
    // -2147483648 has no positive counterpart and stays as it is.
    static Integers IntegerAbsolute(Integers v) { return _mm256_abs_epi32(v); }
    // A reinterpretation of the bits, with no conversion.
    static Integers BitsOf(Vector v) { return _mm256_castps_si256(v); }
    static Vector FromBits(Integers v) { return _mm256_castsi256_ps(v); }
    // A logical shift that brings in zeros; n of 32 or more gives zero.
    static Integers ShiftRight(Integers v, int32_t n) { return _mm256_srli_epi32(v, n); }
    static Integers IntegerAnd(Integers a, Integers b) { return _mm256_and_si256(a, b); }
    static Integers IntegerOr(Integers a, Integers b) { return _mm256_or_si256(a, b); }
    static Integers IntegerAdd(Integers a, Integers b) { return _mm256_add_epi32(a, b); }
    static Doubles::Vector LowIntegers(Integers v) { return _mm256_cvtepi32_pd(_mm256_castsi256_si128(v)); }
    static Doubles::Vector HighIntegers(Integers v) { return _mm256_cvtepi32_pd(_mm256_extracti128_si256(v, 1)); }
    // Each half is truncated toward zero into lanes 0 .. 3 and 4 .. 7.
    static Integers TruncateHalves(Doubles::Vector low, Doubles::Vector high) {
        return _mm256_insertf128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(low)), _mm256_cvttpd_epi32(high), 1);
    }
};

}  // namespace

}  // namespace qf
