// Copies, exchange and resampling between image buffers; fast logarithms and footprint level selection.
#include "image/copies.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image/filtered_sampling.h"
#include "image/operations.h"
#include "image/pixel_address.h"
#include "image/pyramid.h"

namespace qf {

bool SameSize(const ImageBuffer* a, const ImageBuffer* b) {
    return a->rowLength[0] == b->rowLength[0] && a->levelHeight[0] == b->levelHeight[0];
}

bool SameGeometry(const ImageBuffer* a, const ImageBuffer* b) { return SameSize(a, b) && a->lastLevel == b->lastLevel; }

bool SameLayout(const ImageBuffer* a, const ImageBuffer* b) {
    return SameGeometry(a, b) && a->bytesPerPixel == b->bytesPerPixel;
}

void CopyLevelPixels(const ImageBuffer* source, ImageBuffer* target, int32_t level) {
    if (!HasPixels(source) || !HasPixels(target) || level < 0 || level > source->lastLevel || level > target->lastLevel)
        return;
    if (source->rowLength[level] != target->rowLength[level] ||
        source->levelHeight[level] != target->levelHeight[level] || source->bytesPerPixel != target->bytesPerPixel)
        return;
    const size_t pixelBytes = size_t(source->bytesPerPixel);
    for (int32_t y = 0; y < source->levelHeight[level]; ++y) {
        for (int32_t x = 0; x < source->rowLength[level];) {
            int32_t ns, nt;
            const uint8_t* from = RunBytes(source, level, x, y, &ns);
            uint8_t* to = RunBytes(target, level, x, y, &nt);
            int32_t n = ns < nt ? ns : nt;
            if (n > source->rowLength[level] - x) n = source->rowLength[level] - x;
            std::memmove(to, from, size_t(n) * pixelBytes);
            x += n;
        }
    }
}

void CopySameLayout(const ImageBuffer* source, ImageBuffer* target) {
    if (source == nullptr || target == nullptr || !SameLayout(source, target)) return;
    if (!HasPixels(source) || !HasPixels(target) || source->totalBytes != target->totalBytes) return;
    if (!IsTiled(source) && !IsTiled(target)) {
        std::memmove(target->pixels, source->pixels, size_t(source->totalBytes));
    } else if (IsTiled(source) && IsTiled(target) && source->tileCount == target->tileCount) {
        // Equal layouts have equal tiles: one block copy each.
        for (int32_t i = 0; i < source->tileCount; ++i) {
            std::memmove(target->tiles[i].pixels, source->tiles[i].pixels,
                         size_t(TilePixelCount(source, i)) * size_t(source->bytesPerPixel));
        }
    } else {
        for (int32_t l = 0; l <= source->lastLevel; ++l) CopyLevelPixels(source, target, l);
    }
    target->pyramidState = source->pyramidState;
}

void SwapImageBuffers(ImageBuffer* a, ImageBuffer* b) {
    // A block goes back through the allocator that made it, so only buffers of one allocator trade blocks.
    if (a == nullptr || b == nullptr || !SameLayout(a, b) || a->allocator != b->allocator) return;
    if (IsTiled(a) || IsTiled(b)) {
        if (!IsTiled(a) || !IsTiled(b) || a->tileCount != b->tileCount) return;
        for (int32_t i = 0; i < a->tileCount; ++i) {
            std::swap(a->tiles[i].pixels, b->tiles[i].pixels);
            std::swap(a->tiles[i].handle, b->tiles[i].handle);
        }
        return;
    }
    void* pixels = a->pixels;
    a->pixels = b->pixels;
    b->pixels = pixels;
    BufferID handle = a->pixelHandle;
    a->pixelHandle = b->pixelHandle;
    b->pixelHandle = handle;
    int64_t bytes = a->totalBytes;
    a->totalBytes = b->totalBytes;
    b->totalBytes = bytes;
    for (int32_t l = 0; l <= a->lastLevel; ++l) {
        void* p = a->levelPixels[l];
        a->levelPixels[l] = b->levelPixels[l];
        b->levelPixels[l] = p;
    }
}

void CopyImageBuffer(const ImageBuffer* source, ImageBuffer* target) {
    if (source == nullptr || target == nullptr) return;
    if (!SameSize(source, target)) {
        Rect16 sourceRect, targetRect;
        LevelRect(source, 0, &sourceRect);
        LevelRect(target, 0, &targetRect);
        ResampleImageBuffer(source, target, &sourceRect, &targetRect, 0.5f);
        return;
    }
    if (HasPixels(source) && HasPixels(target)) {
        // Equal layouts of different kinds (packed bytes and a float, both four bytes) are not block copies.
        if (SameLayout(source, target) && source->kind == target->kind) {
            CopyLevelPixels(source, target, 0);
            target->pyramidState = kPyramidLevel0Copied;
        } else {
            ConvertImageBuffer(source, target, 0, 0);
        }
    }
    RebuildPyramid(target);
}

namespace {

// A channel of 0..1 on an integer scale: truncated and limited to 0..maximum.
int32_t ScaledChannel(float v, float maximum) {
    const float f = v * maximum;
    if (!(f > 0.0f)) return 0;
    if (f >= maximum) return int32_t(maximum);
    return int32_t(f);
}

// One resampled colour (channels 0..2 in 0..1, full alpha) stored in the target's own form: packed RGBA
// 8-bit as such, the other kinds converted, so that no pixel wider than the target's is written.
void StoreResampled(int32_t x, int32_t y, ImageBuffer* target, const float c[4]) {
    const float m = target->maximum;
    switch (target->kind) {
        case kPixelRGBAFloat:
            SetPixelRGBAFloat(x, y, target, 0, c[0], c[1], c[2], 1.0f);
            return;
        case kPixelGreyFloat:
            SetPixelGreyFloat(x, y, target, 0, (77.0f * c[0] + 150.0f * c[1] + 28.0f * c[2]) / 256.0f);
            return;
        case kPixelGrey8:
        case kPixelGrey16:
        case kPixelChannel16: {
            const int32_t grey =
                (77 * ScaledChannel(c[0], m) + 150 * ScaledChannel(c[1], m) + 28 * ScaledChannel(c[2], m)) >> 8;
            SetChannel(x, y, target, 0, grey);
            return;
        }
        default:
            SetPixel(x, y, target, 0, ScaledChannel(c[0], m), ScaledChannel(c[1], m), ScaledChannel(c[2], m),
                     int32_t(m));
            return;
    }
}

}  // namespace

namespace {

// The resampler from and to packed RGBA 8-bit, which thumbnails and previews take: the same words as
// SampleNormalised point by point, with each column's taps and weights worked out once per strip of columns
// and each row's once per row, and the four channels of a sample summed side by side. The channels of a
// word sit in memory order (channel 3 first); sums stay exact (whole numbers below 2^31, and in doubles
// below 2^53), so their order does not change them. A source row is reached through one pointer per
// piece of memory it lies in (the whole row in the flat form, a tile's row in the tiled form), a column
// tap through its piece and its place in the piece.
constexpr int32_t kResampleStrip = 128;
constexpr int32_t kMaxRowPieces = (32767 >> kTileShift) + 1;

struct ResampleColumn {
    __m128i pair01, pair23, pair4;  // tap weights for the multiply-add: (w0, w1), (w2, w3), (w4, 0)
    int32_t piece[5];               // the piece of the row each tap lies in
    int32_t offset[5];              // and its pixel there
};

// Where a level's columns lie: pieces of 512 in the tiled form, one piece in the flat.
inline int32_t PieceShift(const ImageBuffer* b) { return IsTiled(b) ? kTileShift : 30; }

void PlanResampleColumn(const ImageBuffer* b, int32_t level, float u, ResampleColumn* column) {
    FilteredAxis axis;
    PlanFilteredColumn(b, level, u, 1, &axis);
    const int32_t* w = axis.weights;
    column->pair01 = _mm_set1_epi32(int32_t(uint32_t(uint16_t(w[0])) | (uint32_t(uint16_t(w[1])) << 16)));
    column->pair23 = _mm_set1_epi32(int32_t(uint32_t(uint16_t(w[2])) | (uint32_t(uint16_t(w[3])) << 16)));
    column->pair4 = _mm_set1_epi32(int32_t(uint16_t(w[4])));
    const int32_t shift = PieceShift(b);
    for (int k = 0; k < 5; ++k) {
        column->piece[k] = axis.taps[k] >> shift;
        column->offset[k] = axis.taps[k] - (column->piece[k] << shift);
    }
}

// The five source rows of a target row: for each, the start of every piece of that row from piece first to
// last.
struct ResampleRows {
    FilteredAxis axis;
    const uint32_t* pieces[5][kMaxRowPieces];
};

void PlanResampleRows(const ImageBuffer* b, int32_t level, float v, int32_t first, int32_t last, ResampleRows* rows) {
    PlanFilteredRow(b, level, v, 1, &rows->axis);
    const int32_t shift = PieceShift(b);
    for (int j = 0; j < 5; ++j)
        for (int32_t p = first; p <= last; ++p)
            rows->pieces[j][p] = PixelAt<const uint32_t>(b, level, p << shift, rows->axis.taps[j]);
}

// Two words' bytes interleaved and widened: a0 b0 a1 b1 a2 b2 a3 b3 as 16-bit lanes.
inline __m128i Interleave(uint32_t a, uint32_t b) {
    const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(a)), _mm_cvtsi32_si128(int32_t(b)));
    return _mm_unpacklo_epi8(bytes, _mm_setzero_si128());
}

