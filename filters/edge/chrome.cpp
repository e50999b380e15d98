// The chrome style: each pixel's gradient direction looked up in a 361-entry profile shaped by one of six
// chrome styles, sharpened by the gain and turned by the angle.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "filters/edge/edge_kernel_frame.h"
#include "filters/edge/near_angle.h"

namespace qf {

namespace {

constexpr double kPi = 3.141592653;

double ChromeStyleValue(int32_t style, double theta, int32_t gain, double g) {
    switch (style) {
        case 0:  // Phong
            return std::pow(std::cos(theta / 2), double(gain));
        case 1:  // sine
            return (std::sin((kPi / (2 / g) + theta) * g) + 1) * 0.5;
        case 2: {  // puddles
            double u = std::fabs(g * theta / kPi);
            u = std::fabs(1 - std::fabs(1 - u));
            u = std::fabs(1 - std::fabs(1 - u));
            const double v = 1 - u;
            return v < 0 ? 0 : v;
        }
        case 3: {  // bumps
            const double a = std::fabs(theta / kPi);
            return std::fabs(g * (a * a * a) - (g + 1) * (a * a) + 1);
        }
        case 4: {  // spike
            const double x = g * theta;
            const double tanh = (std::exp(x) - std::exp(-x)) / (std::exp(-x) + std::exp(x));
            return 1 - std::fabs(tanh);
        }
        default:  // raw
            return (theta / kPi + 1) * 0.5 * (double(gain) / 100);
    }
}

}  // namespace

void BuildChromeProfile(int32_t styleIndex, int32_t rotation, int32_t gain, uint8_t profile[kChromeProfileSize]) {
    // Values from a descriptor or a settings file can lie outside; the profile index must not.
    const int32_t style = std::clamp(styleIndex, 0, 5);
    const int32_t turn = std::clamp(rotation, 0, 359);
    const double g = double(gain) / 10;
    for (int32_t i = 0; i <= 360; ++i) {
        const double theta = (double(i) / 180 - 1) * kPi;
        const double v = ChromeStyleValue(style, theta, gain, g);
        const double scaled = std::trunc(v * 255);
        // Values of 256/255 and above wrap to their low byte, as the stored profile always has.
        const int64_t whole = std::isfinite(scaled) && std::fabs(scaled) < 9.0e18 ? int64_t(scaled) : 0;
        profile[(turn + i) % 361] = uint8_t(whole & 0xFF);
    }
}

namespace {

// The remove-noise sums X and Y of count neighbouring entries from p0 on: each the 3 x 3 sum of its
// neighbourhood from 0, row by row from the top and left to right, as ChromeAngle adds them; two entries side
// by side in the lanes of a vector.
void NeighbourhoodSums(const double* dx, const double* dy, int64_t p0, int64_t row, int32_t count, double* X,
                       double* Y) {
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        __m128d x = _mm_setzero_pd(), y = _mm_setzero_pd();
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k) {
                const int64_t q = p0 + i + j * row + k;
                x = _mm_add_pd(x, _mm_loadu_pd(dx + q));
                y = _mm_add_pd(y, _mm_loadu_pd(dy + q));
            }
        _mm_storeu_pd(X + i, x);
        _mm_storeu_pd(Y + i, y);
    }
    for (; i < count; ++i) {
        double x = 0.0, y = 0.0;
        for (int j = -1; j <= 1; ++j)
            for (int k = -1; k <= 1; ++k) {
                x += dx[p0 + i + j * row + k];
                y += dy[p0 + i + j * row + k];
            }
        X[i] = x;
        Y[i] = y;
    }
}

// ChromeIndex of a vector of angles, lane by lane as ChromeIndex works out each.
__m128i ChromeIndexPair(__m128d angle, int32_t s) {
    const __m128d k = _mm_add_pd(
        _mm_mul_pd(_mm_mul_pd(_mm_div_pd(angle, _mm_set1_pd(3.141592653)), _mm_set1_pd(180.0)), _mm_set1_pd(double(s))),
        _mm_set1_pd(double(s) * 180.0));
    const __m128d top = _mm_set1_pd(double(360 * s));
    const __m128d limited = _mm_and_pd(_mm_cmpgt_pd(k, _mm_setzero_pd()), _mm_min_pd(k, top));
    return _mm_cvttpd_epi32(limited);
}

}  // namespace

// The quick angle's margin ends looked up; where both ends give one index, so does the library's angle between
// them (the index rises with the angle). Otherwise the library's angle.
void ChromeIndices(const double* X, const double* Y, int32_t count, int32_t s, int32_t* index) {
    const __m128d margin = _mm_set1_pd(kNearAngleMargin);
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const __m128d y = _mm_loadu_pd(Y + i), x = _mm_loadu_pd(X + i);
        const __m128d near = NearAtan2<Sse2Lanes>(y, x);
        const __m128i low = ChromeIndexPair(_mm_sub_pd(near, margin), s);
        const __m128i high = ChromeIndexPair(_mm_add_pd(near, margin), s);
        const int32_t agree = _mm_movemask_pd(_mm_and_pd(NearAngleLanes<Sse2Lanes>(y, x),
                                                         _mm_castsi128_pd(_mm_shuffle_epi32(
                                                             _mm_cmpeq_epi32(low, high), _MM_SHUFFLE(1, 1, 0, 0)))));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(index + i), low);
        for (int l = 0; l < 2; ++l)
            if (!((agree >> l) & 1)) index[i + l] = ChromeIndex(std::atan2(Y[i + l], X[i + l]), s);
    }
    for (; i < count; ++i) index[i] = ChromeIndex(std::atan2(Y[i], X[i]), s);
}

void RenderChromeEdges(const EdgeTilePlan& plan) {
    const uint8_t* profile = plan.chromeProfile;
    const bool removeNoise = plan.removeNoise;
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int64_t row = plan.planeRow;
    const int32_t s = plan.depthFactor;
    const uint8_t eightBit = plan.eightBit ? 1 : 0;
    if (dx && dy) {
        edge_frame::RunSpanFrame(plan, [=](int32_t, int32_t, int64_t p0, const uint8_t*, int32_t, int32_t count,
                                           int32_t* v) {
            double X[edge_frame::kSpan], Y[edge_frame::kSpan];
            int32_t index[edge_frame::kSpan];
            const double* gx = dx + p0;
            const double* gy = dy + p0;
            if (removeNoise) {
                NeighbourhoodSums(dx, dy, p0, row, count, X, Y);
                for (int32_t i = 0; i < count; ++i) {
                    X[i] *= 0.125;
                    Y[i] *= 0.125;
                }
                gx = X;
                gy = Y;
            }
            ChromeIndices(gx, gy, count, s, index);
            for (int32_t i = 0; i < count; ++i) v[i] = SampleAngleProfile(profile, index[i], s, eightBit);
        });
        return;
    }
    edge_frame::RunKernelFrame(plan, [=](int32_t, int32_t, int64_t p, const uint8_t*) {
        const double angle = ChromeAngle(dx, dy, p, row, double(s), removeNoise);
        return SampleAngleProfile(profile, ChromeIndex(angle, s), s, eightBit);
    });
}

}  // namespace qf
