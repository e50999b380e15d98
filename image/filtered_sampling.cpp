// 5 x 5 filtered sampling through the FilterKernelTable and the samplers built on it.
#include "image/filtered_sampling.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "image/accessors.h"
#include "image/kernel_table.h"
#include "image/pixel_address.h"
#include "image/pyramid.h"
#include "util/fast_math.h"

namespace qf {

namespace {

// Where the five taps of each axis fall and which phase weights them.
struct TapPlan {
    int32_t columns[5];  // tap k (weight k) reads column columns[k] = centre + 2 - k
    int32_t rows[5];     // row j (j = 0 at the top) is weighted by vertical tap 4 - j
    // Sub-pixel phase of each axis in 1/128 steps, kept in 0..127; it picks that axis's kernel
    // weights and is filled by CentreAndPhase before the inside test.
    int32_t phaseX, phaseY;
    bool inside;  // the 5 x 5 block around the centre lies inside the level, unclamped
};

// Centre pixel and phase of a position; positions left of -0.5 take the floor, so the phase stays in range.
void CentreAndPhase(float position, int32_t* centre, int32_t* phase) {
    // Adds back the half pixel that LevelGeometry took off. The centre is the floor of this sum
    // and the phase is its fraction times 128. Example: position 3.2 gives sum 3.7, centre 3 and
    // phase int(89.6) = 89.
    double sum = double(position) + 0.5;
    // NaN fails the self-comparison and is treated as 0, so it never reaches the integer
    // conversion.
    if (!(sum == sum)) sum = 0.0;
    // Clamping to plus or minus 1e8 keeps the later conversion to int32_t in range.
    if (sum > 1.0e8) sum = 1.0e8;
    if (sum < -1.0e8) sum = -1.0e8;
    float narrowed = float(sum);
    // The conversion truncates toward zero, so for negative sums the next line steps down one to
    // reach the floor. Example: sum -0.2 truncates to 0, which is above -0.2, so the centre
    // becomes -1 and the phase is int(0.8 * 128) = 102.
    int32_t c = int32_t(narrowed);
    if (float(c) > narrowed) --c;
    // The fraction is taken against the double sum, not the narrowed float. When narrowing rounds
    // across an integer, the step count can fall outside 0..127, and the clamp below maps it to 0
    // or 127.
    int32_t p = int32_t((sum - double(c)) * 128.0);
    *centre = c;
    *phase = p < 0 ? 0 : (p > 127 ? 127 : p);
}

// Bounds a tap to 0..last; when not wrapping, this repeats the border pixel for taps beyond the
// edge.
inline int32_t ClampTap(int32_t v, int32_t last) { return v < 0 ? 0 : (v > last ? last : v); }

// Lists the five taps centre - 2 .. centre + 2 for an axis of last + 1 pixels, then writes them in
// row order or reversed for columns.
void PlanAxis(int32_t centre, int32_t last, bool wrap, int32_t taps[5], bool rowOrder) {
    int32_t c = centre;
    int32_t t[5];  // positions centre - 2 .. centre + 2
    if (wrap) {
        // In wrap mode the centre is reduced by the period, and outer taps that leave the range
        // are moved by one period; the clamp below still bounds every tap. Example: last 9 and
        // centre 9 give 7, 8, 9, 10, 11, then 7, 8, 9, 0, 1.
        c = c % (last + 1);
        t[0] = c - 2;
        t[1] = c - 1;
        t[2] = c;
        t[3] = c + 1;
        t[4] = c + 2;
        for (int i = 0; i < 2; ++i)
            if (t[i] < 0) t[i] += last + 1;
        for (int i = 3; i < 5; ++i)
            if (t[i] > last) t[i] -= last + 1;
    } else {
        // Without wrapping, out-of-range taps are clamped to the border: centre 0 gives -2, -1, 0,
        // 1, 2 and then 0, 0, 0, 1, 2.
        for (int i = 0; i < 5; ++i) t[i] = c - 2 + i;
    }
    for (int i = 0; i < 5; ++i) t[i] = ClampTap(t[i], last);
    // Columns are listed by tap (centre + 2 - k), rows from the top.
    for (int i = 0; i < 5; ++i) taps[i] = rowOrder ? t[i] : t[4 - i];
}

// Builds tap lists and phases for a position already in level pixel units. The fast path fills the
// lists directly; the edge path goes through PlanAxis, which gives the same lists away from the
// edges.
void PlanTaps(const ImageBuffer* b, int32_t level, float x, float y, TapPlan* plan) {
    int32_t cx, cy;
    CentreAndPhase(x, &cx, &plan->phaseX);
    CentreAndPhase(y, &cy, &plan->phaseY);
    const int32_t lastX = b->lastX[level];
    const int32_t lastY = b->lastY[level];
    // Needs two pixels of margin on every side, so levels narrower or shorter than five pixels
    // always take the edge path.
    plan->inside = cx >= 2 && cx <= lastX - 2 && cy >= 2 && cy <= lastY - 2;
    if (plan->inside) {
        for (int k = 0; k < 5; ++k) {
            plan->columns[k] = cx + 2 - k;
            plan->rows[k] = cy - 2 + k;
        }
        return;
    }
    // Any periodic mode wraps columns; rows wrap only when the mode is not kPeriodicHorizontal.
    const bool wrapColumns = b->periodicMode != 0;
    const bool wrapRows = b->periodicMode != 0 && b->periodicMode != kPeriodicHorizontal;
    PlanAxis(cx, lastX, wrapColumns, plan->columns, false);
    PlanAxis(cy, lastY, wrapRows, plan->rows, true);
}

// The byte size must match the sampler: 1 for grey 8-bit, 4 for packed RGBA 8-bit, 8 for four
// 16-bit channels, 16 for four floats. A mismatch, a missing kernel table or a level outside
// 0..lastLevel makes the caller return zeros.
bool Sampleable(const ImageBuffer* b, int32_t level, int32_t bytesPerPixel) {
    return HasPixels(b) && b->kernelTable != nullptr && level >= 0 && level <= b->lastLevel &&
           b->bytesPerPixel == bytesPerPixel;
}

// Hands the kernel a tap(j, k) that gives the first of the N elements of row j, tap k of the plan. Rows are
// found once when every row's taps lie in one piece of memory (always in the flat form; in the tiled form
// when the block lies inside one tile); otherwise each tap is found through the tile table on its own.
template <typename T, int32_t N, typename Kernel>
void WithTaps(const ImageBuffer* b, int32_t level, const TapPlan& plan, Kernel kernel) {
    const T* rows[5];
    int64_t columns[5];
    bool byRows = !IsTiled(b);
    if (byRows) {
        // In the flat form each row's start is found once, and every tap is an element offset from
        // it.
        for (int j = 0; j < 5; ++j) rows[j] = PixelAt<const T, N>(b, level, 0, plan.rows[j]);
        for (int k = 0; k < 5; ++k) columns[k] = int64_t(plan.columns[k]) * N;
    } else if (plan.inside) {
        int64_t stride;
        // The block's top-left is the leftmost column (tap 4, centre - 2) and the top row. A null
        // result leaves byRows false, which falls back to looking up each tap on its own.
        const T* block = BlockAt<const T, N>(b, level, plan.columns[4], plan.rows[0], 5, 5, &stride);
        byRows = block != nullptr;
        if (byRows) {
            // Row j starts stride * j pixels into the block, at N elements per pixel.
            for (int j = 0; j < 5; ++j) rows[j] = block + stride * j * N;
            // Offsets are relative to the leftmost column, so tap k sits 4 - k pixels into the
            // block.
            for (int k = 0; k < 5; ++k) columns[k] = int64_t(plan.columns[k] - plan.columns[4]) * N;
        }
    }
    if (byRows) {
        kernel([&](int j, int k) { return rows[j] + columns[k]; });
    } else {
        kernel([&](int j, int k) { return PixelAt<const T, N>(b, level, plan.columns[k], plan.rows[j]); });
    }
}

// Integer weights of one encoding for both axes, each row looked up once.
struct IntWeights {
    int32_t x[5], y[5];
};
// Both axes read the same encoding at their own phases, so only the phases make the two weight
// lists differ.
void LoadIntWeights(const FilterKernelTable* table, int32_t encoding, const TapPlan& plan, IntWeights* w) {
    for (int k = 0; k < 5; ++k) {
        w->x[k] = KernelWeightInt(table, encoding, k, plan.phaseX);
        w->y[k] = KernelWeightInt(table, encoding, k, plan.phaseY);
    }
}

void Zero4(float* c0, float* c1, float* c2, float* c3) { *c0 = *c1 = *c2 = *c3 = 0.0f; }

// Maps normalised u, v to level pixel coordinates with pixel centres on integers. Example:
// scaleWidth 256 and u 0.5 give 127.5, which CentreAndPhase turns into centre 128, phase 0.
void LevelGeometry(const ImageBuffer* b, int32_t level, float u, float v, float* x, float* y) {
    // Products in single precision, the half pixel taken off in double.
    *x = float(double(float(b->scaleWidth[level]) * u) - 0.5);
    *y = float(double(float(b->scaleHeight[level]) * v) - 0.5);
}

using FourSampler = void (*)(const ImageBuffer*, int32_t, float, float, float*, float*, float*, float*);

// Samples level l and level l + 1 at the same normalised point and blends them by t. Coordinates
// are recomputed for the second level because the two scales differ.
void Trilinear(FourSampler sample, const ImageBuffer* b, int32_t level, float t, float u, float v, float* c0,
               float* c1, float* c2, float* c3) {
    if (b == nullptr) {
        Zero4(c0, c1, c2, c3);
        return;
    }
    // Clamped to 0..lastLevel - 1 so that a next level normally exists; with a single level this
    // gives 0, and the check below skips the blend.
    const int32_t l = TrilinearLevel(b, level);
    float x, y;
    LevelGeometry(b, l, u, v, &x, &y);
    float a[4];
    sample(b, l, x, y, &a[0], &a[1], &a[2], &a[3]);
    // When t is zero or no level lies above, the single-level sample is returned unblended.
    if (t == 0.0f || l + 1 > b->lastLevel) {
        *c0 = a[0];
        *c1 = a[1];
        *c2 = a[2];
        *c3 = a[3];
        return;
    }
    LevelGeometry(b, l + 1, u, v, &x, &y);
    float n[4];
    // The blend below is a + (n - a) * t: with a 100, n 140 and t 0.25 the result is 110.
    sample(b, l + 1, x, y, &n[0], &n[1], &n[2], &n[3]);
    *c0 = (n[0] - a[0]) * t + a[0];
    *c1 = (n[1] - a[1]) * t + a[1];
    *c2 = (n[2] - a[2]) * t + a[2];
    *c3 = (n[3] - a[3]) * t + a[3];
}

}  // namespace

// Clamps to 0..lastLevel - 1, or to 0 when lastLevel is 0. This is the range Trilinear can use as
// its lower level. Example: lastLevel 5 and level 7 give 4.
int32_t TrilinearLevel(const ImageBuffer* b, int32_t level) {
    int32_t top = b->lastLevel - 1 < 0 ? 0 : b->lastLevel - 1;
    return level < 0 ? 0 : (level > top ? top : level);
}

// PlanTaps one axis at a time: its shortcut for centres away from every edge lists the same taps PlanAxis
// does, so each axis depends on its own coordinate only.
void PlanFilteredColumn(const ImageBuffer* b, int32_t level, float u, int32_t encoding, FilteredAxis* axis) {
    float x, y;
    // Only x is used; v is given as 0.
    LevelGeometry(b, level, u, 0.0f, &x, &y);
    int32_t centre, phase;
    CentreAndPhase(x, &centre, &phase);
    // Columns wrap under any periodic mode, as in PlanTaps, and taps[k] = centre + 2 - k pairs
    // with weights[k].
    PlanAxis(centre, b->lastX[level], b->periodicMode != 0, axis->taps, false);
    for (int k = 0; k < 5; ++k) axis->weights[k] = KernelWeightInt(b->kernelTable, encoding, k, phase);
}

// Row counterpart of PlanFilteredColumn: rows are listed from the top and wrap only when the
// periodic mode is set and is not kPeriodicHorizontal.
void PlanFilteredRow(const ImageBuffer* b, int32_t level, float v, int32_t encoding, FilteredAxis* axis) {
    float x, y;
    LevelGeometry(b, level, 0.0f, v, &x, &y);
    int32_t centre, phase;
    CentreAndPhase(y, &centre, &phase);
    PlanAxis(centre, b->lastY[level], b->periodicMode != 0 && b->periodicMode != kPeriodicHorizontal, axis->taps,
             true);
    // Row j from the top takes vertical tap 4 - j.
    for (int j = 0; j < 5; ++j) axis->weights[j] = KernelWeightInt(b->kernelTable, encoding, 4 - j, phase);
}

// Returns 0 when the buffer cannot be sampled at this level; x and y are level pixel coordinates.
float SampleFilteredGrey8(const ImageBuffer* b, int32_t level, float x, float y) {
    if (!Sampleable(b, level, 1)) return 0.0f;
    TapPlan plan;
    PlanTaps(b, level, x, y, &plan);
    IntWeights w;
    LoadIntWeights(b->kernelTable, 1, plan, &w);
    int32_t total = 0;
    WithTaps<uint8_t, 1>(b, level, plan, [&](auto tap) {
        for (int j = 0; j < 5; ++j) {
            int32_t r = 0;
            // Each row is summed horizontally, with weight w.x[k] on tap k, before its vertical
            // weight is applied.
            for (int k = 0; k < 5; ++k) r += w.x[k] * int32_t(*tap(j, k));
            total += r * w.y[4 - j];
        }
    });
    // The constant 2.3841858e-7 is 2^-22.
    return float(total) * 2.3841858e-7f;
}

// Same 5 x 5 filter applied to packed 32-bit pixels, with each byte channel summed separately in
// 32-bit integers.
void SampleFilteredRGBA8(const ImageBuffer* b, int32_t level, float x, float y, float* c0, float* c1, float* c2,
                         float* c3) {
    if (!Sampleable(b, level, 4)) return Zero4(c0, c1, c2, c3);
    TapPlan plan;
    PlanTaps(b, level, x, y, &plan);
    IntWeights w;
    LoadIntWeights(b->kernelTable, 1, plan, &w);
    int32_t total[4] = {};
    WithTaps<uint32_t, 1>(b, level, plan, [&](auto tap) {
        for (int j = 0; j < 5; ++j) {
            int32_t r[4] = {};
            for (int k = 0; k < 5; ++k) {
                // Channel 0 is the most significant byte of the word and channel 3 the least.
                const uint32_t p = *tap(j, k);
                r[0] += w.x[k] * int32_t(p >> 24);
                r[1] += w.x[k] * int32_t((p >> 16) & 255);
                r[2] += w.x[k] * int32_t((p >> 8) & 255);
                r[3] += w.x[k] * int32_t(p & 255);
            }
            for (int c = 0; c < 4; ++c) total[c] += r[c] * w.y[4 - j];
        }
    });
    *c0 = float(total[0]) * 2.3841858e-7f;
    *c1 = float(total[1]) * 2.3841858e-7f;
    *c2 = float(total[2]) * 2.3841858e-7f;
    *c3 = float(total[3]) * 2.3841858e-7f;
}

void SampleFiltered16(const ImageBuffer* b, int32_t level, float x, float y, float* c0, float* c1, float* c2,
                      float* c3) {
    if (!Sampleable(b, level, 8)) return Zero4(c0, c1, c2, c3);
    TapPlan plan;
    PlanTaps(b, level, x, y, &plan);
    IntWeights w;
    // The 16-bit path reads weight encoding 2, while the 8-bit paths read encoding 1.
    LoadIntWeights(b->kernelTable, 2, plan, &w);
    // 64-bit row sums: values above 32768 in a 16-bit level must not overflow the product.
    int64_t total[4] = {};
    WithTaps<uint16_t, 4>(b, level, plan, [&](auto tap) {
        for (int j = 0; j < 5; ++j) {
            int64_t r[4] = {};
            for (int k = 0; k < 5; ++k) {
                const uint16_t* p = tap(j, k);
                // Here N is 4: each tap points at four consecutive 16-bit channels.
                for (int c = 0; c < 4; ++c) r[c] += int64_t(w.x[k]) * p[c];
            }
            // Each row sum is divided by 32768, truncating toward zero, before its vertical
            // weight. The total is then scaled by 3.0517578e-5, which is 2^-15.
            for (int c = 0; c < 4; ++c) total[c] += (r[c] / 32768) * w.y[4 - j];
        }
    });
    *c0 = float(total[0]) * 3.0517578e-5f;
    *c1 = float(total[1]) * 3.0517578e-5f;
    *c2 = float(total[2]) * 3.0517578e-5f;
    *c3 = float(total[3]) * 3.0517578e-5f;
}

// Float pixels use float weights from encoding 3 with no fixed-point scaling, so the result is the
// weighted sum itself.
void SampleFilteredFloat(const ImageBuffer* b, int32_t level, float x, float y, float* c0, float* c1, float* c2,
                         float* c3) {
    if (!Sampleable(b, level, 16)) return Zero4(c0, c1, c2, c3);
    TapPlan plan;
    PlanTaps(b, level, x, y, &plan);
    float wx[5], wy[5];
    for (int k = 0; k < 5; ++k) {
        wx[k] = KernelWeightFloat(b->kernelTable, 3, k, plan.phaseX);
        wy[k] = KernelWeightFloat(b->kernelTable, 3, k, plan.phaseY);
    }
    float total[4] = {};
    WithTaps<float, 4>(b, level, plan, [&](auto tap) {
        for (int j = 0; j < 5; ++j) {
            float r[4] = {};
            for (int k = 0; k < 5; ++k) {
                const float* p = tap(j, k);
                for (int c = 0; c < 4; ++c) r[c] = r[c] + wx[k] * p[c];
            }
            for (int c = 0; c < 4; ++c) total[c] = total[c] + r[c] * wy[4 - j];
        }
    });
    *c0 = total[0];
    *c1 = total[1];
    *c2 = total[2];
    *c3 = total[3];
}

// Dispatches by pixel kind to a filtered sampler working in level coordinates; grey and any other
// kind give zeros here.
void SampleFilteredByKind(const ImageBuffer* b, int32_t level, float x, float y, float* c0, float* c1, float* c2,
                          float* c3) {
    if (b == nullptr) return Zero4(c0, c1, c2, c3);
    switch (b->kind) {
        case kPixelRGBA8:
            return SampleFilteredRGBA8(b, level, x, y, c0, c1, c2, c3);
        case kPixelRGBAFloat:
            return SampleFilteredFloat(b, level, x, y, c0, c1, c2, c3);
        case kPixelRGBA16:
            return SampleFiltered16(b, level, x, y, c0, c1, c2, c3);
        default:
            return Zero4(c0, c1, c2, c3);
    }
}

// --- Trilinear ---

void SampleTrilinearRGBA8(const ImageBuffer* b, int32_t level, float t, float u, float v, float* c0, float* c1,
                          float* c2, float* c3) {
    // Each trilinear wrapper takes normalised u, v and leaves level clamping to Trilinear.
    Trilinear(SampleFilteredRGBA8, b, level, t, u, v, c0, c1, c2, c3);
}

void SampleTrilinearRGBA8Entry(const ImageBuffer* b, int32_t level, float t, float u, float v, float* c0, float* c1,
                               float* c2, float* c3) {
    // Forwards unchanged.
    SampleTrilinearRGBA8(b, level, t, u, v, c0, c1, c2, c3);
}

void SampleTrilinear16(const ImageBuffer* b, int32_t level, float t, float u, float v, float* c0, float* c1,
                       float* c2, float* c3) {
    Trilinear(SampleFiltered16, b, level, t, u, v, c0, c1, c2, c3);
}

void SampleTrilinearFloat(const ImageBuffer* b, int32_t level, float t, float u, float v, float* c0, float* c1,
                          float* c2, float* c3) {
    Trilinear(SampleFilteredFloat, b, level, t, u, v, c0, c1, c2, c3);
}

// Single-channel form of Trilinear, with the same level clamping and blend.
float SampleTrilinearGrey8(const ImageBuffer* b, int32_t level, float t, float u, float v) {
    if (b == nullptr) return 0.0f;
    const int32_t l = TrilinearLevel(b, level);
    float x, y;
    LevelGeometry(b, l, u, v, &x, &y);
    float a = SampleFilteredGrey8(b, l, x, y);
    if (t == 0.0f || l + 1 > b->lastLevel) return a;
    LevelGeometry(b, l + 1, u, v, &x, &y);
    float n = SampleFilteredGrey8(b, l + 1, x, y);
    return (n - a) * t + a;
}

// Trilinear sample in the buffer's own value range, chosen by pixel kind. Grey is copied into the
// first three outputs with alpha 255; unknown kinds give zeros.
void SampleByKind(const ImageBuffer* b, int32_t level, float t, float u, float v, float* c0, float* c1, float* c2,
                  float* c3) {
    if (b == nullptr) return Zero4(c0, c1, c2, c3);
    switch (b->kind) {
        case kPixelRGBA8:
            return SampleTrilinearRGBA8(b, level, t, u, v, c0, c1, c2, c3);
        case kPixelRGBAFloat:
            return SampleTrilinearFloat(b, level, t, u, v, c0, c1, c2, c3);
        case kPixelRGBA16:
            return SampleTrilinear16(b, level, t, u, v, c0, c1, c2, c3);
        case kPixelGrey8: {
            float g = SampleTrilinearGrey8(b, level, t, u, v);
            *c0 = *c1 = *c2 = g;
            *c3 = 255.0f;
            return;
        }
        default:
            return Zero4(c0, c1, c2, c3);
    }
}

// A null buffer leaves the zeros that SampleByKind wrote; otherwise each channel is scaled by
// reciprocalMaximum.
void SampleNormalised(const ImageBuffer* b, int32_t level, float t, float u, float v, float out[4]) {
    SampleByKind(b, level, t, u, v, &out[0], &out[1], &out[2], &out[3]);
    if (b == nullptr) return;
    for (int i = 0; i < 4; ++i) out[i] = out[i] * b->reciprocalMaximum;
}

// --- Wrapped sampling and the wrapped reduction ---

void SampleWrapped(float u, float v, const ImageBuffer* b, int32_t level, float out[4]) {
    // Outputs stay zero for a null buffer or a level outside 0..lastLevel.
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (b == nullptr || level < 0 || level > b->lastLevel) return;
    const float w = float(b->scaleWidth[level]);
    const float h = float(b->scaleHeight[level]);
    // The corners are the point itself, one level pixel to the right, one below, and the diagonal,
    // all in normalised units. Each is folded on its own, so a corner past an edge can land on the
    // far side.
    float pu[4] = {u, u + b->reciprocalWidth[level], u, u + b->reciprocalWidth[level]};
    float pv[4] = {v, v, v + b->reciprocalHeight[level], v + b->reciprocalHeight[level]};
    for (int i = 0; i < 4; ++i) {
        float lv = float(level);
        float keptU, keptV;
        // The fold result and lv are not used; only the folded u, v matter here.
        FoldCoordinatesKeep(&pu[i], &pv[i], &lv, b->wrapMode, b, &keptU, &keptV);
    }
    const float x = w * pu[0] - 0.5f;
    const float y = h * pv[0] - 0.5f;
    // The blend fractions come from the first folded corner only.
    const float fx = x - std::trunc(x);
    const float fy = y - std::trunc(y);
    float c[4][4];
    for (int i = 0; i < 4; ++i) {
        float px = w * pu[i] - 0.5f;
        float py = h * pv[i] - 0.5f;
        // NaN or magnitudes beyond 1e9 read pixel 0 instead of converting out of range.
        int32_t ix = (px == px && px > -1.0e9f && px < 1.0e9f) ? int32_t(px) : 0;
        int32_t iy = (py == py && py > -1.0e9f && py < 1.0e9f) ? int32_t(py) : 0;
        GetPixelFloat(ix, iy, b, level, c[i]);
    }
    // Bilinear blend: corners 0 and 1 by fx, corners 2 and 3 by fx, then the two results by fy.
    // Example: fx 0.25 with 10 and 30 gives 15 for the top pair.
    for (int ch = 0; ch < 4; ++ch) {
        float top = (c[1][ch] - c[0][ch]) * fx + c[0][ch];
        float bottom = (c[3][ch] - c[2][ch]) * fx + c[2][ch];
        out[ch] = (bottom - top) * fy + top;
    }
}

// Recomputes rect of level + 1 from level with a 6 x 6 weighted kernel. It samples through
// SampleWrapped, so taps past an edge follow the buffer's wrap mode.
void ReduceLevelWrapped(ImageBuffer* b, int32_t level, Rect16* rect) {
    // Level + 1 must exist, so nothing happens for the last level.
    if (b == nullptr || rect == nullptr || level < 0 || level + 1 > b->lastLevel) return;
    const int32_t next = level + 1;
    // The caller's rect is clamped in place before the pixel and kind checks, so it changes even
    // when nothing is written.
    if (rect->left < 0) rect->left = 0;
    if (rect->top < 0) rect->top = 0;
    if (rect->right > b->rowLength[next]) rect->right = int16_t(b->rowLength[next]);
    if (rect->bottom > b->levelHeight[next]) rect->bottom = int16_t(b->levelHeight[next]);
    // Only the vertical range is tested; an empty horizontal range simply runs no inner passes.
    if (rect->top >= rect->bottom || !HasPixels(b)) return;
    if (b->kind != kPixelRGBA8 && b->kind != kPixelRGBA16 && b->kind != kPixelRGBAFloat) return;
    // Tap positions are in level + 1 pixel units, half a pixel apart, from -0.75 to 1.75 around x
    // and y. Each is divided by the level + 1 size to give normalised u, v.
    static const float kOffsets[6] = {-0.75f, -0.25f, 0.25f, 0.75f, 1.25f, 1.75f};
    const float width = float(b->rowLength[next]);
    const float height = float(b->levelHeight[next]);
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        for (int32_t x = rect->left; x < rect->right; ++x) {
            float sum[4] = {};
            for (int i = 0; i < 6; ++i) {
                const float v = (float(y) + kOffsets[i]) / height;
                for (int j = 0; j < 6; ++j) {
                    // Zero weights in kPyramidKernel are skipped, which saves their SampleWrapped
                    // calls.
                    const int32_t weight = kPyramidKernel[i][j];
                    if (weight == 0) continue;
                    const float u = (float(x) + kOffsets[j]) / width;
                    float tap[4];
                    SampleWrapped(u, v, b, level, tap);
                    for (int c = 0; c < 4; ++c) sum[c] = sum[c] + float(weight) * tap[c];
                }
            }
            float value[4];
            for (int c = 0; c < 4; ++c) {
                // The weighted sum is multiplied by 0.0006097561 (about 1/1640). Colour channels
                // are then clamped to 0..65535 and alpha to 0..1.
                value[c] = sum[c] * 0.0006097561f;
                const float top = c < 3 ? 65535.0f : 1.0f;
                value[c] = value[c] < 0.0f ? 0.0f : (value[c] > top ? top : value[c]);
            }
            // Float levels store the clamped values as they are; integer kinds are multiplied by
            // maximum and truncated by the int32_t conversion.
            if (b->kind == kPixelRGBAFloat) {
                SetPixelRGBAFloat(x, y, b, next, value[0], value[1], value[2], value[3]);
            } else {
                const float m = b->maximum;
                SetPixel(x, y, b, next, int32_t(value[0] * m), int32_t(value[1] * m), int32_t(value[2] * m),
                         int32_t(value[3] * m));
            }
        }
    }
}

