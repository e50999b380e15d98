// The 2:1 reduction of each pixel kind and the whole, partial and rectangle pyramid rebuilds.
#include "image/pyramid.h"

#include <emmintrin.h>

#include <cstring>
#include <type_traits>

#include "image/accessors.h"
#include "image/pixel_address.h"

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

// The six source rows of target row y, clamped to the level.
inline void SourceRows(const ImageBuffer* b, int32_t level, int32_t y, int32_t rows[6]) {
    for (int k = 0; k < 6; ++k) rows[k] = Clamp(2 * y - 2 + k, b->lastY[level]);
}

// Target columns per pass: small enough for the sums of their source columns to stay on the stack.
constexpr int32_t kChunk = 64;
constexpr int32_t kChunkSource = 2 * kChunk + 4;

// The target columns x0 .. x1 - 1 of one pass: at most kChunk of them, in one run of the target row, so
// that the pass writes through one pointer; first .. last are the source columns they read, of which
// inFirst .. inLast lie inside the level.
struct ChunkPlan {
    int32_t x0, x1;
    int32_t first, last, inFirst, inLast;
};

inline ChunkPlan PlanChunk(const ImageBuffer* b, int32_t level, int32_t x0, int32_t right, int32_t run) {
    ChunkPlan c;
    c.x0 = x0;
    int32_t n = right - x0;
    if (n > kChunk) n = kChunk;
    if (n > run) n = run;
    c.x1 = x0 + n;
    c.first = 2 * c.x0 - 2;
    c.last = 2 * c.x1 + 1;
    c.inFirst = c.first < 0 ? 0 : c.first;
    c.inLast = c.last > b->lastX[level] ? b->lastX[level] : c.last;
    return c;
}

// Calls take(rowPointers, s, n) for each run of source columns inFirst .. inLast, with the six source rows'
// pointers to column s; rows of one level break at the same columns, so one run length serves all six.
template <typename T, int C, typename Take>
inline void ForEachSourceRun(const ImageBuffer* b, int32_t level, const int32_t rows[6], const ChunkPlan& c,
                             Take take) {
    for (int32_t s = c.inFirst; s <= c.inLast;) {
        int32_t n;
        const T* p[6];
        p[0] = RunAt<const T, C>(b, level, s, rows[0], &n);
        if (n > c.inLast + 1 - s) n = c.inLast + 1 - s;
        for (int k = 1; k < 6; ++k) p[k] = PixelAt<const T, C>(b, level, s, rows[k]);
        take(p, s, n);
        s += n;
    }
}

// Columns of a chunk outside the level repeat its edge columns.
template <typename V, int C>
inline void RepeatEdgeColumns(V* values, const ChunkPlan& c) {
    for (int32_t s = c.first; s < c.inFirst; ++s)
        for (int k = 0; k < C; ++k) values[(s - c.first) * C + k] = values[(c.inFirst - c.first) * C + k];
    for (int32_t s = c.inLast + 1; s <= c.last; ++s)
        for (int k = 0; k < C; ++k) values[(s - c.first) * C + k] = values[(c.inLast - c.first) * C + k];
}

// Calls pass(out, chunk, rows) for the chunks of every row of rect: out is the chunk's first target pixel,
// rows the six source rows it reads.
template <typename T, int C, typename Pass>
inline void ForEachChunk(ImageBuffer* b, int32_t level, const Rect16& r, Pass pass) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
        int32_t rows[6];
        SourceRows(b, level, y, rows);
        for (int32_t x0 = r.left; x0 < r.right;) {
            int32_t run;
            T* out = RunAt<T, C>(b, level + 1, x0, y, &run);
            const ChunkPlan c = PlanChunk(b, level, x0, r.right, run);
            pass(out, c, rows);
            x0 = c.x1;
        }
    }
}

inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store128(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// The a-weighted sum and the corner sum of six rows of lanes, 16-bit or 32-bit.
inline void WeighRows16(const __m128i a[6], __m128i* sum, __m128i* edge) {
    *edge = _mm_add_epi16(a[0], a[5]);
    const __m128i inner = _mm_add_epi16(_mm_slli_epi16(_mm_add_epi16(a[1], a[4]), 4),
                                        _mm_slli_epi16(_mm_add_epi16(a[2], a[3]), 6));
    *sum = _mm_add_epi16(inner, *edge);
}
inline void WeighRows32(const __m128i a[6], __m128i* sum, __m128i* edge) {
    *edge = _mm_add_epi32(a[0], a[5]);
    const __m128i inner = _mm_add_epi32(_mm_slli_epi32(_mm_add_epi32(a[1], a[4]), 4),
                                        _mm_slli_epi32(_mm_add_epi32(a[2], a[3]), 6));
    *sum = _mm_add_epi32(inner, *edge);
}

// The a-weighted sums of six rows down each column, and the sums of the top and bottom rows. Bytes go
// sixteen at a time in 16-bit lanes (a sum is at most 162 x 255), 16-bit values eight at a time in 32-bit
// lanes.
template <typename T>
void VerticalSums(const T* const r[6], int32_t count, int32_t* __restrict vertical, int32_t* __restrict corners) {
    const __m128i zero = _mm_setzero_si128();
    int32_t k = 0;
    if constexpr (std::is_same_v<T, uint8_t>) {
        for (; k + 16 <= count; k += 16) {
            __m128i low[6], high[6];
            for (int i = 0; i < 6; ++i) {
                const __m128i bytes = Load128(r[i] + k);
                low[i] = _mm_unpacklo_epi8(bytes, zero);
                high[i] = _mm_unpackhi_epi8(bytes, zero);
            }
            __m128i lowSum, lowEdge, highSum, highEdge;
            WeighRows16(low, &lowSum, &lowEdge);
            WeighRows16(high, &highSum, &highEdge);
            Store128(vertical + k, _mm_unpacklo_epi16(lowSum, zero));
            Store128(vertical + k + 4, _mm_unpackhi_epi16(lowSum, zero));
            Store128(vertical + k + 8, _mm_unpacklo_epi16(highSum, zero));
            Store128(vertical + k + 12, _mm_unpackhi_epi16(highSum, zero));
            Store128(corners + k, _mm_unpacklo_epi16(lowEdge, zero));
            Store128(corners + k + 4, _mm_unpackhi_epi16(lowEdge, zero));
            Store128(corners + k + 8, _mm_unpacklo_epi16(highEdge, zero));
            Store128(corners + k + 12, _mm_unpackhi_epi16(highEdge, zero));
        }
    } else {
        for (; k + 8 <= count; k += 8) {
            __m128i low[6], high[6];
            for (int i = 0; i < 6; ++i) {
                const __m128i values = Load128(r[i] + k);
                low[i] = _mm_unpacklo_epi16(values, zero);
                high[i] = _mm_unpackhi_epi16(values, zero);
            }
            __m128i lowSum, lowEdge, highSum, highEdge;
            WeighRows32(low, &lowSum, &lowEdge);
            WeighRows32(high, &highSum, &highEdge);
            Store128(vertical + k, lowSum);
            Store128(vertical + k + 4, highSum);
            Store128(corners + k, lowEdge);
            Store128(corners + k + 4, highEdge);
        }
    }
    for (; k < count; ++k) {
        vertical[k] = int32_t(r[0][k]) + 16 * int32_t(r[1][k]) + 64 * int32_t(r[2][k]) + 64 * int32_t(r[3][k]) +
                      16 * int32_t(r[4][k]) + int32_t(r[5][k]);
        corners[k] = int32_t(r[0][k]) + int32_t(r[5][k]);
    }
}

// One target pixel of four channels from the vertical sums of its six source columns (v) and the corner sums
// of its first and last (e): the kernel sum, scaled, truncated and limited to maximum.
inline __m128i ReducePixel4(const int32_t* v, const int32_t* e, __m128i maximum) {
    const __m128i inner = _mm_add_epi32(_mm_slli_epi32(_mm_add_epi32(Load128(v + 4), Load128(v + 16)), 4),
                                        _mm_slli_epi32(_mm_add_epi32(Load128(v + 8), Load128(v + 12)), 6));
    const __m128i all = _mm_add_epi32(inner, _mm_add_epi32(Load128(v), Load128(v + 20)));
    // Never negative: the corners are part of all.
    const __m128i sum = _mm_srli_epi32(_mm_sub_epi32(all, _mm_add_epi32(Load128(e), Load128(e + 20))), 4);
    const __m128i value = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), _mm_set1_ps(kPyramidIntegerScale)));
    const __m128i above = _mm_cmpgt_epi32(value, maximum);
    return _mm_or_si128(_mm_and_si128(above, maximum), _mm_andnot_si128(above, value));
}