// SampleFilteredRGBA8 at one column and row: the four channel sums scaled to 0..255.
inline __m128 FilteredRGBA8(const ResampleRows& rows, const ResampleColumn& column) {
    __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
    const int32_t* piece = column.piece;
    const int32_t* offset = column.offset;
    for (int j = 0; j < 5; ++j) {
        const uint32_t* const* r = rows.pieces[j];
        auto tap = [&](int k) { return r[piece[k]][offset[k]]; };
        __m128i sum = _mm_madd_epi16(Interleave(tap(0), tap(1)), column.pair01);
        sum = _mm_add_epi32(sum, _mm_madd_epi16(Interleave(tap(2), tap(3)), column.pair23));
        sum = _mm_add_epi32(sum, _mm_madd_epi16(Interleave(tap(4), 0), column.pair4));
        const __m128d w = _mm_set1_pd(double(rows.axis.weights[j]));
        low = _mm_add_pd(low, _mm_mul_pd(_mm_cvtepi32_pd(sum), w));
        high = _mm_add_pd(high, _mm_mul_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(sum, sum)), w));
    }
    const __m128 total = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    return _mm_mul_ps(total, _mm_set1_ps(2.3841858e-7f));
}

// ScaledChannel of channels 0..2 and full alpha, packed.
inline uint32_t PackSample(__m128 c) {
    __m128 f = _mm_max_ps(_mm_mul_ps(c, _mm_set1_ps(255.0f)), _mm_setzero_ps());  // not above 0 (NaN too): 0
    f = _mm_min_ps(f, _mm_set1_ps(255.0f));
    const __m128i i = _mm_cvttps_epi32(f);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(i, i), _mm_setzero_si128());
    return uint32_t(_mm_cvtsi128_si32(bytes)) | 0xFFu;
}

