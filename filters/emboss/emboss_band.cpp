#include "filters/emboss/emboss_band.h"

#include <cmath>
#include <cstring>

#include "image/pixel_address.h"

namespace qf {

namespace {

// Output pixels lit at a time, and the plane columns their neighbourhoods may span.
constexpr int32_t kChunk = 256;
constexpr int32_t kGatherColumns = 2 * kChunk + 16;
// Rows around the plane point: -1..1 for the 3 x 3 neighbourhood, -2..2 for the sub-samples.
constexpr int32_t kReach = 2;
constexpr int32_t kGatherRows = 2 * kReach + 1;
constexpr float kInverse256 = 1.0f / 256.0f;


// Plane row y (clamped to the level) over columns c0 .. c0 + n - 1, each column clamped to the level.
void GatherPlaneRow(const ImageBuffer* plane, int32_t level, int32_t y, int32_t c0, int32_t n, uint16_t* out) {
    const int32_t lastX = plane->lastX[level], lastY = plane->lastY[level];
    const int32_t row = y < 0 ? 0 : (y > lastY ? lastY : y);
    int32_t i = 0;
    if (c0 < 0) {
        const uint16_t first = *PixelAt<uint16_t>(plane, level, 0, row);
        for (; i < n && c0 + i < 0; ++i) out[i] = first;
    }
    int32_t inside = lastX - (c0 + i) + 1;
    if (inside > n - i) inside = n - i;
    if (inside > 0) {
        ForEachRun<uint16_t>(plane, level, row, c0 + i, c0 + i + inside, [&](uint16_t* p, int32_t x, int32_t count) {
            std::memcpy(out + (x - c0), p, size_t(count) * sizeof(uint16_t));
        });
        i += inside;
    }
    if (i < n) {
        const uint16_t last = *PixelAt<uint16_t>(plane, level, lastX, row);
        for (; i < n; ++i) out[i] = last;
    }
}

// The mean of a 2 x 2 block of plane values as a height, limited to 0..255 and folded.
inline float FoldedBlock(const uint16_t* upper, const uint16_t* lower, int32_t c, float k) {
    float h = float(upper[c]) * kInverse256 + float(upper[c + 1]) * kInverse256 + float(lower[c]) * kInverse256 +
              float(lower[c + 1]) * kInverse256;
    h *= 0.25f;
    if (h > 255.0f) h = 255.0f;
    return FoldHeight(h, k);
}

// The light at column p of the gathered rows (row r holds plane row y + r - kReach), as the mean of four
// sub-samples half a pixel up and left of the point and a pixel apart, each lit from the folded means of the
// 2 x 2 blocks around it.
float LightCreasedSupersampled(const uint16_t* const rows[kGatherRows], int32_t p, const EmbossLight& light) {
    const float k = light.creaseFactor, g = light.gradientScale;
    float sum = 0.0f;
    for (int32_t sx = 0; sx < 2; ++sx) {
        for (int32_t sy = 0; sy < 2; ++sy) {
            const int32_t cx = p - 2 + sx;
            // Block rows above (cy - 2, cy - 1), middle (cy - 1, cy) and below (cy, cy + 1), cy = y + sy.
            const uint16_t* r0 = rows[kReach + sy - 2];
            const uint16_t* r1 = rows[kReach + sy - 1];
            const uint16_t* r2 = rows[kReach + sy];
            const uint16_t* r3 = rows[kReach + sy + 1];
            const float la = FoldedBlock(r0, r1, cx, k), ca = FoldedBlock(r0, r1, cx + 1, k);
            const float ra = FoldedBlock(r0, r1, cx + 2, k);
            const float lm = FoldedBlock(r1, r2, cx, k), rm = FoldedBlock(r1, r2, cx + 2, k);
            const float lb = FoldedBlock(r2, r3, cx, k), cb = FoldedBlock(r2, r3, cx + 1, k);
            const float rb = FoldedBlock(r2, r3, cx + 2, k);
            const float gx = (la + lm + lb - ra - rm - rb) * g;
            const float gy = (lb + cb + rb - la - ca - ra) * g;
            sum += LightOfGradient(light, gx, gy);
        }
    }
    return float(double(sum) * 0.25);
}

// One plane's light values for a chunk of n output pixels whose plane columns are px[i], all gathered from plane
// column c0 on. The identity form serves the final render, where pixel i lies over column c0 + 2 + i: its loops
// read the gathered rows in order.
template <bool kIdentity, bool kUnsparkle>
void LightPlaneChunk(const EmbossRender& r, const ImageBuffer* plane, int32_t py, const int32_t* px, int32_t n,
                     int32_t c0, int32_t columns, int32_t* values) {
    uint16_t raw[kGatherRows][kGatherColumns];
    float folded[3][kGatherColumns];
    constexpr int32_t firstRow = kUnsparkle ? 0 : 1, lastRow = kUnsparkle ? kGatherRows - 1 : kGatherRows - 2;
    for (int32_t row = firstRow; row <= lastRow; ++row)
        GatherPlaneRow(plane, r.level, py + row - kReach, c0, columns, raw[row]);
    const float* fold = r.fold;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t c = 0; c < columns; ++c) folded[row][c] = fold[raw[row + 1][c]];
    const float* above = folded[0];
    const float* middle = folded[1];
    const float* below = folded[2];
    const EmbossLight light = r.light;
    const float g = light.gradientScale, multiplier = r.multiplier;
    // The gradients, then the light in plain loops over arrays, each of which the compiler can vectorise.
    float gx[kChunk], gy[kChunk], numerator[kChunk], lit[kChunk];
    for (int32_t i = 0; i < n; ++i) {
        const int32_t c = kIdentity ? i + kReach : px[i] - c0, left = c - 1, right = c + 1;
        gx[i] = above[left] + middle[left] + below[left] - above[right] - middle[right] - below[right];
        gy[i] = below[left] + below[c] + below[right] - above[left] - above[c] - above[right];
        gx[i] *= g;
        gy[i] *= g;
    }
    for (int32_t i = 0; i < n; ++i) {
        numerator[i] = light.ly * gy[i] + light.lx * gx[i] + light.lzk;
        lit[i] = numerator[i] * InverseSqrt(gy[i] * gy[i] + gx[i] * gx[i] + light.k2);
    }
    for (int32_t i = 0; i < n; ++i) {
        const float facing = numerator[i] < 0.0f ? 0.0f : lit[i];
        const bool flat = (gx[i] == 0.0f) & (gy[i] == 0.0f);
        values[i] = int32_t((flat ? light.lz : facing) * multiplier);
    }
    if constexpr (kUnsparkle) {
        const uint16_t* const rows[kGatherRows] = {raw[0], raw[1], raw[2], raw[3], raw[4]};
        for (int32_t i = 0; i < n; ++i) {
            const int32_t c = kIdentity ? i + kReach : px[i] - c0;
            if (IsCreaseEdge(middle[c], above[c], below[c], middle[c - 1], middle[c + 1]))
                values[i] = int32_t(LightCreasedSupersampled(rows, c, light) * multiplier);
        }
    }
}

using ChunkFunction = void (*)(const EmbossRender&, const ImageBuffer*, int32_t, const int32_t*, int32_t, int32_t,
                               int32_t, int32_t*);

}  // namespace