// Reduces each level into the next, from level 0 upward, so every step reads a level the previous
// step has just written; level 0 itself is never changed. With lastLevel 0 nothing is reduced, but
// the state is still set to kPyramidRebuilt.
void RebuildPyramidRGB16(ImageBuffer* b) {
    if (b == nullptr) return;
    for (int32_t l = 0; l < b->lastLevel; ++l) {
        // The rect spans the whole of level l + 1.
        Rect16 r{0, 0, int16_t(b->levelHeight[l + 1]), int16_t(b->rowLength[l + 1])};
        ReduceLevelRGB16(b, l, &r);
    }
    b->pyramidState = kPyramidRebuilt;
}

// --- Footprint samplers ---

namespace {

// Starts a footprint at scale 1 with the level-0 size, the buffer's wrap mode and the four
// displacements, with tooLarge cleared.
void FillFootprint(const ImageBuffer* b, float dux, float dvx, float duy, float dvy, FootprintRecord* f) {
    f->scale = 1.0f;
    f->width = float(b->rowLength[0]);
    f->height = float(b->levelHeight[0]);
    f->wrapMode = b->wrapMode;
    f->d0 = dux;
    f->d1 = dvx;
    f->d2 = duy;
    f->d3 = dvy;
    f->tooLarge = 0;
}

// The stored level is used when both neighbours are missing (3) or when the low byte of hold is 1;
// without a cache the level is always recomputed.
bool UseCachedLevel(int32_t neighbours, const FootprintLevelCache* cache) {
    return cache != nullptr && (neighbours == 3 || (cache->hold & 255) == 1);
}

// NaN and non-positive levels give 0, levels above lastLevel give lastLevel, and others truncate:
// 2.7 gives 2.
int32_t TruncLevel(float level, const ImageBuffer* b) {
    if (!(level > 0.0f)) return 0;
    if (level > float(b->lastLevel)) return b->lastLevel;
    return int32_t(level);
}

}  // namespace

