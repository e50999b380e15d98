// Copies, exchange and resampling between image buffers; fast logarithms and footprint level selection.
#include "image/copies.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "image/accessors.h"
#include "image/filtered_sampling.h"
#include "image/operations.h"
#include "image/pixel_address.h"
#include "image/pyramid.h"
#include "shell/rects.h"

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
