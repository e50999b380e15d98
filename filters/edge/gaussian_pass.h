// The separable derivative pass and the magnitude rows the kernels read, written once over a set of vector
// lanes: gaussian.cpp builds them with SSE2, which every x86-64 processor has, and gaussian_avx2.cpp with
// AVX2. Everything here has internal linkage and calls no out-of-line library template, so each file keeps
// its own copy compiled for its own instruction set and no AVX2 code can be reached from the baseline. The
// lanes hold doubles and every entry is computed with the same multiplications and additions in the same
// order as one lane would, without fused multiply-adds, so both builds give the same bits.
#pragma once

#include <emmintrin.h>

#include <algorithm>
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

// The pass walks the tile in strips of output columns and, in each strip, down the rows once: a ring of
// sample rows feeds the vertical smoothing of two rows at a time, which the horizontal derivative of those rows
// reads at once, and the horizontal smoothing of each row, kept in a ring as deep as the derivative's reach,
// which the vertical derivative reads, again two rows at a time. Only the smoothed entries a derivative reads
// are made, and the rings stay small enough for the processor's nearest caches. They live in the smoothing
// planes, which the kernels then take as scratch, so the pass takes no memory of its own.
constexpr int32_t kMaxStripColumns = 136;

// The symmetric filters of the pass. Each entry is a running sum: the smoothing starts from W[0] times the centre
// and adds W[k] times the sum of the two entries k away; the derivative starts from 0 and adds W[k] times the
// nearer one's difference from the farther (above minus below, left minus right), in increasing k, the same in
// every lane and in the scalar tail. The vector loops take the taps two at a time, so the loop's own steps weigh
// less against the sums.
template <typename Lanes, bool kSmoothing>
[[gnu::always_inline]] inline typename Lanes::Vector Pair(typename Lanes::Vector a, typename Lanes::Vector b) {
    return kSmoothing ? Lanes::Add(a, b) : Lanes::Sub(a, b);
}
template <typename Lanes, bool kSmoothing>
[[gnu::always_inline]] inline typename Lanes::Vector Start(const double* W, const double* centre) {
    return kSmoothing ? Lanes::Mul(Lanes::Broadcast(W[0]), Lanes::Load(centre)) : Lanes::Broadcast(0.0);
}
template <bool kSmoothing>
inline double PairOf(double a, double b) { return kSmoothing ? a + b : a - b; }
template <bool kSmoothing>
inline double StartOf(const double* W, double centre) { return kSmoothing ? W[0] * centre : 0.0; }

// One row of a vertical filter over `width` columns: rows[reach + k] is the row k rows below (k from -reach to
// reach).
template <typename Lanes, bool kSmoothing>
void VerticalRow(const double* W, int32_t reach, const double* const* rows, int32_t width, double* __restrict out) {
    using V = typename Lanes::Vector;
    constexpr int32_t n = Lanes::kCount;
    const double* centre = rows[reach];
    int32_t c = 0;
    for (; c + 2 * n <= width; c += 2 * n) {
        V v0 = Start<Lanes, kSmoothing>(W, centre + c), v1 = Start<Lanes, kSmoothing>(W, centre + c + n);
        auto tap = [&](int32_t k) {
            const V w = Lanes::Broadcast(W[k]);
            const double* above = rows[reach - k] + c;
            const double* below = rows[reach + k] + c;
            v0 = Lanes::Add(v0, Lanes::Mul(w, Pair<Lanes, kSmoothing>(Lanes::Load(above), Lanes::Load(below))));
            v1 = Lanes::Add(v1, Lanes::Mul(w, Pair<Lanes, kSmoothing>(Lanes::Load(above + n), Lanes::Load(below + n))));
        };
        int32_t k = 1;
        for (; k + 1 <= reach; k += 2) {
            tap(k);
            tap(k + 1);
        }
        if (k <= reach) tap(k);
        Lanes::Store(out + c, v0);
        Lanes::Store(out + c + n, v1);
    }
    for (; c < width; ++c) {
        double v = StartOf<kSmoothing>(W, centre[c]);
        for (int32_t k = 1; k <= reach; ++k) v += W[k] * PairOf<kSmoothing>(rows[reach - k][c], rows[reach + k][c]);
        out[c] = v;
    }
}