// Point sample at the pyramid level the footprint selects; the unnamed float argument is ignored.
void SampleFootprint(float dux, float dvx, float duy, float dvy, float u, float v, int32_t neighbours,
                     const ImageBuffer* b, float out[4], float, FootprintLevelCache* cache) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (b == nullptr) return;
    FootprintRecord f;
    FillFootprint(b, dux, dvx, duy, dvy, &f);
    float lv = 0.0f, keptU, keptV;
    // A fold result of 1 leaves the output zeroed.
    if (FoldCoordinatesKeep(&u, &v, &lv, b->wrapMode, b, &keptU, &keptV) == 1) return;
    float level;
    if (UseCachedLevel(neighbours, cache)) {
        level = cache->level;
    } else {
        // The displacements are scaled, made non-negative, then turned into a level; this path
        // does not write the cache.
        ScaleFootprint(&f);
        f.d0 = std::fabs(f.d0);
        f.d1 = std::fabs(f.d1);
        f.d2 = std::fabs(f.d2);
        f.d3 = std::fabs(f.d3);
        level = FootprintLevel(&f, b);
    }
    const int32_t l = TruncLevel(level, b);
    // Picks the nearest pixel by truncating scale times u, with no half-pixel offset, unlike the
    // filtered samplers; NaN reads column or row 0.
    const float px = float(b->scaleWidth[l]) * u;
    const float py = float(b->scaleHeight[l]) * v;
    GetPixelFloat(px == px ? int32_t(px) : 0, py == py ? int32_t(py) : 0, b, l, out);
}