bool ResamplesRGBA8(const ImageBuffer* source, const ImageBuffer* target) {
    return source->kind == kPixelRGBA8 && source->bytesPerPixel == 4 && source->kernelTable != nullptr &&
           target->kind == kPixelRGBA8 && target->bytesPerPixel == 4;
}

// count words to target row y from column x on, the part outside level 0 left out.
void StoreWords(ImageBuffer* target, int32_t x, int32_t y, const uint32_t* words, int32_t count) {
    if (y < 0 || y >= target->levelHeight[0]) return;
    int32_t from = x < 0 ? -x : 0;
    const int32_t to = x + count > target->rowLength[0] ? target->rowLength[0] - x : count;
    ForEachRun<uint32_t>(target, 0, y, x + from, x + to, [&](uint32_t* out, int32_t at, int32_t n) {
        std::memcpy(out, words + (at - x), size_t(n) * sizeof(uint32_t));
    });
}

void ResampleRGBA8(const ImageBuffer* source, ImageBuffer* target, const Rect16& targetRect, int32_t level,
                   float t) {
    const int32_t width = RectWidth(targetRect);
    const int32_t height = RectHeight(targetRect);
    const float w2 = float(width) + float(width);
    const float h2 = float(height) + float(height);
    const int32_t first = TrilinearLevel(source, level);
    const bool blend = !(t == 0.0f || first + 1 > source->lastLevel);
    const int32_t levels = blend ? 2 : 1;
    const __m128 tt = _mm_set1_ps(t);
    const __m128 reciprocal = _mm_set1_ps(source->reciprocalMaximum);
    ResampleColumn columns[2][kResampleStrip];
    int32_t firstPiece[2], lastPiece[2];
    ResampleRows rows[2];
    uint32_t words[kResampleStrip];
    for (int32_t x0 = 0; x0 < width; x0 += kResampleStrip) {
        const int32_t count = width - x0 < kResampleStrip ? width - x0 : kResampleStrip;
        for (int32_t i = 0; i < levels; ++i) {
            firstPiece[i] = kMaxRowPieces;
            lastPiece[i] = 0;
            for (int32_t x = 0; x < count; ++x) {
                ResampleColumn& c = columns[i][x];
                PlanResampleColumn(source, first + i, float(x0 + x + 1 + x0 + x) / w2, &c);
                for (int k = 0; k < 5; ++k) {
                    firstPiece[i] = c.piece[k] < firstPiece[i] ? c.piece[k] : firstPiece[i];
                    lastPiece[i] = c.piece[k] > lastPiece[i] ? c.piece[k] : lastPiece[i];
                }
            }
        }
        for (int32_t y = 0; y < height; ++y) {
            const float v = float(y + 1 + y) / h2;
            for (int32_t i = 0; i < levels; ++i)
                PlanResampleRows(source, first + i, v, firstPiece[i], lastPiece[i], &rows[i]);
            for (int32_t x = 0; x < count; ++x) {
                __m128 c = FilteredRGBA8(rows[0], columns[0][x]);
                if (blend) {
                    const __m128 n = FilteredRGBA8(rows[1], columns[1][x]);
                    c = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(n, c), tt), c);
                }
                words[x] = PackSample(_mm_mul_ps(c, reciprocal));
            }
            StoreWords(target, targetRect.left + x0, targetRect.top + y, words, count);
        }
    }
}

}  // namespace

