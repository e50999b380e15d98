// The 2:1 reduction of each pixel kind and the whole, partial and rectangle pyramid rebuilds.
#include "image/pyramid.h"

#include <emmintrin.h>

#include <type_traits>

#include "image/accessors.h"

namespace qf {

const int32_t kPyramidKernel1D[6] = {1, 16, 64, 64, 16, 1};

// trunc(a * b / 16): the four corners come out 0 and are never read.
const int32_t kPyramidKernel[6][6] = {
    {0, 1, 4, 4, 1, 0},     {1, 16, 64, 64, 16, 1}, {4, 64, 256, 256, 64, 4},
    {4, 64, 256, 256, 64, 4}, {1, 16, 64, 64, 16, 1}, {0, 1, 4, 4, 1, 0},
};

namespace {

inline int32_t Clamp(int32_t v, int32_t last) { return v < 0 ? 0 : (v > last ? last : v); }

// Clips rect to level + 1 in place; false when there is no level + 1.
bool ClipToNextLevel(const ImageBuffer* b, int32_t level, Rect16* rect) {
    if (level < 0 || level + 1 > b->lastLevel) return false;
    if (rect->left < 0) rect->left = 0;
    if (rect->top < 0) rect->top = 0;
    if (rect->right > b->rowLength[level + 1]) rect->right = int16_t(b->rowLength[level + 1]);
    if (rect->bottom > b->levelHeight[level + 1]) rect->bottom = int16_t(b->levelHeight[level + 1]);
    return true;
}

struct Taps {
    int64_t rows[6];     // element offsets of the six source rows
    int32_t columns[6];  // element offsets of the six source columns (times the channel count)
};

inline void SourceRows(const ImageBuffer* b, int32_t level, int32_t y, int32_t channels, Taps* t) {
    for (int k = 0; k < 6; ++k) t->rows[k] = int64_t(Clamp(2 * y - 2 + k, b->lastY[level])) * b->rowLength[level] * channels;
}
inline void SourceColumns(const ImageBuffer* b, int32_t level, int32_t x, int32_t channels, Taps* t) {
    for (int k = 0; k < 6; ++k) t->columns[k] = Clamp(2 * x - 2 + k, b->lastX[level]) * channels;
}

// The a-weighted sums of six source rows and the sums of their top and bottom rows, for values from..to-1
// of a row; vertical[k - offset] and corners[k - offset] take value k. Bytes go sixteen at a time in 16-bit
// lanes (a sum is at most 162 x 255), 16-bit values eight at a time in 32-bit lanes.
// a-weighted sum and corner sum of six rows of lanes, 16-bit or 32-bit.
inline void WeighRows16(__m128i a0, __m128i a1, __m128i a2, __m128i a3, __m128i a4, __m128i a5, __m128i* sum,
                        __m128i* edge) {
    *edge = _mm_add_epi16(a0, a5);
    const __m128i inner = _mm_add_epi16(_mm_slli_epi16(_mm_add_epi16(a1, a4), 4),
                                        _mm_slli_epi16(_mm_add_epi16(a2, a3), 6));
    *sum = _mm_add_epi16(inner, *edge);
}
inline void WeighRows32(__m128i a0, __m128i a1, __m128i a2, __m128i a3, __m128i a4, __m128i a5, __m128i* sum,
                        __m128i* edge) {
    *edge = _mm_add_epi32(a0, a5);
    const __m128i inner = _mm_add_epi32(_mm_slli_epi32(_mm_add_epi32(a1, a4), 4),
                                        _mm_slli_epi32(_mm_add_epi32(a2, a3), 6));
    *sum = _mm_add_epi32(inner, *edge);
}

inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// The a-weighted sums of six source rows and the sums of their top and bottom rows, for values from..to-1
// of a row; vertical[k - offset] and corners[k - offset] take value k. Bytes go sixteen at a time in 16-bit
// lanes (a sum is at most 162 x 255), 16-bit values eight at a time in 32-bit lanes.
template <typename T>
void VerticalSums(const T* const row[6], int32_t from, int32_t to, int32_t offset, int32_t* vertical,
                  int32_t* corners) {
    const __m128i zero = _mm_setzero_si128();
    const T *r0 = row[0], *r1 = row[1], *r2 = row[2], *r3 = row[3], *r4 = row[4], *r5 = row[5];
    int32_t k = from;
    if constexpr (std::is_same_v<T, uint8_t>) {
        for (; k + 16 <= to; k += 16) {
            const __m128i b0 = Load128(r0 + k), b1 = Load128(r1 + k), b2 = Load128(r2 + k);
            const __m128i b3 = Load128(r3 + k), b4 = Load128(r4 + k), b5 = Load128(r5 + k);
            __m128i low, lowEdge, high, highEdge;
            WeighRows16(_mm_unpacklo_epi8(b0, zero), _mm_unpacklo_epi8(b1, zero), _mm_unpacklo_epi8(b2, zero),
                        _mm_unpacklo_epi8(b3, zero), _mm_unpacklo_epi8(b4, zero), _mm_unpacklo_epi8(b5, zero), &low,
                        &lowEdge);
            WeighRows16(_mm_unpackhi_epi8(b0, zero), _mm_unpackhi_epi8(b1, zero), _mm_unpackhi_epi8(b2, zero),
                        _mm_unpackhi_epi8(b3, zero), _mm_unpackhi_epi8(b4, zero), _mm_unpackhi_epi8(b5, zero), &high,
                        &highEdge);
            int32_t* v = vertical + (k - offset);
            int32_t* e = corners + (k - offset);
            Store128(v, _mm_unpacklo_epi16(low, zero));
            Store128(v + 4, _mm_unpackhi_epi16(low, zero));
            Store128(v + 8, _mm_unpacklo_epi16(high, zero));
            Store128(v + 12, _mm_unpackhi_epi16(high, zero));
            Store128(e, _mm_unpacklo_epi16(lowEdge, zero));
            Store128(e + 4, _mm_unpackhi_epi16(lowEdge, zero));
            Store128(e + 8, _mm_unpacklo_epi16(highEdge, zero));
            Store128(e + 12, _mm_unpackhi_epi16(highEdge, zero));
        }
    } else {
        for (; k + 8 <= to; k += 8) {
            const __m128i w0 = Load128(r0 + k), w1 = Load128(r1 + k), w2 = Load128(r2 + k);
            const __m128i w3 = Load128(r3 + k), w4 = Load128(r4 + k), w5 = Load128(r5 + k);
            __m128i low, lowEdge, high, highEdge;
            WeighRows32(_mm_unpacklo_epi16(w0, zero), _mm_unpacklo_epi16(w1, zero), _mm_unpacklo_epi16(w2, zero),
                        _mm_unpacklo_epi16(w3, zero), _mm_unpacklo_epi16(w4, zero), _mm_unpacklo_epi16(w5, zero),
                        &low, &lowEdge);
            WeighRows32(_mm_unpackhi_epi16(w0, zero), _mm_unpackhi_epi16(w1, zero), _mm_unpackhi_epi16(w2, zero),
                        _mm_unpackhi_epi16(w3, zero), _mm_unpackhi_epi16(w4, zero), _mm_unpackhi_epi16(w5, zero),
                        &high, &highEdge);
            Store128(vertical + (k - offset), low);
            Store128(vertical + (k - offset) + 4, high);
            Store128(corners + (k - offset), lowEdge);
            Store128(corners + (k - offset) + 4, highEdge);
        }
    }
    for (; k < to; ++k) {
        vertical[k - offset] = int32_t(r0[k]) + 16 * int32_t(r1[k]) + 64 * int32_t(r2[k]) + 64 * int32_t(r3[k]) +
                               16 * int32_t(r4[k]) + int32_t(r5[k]);
        corners[k - offset] = int32_t(r0[k]) + int32_t(r5[k]);
    }
}

// One target pixel of four channels from the vertical sums of its six source columns (v) and the corner sums
// of its first and last (e): the kernel sum, scaled, truncated and limited to maximum.
inline __m128i ReducePixel(const int32_t* v, const int32_t* e, __m128i maximum) {
    auto at = [](const int32_t* p) { return Load128(p); };
    const __m128i inner = _mm_add_epi32(_mm_slli_epi32(_mm_add_epi32(at(v + 4), at(v + 16)), 4),
                                        _mm_slli_epi32(_mm_add_epi32(at(v + 8), at(v + 12)), 6));
    const __m128i all = _mm_add_epi32(inner, _mm_add_epi32(at(v), at(v + 20)));
    // Never negative: the corners are part of all.
    const __m128i sum = _mm_srli_epi32(_mm_sub_epi32(all, _mm_add_epi32(at(e), at(e + 20))), 4);
    const __m128i value = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(kPyramidIntegerScale)));
    const __m128i above = _mm_cmpgt_epi32(value, maximum);
    return _mm_or_si128(_mm_and_si128(above, maximum), _mm_andnot_si128(above, value));
}