template <typename T>
void StorePixel4(T* out, __m128i value) {
    if constexpr (std::is_same_v<T, uint8_t>) {
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(value, value), value);
        const int32_t word = _mm_cvtsi128_si32(bytes);
        std::memcpy(out, &word, 4);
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
// sum = (sum of a_i a_j x_ij - corner pixels) / 16, with no rounding anywhere (and so a shift).
template <typename T, int C>
void ReduceInteger(ImageBuffer* b, int32_t level, const Rect16& r, int32_t maximum) {
    int32_t vertical[kChunkSource * C];
    int32_t corners[kChunkSource * C];
    const __m128i maximum4 = _mm_set1_epi32(maximum);
    ForEachChunk<T, C>(b, level, r, [&](T* __restrict out, const ChunkPlan& c, const int32_t rows[6]) {
        ForEachSourceRun<T, C>(b, level, rows, c, [&](const T* const p[6], int32_t s, int32_t n) {
            const int32_t at = (s - c.first) * C;
            VerticalSums(p, n * C, vertical + at, corners + at);
        });
        RepeatEdgeColumns<int32_t, C>(vertical, c);
        RepeatEdgeColumns<int32_t, C>(corners, c);
        for (int32_t i = 0; i < c.x1 - c.x0; ++i) {
            const int32_t* v = vertical + 2 * i * C;
            const int32_t* e = corners + 2 * i * C;
            if constexpr (C == 4) {
                StorePixel4(out + i * C, ReducePixel4(v, e, maximum4));
                continue;
            }
            for (int k = 0; k < C; ++k) {
                const int32_t all = v[k] + 16 * v[C + k] + 64 * v[2 * C + k] + 64 * v[3 * C + k] + 16 * v[4 * C + k] +
                                    v[5 * C + k];
                const int32_t sum = (all - e[k] - e[5 * C + k]) >> 4;
                const int32_t value = int32_t(float(sum) * kPyramidIntegerScale);
                out[i * C + k] = T(value > maximum ? maximum : (value < 0 ? 0 : value));
            }
        }
    });
}

// The float kinds: single-precision sums, row by row from the top and left to right, times 1/1640,
// limited to 0..65535. One pixel's 32 sums form a chain of dependent additions, so four-channel pixels are
// summed four at a time, each in its own vector of channels, every sum still in that order.
inline float StoreFloatSum(float sum) {
    const float v = sum * kPyramidFloatScale;
    return v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v);
}

inline void SumFloatPixel(const float* const rows[6], float* out, int32_t channels) {
    float sum[4] = {};
    for (int ri = 0; ri < 6; ++ri) {
        for (int j = 0; j < 6; ++j) {
            const int32_t w = kPyramidKernel[ri][j];
            if (w == 0) continue;
            for (int k = 0; k < channels; ++k) sum[k] = sum[k] + float(w) * rows[ri][j * channels + k];
        }
    }
    for (int k = 0; k < channels; ++k) out[k] = StoreFloatSum(sum[k]);
}

// The 32 taps of the kernel that weigh anything, in the order the sums take them.
struct FloatTap {
    int8_t row, column;
    float weight;
};
constexpr FloatTap kFloatTaps[32] = {
    {0, 1, 1},   {0, 2, 4},   {0, 3, 4},    {0, 4, 1},    {1, 0, 1},   {1, 1, 16},  {1, 2, 64},  {1, 3, 64},
    {1, 4, 16},  {1, 5, 1},   {2, 0, 4},    {2, 1, 64},   {2, 2, 256}, {2, 3, 256}, {2, 4, 64},  {2, 5, 4},
    {3, 0, 4},   {3, 1, 64},  {3, 2, 256},  {3, 3, 256},  {3, 4, 64},  {3, 5, 4},   {4, 0, 1},   {4, 1, 16},
    {4, 2, 64},  {4, 3, 64},  {4, 4, 16},   {4, 5, 1},    {5, 1, 1},   {5, 2, 4},   {5, 3, 4},   {5, 4, 1},
};

// Scaled by 1/1640 and limited to 0..65535; max and min hand back their second operand when one is a NaN,
// so a NaN comes out as the plain comparisons of StoreFloatSum leave it.
inline __m128 LimitFloat4(__m128 sum) {
    const __m128 v = _mm_mul_ps(sum, _mm_set1_ps(kPyramidFloatScale));
    return _mm_min_ps(_mm_set1_ps(65535.0f), _mm_max_ps(_mm_setzero_ps(), v));
}

constexpr int32_t kFloatLanes = 4;

