// The 2:1 reduction of each pixel kind and the whole, partial and rectangle pyramid rebuilds.
#include "image/pyramid.h"

#include <cstring>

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

// The a-weighted sums of six rows down each column, and the sums of the top and bottom rows.
template <typename T>
void VerticalSums(const T* __restrict r0, const T* __restrict r1, const T* __restrict r2, const T* __restrict r3,
                  const T* __restrict r4, const T* __restrict r5, int32_t count, int32_t* __restrict vertical,
                  int32_t* __restrict corners) {
    for (int32_t k = 0; k < count; ++k) {
        vertical[k] = int32_t(r0[k]) + 16 * int32_t(r1[k]) + 64 * int32_t(r2[k]) + 64 * int32_t(r3[k]) +
                      16 * int32_t(r4[k]) + int32_t(r5[k]);
        corners[k] = int32_t(r0[k]) + int32_t(r5[k]);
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
    ForEachChunk<T, C>(b, level, r, [&](T* __restrict out, const ChunkPlan& c, const int32_t rows[6]) {
        ForEachSourceRun<T, C>(b, level, rows, c, [&](const T* const p[6], int32_t s, int32_t n) {
            const int32_t at = (s - c.first) * C;
            VerticalSums(p[0], p[1], p[2], p[3], p[4], p[5], n * C, vertical + at, corners + at);
        });
        RepeatEdgeColumns<int32_t, C>(vertical, c);
        RepeatEdgeColumns<int32_t, C>(corners, c);
        for (int32_t i = 0; i < c.x1 - c.x0; ++i) {
            const int32_t* v = vertical + 2 * i * C;
            const int32_t* e = corners + 2 * i * C;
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
typedef float Float4 __attribute__((vector_size(16)));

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

constexpr int32_t kFloatLanes = 4;

inline void SumFloatPixels4(const float* const rows[6], float* out) {
    Float4 sum[kFloatLanes] = {};
    for (int ri = 0; ri < 6; ++ri) {
        for (int j = 0; j < 6; ++j) {
            const int32_t w = kPyramidKernel[ri][j];
            if (w == 0) continue;
            for (int l = 0; l < kFloatLanes; ++l) {
                Float4 p;
                std::memcpy(&p, rows[ri] + (2 * l + j) * 4, sizeof p);
                sum[l] = sum[l] + float(w) * p;
            }
        }
    }
    for (int l = 0; l < kFloatLanes; ++l)
        for (int k = 0; k < 4; ++k) out[l * 4 + k] = StoreFloatSum(sum[l][k]);
}

template <int C>
void ReduceFloat(ImageBuffer* b, int32_t level, const Rect16& r) {
    float source[6][kChunkSource * C];
    ForEachChunk<float, C>(b, level, r, [&](float* __restrict out, const ChunkPlan& c, const int32_t rows[6]) {
        ForEachSourceRun<float, C>(b, level, rows, c, [&](const float* const p[6], int32_t s, int32_t n) {
            for (int k = 0; k < 6; ++k) std::memcpy(source[k] + (s - c.first) * C, p[k], size_t(n) * C * sizeof(float));
        });
        for (int k = 0; k < 6; ++k) RepeatEdgeColumns<float, C>(source[k], c);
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