// One row of a horizontal filter over `width` columns of the row `centre`, which reaches `reach` entries further
// on either side.
template <typename Lanes, bool kSmoothing>
void HorizontalRow(const double* W, int32_t reach, const double* centre, int32_t width, double* __restrict out) {
    using V = typename Lanes::Vector;
    constexpr int32_t n = Lanes::kCount;
    int32_t c = 0;
    for (; c + 2 * n <= width; c += 2 * n) {
        V h0 = Start<Lanes, kSmoothing>(W, centre + c), h1 = Start<Lanes, kSmoothing>(W, centre + c + n);
        auto tap = [&](int32_t k) {
            const V w = Lanes::Broadcast(W[k]);
            const double* left = centre + c - k;
            const double* right = centre + c + k;
            h0 = Lanes::Add(h0, Lanes::Mul(w, Pair<Lanes, kSmoothing>(Lanes::Load(left), Lanes::Load(right))));
            h1 = Lanes::Add(h1, Lanes::Mul(w, Pair<Lanes, kSmoothing>(Lanes::Load(left + n), Lanes::Load(right + n))));
        };
        int32_t k = 1;
        for (; k + 1 <= reach; k += 2) {
            tap(k);
            tap(k + 1);
        }
        if (k <= reach) tap(k);
        Lanes::Store(out + c, h0);
        Lanes::Store(out + c + n, h1);
    }
    for (; c < width; ++c) {
        double h = StartOf<kSmoothing>(W, centre[c]);
        for (int32_t k = 1; k <= reach; ++k) h += W[k] * PairOf<kSmoothing>(centre[c - k], centre[c + k]);
        out[c] = h;
    }
}

// Two neighbouring rows of a vertical filter over `width` columns: rows[i] is ring row i; the first output row
// is centred on rows[reach], the second on rows[reach + 1]. A row the first output reads below is the row the
// second reads one tap nearer, so each ring row is loaded once for both.
template <typename Lanes, bool kSmoothing>
void VerticalPair(const double* W, int32_t reach, const double* const* rows, int32_t width, double* __restrict out0,
                  double* __restrict out1) {
    using V = typename Lanes::Vector;
    constexpr int32_t n = Lanes::kCount;
    int32_t c = 0;
    for (; c + 2 * n <= width; c += 2 * n) {
        V a0 = Lanes::Load(rows[reach] + c), a1 = Lanes::Load(rows[reach] + c + n);
        V b0 = Lanes::Load(rows[reach + 1] + c), b1 = Lanes::Load(rows[reach + 1] + c + n);
        V first0 = Start<Lanes, kSmoothing>(W, rows[reach] + c);
        V first1 = Start<Lanes, kSmoothing>(W, rows[reach] + c + n);
        V second0 = Start<Lanes, kSmoothing>(W, rows[reach + 1] + c);
        V second1 = Start<Lanes, kSmoothing>(W, rows[reach + 1] + c + n);
        auto tap = [&](int32_t k) {
            const V w = Lanes::Broadcast(W[k]);
            const V above0 = Lanes::Load(rows[reach - k] + c), above1 = Lanes::Load(rows[reach - k] + c + n);
            const V next0 = Lanes::Load(rows[reach + 1 + k] + c), next1 = Lanes::Load(rows[reach + 1 + k] + c + n);
            first0 = Lanes::Add(first0, Lanes::Mul(w, Pair<Lanes, kSmoothing>(above0, b0)));
            first1 = Lanes::Add(first1, Lanes::Mul(w, Pair<Lanes, kSmoothing>(above1, b1)));
            second0 = Lanes::Add(second0, Lanes::Mul(w, Pair<Lanes, kSmoothing>(a0, next0)));
            second1 = Lanes::Add(second1, Lanes::Mul(w, Pair<Lanes, kSmoothing>(a1, next1)));
            a0 = above0, a1 = above1, b0 = next0, b1 = next1;
        };
        int32_t k = 1;
        for (; k + 1 <= reach; k += 2) {
            tap(k);
            tap(k + 1);
        }
        if (k <= reach) tap(k);
        Lanes::Store(out0 + c, first0);
        Lanes::Store(out0 + c + n, first1);
        Lanes::Store(out1 + c, second0);
        Lanes::Store(out1 + c + n, second1);
    }
    for (; c < width; ++c) {
        double first = StartOf<kSmoothing>(W, rows[reach][c]);
        double second = StartOf<kSmoothing>(W, rows[reach + 1][c]);
        for (int32_t k = 1; k <= reach; ++k) {
            first += W[k] * PairOf<kSmoothing>(rows[reach - k][c], rows[reach + k][c]);
            second += W[k] * PairOf<kSmoothing>(rows[reach + 1 - k][c], rows[reach + 1 + k][c]);
        }
        out0[c] = first;
        out1[c] = second;
    }
}

