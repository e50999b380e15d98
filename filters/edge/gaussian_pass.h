// The separable derivative pass and the magnitude rows the kernels read, written once over a set of vector
// lanes: gaussian.cpp builds them with SSE2, which every x86-64 processor has, and gaussian_avx2.cpp with
// AVX2. Everything here has internal linkage and calls no out-of-line library template, so each file keeps
// its own copy compiled for its own instruction set and no AVX2 code can be reached from the baseline. The
// lanes hold doubles and every entry is computed with the same multiplications and additions in the same
// order as one lane would, without fused multiply-adds, so both builds give the same bits.
#pragma once

#include <emmintrin.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "filters/edge/gaussian.h"
#include "image/image_buffer.h"

namespace qf {

namespace {

// One tile channel, or the luminance, in the tile's own units; float tiles are read on the 16-bit scale, so
// every kernel works in the units it knows.
template <typename Sample>
double Luminance(const Sample* p) {
    return double(int32_t(299 * p[0] + 587 * p[1] + 114 * p[2])) * 0.001;
}
template <>
double Luminance<float>(const float* p) {
    return (299.0 * p[0] + 587.0 * p[1] + 114.0 * p[2]) * 32.768;
}
template <typename Sample>
double ChannelValue(Sample v) { return double(v); }
template <>
double ChannelValue<float>(float v) { return double(v) * 32768.0; }

template <typename Sample>
struct SampleReader {
    const Sample* pixels;
    int64_t rowValues;  // values per tile row
    int32_t stride;     // values per pixel
    int32_t channel;    // -1 for the luminance
};

// Four pixels of four bytes: the luminance sums 299 c0 + 587 c1 + 114 c2, or the chosen channel, as 32-bit
// integers (the products of bytes and weights fit 16 bits a factor, their sums 32 bits).
inline __m128i LuminanceSums(const uint8_t* p) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_setzero_si128();
    const __m128i weights = _mm_setr_epi16(299, 587, 114, 0, 299, 587, 114, 0);
    // Per pixel: 299 c0 + 587 c1 and 114 c2.
    const __m128 low = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(pixels, zero), weights));
    const __m128 high = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(pixels, zero), weights));
    const __m128i first = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i second = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(first, second);
}
// Four pixels of four 16-bit values: the sums of the values times four weights (one pixel's channels in one
// pair of 32-bit lanes), as 32-bit integers. The multiply-add takes signed values, so each value goes in less
// 32768 and `offset` (32768 times the weights' sum) puts the sum back.
inline __m128i WeightedSums(const uint16_t* p, __m128i weights, __m128i offset) {
    const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
    const __m128i first = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), flip);
    const __m128i second = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), flip);
    const __m128 low = _mm_castsi128_ps(_mm_madd_epi16(first, weights));
    const __m128 high = _mm_castsi128_ps(_mm_madd_epi16(second, weights));
    const __m128i even = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i odd = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    return _mm_add_epi32(_mm_add_epi32(even, odd), offset);
}

inline __m128i ChannelBytes(const uint8_t* p, __m128i shift) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_and_si128(_mm_srl_epi32(pixels, shift), _mm_set1_epi32(0xFF));
}