template <typename T>
void StorePixel(T* out, __m128i value) {
    if constexpr (std::is_same_v<T, uint8_t>) {
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(value, value), value);
        const int32_t word = _mm_cvtsi128_si32(bytes);
        __builtin_memcpy(out, &word, 4);
    } else {
        // 0..32768 through the signed pack: moved down by 32768 and back.
        const __m128i bias = _mm_set1_epi32(32768);
        const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(value, bias), value);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_xor_si128(packed, _mm_set1_epi16(int16_t(0x8000))));
    }
}

// The integer kinds: the 32-bit sum of the 32 taps, scaled by the single-precision 1/1630, truncated and
// limited to the kind's full scale. The sum is formed separably: with a = 1, 16, 64, 64, 16, 1, every kernel
// weight is a_i a_j / 16 exactly except the four corners (a_i a_j = 1, weight 0), so
// sum = (sum of a_i a_j x_ij - corner pixels) / 16, with no rounding anywhere. Four-channel pixels are
// summed channel by channel side by side.
template <typename T, int C>
void ReduceInteger(ImageBuffer* b, int32_t level, const Rect16& r, int32_t maximum) {
    constexpr int32_t kChunk = 128;                   // target columns per pass
    constexpr int32_t kSpan = 2 * kChunk + 4;         // source columns they read
    int32_t vertical[kSpan * C];                      // a-weighted column sums of the six rows
    int32_t corners[kSpan * C];                       // top row + bottom row, per column
    const T* source = static_cast<const T*>(b->levelPixels[level]);
    T* target = static_cast<T*>(b->levelPixels[level + 1]);
    const int64_t targetRow = b->rowLength[level + 1];
    const int32_t lastX = b->lastX[level];
    const __m128i maximum4 = _mm_set1_epi32(maximum);
    Taps t;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        SourceRows(b, level, y, C, &t);
        const T* row[6];
        for (int i = 0; i < 6; ++i) row[i] = source + t.rows[i];
        for (int32_t x0 = r.left; x0 < r.right; x0 += kChunk) {
            const int32_t x1 = x0 + kChunk < r.right ? x0 + kChunk : r.right;
            const int32_t first = 2 * x0 - 2;  // source column of vertical[0]
            const int32_t last = 2 * x1 + 1;
            const int32_t inFirst = first < 0 ? 0 : first;
            const int32_t inLast = last > lastX ? lastX : last;
            VerticalSums(row, inFirst * C, (inLast + 1) * C, first * C, vertical, corners);
            // Columns outside the level repeat its edge columns.
            for (int32_t s = first; s < inFirst; ++s)
                for (int c = 0; c < C; ++c) {
                    vertical[(s - first) * C + c] = vertical[(inFirst - first) * C + c];
                    corners[(s - first) * C + c] = corners[(inFirst - first) * C + c];
                }
            for (int32_t s = inLast + 1; s <= last; ++s)
                for (int c = 0; c < C; ++c) {
                    vertical[(s - first) * C + c] = vertical[(inLast - first) * C + c];
                    corners[(s - first) * C + c] = corners[(inLast - first) * C + c];
                }
            T* out = target + (targetRow * y + x0) * C;
            for (int32_t x = x0; x < x1; ++x, out += C) {
                const int32_t* v = vertical + (2 * x - 2 - first) * C;
                const int32_t* e = corners + (2 * x - 2 - first) * C;
                if constexpr (C == 4) {
                    StorePixel(out, ReducePixel(v, e, maximum4));
                } else {
                    const int32_t all = v[0] + 16 * v[1] + 64 * v[2] + 64 * v[3] + 16 * v[4] + v[5];
                    const int32_t sum = (all - e[0] - e[5]) / 16;
                    const int32_t value = int32_t(float(sum) * kPyramidIntegerScale);
                    out[0] = T(value > maximum ? maximum : (value < 0 ? 0 : value));
                }
            }
        }
    }
}