float FoldHeight(float h, float k) {
    const float t = h * k * (1.0f / 512.0f);
    float f = 2.0f * (t - std::floor(t));
    if (f > 1.0f) f = 2.0f - f;
    return 256.0f * f;
}

void BuildFoldTable(float creaseFactor, float* table) {
    for (int32_t v = 0; v < kPlaneValues; ++v) {
        float h = float(v) * kInverse256;
        if (h > 255.0f) h = 255.0f;
        table[v] = FoldHeight(h, creaseFactor);
    }
}

void LightEmbossRow(const EmbossRender& r, int32_t y, int32_t x0, int32_t count, EffectColor* effects) {
    const int32_t s = r.samplingFactor, level = r.level;
    const int32_t py = int32_t((int64_t(s) * y + r.offsetY) >> level);
    const int32_t planeCount = r.colour ? 3 : 1;
    // At factor 1 on level 0 the output pixels lie over consecutive plane columns.
    const bool identity = s == 1 && level == 0;
    const ChunkFunction lightChunk =
        r.settings.unsparkle ? (identity ? LightPlaneChunk<true, true> : LightPlaneChunk<false, true>)
                             : (identity ? LightPlaneChunk<true, false> : LightPlaneChunk<false, false>);
    int32_t px[kChunk];
    int32_t values[3][kChunk];
    for (int32_t done = 0; done < count;) {
        // As many pixels as the gathered columns hold: all of a chunk unless the sampling factor outgrows the level.
        int32_t n = 0;
        const int64_t first = (int64_t(s) * (x0 + done) + r.offsetX) >> level;
        while (n < kChunk && done + n < count) {
            const int64_t column = (int64_t(s) * (x0 + done + n) + r.offsetX) >> level;
            if (n > 0 && column - first + 2 * kReach + 1 > kGatherColumns) break;
            px[n++] = int32_t(column);
        }
        const int32_t c0 = int32_t(first) - kReach;
        const int32_t columns = px[n - 1] - c0 + kReach + 1;
        for (int32_t p = 0; p < planeCount; ++p) lightChunk(r, r.planes[p], py, px, n, c0, columns, values[p]);
        const int32_t* red = values[0];
        const int32_t* green = values[r.colour ? 1 : 0];
        const int32_t* blue = values[r.colour ? 2 : 0];
        for (int32_t i = 0; i < n; ++i) {
            EffectColor& e = effects[done + i];
            e.red = float(red[i]) * r.inverseDivisor;
            e.green = float(green[i]) * r.inverseDivisor;
            e.blue = float(blue[i]) * r.inverseDivisor;
            e.alpha = 1.0f;
        }
        done += n;
    }
}

void RenderEmbossBand(const EmbossRender& r, const GluePlan& glue, int32_t y, int32_t first, int32_t last) {
    EffectColor effects[kChunk];
    for (int32_t x0 = first; x0 <= last; x0 += kChunk) {
        const int32_t n = last - x0 + 1 < kChunk ? last - x0 + 1 : kChunk;
        LightEmbossRow(r, y, x0, n, effects);
        GlueStoreSpan(glue, x0, y, effects, n);
    }
}

}  // namespace qf