// Four target pixels of four channels; rows[i] points at the first source column of the first pixel.
inline void SumFloatPixels4(const float* const rows[6], float* out) {
    __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
#pragma GCC unroll 32
    for (const FloatTap& tap : kFloatTaps) {
        const float* p = rows[tap.row] + tap.column * 4;
        const __m128 w = _mm_set1_ps(tap.weight);
        s0 = _mm_add_ps(s0, _mm_mul_ps(w, _mm_loadu_ps(p)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(w, _mm_loadu_ps(p + 8)));
        s2 = _mm_add_ps(s2, _mm_mul_ps(w, _mm_loadu_ps(p + 16)));
        s3 = _mm_add_ps(s3, _mm_mul_ps(w, _mm_loadu_ps(p + 24)));
    }
    _mm_storeu_ps(out, LimitFloat4(s0));
    _mm_storeu_ps(out + 4, LimitFloat4(s1));
    _mm_storeu_ps(out + 8, LimitFloat4(s2));
    _mm_storeu_ps(out + 12, LimitFloat4(s3));
}

// The six source rows of a chunk from its first source column on: straight in the level's memory when the
// chunk's columns lie inside the level and in one run, else copied into rows of the chunk with the level's
// edge columns repeated.
template <int C>
void ChunkSourceRows(const ImageBuffer* b, int32_t level, const int32_t rows[6], const ChunkPlan& c,
                     float (*copies)[kChunkSource * C], const float* at[6]) {
    if (c.first == c.inFirst && c.last == c.inLast) {
        int32_t n;
        const float* first = RunAt<const float, C>(b, level, c.first, rows[0], &n);
        if (n > c.last - c.first) {
            at[0] = first;
            for (int k = 1; k < 6; ++k) at[k] = PixelAt<const float, C>(b, level, c.first, rows[k]);
            return;
        }
    }
    ForEachSourceRun<float, C>(b, level, rows, c, [&](const float* const p[6], int32_t s, int32_t n) {
        for (int k = 0; k < 6; ++k) std::memcpy(copies[k] + (s - c.first) * C, p[k], size_t(n) * C * sizeof(float));
    });
    for (int k = 0; k < 6; ++k) {
        RepeatEdgeColumns<float, C>(copies[k], c);
        at[k] = copies[k];
    }
}

template <int C>
void ReduceFloat(ImageBuffer* b, int32_t level, const Rect16& r) {
    float copies[6][kChunkSource * C];
    ForEachChunk<float, C>(b, level, r, [&](float* __restrict out, const ChunkPlan& c, const int32_t rows[6]) {
        const float* source[6];
        ChunkSourceRows<C>(b, level, rows, c, copies, source);
        const int32_t count = c.x1 - c.x0;
        int32_t i = 0;
        if constexpr (C == 4) {
            for (; i + kFloatLanes <= count; i += kFloatLanes) {
                const float* at[6];
                for (int k = 0; k < 6; ++k) at[k] = source[k] + 2 * i * C;
                SumFloatPixels4(at, out + i * C);
            }
        }
        for (; i < count; ++i) {
            const float* at[6];
            for (int k = 0; k < 6; ++k) at[k] = source[k] + 2 * i * C;
            SumFloatPixel(at, out + i * C, C);
        }
    });
}

inline int32_t ClampSigned(int32_t v) { return v < -32767 ? -32767 : (v > 32767 ? 32767 : v); }

// Kind 7: the 2 x 2 block below the target; channels 0 and 1 keep twice the mean, channel 2 the mean
// (or, for the RGB16 rebuild, stays as it was).
void ReduceBlockRGB16(ImageBuffer* b, int32_t level, const Rect16& r, bool reduceChannel2) {
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const int32_t y0 = Clamp(2 * y, b->lastY[level]);
        const int32_t y1 = Clamp(2 * y + 1, b->lastY[level]);
        for (int32_t x = r.left; x < r.right; ++x) {
            const int32_t x0 = Clamp(2 * x, b->lastX[level]);
            const int32_t x1 = Clamp(2 * x + 1, b->lastX[level]);
            const int16_t* block[4] = {
                PixelAt<const int16_t, 3>(b, level, x0, y0), PixelAt<const int16_t, 3>(b, level, x1, y0),
                PixelAt<const int16_t, 3>(b, level, x0, y1), PixelAt<const int16_t, 3>(b, level, x1, y1)};
            int16_t* out = PixelAt<int16_t, 3>(b, level + 1, x, y);
            for (int c = 0; c < 3; ++c) {
                if (c == 2 && !reduceChannel2) continue;
                const int32_t sum = int32_t(block[0][c]) + block[1][c] + block[2][c] + block[3][c];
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