// A ring of rows in scratch memory, turned by one slot per row: row(i) is the row i slots from the oldest.
struct RowRing {
    double* slots[2 * kMaxGaussianTaps];
    int32_t depth;

    RowRing(double* memory, int32_t rows, int64_t rowLength) : depth(rows) {
        for (int32_t i = 0; i < rows; ++i) slots[i] = memory + i * rowLength;
    }
    double* Newest() const { return slots[depth - 1]; }
    void Turn() {
        double* oldest = slots[0];
        for (int32_t i = 0; i + 1 < depth; ++i) slots[i] = slots[i + 1];
        slots[depth - 1] = oldest;
    }
};

// Output columns c0 .. c0 + width - 1 of both derivative planes. Tile pixel (kPlaneInset + c, kPlaneInset + r)
// is derivative entry (r, c); the vertical smoothing is needed on the output rows across `reach` more columns each side,
// the horizontal smoothing on the output columns across `reach` more rows.
template <typename Lanes, typename Sample>
void DeriveStrip(const SampleReader<Sample>& s, const GaussianTables& t, const DerivativePlanes& planes, int64_t n2,
                 int64_t c0, int32_t width) {
    const int32_t smooth = t.taps - 2;  // reach of the smoothing
    const int32_t reach = t.taps - 1;   // reach of the derivatives
    const int32_t span = width + 2 * reach;
    // Each ring holds one row more than one output row reads, for the output rows taken in pairs.
    RowRing samples(planes.verticalSmoothing, 2 * smooth + 2, span);
    double* vertical[2] = {planes.verticalSmoothing + int64_t(2 * smooth + 2) * span,
                           planes.verticalSmoothing + int64_t(2 * smooth + 3) * span};
    RowRing horizontal(planes.horizontalSmoothing, 2 * reach + 2, width);
    const int64_t left = kPlaneInset + c0 - reach;
    // Sample row y enters the rings; the vertical smoothing of row y - smooth and the vertical derivative of
    // row y - reach then have every row they read. Output rows go in pairs, the second of each pair completing
    // it, and a last row of an odd count alone.
    for (int64_t y = kPlaneInset - reach; y < kPlaneInset + n2 + reach; ++y) {
        ReadSamples<Lanes>(s, left, y, span, samples.Newest());
        HorizontalRow<Lanes, true>(t.G, smooth, samples.Newest() + reach, width, horizontal.Newest());
        const int64_t rowV = y - smooth - kPlaneInset;
        if (rowV >= 0 && rowV < n2 && (rowV % 2 == 1 || rowV == n2 - 1)) {
            const bool pair = rowV % 2 == 1;
            if (pair) VerticalPair<Lanes, true>(t.G, smooth, samples.slots, span, vertical[0], vertical[1]);
            else VerticalRow<Lanes, true>(t.G, smooth, samples.slots + 1, span, vertical[1]);
            for (int32_t i = pair ? 0 : 1; i < 2; ++i)
                HorizontalRow<Lanes, false>(t.D, reach, vertical[i] + reach, width,
                                            planes.dx + (rowV - 1 + i) * n2 + c0);
        }
        const int64_t rowH = y - reach - kPlaneInset;
        if (rowH >= 0 && (rowH % 2 == 1 || rowH == n2 - 1)) {
            if (rowH % 2 == 1)
                VerticalPair<Lanes, false>(t.D, reach, horizontal.slots, width, planes.dy + (rowH - 1) * n2 + c0,
                                           planes.dy + rowH * n2 + c0);
            else VerticalRow<Lanes, false>(t.D, reach, horizontal.slots + 1, width, planes.dy + rowH * n2 + c0);
        }
        samples.Turn();
        horizontal.Turn();
    }
}

template <typename Lanes, typename Sample>
void SmoothAndDerive(const SampleReader<Sample>& s, const GaussianTables& t, const DerivativePlanes& planes,
                     int64_t side) {
    const int64_t n2 = side - 2 * kPlaneInset;  // derivative planes
    const int64_t strips = (n2 + kMaxStripColumns - 1) / kMaxStripColumns;
    const int64_t width = ((n2 + strips - 1) / strips + 7) / 8 * 8;
    for (int64_t c0 = 0; c0 < n2; c0 += width)
        DeriveStrip<Lanes>(s, t, planes, n2, c0, int32_t(std::min(width, n2 - c0)));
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