// count samples of tile row y from column x on.
template <typename Lanes, typename Sample>
void ReadSamples(const SampleReader<Sample>& s, int64_t x, int64_t y, int32_t count, double* __restrict out) {
    const Sample* p = s.pixels + y * s.rowValues + x * s.stride;
    const int32_t stride = s.stride;
    int32_t i = 0;
    if constexpr (std::is_same_v<Sample, uint8_t>) {
        // Four-byte pixels four at a time: exact integer sums, converted and scaled as one lane would.
        if (stride == 4) {
            if (s.channel < 0) {
                const typename Lanes::Vector scale = Lanes::Broadcast(0.001);
                for (; i + 4 <= count; i += 4, p += 16) Lanes::StoreFourScaled(out + i, LuminanceSums(p), scale);
            } else {
                const __m128i shift = _mm_cvtsi32_si128(8 * s.channel);
                for (; i + 4 <= count; i += 4, p += 16) Lanes::StoreFour(out + i, ChannelBytes(p, shift));
            }
        }
    }
    if constexpr (std::is_same_v<Sample, uint16_t>) {
        if (stride == 4) {
            // The luminance weights, or 1 for the chosen channel alone.
            const bool mix = s.channel < 0;
            const int16_t w[4] = {int16_t(mix ? 299 : s.channel == 0), int16_t(mix ? 587 : s.channel == 1),
                                  int16_t(mix ? 114 : s.channel == 2), 0};
            const __m128i weights = _mm_setr_epi16(w[0], w[1], w[2], w[3], w[0], w[1], w[2], w[3]);
            const __m128i offset = _mm_set1_epi32(32768 * (w[0] + w[1] + w[2]));
            const typename Lanes::Vector scale = Lanes::Broadcast(0.001);
            if (s.channel < 0) {
                for (; i + 4 <= count; i += 4, p += 16)
                    Lanes::StoreFourScaled(out + i, WeightedSums(p, weights, offset), scale);
            } else {
                for (; i + 4 <= count; i += 4, p += 16) Lanes::StoreFour(out + i, WeightedSums(p, weights, offset));
            }
        }
    }
    if (s.channel < 0) {
        for (; i < count; ++i, p += stride) out[i] = Luminance(p);
    } else {
        p += s.channel;
        for (; i < count; ++i, p += stride) out[i] = ChannelValue(*p);
    }
}

// The smoothing walks the tile in strips of columns and keeps, for the strip, a ring of sample rows that
// covers every row the current plane row reaches, each row as wide as the strip plus the reach on both
// sides. A sample (the luminance above all) is then computed once per strip instead of once per tap. The
// ring has a fixed size (about 30 KB of stack), whatever the tile side and sigma, so the pass takes no
// memory of its own from the host.
constexpr int32_t kMaxReach = kMaxGaussianTaps - 2;
constexpr int32_t kStripColumns = 64;
constexpr int32_t kRingRows = 2 * kMaxReach + 1;
constexpr int32_t kRingColumns = kStripColumns + 2 * kMaxReach;

// One plane row of both smoothings over `width` columns. rows[reach + k] is the sample row k rows below the
// plane row (k from -reach to reach), each pointing at the strip's first column. Every entry is a running
// double that starts from its first term and adds the later terms in increasing k.
template <typename Lanes>
void SmoothRow(const GaussianTables& t, int32_t reach, const double* const* rows, int32_t width,
               double* __restrict vertical, double* __restrict horizontal) {
    using V = typename Lanes::Vector;
    constexpr int32_t n = Lanes::kCount;
    const double* centre = rows[reach];
    const V g0 = Lanes::Broadcast(t.G[0]);
    int32_t c = 0;
    for (; c + 2 * n <= width; c += 2 * n) {
        V v0 = Lanes::Mul(g0, Lanes::Load(centre + c));
        V v1 = Lanes::Mul(g0, Lanes::Load(centre + c + n));
        V h0 = v0, h1 = v1;
        for (int32_t k = 1; k <= reach; ++k) {
            const V w = Lanes::Broadcast(t.G[k]);
            const double* above = rows[reach - k] + c;
            const double* below = rows[reach + k] + c;
            v0 = Lanes::Add(v0, Lanes::Mul(w, Lanes::Add(Lanes::Load(above), Lanes::Load(below))));
            v1 = Lanes::Add(v1, Lanes::Mul(w, Lanes::Add(Lanes::Load(above + n), Lanes::Load(below + n))));
            const double* left = centre + c - k;
            const double* right = centre + c + k;
            h0 = Lanes::Add(h0, Lanes::Mul(w, Lanes::Add(Lanes::Load(left), Lanes::Load(right))));
            h1 = Lanes::Add(h1, Lanes::Mul(w, Lanes::Add(Lanes::Load(left + n), Lanes::Load(right + n))));
        }
        Lanes::Store(vertical + c, v0);
        Lanes::Store(vertical + c + n, v1);
        Lanes::Store(horizontal + c, h0);
        Lanes::Store(horizontal + c + n, h1);
    }
    for (; c < width; ++c) {
        double v = t.G[0] * centre[c];
        double h = v;
        for (int32_t k = 1; k <= reach; ++k) {
            v += t.G[k] * (rows[reach - k][c] + rows[reach + k][c]);
            h += t.G[k] * (centre[c - k] + centre[c + k]);
        }
        vertical[c] = v;
        horizontal[c] = h;
    }
}

