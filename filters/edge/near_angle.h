// A quick atan2 for the angle kernels, on the two lanes of a vector. It lands within a few units in the last
// place of the library's atan2, far inside kNearAngleMargin; a kernel works out what it needs from the
// angle at both ends of that margin, and where the two ends agree (what it needs rises or falls with the
// angle only) the library's own angle gives the same, so the library is called only for the lanes where
// they part.
#pragma once

#include <emmintrin.h>

namespace qf {

// Each lane of a where the mask's lane is set, else of b.
inline __m128d SelectLanes(__m128d mask, __m128d a, __m128d b) {
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}

// Far wider than the distance between this atan2 and any library's: about 225 units in the last place at pi.
constexpr double kNearAngleMargin = 1e-13;

// Lanes this atan2 serves: x and y below 1e300 in size and one of them above 1e-290, so no zero over zero,
// infinity or NaN, and the larger size stays clear of the subnormal numbers, where its products round coarsely.
inline __m128d NearAngleLanes(__m128d y, __m128d x) {
    const __m128d signBit = _mm_set1_pd(-0.0), top = _mm_set1_pd(1.0e300), bottom = _mm_set1_pd(1.0e-290);
    const __m128d ax = _mm_andnot_pd(signBit, x), ay = _mm_andnot_pd(signBit, y);
    const __m128d finite = _mm_and_pd(_mm_cmplt_pd(ax, top), _mm_cmplt_pd(ay, top));
    return _mm_and_pd(finite, _mm_or_pd(_mm_cmpgt_pd(ax, bottom), _mm_cmpgt_pd(ay, bottom)));
}

// atan2(y, x) of each lane NearAngleLanes serves: atan of min / max over [0, pi/4], above 0.66 as
// atan((min - max) / (min + max)) + pi/4, by a rational function of the square; then mirrored about pi/4,
// into the left half-plane and onto the sign of y.
inline __m128d NearAtan2(__m128d y, __m128d x) {
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d ax = _mm_andnot_pd(signBit, x), ay = _mm_andnot_pd(signBit, y);
    const __m128d big = _mm_max_pd(ax, ay), small = _mm_min_pd(ax, ay);
    const __m128d reduce = _mm_cmpgt_pd(small, _mm_mul_pd(big, _mm_set1_pd(0.66)));
    const __m128d numerator = SelectLanes(reduce, _mm_sub_pd(small, big), small);
    const __m128d u = _mm_div_pd(numerator, SelectLanes(reduce, _mm_add_pd(small, big), big));
    const __m128d z = _mm_mul_pd(u, u);
    __m128d p = _mm_set1_pd(-8.750608600031904122785e-1);
    p = _mm_add_pd(_mm_mul_pd(p, z), _mm_set1_pd(-1.615753718733365076637e1));
    p = _mm_add_pd(_mm_mul_pd(p, z), _mm_set1_pd(-7.500855792314704667340e1));
    p = _mm_add_pd(_mm_mul_pd(p, z), _mm_set1_pd(-1.228866684490136173410e2));
    p = _mm_add_pd(_mm_mul_pd(p, z), _mm_set1_pd(-6.485021904942025371773e1));
    __m128d q = _mm_add_pd(z, _mm_set1_pd(2.485846490142306297962e1));
    q = _mm_add_pd(_mm_mul_pd(q, z), _mm_set1_pd(1.650270098316988542046e2));
    q = _mm_add_pd(_mm_mul_pd(q, z), _mm_set1_pd(4.328810604912902668951e2));
    q = _mm_add_pd(_mm_mul_pd(q, z), _mm_set1_pd(4.853903996359136964868e2));
    q = _mm_add_pd(_mm_mul_pd(q, z), _mm_set1_pd(1.945506571482613964425e2));
    __m128d r = _mm_add_pd(_mm_mul_pd(u, _mm_div_pd(_mm_mul_pd(z, p), q)), u);
    r = _mm_add_pd(r, _mm_and_pd(reduce, _mm_set1_pd(0.78539816339744830962)));
    r = SelectLanes(_mm_cmpgt_pd(ay, ax), _mm_sub_pd(_mm_set1_pd(1.57079632679489661923), r), r);
    r = SelectLanes(_mm_cmplt_pd(x, _mm_setzero_pd()), _mm_sub_pd(_mm_set1_pd(3.14159265358979323846), r), r);
    return _mm_or_pd(r, _mm_and_pd(signBit, y));
}

}  // namespace qf