void ResampleImageBuffer(const ImageBuffer* source, ImageBuffer* target, const Rect16* sourceRect,
                         const Rect16* targetRect, float bias) {
    if (source == nullptr || target == nullptr || sourceRect == nullptr || targetRect == nullptr) return;
    const int32_t targetWidth = RectWidth(*targetRect);
    const int32_t targetHeight = RectHeight(*targetRect);
    if (targetHeight >= 1 && targetWidth >= 1 && HasPixels(source) && HasPixels(target)) {
        float level = float(std::log(double(RectWidth(*sourceRect)) / double(targetWidth)) * 1.442695040888963) - bias;
        if (!(level > 0.0f)) level = 0.0f;
        if (level > float(source->lastLevel)) level = float(source->lastLevel);
        const int32_t l = int32_t(level);
        const float t = level - float(l);
        if (ResamplesRGBA8(source, target)) {
            ResampleRGBA8(source, target, *targetRect, l, t);
            RebuildPyramid(target);
            return;
        }
        const float w2 = float(targetWidth) + float(targetWidth);
        const float h2 = float(targetHeight) + float(targetHeight);
        for (int32_t y = 0; y < targetHeight; ++y) {
            const float v = float(y + 1 + y) / h2;
            for (int32_t x = 0; x < targetWidth; ++x) {
                const float u = float(x + 1 + x) / w2;
                float c[4];
                SampleNormalised(source, l, t, u, v, c);
                StoreResampled(targetRect->left + x, targetRect->top + y, target, c);
            }
        }
    }
    RebuildPyramid(target);
}

// --- Logarithms ---

int32_t FloorLog2(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return int32_t((bits >> 23) & 255u) - 127;
}

float FastLog2(float x) {
    if (!(x > 1.0f)) return 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // In double, so that powers of two come out exact (a level of 2.9999986 would truncate to 2).
    const double e = double((bits >> 23) & 255u);
    const double m = double(bits & 0x7FFFFFu) / 8388608.0;
    return float(e - 126.9 + m - 0.4 * (m - 0.5) * (m - 0.5));
}

