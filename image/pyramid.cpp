// The 2:1 reduction of each pixel kind and the whole, partial and rectangle pyramid rebuilds.
#include "image/pyramid.h"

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

// The integer kinds: the 32-bit sum of the 32 taps, scaled by the single-precision 1/1630, truncated and
// limited to the kind's full scale. The sum is formed separably: with a = 1, 16, 64, 64, 16, 1, every kernel
// weight is a_i a_j / 16 exactly except the four corners (a_i a_j = 1, weight 0), so
// sum = (sum of a_i a_j x_ij - corner pixels) / 16, with no rounding anywhere.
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
            for (int32_t k = inFirst * C; k < (inLast + 1) * C; ++k) {
                const int32_t v = int32_t(row[0][k]) + 16 * int32_t(row[1][k]) + 64 * int32_t(row[2][k]) +
                                  64 * int32_t(row[3][k]) + 16 * int32_t(row[4][k]) + int32_t(row[5][k]);
                vertical[k - first * C] = v;
                corners[k - first * C] = int32_t(row[0][k]) + int32_t(row[5][k]);
            }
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
                for (int c = 0; c < C; ++c) {
                    const int32_t all = v[c] + 16 * v[C + c] + 64 * v[2 * C + c] + 64 * v[3 * C + c] +
                                        16 * v[4 * C + c] + v[5 * C + c];
                    const int32_t sum = (all - e[c] - e[5 * C + c]) / 16;
                    const int32_t value = int32_t(float(sum) * kPyramidIntegerScale);
                    out[c] = T(value > maximum ? maximum : (value < 0 ? 0 : value));
                }
            }
        }
    }
}

// The float kinds: single-precision sums, row by row from the top and left to right, times 1/1640,
// limited to 0..65535.
template <int C>
void ReduceFloat(ImageBuffer* b, int32_t level, const Rect16& r) {
    const float* source = static_cast<const float*>(b->levelPixels[level]);
    float* target = static_cast<float*>(b->levelPixels[level + 1]);
    const int64_t targetRow = b->rowLength[level + 1];
    Taps t;
    for (int32_t y = r.top; y < r.bottom; ++y) {
        SourceRows(b, level, y, C, &t);
        float* out = target + (targetRow * y + r.left) * C;
        for (int32_t x = r.left; x < r.right; ++x, out += C) {
            SourceColumns(b, level, x, C, &t);
            float sum[C] = {};
            for (int i = 0; i < 6; ++i) {
                const float* row = source + t.rows[i];
                for (int j = 0; j < 6; ++j) {
                    const int32_t w = kPyramidKernel[i][j];
                    if (w == 0) continue;
                    const float* p = row + t.columns[j];
                    for (int c = 0; c < C; ++c) sum[c] = sum[c] + float(w) * p[c];
                }
            }
            for (int c = 0; c < C; ++c) {
                float v = sum[c] * kPyramidFloatScale;
                out[c] = v < 0.0f ? 0.0f : (v > 65535.0f ? 65535.0f : v);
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