// The 32 taps of the kernel that weigh anything, in the order the float sums take them.
struct FloatTap {
    int8_t row, column;
    float weight;
};
constexpr FloatTap kFloatTaps[32] = {
    {0, 1, 1}, {0, 2, 4}, {0, 3, 4}, {0, 4, 1},
    {1, 0, 1}, {1, 1, 16}, {1, 2, 64}, {1, 3, 64}, {1, 4, 16}, {1, 5, 1},
    {2, 0, 4}, {2, 1, 64}, {2, 2, 256}, {2, 3, 256}, {2, 4, 64}, {2, 5, 4},
    {3, 0, 4}, {3, 1, 64}, {3, 2, 256}, {3, 3, 256}, {3, 4, 64}, {3, 5, 4},
    {4, 0, 1}, {4, 1, 16}, {4, 2, 64}, {4, 3, 64}, {4, 4, 16}, {4, 5, 1},
    {5, 1, 1}, {5, 2, 4}, {5, 3, 4}, {5, 4, 1},
};

// Scaled by 1/1640 and limited to 0..65535; max and min hand back their second operand when one is a NaN,
// so a NaN stays as the plain comparisons leave it.
inline __m128 LimitFloat(__m128 sum) {
    const __m128 v = _mm_mul_ps(sum, _mm_set1_ps(kPyramidFloatScale));
    return _mm_min_ps(_mm_set1_ps(65535.0f), _mm_max_ps(_mm_setzero_ps(), v));
}