template <typename Lanes, typename Sample>
void SmoothStrip(const SampleReader<Sample>& s, const GaussianTables& t, const DerivativePlanes& planes,
                 int64_t n1, int64_t firstColumn, int32_t width, double (*ring)[kRingColumns]) {
    const int32_t reach = t.taps - 2;
    const int32_t window = 2 * reach + 1;
    const int32_t span = width + 2 * reach;
    const int64_t left = 20 + firstColumn - reach;
    // rows[i] holds the sample row i - reach rows from the current plane row, from the strip's first
    // column on; the ring rows turn over by one slot per plane row.
    double* slots[kRingRows];
    const double* rows[kRingRows];
    for (int32_t i = 0; i < window; ++i) slots[i] = ring[i];
    for (int32_t i = 0; i + 1 < window; ++i) ReadSamples<Lanes>(s, left, 20 - reach + i, span, slots[i]);
    for (int64_t r = 0; r < n1; ++r) {
        ReadSamples<Lanes>(s, left, 20 + r + reach, span, slots[window - 1]);
        for (int32_t i = 0; i < window; ++i) rows[i] = slots[i] + reach;
        SmoothRow<Lanes>(t, reach, rows, width, planes.verticalSmoothing + r * n1 + firstColumn,
                         planes.horizontalSmoothing + r * n1 + firstColumn);
        double* oldest = slots[0];
        for (int32_t i = 0; i + 1 < window; ++i) slots[i] = slots[i + 1];
        slots[window - 1] = oldest;
    }
}

// One row of both derivatives over n2 columns, from the smoothing rows at the same place (V: vertical
// smoothing, H: horizontal smoothing, n1 entries a row). Each entry starts from 0 and adds the terms in
// increasing k.
template <typename Lanes>
void DeriveRow(const GaussianTables& t, const double* V, const double* H, int64_t n1, int64_t n2,
               double* __restrict dx, double* __restrict dy) {
    using Vec = typename Lanes::Vector;
    constexpr int32_t n = Lanes::kCount;
    const int32_t last = t.taps - 1;
    int64_t c = 0;
    for (; c + 2 * n <= n2; c += 2 * n) {
        Vec x0 = Lanes::Broadcast(0.0), x1 = x0, y0 = x0, y1 = x0;
        for (int32_t k = 1; k <= last; ++k) {
            const Vec w = Lanes::Broadcast(t.D[k]);
            const double* before = V + c - k;
            const double* after = V + c + k;
            x0 = Lanes::Add(x0, Lanes::Mul(w, Lanes::Sub(Lanes::Load(before), Lanes::Load(after))));
            x1 = Lanes::Add(x1, Lanes::Mul(w, Lanes::Sub(Lanes::Load(before + n), Lanes::Load(after + n))));
            const double* above = H + c - k * n1;
            const double* below = H + c + k * n1;
            y0 = Lanes::Add(y0, Lanes::Mul(w, Lanes::Sub(Lanes::Load(above), Lanes::Load(below))));
            y1 = Lanes::Add(y1, Lanes::Mul(w, Lanes::Sub(Lanes::Load(above + n), Lanes::Load(below + n))));
        }
        Lanes::Store(dx + c, x0);
        Lanes::Store(dx + c + n, x1);
        Lanes::Store(dy + c, y0);
        Lanes::Store(dy + c + n, y1);
    }
    for (; c < n2; ++c) {
        double x = 0.0, y = 0.0;
        for (int32_t k = 1; k <= last; ++k) {
            x += t.D[k] * (V[c - k] - V[c + k]);
            y += t.D[k] * (H[c - k * n1] - H[c + k * n1]);
        }
        dx[c] = x;
        dy[c] = y;
    }
}