float Log2OfInt(int32_t n) {
    static const float kTable[21] = {0.0f,       0.0f,       1.0f,       1.5849625f, 2.0f,       2.321928f,  2.5849625f,
                                     2.807355f,  3.0f,       3.169925f,  3.321928f,  3.4594316f, 3.5849625f, 3.7004397f,
                                     3.807355f,  3.9068906f, 4.0f,       4.0874629f, 4.169925f,  4.2479277f, 4.321928f};
    if (n < 2) return 0.0f;
    if (n <= 20) return kTable[n];
    return float(std::log(double(n)) * 1.442695040888963);
}

// --- Level selection ---

namespace {

float WrapHalf(float d) {
    if (d > 0.5f) return d - 1.0f;
    if (d < -0.5f) return d + 1.0f;
    return d;
}

float ShortDistance(float p, float q) {
    float d = std::fabs(p - q);
    return d > 0.5f ? 1.0f - d : d;
}

float FootprintRadius(float ua, float va, float ub, float vb, float uc, float vc, const ImageBuffer* b) {
    const float w = float(b->rowLength[0]);
    const float h = float(b->levelHeight[0]);
    float ax = ShortDistance(uc, ua) * w, ay = ShortDistance(vc, va) * h;
    float bx = ShortDistance(uc, ub) * w, by = ShortDistance(vc, vb) * h;
    float a = ax > ay ? ax : ay;
    float bb = bx > by ? bx : by;
    return (bb - a) / 2.0f + a;
}

}  // namespace

void ScaleFootprint(FootprintRecord* f) {
    f->tooLarge = 0;
    switch (f->wrapMode) {
        case kWrapOutside:
        case kWrapClampLevel:
        case kWrapClamp:
            if (std::fabs(f->d0) > 0.5f || std::fabs(f->d1) > 0.5f || std::fabs(f->d2) > 0.5f ||
                std::fabs(f->d3) > 0.5f)
                f->tooLarge = 1;
            break;
        case kWrapRepeatX:
        case kWrapMirrorBands:
            f->d0 = WrapHalf(f->d0);
            f->d2 = WrapHalf(f->d2);
            if (std::fabs(f->d1) > 0.5f || std::fabs(f->d3) > 0.5f) f->tooLarge = 1;
            break;
        case kWrapPeriodic:
            f->d0 = WrapHalf(f->d0);
            f->d1 = WrapHalf(f->d1);
            f->d2 = WrapHalf(f->d2);
            f->d3 = WrapHalf(f->d3);
            break;
        default:
            break;
    }
    f->d0 = f->d0 * (f->width * f->scale);
    f->d2 = f->d2 * (f->width * f->scale);
    f->d1 = f->d1 * (f->height * f->scale);
    f->d3 = f->d3 * (f->height * f->scale);
}

float FootprintLevel(const FootprintRecord* f, const ImageBuffer* b) {
    float a = f->d0 > f->d1 ? f->d0 : f->d1;
    float bb = f->d2 > f->d3 ? f->d2 : f->d3;
    float r = (bb - a) / 2.0f + a;
    if (!(r > 1.0f)) return 0.0f;
    float level = FastLog2(r);
    return level < float(b->lastLevel) ? level : float(b->lastLevel);
}

float FootprintLevelOfPoints(float ua, float va, float ub, float vb, float uc, float vc, const ImageBuffer* b) {
    if (ua == -1.0f) return 0.0f;
    float r = FootprintRadius(ua, va, ub, vb, uc, vc, b);
    if (!(r > 1.0f)) return 0.0f;
    float level = FastLog2(r);
    return level < float(b->lastLevel) ? level : float(b->lastLevel);
}

int32_t FootprintLevelCached(float ua, float va, float ub, float vb, float uc, float vc, const ImageBuffer* b,
                             float bias, FootprintLevelCache* cache) {
    if (ua == -1.0f || cache->hold == 1) {
        float l = cache->level;
        return (l == l && l > -2.0e9f && l < 2.0e9f) ? int32_t(l) : 0;
    }
    float r = FootprintRadius(ua, va, ub, vb, uc, vc, b);
    if (!(r > 1.0f)) {
        cache->level = 0.0f;
        return 0;
    }
    int32_t l = FloorLog2((1.0f - bias / 2.0f) * r);
    if (l < 0) {
        cache->level = 0.0f;
        return 0;
    }
    if (l > b->coarsestSampledLevel) l = b->coarsestSampledLevel;
    cache->level = float(l);
    return l;
}

}  // namespace qf