// One four-channel float target pixel, its columns clamped to the level.
void ReduceFloatPixel(const ImageBuffer* b, int32_t level, int32_t x, const float* const rows[6], float* out) {
    Taps t;
    SourceColumns(b, level, x, 4, &t);
    __m128 sum = _mm_setzero_ps();
    for (const FloatTap& tap : kFloatTaps)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(tap.weight), _mm_loadu_ps(rows[tap.row] + t.columns[tap.column])));
    _mm_storeu_ps(out, LimitFloat(sum));
}

// The float kinds: single-precision sums, row by row from the top and left to right, times 1/1640,
// limited to 0..65535. Four-channel pixels are summed channel by channel side by side, and four target
// pixels at a time, so no pixel waits for the sum before it.
template <int C>
void ReduceFloat(ImageBuffer* b, int32_t level, const Rect16& r) {
    const float* source = static_cast<const float*>(b->levelPixels[level]);
    float* target = static_cast<float*>(b->levelPixels[level + 1]);
    const int64_t targetRow = b->rowLength[level + 1];
    Taps t;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        SourceRows(b, level, y, C, &t);
        const float* rows[6];
        for (int i = 0; i < 6; ++i) rows[i] = source + t.rows[i];
        float* out = target + (targetRow * y + r.left) * C;
        int32_t x = r.left;
        if constexpr (C == 4) {
            // Away from the level's left and right edges the six columns of target x start at source
            // column 2x - 2, and those of the next target two columns on.
            const int32_t lastX = b->lastX[level];
            for (; x < r.right && 2 * x - 2 < 0; ++x, out += 4) ReduceFloatPixel(b, level, x, rows, out);
            for (; x + 4 <= r.right && 2 * (x + 3) + 3 <= lastX; x += 4, out += 16) {
                const int64_t at = int64_t(2 * x - 2) * 4;
                __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
#pragma GCC unroll 32
                for (const FloatTap& tap : kFloatTaps) {
                    const float* p = rows[tap.row] + at + tap.column * 4;
                    const __m128 w = _mm_set1_ps(tap.weight);
                    s0 = _mm_add_ps(s0, _mm_mul_ps(w, _mm_loadu_ps(p)));
                    s1 = _mm_add_ps(s1, _mm_mul_ps(w, _mm_loadu_ps(p + 8)));
                    s2 = _mm_add_ps(s2, _mm_mul_ps(w, _mm_loadu_ps(p + 16)));
                    s3 = _mm_add_ps(s3, _mm_mul_ps(w, _mm_loadu_ps(p + 24)));
                }
                _mm_storeu_ps(out, LimitFloat(s0));
                _mm_storeu_ps(out + 4, LimitFloat(s1));
                _mm_storeu_ps(out + 8, LimitFloat(s2));
                _mm_storeu_ps(out + 12, LimitFloat(s3));
            }
            for (; x < r.right; ++x, out += 4) ReduceFloatPixel(b, level, x, rows, out);
        } else {
            for (; x < r.right; ++x, out += C) {
                SourceColumns(b, level, x, C, &t);
                float sum = 0.0f;
                for (const FloatTap& tap : kFloatTaps) sum = sum + tap.weight * rows[tap.row][t.columns[tap.column]];
                const float v = sum * kPyramidFloatScale;
                out[0] = v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v);
            }
        }
    }
}

