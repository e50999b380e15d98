#include "filters/emboss/emboss_band.h"

#include <cmath>
#include <cstring>

#include "filters/emboss/emboss_heights.h"
#include "image/pixel_address.h"

namespace qf {

namespace {

// Output pixels lit at a time, and the plane columns their neighbourhoods may span.
constexpr int32_t kChunk = kEmbossChunk;
constexpr int32_t kGatherColumns = 2 * kChunk + 16;
// Rows around the plane point: -1..1 for the 3 x 3 neighbourhood, -2..2 for the sub-samples.
constexpr int32_t kReach = 2;
constexpr int32_t kGatherRows = 2 * kReach + 1;
constexpr float kInverse256 = 1.0f / 256.0f;


// Columns a .. b - 1 of row y of the heights, all inside the level.
void ReadHeights(const HeightRows& heights, int32_t level, int32_t y, int32_t a, int32_t b, uint16_t* out) {
    if (heights.mode != 0) return HeightRowValues(heights.image, level, y, a, b, heights.mode, out);
    ForEachRun<uint16_t>(heights.image, level, y, a, b, [&](uint16_t* p, int32_t x, int32_t count) {
        std::memcpy(out + (x - a), p, size_t(count) * sizeof(uint16_t));
    });
}

// Row y of the heights (clamped to the level) over columns c0 .. c0 + n - 1, each column clamped to the level.
void GatherHeightRow(const HeightRows& heights, int32_t level, int32_t y, int32_t c0, int32_t n, uint16_t* out) {
    const int32_t lastX = heights.image->lastX[level], lastY = heights.image->lastY[level];
    const int32_t row = y < 0 ? 0 : (y > lastY ? lastY : y);
    const int32_t a = c0 < 0 ? 0 : c0, b = c0 + n > lastX + 1 ? lastX + 1 : c0 + n;
    if (a >= b) {
        // Every column lies past one edge and repeats it.
        uint16_t edge;
        const int32_t x = c0 < 0 ? 0 : lastX;
        ReadHeights(heights, level, row, x, x + 1, &edge);
        for (int32_t i = 0; i < n; ++i) out[i] = edge;
        return;
    }
    ReadHeights(heights, level, row, a, b, out + (a - c0));
    for (int32_t i = 0; i < a - c0; ++i) out[i] = out[a - c0];
    for (int32_t i = b - c0; i < n; ++i) out[i] = out[b - c0 - 1];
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

// One relief's light values for a chunk of n output pixels whose plane columns are px[i], all gathered from
// plane column c0 on. The identity form serves the final render, where pixel i lies over column c0 + 2 + i: its
// loops read the gathered rows in order.
template <bool kIdentity, bool kUnsparkle>
void LightPlaneChunk(const EmbossRender& r, const HeightRows& heights, int32_t py, const int32_t* px, int32_t n,
                     int32_t c0, int32_t columns, int32_t* values) {
    uint16_t raw[kGatherRows][kGatherColumns];
    float folded[3][kGatherColumns];
    constexpr int32_t firstRow = kUnsparkle ? 0 : 1, lastRow = kUnsparkle ? kGatherRows - 1 : kGatherRows - 2;
    for (int32_t row = firstRow; row <= lastRow; ++row)
        GatherHeightRow(heights, r.level, py + row - kReach, c0, columns, raw[row]);
    const EmbossLanes& lanes = *r.lanes;
    for (int32_t row = 0; row < 3; ++row) {
        if (r.plainFold) lanes.plainRow(raw[row + 1], columns, folded[row]);
        else lanes.foldRow(raw[row + 1], columns, r.light.creaseFactor, folded[row]);
    }
    const float* above = folded[0];
    const float* middle = folded[1];
    const float* below = folded[2];
    const EmbossLight& light = r.light;
    const float multiplier = r.multiplier;
    lanes.lightRow(above, middle, below, kIdentity ? nullptr : px, c0, n, light, multiplier, values);
    if constexpr (kUnsparkle) {
        const uint16_t* const rows[kGatherRows] = {raw[0], raw[1], raw[2], raw[3], raw[4]};
        for (int32_t i = 0; i < n; ++i) {
            const int32_t c = kIdentity ? i + kReach : px[i] - c0;
            if (IsCreaseEdge(middle[c], above[c], below[c], middle[c - 1], middle[c + 1]))
                values[i] = int32_t(LightCreasedSupersampled(rows, c, light) * multiplier);
        }
    }
}

using ChunkFunction = void (*)(const EmbossRender&, const HeightRows&, int32_t, const int32_t*, int32_t, int32_t,
                               int32_t, int32_t*);

}  // namespace

namespace {

// The plane columns of a chunk of output pixels from column x: as many pixels, up to kChunk and the count
// left, as the gathered columns hold (all of them unless the sampling factor outgrows the level). Sets the
// first gathered column and the columns gathered; fills px only where the pixels do not lie over consecutive
// columns.
int32_t PlanChunkColumns(const EmbossRender& r, bool identity, int32_t x, int32_t left, int32_t* px, int32_t* c0,
                         int32_t* columns) {
    const int32_t s = r.samplingFactor, level = r.level;
    if (identity) {
        const int32_t n = left < kChunk ? left : kChunk;
        *c0 = x + r.offsetX - kReach;
        *columns = n + 2 * kReach;
        return n;
    }
    int32_t n = 0;
    const int64_t first = (int64_t(s) * x + r.offsetX) >> level;
    while (n < kChunk && n < left) {
        const int64_t column = (int64_t(s) * (x + n) + r.offsetX) >> level;
        if (n > 0 && column - first + 2 * kReach + 1 > kGatherColumns) break;
        px[n++] = int32_t(column);
    }
    *c0 = int32_t(first) - kReach;
    *columns = px[n - 1] - *c0 + kReach + 1;
    return n;
}

ChunkFunction ChunkFunctionFor(const EmbossRender& r, bool identity) {
    return r.settings.unsparkle ? (identity ? LightPlaneChunk<true, true> : LightPlaneChunk<false, true>)
                                : (identity ? LightPlaneChunk<true, false> : LightPlaneChunk<false, false>);
}

// At factor 1 on level 0 the output pixels lie over consecutive plane columns.
bool IsIdentity(const EmbossRender& r) { return r.samplingFactor == 1 && r.level == 0; }

// The light values of a chunk of n output pixels from column x of output row y, one array per plane lit.
int32_t LightChunk(const EmbossRender& r, ChunkFunction lightChunk, bool identity, int32_t y, int32_t x,
                   int32_t left, int32_t values[3][kChunk]) {
    const int32_t py = int32_t((int64_t(r.samplingFactor) * y + r.offsetY) >> r.level);
    int32_t px[kChunk], c0, columns;
    const int32_t n = PlanChunkColumns(r, identity, x, left, px, &c0, &columns);
    const int32_t planeCount = r.colour ? 3 : 1;
    for (int32_t p = 0; p < planeCount; ++p) lightChunk(r, r.heights[p], py, px, n, c0, columns, values[p]);
    return n;
}

// The integer glue and store of a band's rows, chosen once per band.
struct BandGlue {
    GlueSpanFunction glue;  // null where the mode leaves the effect as it is
    SpillSpanFunction spill;
    StoreSpanFunction store;
    int64_t outputColumnBytes;
};

}  // namespace

void LightEmbossRow(const EmbossRender& r, int32_t y, int32_t x0, int32_t count, EffectColor* effects) {
    const bool identity = IsIdentity(r);
    const ChunkFunction lightChunk = ChunkFunctionFor(r, identity);
    int32_t values[3][kChunk];
    for (int32_t done = 0; done < count;) {
        const int32_t n = LightChunk(r, lightChunk, identity, y, x0 + done, count - done, values);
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
    const int32_t count = last - first + 1;
    const bool nothingToStore =
        glue.outputWidth < 1 || glue.outputHeight < 1 || (glue.target != kTargetCapture && glue.output == nullptr);
    if (count < 1 || nothingToStore) return;
    // Float data, and a band past the output (whose pixels the step clamps one by one), take the step's span.
    if (glue.depth == kGlueDepthFloat || first < 0 || int64_t(last) >= glue.outputWidth) {
        EffectColor effects[kChunk];
        for (int32_t x0 = first; x0 <= last; x0 += kChunk) {
            const int32_t n = last - x0 + 1 < kChunk ? last - x0 + 1 : kChunk;
            LightEmbossRow(r, y, x0, n, effects);
            GlueStoreSpan(glue, x0, y, effects, n);
        }
        return;
    }
    const int32_t row = y < 0 ? 0 : (y > glue.outputHeight - 1 ? glue.outputHeight - 1 : y);
    const int32_t sampleBytes = glue.depth == kGlueDepth8 ? 1 : 2;
    const BandGlue b{GlueSpanFor(glue.depth, glue.glueMode), SpillSpanFor(glue.greySource), StoreSpanFor(glue),
                     int64_t(glue.outputStride) * sampleBytes};
    const int64_t rowOffset = glue.target == kTargetPreview ? int64_t(row) * glue.outputRowBytes : 0;
    uint8_t* output = glue.target == kTargetCapture ? nullptr : glue.output + rowOffset;
    // An opaque effect's transparency is the full scale.
    int32_t alpha[kChunk];
    for (int32_t& a : alpha) a = int32_t(glue.scale);
    const bool identity = IsIdentity(r);
    const ChunkFunction lightChunk = ChunkFunctionFor(r, identity);
    const int32_t planeCount = r.colour ? 3 : 1;
    int32_t values[3][kChunk], effects[3][kChunk], e[3 * kChunk], s[3 * kChunk];
    for (int32_t x = first; x <= last;) {
        const int32_t n = LightChunk(r, lightChunk, identity, y, x, last - x + 1, values);
        bool over = false;
        for (int32_t p = 0; p < planeCount; ++p) {
            r.lanes->integerEffects(values[p], n, r.inverseDivisor, glue.scale, glue.maximum, effects[p]);
            for (int32_t i = 0; i < n; ++i) over |= effects[p][i] > glue.maximum;
        }
        const int32_t* red = effects[0];
        const int32_t* green = effects[r.colour ? 1 : 0];
        const int32_t* blue = effects[r.colour ? 2 : 0];
        for (int32_t i = 0; i < n; ++i) {
            e[3 * i] = red[i];
            e[3 * i + 1] = green[i];
            e[3 * i + 2] = blue[i];
        }
        // Colours in range need neither spill nor clamp; a grey host collapses every colour.
        if (over || glue.greySource) b.spill(e, n, glue.maximum);
        if (b.glue != nullptr) {
            LoadSourceSpan(glue, x, row, s, n);
            b.glue(e, s, n, glue.tentTable);
        }
        const GluePlace place{output ? output + int64_t(x) * b.outputColumnBytes : nullptr, x, row, x, row,
                              b.outputColumnBytes};
        b.store(glue, place, e, alpha, n);
        x += n;
    }
}

}  // namespace qf