namespace {

struct NeighbourDeltas {
    int32_t neighbours;
    float dux, dvx, duy, dvy;
};

// A -1 in pu marks the first neighbour missing (bit 1), and a -1 in au marks the second (bit 2);
// only the u components are tested. Each displacement is the current point minus a neighbour.
NeighbourDeltas DeltasFromNeighbours(float pu, float pv, float au, float av, float u, float v) {
    NeighbourDeltas d;
    d.neighbours = (pu == -1.0f ? 1 : 0) + (au == -1.0f ? 2 : 0);
    d.dux = u - pu;
    d.dvx = v - pv;
    d.duy = u - au;
    d.dvy = v - av;
    // With one neighbour missing, both pairs take the other neighbour's displacement. Example: pu
    // -1, au 0.4 and u 0.5 give neighbours 1 and dux = duy = 0.1. With both missing (3), the
    // displacements come from the -1 markers, and the cached level is used when a cache is given.
    if (d.neighbours == 1) {
        d.dux = u - au;
        d.dvx = v - av;
    } else if (d.neighbours == 2) {
        d.duy = u - pu;
        d.dvy = v - pv;
    }
    return d;
}

}  // namespace

// u and v set the displacements; su and sv are where the sample is taken.
void SampleFootprintFromNeighbours(float pu, float pv, float au, float av, float u, float v, float su, float sv,
                                   const ImageBuffer* b, float out[4], float unused, FootprintLevelCache* cache) {
    NeighbourDeltas d = DeltasFromNeighbours(pu, pv, au, av, u, v);
    SampleFootprint(d.dux, d.dvx, d.duy, d.dvy, su, sv, d.neighbours, b, out, unused, cache);
}