inline int32_t ClampSigned(int32_t v) { return v < -32767 ? -32767 : (v > 32767 ? 32767 : v); }

// Kind 7: the 2 x 2 block below the target; channels 0 and 1 keep twice the mean, channel 2 the mean
// (or, for the RGB16 rebuild, stays as it was).
void ReduceBlockRGB16(ImageBuffer* b, int32_t level, const Rect16& r, bool reduceChannel2) {
    const int16_t* source = static_cast<const int16_t*>(b->levelPixels[level]);
    int16_t* target = static_cast<int16_t*>(b->levelPixels[level + 1]);
    const int64_t sourceRow = b->rowLength[level];
    const int64_t targetRow = b->rowLength[level + 1];
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const int16_t* row0 = source + int64_t(Clamp(2 * y, b->lastY[level])) * sourceRow * 3;
        const int16_t* row1 = source + int64_t(Clamp(2 * y + 1, b->lastY[level])) * sourceRow * 3;
        for (int32_t x = r.left; x < r.right; ++x) {
            const int32_t c0 = Clamp(2 * x, b->lastX[level]) * 3;
            const int32_t c1 = Clamp(2 * x + 1, b->lastX[level]) * 3;
            int16_t* out = target + (targetRow * y + x) * 3;
            for (int c = 0; c < 3; ++c) {
                if (c == 2 && !reduceChannel2) continue;
                int32_t sum = int32_t(row0[c0 + c]) + row0[c1 + c] + row1[c0 + c] + row1[c1 + c];
                out[c] = int16_t(ClampSigned(c == 2 ? sum / 4 : sum / 2));
            }
        }
    }
}

bool Reducible(const ImageBuffer* b, int32_t bytesPerPixel) { return b->bytesPerPixel == bytesPerPixel; }

}  // namespace