template <typename Lanes, typename Sample>
void SmoothAndDerive(const SampleReader<Sample>& s, const GaussianTables& t, const DerivativePlanes& planes,
                     int64_t side) {
    const int64_t n1 = side - 40;  // smoothing planes
    const int64_t n2 = side - 80;  // derivative planes

    double ring[kRingRows][kRingColumns];
    for (int64_t c = 0; c < n1; c += kStripColumns) {
        const int64_t left = n1 - c;
        SmoothStrip<Lanes>(s, t, planes, n1, c, int32_t(left < kStripColumns ? left : kStripColumns), ring);
    }
    for (int64_t r = 0; r < n2; ++r) {
        const int64_t R = r + 20;
        DeriveRow<Lanes>(t, planes.verticalSmoothing + R * n1 + 20, planes.horizontalSmoothing + R * n1 + 20, n1,
                         n2, planes.dx + r * n2, planes.dy + r * n2);
    }
}

// Magnitude rows: every entry as one lane computes it, sqrt(h h + v v) / divisor, the square root and the
// division correctly rounded on every instruction set.
template <typename Lanes>
void MagnitudeRows(const double* dx, const double* dy, int64_t rowLength, int32_t rows, int32_t columns,
                   double divisor, double* magnitude) {
    using V = typename Lanes::Vector;
    constexpr int32_t n = Lanes::kCount;
    // A power of two divides as its reciprocal multiplies: both round the same quotient.
    int exponent;
    const bool powerOfTwo = std::frexp(divisor, &exponent) == 0.5 && exponent > -1020;
    const V d = Lanes::Broadcast(divisor);
    const V reciprocal = Lanes::Broadcast(1.0 / divisor);
    const V zero = Lanes::Broadcast(0.0);
    for (int32_t r = 0; r < rows; ++r) {
        const int64_t at = int64_t(r) * rowLength;
        const double* h = dx ? dx + at : nullptr;
        const double* v = dy ? dy + at : nullptr;
        double* __restrict out = magnitude + at;
        int32_t c = 0;
        for (; c + n <= columns; c += n) {
            const V hv = h ? Lanes::Load(h + c) : zero;
            const V vv = v ? Lanes::Load(v + c) : zero;
            const V root = Lanes::Sqrt(Lanes::Add(Lanes::Mul(hv, hv), Lanes::Mul(vv, vv)));
            Lanes::Store(out + c, powerOfTwo ? Lanes::Mul(root, reciprocal) : Lanes::Div(root, d));
        }
        for (; c < columns; ++c) {
            const double hc = h ? h[c] : 0.0;
            const double vc = v ? v[c] : 0.0;
            out[c] = std::sqrt(hc * hc + vc * vc) / divisor;
        }
    }
}

template <typename Lanes>
int32_t RunDerivativePass(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                          const ImageBuffer* tile) {
    const int64_t side = tile->levelHeight[0];
    const int32_t stride = tile->channels;
    // A one-channel tile has no luminance to mix and no second or third channel.
    int32_t which = channel == kLuminanceChannel ? -1 : int32_t(channel);
    if (stride < 3 || which > 2) which = stride < 3 ? 0 : -1;
    const int64_t rowValues = int64_t(tile->rowLength[0]) * stride;
    if (tile->kind == kPixelGrey8 || tile->kind == kPixelRGBA8) {
        const SampleReader<uint8_t> s{static_cast<const uint8_t*>(tile->levelPixels[0]), rowValues, stride, which};
        SmoothAndDerive<Lanes>(s, tables, planes, side);
    } else if (tile->kind == kPixelRGBAFloat) {
        const SampleReader<float> s{static_cast<const float*>(tile->levelPixels[0]), rowValues, stride, which};
        SmoothAndDerive<Lanes>(s, tables, planes, side);
    } else {
        const SampleReader<uint16_t> s{static_cast<const uint16_t*>(tile->levelPixels[0]), rowValues, stride, which};
        SmoothAndDerive<Lanes>(s, tables, planes, side);
    }
    return 0;
}

}  // namespace

}  // namespace qf