// Samples at level with trilinear weight t and normalises by reciprocalMaximum. A non-zero w
// blends the colour channels toward the sample one level up, keeping alpha from the first sample.
void SampleTrilinearFolded(const ImageBuffer* b, int32_t level, float t, float u, float v, float w, float out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (b == nullptr) return;
    // lv is folded alongside u and v but is not read again.
    float lv = float(level) + t, keptU, keptV;
    if (FoldCoordinatesKeep(&u, &v, &lv, b->wrapMode, b, &keptU, &keptV) == 1) return;
    float a[4];
    SampleByKind(b, level, t, u, v, &a[0], &a[1], &a[2], &a[3]);
    for (int i = 0; i < 4; ++i) a[i] = a[i] * b->reciprocalMaximum;
    if (w == 0.0f) {
        for (int i = 0; i < 4; ++i) out[i] = a[i];
        return;
    }
    float n[4];
    SampleByKind(b, level + 1, t, u, v, &n[0], &n[1], &n[2], &n[3]);
    for (int i = 0; i < 3; ++i) out[i] = (n[i] * b->reciprocalMaximum - a[i]) * w + a[i];
    out[3] = a[3];
}

// Fits a quadratic form to the scaled displacements; its smaller axis picks the level, and up to
// 20 trilinear samples are averaged across a length set by the larger axis.
void SampleAnisotropic(float dux, float dvx, float duy, float dvy, float u, float v, int32_t neighbours,
                       const ImageBuffer* b, float out[4], float sharpness, FootprintLevelCache* cache) {
    out[0] = out[1] = out[2] = out[3] = 0.0f;
    if (b == nullptr) return;
    FootprintRecord f;
    FillFootprint(b, dux, dvx, duy, dvy, &f);
    // When one neighbour is missing, the valid displacement pair is copied over the other, as
    // DeltasFromNeighbours does.
    if (neighbours == 1) {
        f.d0 = f.d2;
        f.d1 = f.d3;
    } else if (neighbours == 2) {
        f.d2 = f.d0;
        f.d3 = f.d1;
    }
    float level, major, minor;
    float a = 0.0f, c = 0.0f, bb = 0.0f;
    // A cached level sets major and minor to 1, so the ratio test below always takes the single
    // trilinear sample.
    if (UseCachedLevel(neighbours, cache)) {
        level = cache->level;
        major = minor = 1.0f;
        float fu = u, fv = v, lv = level, keptU, keptV;
        if (FoldCoordinatesKeep(&fu, &fv, &lv, b->wrapMode, b, &keptU, &keptV) == 1) return;
        // The level moves by however much the fold changed lv; the cache itself is left unchanged.
        level += lv - cache->level;
    } else {
        ScaleFootprint(&f);
        const float ux = f.d0, vx = f.d1, uy = f.d2, vy = f.d3;
        // p and q are floored at 1 and d at 1e-6; a, bb and c are the form's coefficients divided
        // by d.
        float p = vx * vx + vy * vy;
        float q = ux * ux + uy * uy;
        p = p < 1.0f ? 1.0f : p;
        q = q < 1.0f ? 1.0f : q;
        const float r = vy * uy - 2.0f * ux * vx;
        float d = p * q - 0.25f * r * r;
        d = d < 1.0e-6f ? 1.0e-6f : d;
        a = q / d;
        c = p / d;
        bb = r / d;
        // a + c minus or plus root is twice the smaller or larger eigenvalue of the symmetric form
        // with diagonal a, c and off-diagonal bb / 2. So major is soften / sqrt(smaller) and minor
        // is soften / sqrt(larger).
        const float root = FastSqrtF((c - a) * (c - a) + bb * bb);
        // Sharpness 0 keeps both axes as they are; sharpness 1 halves them.
        const float soften = 1.0f - 0.5f * sharpness;
        float lo = a + c - root;
        float hi = a + c + root;
        major = std::sqrt(2.0f / (lo < 1.0e-6f ? 1.0e-6f : lo)) * soften;
        minor = std::sqrt(2.0f / (hi < 1.0e-6f ? 1.0e-6f : hi)) * soften;
        // Minor is floored at 0.5, so log2(minor) is at least -1 until the clamp below raises it
        // to 0; 1.442695040888963 is 1 / ln 2. Example: minor 4 gives level 2.
        if (minor < 0.5f) minor = 0.5f;
        level = float(std::log(double(minor)) * 1.442695040888963);
        // Only this path stores the level, and hold is left as it is.
        if (cache != nullptr) cache->level = level;
    }
    if (!(level > 0.0f)) level = 0.0f;
    if (level > float(b->lastLevel)) level = float(b->lastLevel);
    const int32_t l = int32_t(level);
    const float t = level - float(l);
    const float ratio = major / minor;
    // Ratios below 1.25 take one trilinear sample; a set tooLarge takes an unfolded normalised
    // sample; two axes of at most 1 take a level-0 sample.
    if (ratio < 1.25f) return SampleTrilinearFolded(b, l, t, u, v, 0.0f, out);
    if (f.tooLarge) return SampleNormalised(b, l, t, u, v, out);
    if (major <= 1.0f && minor <= 1.0f) return SampleTrilinearFolded(b, 0, 0.0f, u, v, 0.0f, out);
    int32_t n;
    float spacing = 1.0f;
    // Ratios between 1.25 and 1.5 take two samples whose spacing grows from 0 to 1: ratio 1.375
    // gives 0.5. Other ratios round to a count clamped to 1..20, so 3.6 gives 4 and exactly 1.25
    // gives 1.
    if (ratio > 1.25f && ratio < 1.5f) {
        n = 2;
        spacing = (ratio - 1.25f) * 4.0f;
    } else {
        float rounded = std::floor(ratio + 0.5f);
        n = rounded > 20.0f ? 20 : (rounded < 1.0f ? 1 : int32_t(rounded));
    }
    // Half the angle given by the cross term, turned a quarter turn when c exceeds a, sets the
    // direction the samples are spread along.
    float angle = std::atan(bb / (c - a)) / 2.0f;
    if (c > a) angle += std::numbers::pi_v<float> / 2;
    // Steps are spacing * major / n level-0 pixels long, in normalised units, and the run is
    // centred on u, v: with n 4 the samples sit at -1.5, -0.5, 0.5 and 1.5 steps.
    const float du = std::cos(angle) * spacing * major / float(n) / float(b->rowLength[0]);
    const float dv = std::sin(angle) * spacing * major / float(n) / float(b->levelHeight[0]);
    const float us = u - float(n - 1) * du / 2.0f;
    const float vs = v - float(n - 1) * dv / 2.0f;
    float sum[4] = {};
    for (int32_t i = 0; i < n; ++i) {
        float s[4];
        SampleTrilinearFolded(b, l, t, us + float(i) * du, vs + float(i) * dv, 0.0f, s);
        for (int k = 0; k < 4; ++k) sum[k] = sum[k] + s[k];
    }
    // The output is the plain average of the n samples.
    for (int k = 0; k < 4; ++k) out[k] = sum[k] / float(n);
}

// Anisotropic counterpart of SampleFootprintFromNeighbours: displacements come from the
// neighbours, and the sample is taken at su, sv.
void SampleAnisotropicFromNeighbours(float pu, float pv, float au, float av, float u, float v, float su, float sv,
                                     const ImageBuffer* b, float out[4], float sharpness,
                                     FootprintLevelCache* cache) {
    NeighbourDeltas d = DeltasFromNeighbours(pu, pv, au, av, u, v);
    SampleAnisotropic(d.dux, d.dvx, d.duy, d.dvy, su, sv, d.neighbours, b, out, sharpness, cache);
}

}  // namespace qf