void ReduceLevel(ImageBuffer* buffer, int32_t level, Rect16* rect) {
    if (buffer == nullptr || rect == nullptr || !ClipToNextLevel(buffer, level, rect)) return;
    if (!HasPixels(buffer) || rect->left >= rect->right || rect->top >= rect->bottom) return;
    const Rect16 r = *rect;
    switch (buffer->kind) {
        case kPixelGrey8:
            if (Reducible(buffer, 1)) ReduceInteger<uint8_t, 1>(buffer, level, r, 255);
            break;
        case kPixelGrey16:
            if (Reducible(buffer, 2)) ReduceInteger<uint16_t, 1>(buffer, level, r, 32768);
            break;
        case kPixelRGBA8:
            // Each byte of the packed word is reduced on its own, so memory order serves every channel.
            if (Reducible(buffer, 4)) ReduceInteger<uint8_t, 4>(buffer, level, r, 255);
            break;
        case kPixelRGBA16:
            if (Reducible(buffer, 8)) ReduceInteger<uint16_t, 4>(buffer, level, r, 32768);
            break;
        case kPixelRGBAFloat:
            if (Reducible(buffer, 16)) ReduceFloat<4>(buffer, level, r);
            break;
        case kPixelGreyFloat:
            if (Reducible(buffer, 4)) ReduceFloat<1>(buffer, level, r);
            break;
        case kPixelSigned16x3:
            if (Reducible(buffer, 6)) ReduceBlockRGB16(buffer, level, r, true);
            break;
        default:
            break;  // kind 2 keeps whatever its levels hold
    }
}

void ReduceLevelWhole(ImageBuffer* buffer, int32_t level) {
    if (buffer == nullptr || level < 0 || level + 1 > buffer->lastLevel) return;
    Rect16 r{0, 0, int16_t(buffer->levelHeight[level + 1]), int16_t(buffer->rowLength[level + 1])};
    ReduceLevel(buffer, level, &r);
}

void RebuildPyramid(ImageBuffer* buffer) {
    if (buffer == nullptr || buffer->periodicMode == kPeriodicNoPyramid) return;
    for (int32_t l = 0; l < buffer->lastLevel; ++l) ReduceLevelWhole(buffer, l);
    buffer->pyramidState = kPyramidRebuilt;
}

void RebuildPyramidFrom(ImageBuffer* buffer, int32_t level) {
    if (buffer == nullptr) return;
    for (int32_t l = level < 0 ? 0 : level; l < buffer->lastLevel; ++l) ReduceLevelWhole(buffer, l);
    buffer->pyramidState = kPyramidRebuilt;
}

void ShrinkRectToNextLevel(const ImageBuffer* buffer, int32_t level, Rect16* rect) {
    int32_t left = rect->left / 2 - 2;
    int32_t top = rect->top / 2 - 2;
    int32_t right = rect->right / 2 + 2;
    int32_t bottom = rect->bottom / 2 + 2;
    int32_t width = level + 1 < kMaxLevels ? buffer->rowLength[level + 1] : 0;
    int32_t height = level + 1 < kMaxLevels ? buffer->levelHeight[level + 1] : 0;
    rect->left = int16_t(left < 0 ? 0 : left);
    rect->top = int16_t(top < 0 ? 0 : top);
    rect->right = int16_t(right > width ? width : right);
    rect->bottom = int16_t(bottom > height ? height : bottom);
}

void RebuildPyramidRect(ImageBuffer* buffer, const Rect16* rect, int32_t a, int32_t b) {
    if (buffer == nullptr || rect == nullptr) return;
    Rect16 work = *rect;
    if (a >= buffer->lastLevel) return;
    int32_t from = a < 0 ? 0 : (a > buffer->lastLevel - 1 ? buffer->lastLevel - 1 : a);
    int32_t to = b < from + 1 ? from + 1 : (b > buffer->lastLevel ? buffer->lastLevel : b);
    for (int32_t l = from; l < to; ++l) {
        ShrinkRectToNextLevel(buffer, l, &work);
        ReduceLevel(buffer, l, &work);
    }
    buffer->pyramidState = kPyramidRectRebuilt;
}

void ReduceLevelRGB16(ImageBuffer* buffer, int32_t level, Rect16* rect) {
    if (buffer == nullptr || rect == nullptr || buffer->kind != kPixelSigned16x3) return;
    if (!ClipToNextLevel(buffer, level, rect)) return;
    if (!HasPixels(buffer) || !Reducible(buffer, 6) || rect->left >= rect->right || rect->top >= rect->bottom) return;
    ReduceBlockRGB16(buffer, level, *rect, false);
}

}  // namespace qf
