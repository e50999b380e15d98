// The edge-style kernels: a per-tile plan made once, the style steps that turn the derivative planes into
// one edge value per pixel, and the kernel entries that run a style over the tile's output rectangle.
#pragma once

#include <cmath>
#include <cstdint>

#include "blend/glue.h"
#include "blend/ramps.h"
#include "filters/edge/gaussian.h"
#include "image/image_buffer.h"
#include "util/pi.h"

namespace qf {

// The output pixel (x, y) of a tile is its tile pixel (x + kEdgeApron, y + kEdgeApron) and its derivative entry
// ((y + 1) x planeRow + x + 1) (filters/edge/gaussian.h).
// Pixels of a row a kernel steps, finishes and stores at a time.
constexpr int32_t kEdgeSpanPixels = 256;

struct EdgeSpanSteps;

// What a canvas style would draw outside its tile's own output area (thin/soft's dots that move past it, and
// scribble's cells at its right and bottom edges, whose segments reach two pixels on): kept in a list of the
// worker's and drawn once no tile is drawing, so that tiles drawing at the same time never touch the same canvas
// pixel. A splat keeps the larger value, so the order in which they reach the canvas does not change it.
struct LateSplat {
    float x, y;       // a dot's point; a cell's position
    float corner[4];  // a cell's corners
    float level;      // a cell's contour level
    int32_t value;    // a dot's value, a cell's factor
    bool cell;
};
struct LateSplats {
    LateSplat* items;  // from the heap; grown by a tile that fills it
    int32_t count, capacity;
    bool lost;  // a splat found no room: the render has no memory for it
};
// Adds a splat; false (and lost set) when the list cannot grow.
bool KeepLateSplat(LateSplats* list, const LateSplat& splat);
// Draws every listed splat into the canvas and empties the list; false when one was lost.
bool DrawLateSplats(LateSplats* list, ImageBuffer* canvas);
void FreeLateSplats(LateSplats* list);

// Everything a kernel reads, fixed for one tile: values and pointers only. The pixel loops test nothing that
// cannot change inside the tile; where the pixels go (glue and store) is chosen once, here.
struct EdgeTilePlan {
    const double* dx;     // horizontal derivative, null when not handed on
    const double* dy;     // vertical derivative, null when not handed on
    int64_t planeRow;     // S - 2 kPlaneInset entries per derivative-plane row
    // Two planes of at least (S - 2 kPlaneInset)^2 doubles the kernel may fill and read within the tile (the smoothing
    // planes, which the derivative pass no longer needs).
    double* scratch[2];
    const uint8_t* tilePixels;  // level 0 of the tile image
    int64_t tileRowBytes;
    int32_t tilePixelBytes;
    int32_t rows, columns;      // the output rectangle
    int32_t maximum;            // 255, or 32768 for 16-bit and float data
    int32_t depthFactor;        // k: 1 for 8-bit data, 128 otherwise
    bool eightBit;
    bool floatData;
    bool colourSource;          // three or more host planes
    bool flip;
    const ColorRamp* ramp;
    int32_t gain;               // 0..200
    int32_t samplingFactor;     // at least 1
    int32_t smoothing;          // effective smoothing, at least 1
    int32_t tileLeft, tileTop;  // tile origin within the filter rectangle
    ImageBuffer* canvas;        // the working canvas of the canvas styles
    LateSplats* late;           // what the canvas styles draw outside the output rectangle; null: drawn at once
    // The style's own values, the same for every tile of a render.
    const uint8_t* chromeProfile;  // 361 entries (chrome)
    bool removeNoise;              // chrome
    int32_t rotation;              // scribble
    const EdgeSpanSteps* steps;    // the span steps of the processor's instruction set; null: chosen here
    const uint8_t* valueMap8;      // 8-bit data: each edge value's stand-in before the finish; null: itself
    // Where the finished pixels go.
    GluePlan glue;
    uint8_t* output;            // host output at the output rectangle's top-left (targets 0 and 1)
    int64_t outputRowBytes, outputColumnBytes;
    SpillSpanFunction spill;
    GlueSpanFunction glueSpan;  // null where the mode leaves the effect as it is
    StoreSpanFunction store;
    StoreFloatSpanFunction storeFloat;
};

// --- Values derived from the render settings. ---

// trunc((t t + t) 100) with t = tweaker / 100 in single precision: 10 -> 10, 50 -> 75, 80 -> 144, 100 -> 200.
inline int16_t EdgeGain(int32_t tweaker) {
    const float t = float(double(tweaker) * 0.01);
    const float shaped = t * t + t;
    return int16_t(std::trunc(double(shaped) * 100.0));
}
// Sigma of the Gaussian tables from the effective smoothing: at least 0.2.
inline double EdgeSigma(int32_t smoothing) { return double(int16_t(smoothing) < 2 ? 2 : int16_t(smoothing)) / 10.0; }
// The chrome and scribble rotation, (angle + 180) mod 360.
inline int32_t EdgeRotation(int32_t angle) { return (angle + 180) % 360; }

// Converts a non-negative double to an integer edge value limited to maximum, without overflow.
inline int32_t TruncateToMaximum(double value, int32_t maximum) {
    if (!(value > 0.0)) return 0;
    if (value >= double(maximum)) return maximum;
    return int32_t(value);
}

// --- Style steps (plain values in, the edge value out). ---

inline int32_t BlurryValue(double dx, double dy, double scale, int32_t maximum) {
    return TruncateToMaximum(std::sqrt(dx * dx + dy * dy) * scale, maximum);
}

// h = gain / 40 and s = smoothing' x 30 / 26, both held as floats.
struct HaloFactors {
    float h, s;
};
inline HaloFactors MakeHaloFactors(int32_t gain, int32_t smoothing) {
    return {float(double(int16_t(gain)) / 40.0), float(double(float(smoothing)) * 30.0 / 26.0)};
}
inline float HaloLuminance(int32_t r, int32_t g, int32_t b, bool colourSource) {
    if (!colourSource) return float(r);
    return float(double(int32_t(299 * r + 587 * g + 114 * b)) * 0.001);
}
inline int32_t HaloValue(double dx, double dy, float luminance, HaloFactors f, int32_t maximum) {
    const double m = std::sqrt(dx * dx + dy * dy);
    double u = m * double(f.s) - double(luminance);
    if (u < 0.0) u = -u;
    return TruncateToMaximum(double(f.h) * u, maximum);
}

// The gradient magnitude of derivative entry q over divisor; an absent plane counts as 0. ComputeMagnitudes
// gives the same value for every entry of a plane at once.
inline double EntryMagnitude(const double* dx, const double* dy, int64_t q, double divisor) {
    const double h = dx ? dx[q] : 0.0;
    const double v = dy ? dy[q] : 0.0;
    return std::sqrt(h * h + v * v) / divisor;
}

// The 3 x 3 magnitude window, mag[j + 1][i + 1] for column offset i and row offset j.
struct MagnitudeWindow {
    double mag[3][3];
    double gx, gy;
};
// Gathers the window around derivative entry p from a plane of magnitudes laid out as the derivative planes;
// an absent derivative plane counts as 0.
inline MagnitudeWindow GatherWindow(const double* magnitude, const double* dx, const double* dy, int64_t p,
                                    int64_t row) {
    MagnitudeWindow w;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) w.mag[j + 1][i + 1] = magnitude[p + j * row + i];
    w.gx = dx ? dx[p] : 0.0;
    w.gy = dy ? dy[p] : 0.0;
    return w;
}

// Non-maximum suppression along the gradient: the case (0 A .. 3 D), the threshold t and the two
// interpolated neighbours p and q, all scaled by the larger gradient component.
struct CrestTest {
    int32_t which;
    double t, p, q;
};
inline CrestTest TestCrest(const MagnitudeWindow& w) {
    auto M = [&w](int i, int j) { return w.mag[j + 1][i + 1]; };
    const double gx = w.gx, gy = w.gy, m = M(0, 0);
    CrestTest c;
    if (gx * gy > 0.0) {
        if (std::fabs(gy) > std::fabs(gx)) {
            c = {0, std::fabs(gy * m), std::fabs(gx * M(1, 1) + (gy - gx) * M(0, 1)),
                 std::fabs(gx * M(-1, -1) + (gy - gx) * M(0, -1))};
        } else {
            c = {1, std::fabs(gx * m), std::fabs(gy * M(1, 1) + (gx - gy) * M(1, 0)),
                 std::fabs(gy * M(-1, -1) + (gx - gy) * M(-1, 0))};
        }
    } else if (std::fabs(gy) > std::fabs(gx)) {
        c = {2, std::fabs(gy * m), std::fabs(gx * M(1, -1) - (gy + gx) * M(0, -1)),
             std::fabs(gx * M(-1, 1) - (gy + gx) * M(0, 1))};
    } else {
        c = {3, std::fabs(gx * m), std::fabs(gy * M(1, -1) - (gy + gx) * M(1, 0)),
             std::fabs(gy * M(-1, 1) - (gy + gx) * M(-1, 0))};
    }
    return c;
}
inline int32_t ThinHardValue(const MagnitudeWindow& w, int32_t gain, int32_t maximum) {
    const CrestTest c = TestCrest(w);
    if (c.p > c.t || !(c.q < c.t)) return 0;
    return TruncateToMaximum(w.mag[1][1] * double(gain), maximum);
}

// What thin/soft draws from a span of pixels: each pixel's dot value, the margins d1 = t - p and d2 = t - q of
// its crest test (t in double, p and q held as floats), its gradient and the splat's flip argument.
struct ThinSoftDots {
    int32_t value[kEdgeSpanPixels];
    float d1[kEdgeSpanPixels], d2[kEdgeSpanPixels], gx[kEdgeSpanPixels], gy[kEdgeSpanPixels], flip[kEdgeSpanPixels];
};
// Pixel i of the span whose first derivative entry the pointers point at; k is the depth factor.
inline void ThinSoftDot(const double* magnitude, const double* dx, const double* dy, int32_t i, int64_t row,
                        double gain, double k, ThinSoftDots* out) {
    const MagnitudeWindow w = GatherWindow(magnitude, dx, dy, i, row);
    const double dot = w.mag[1][1] * gain / k;
    out->value[i] = dot < 256.0 ? int32_t(dot) : 255;
    const CrestTest c = TestCrest(w);
    out->d1[i] = float(c.t - double(float(c.p)));
    out->d2[i] = float(c.t - double(float(c.q)));
    out->gx[i] = float(w.gx);
    out->gy[i] = float(w.gy);
    out->flip[i] = c.which == 0 ? out->gy[i] : (c.which == 2 ? -out->gy[i] : out->gx[i]);
}

// The seven-variant kernel's variants, in the order of their edge styles.
enum PatternVariant : int32_t { kTangled, kSplotchy, kRacetrack, kZero, kAntitangled, kChecker, kThorny };

// The seven-variant kernel's per-call values.
struct PatternFactors {
    int32_t variant;  // 0 tangled .. 6 thorny
    int32_t k;        // depth factor
    float ceiling;    // 300 k
    double scale;     // gain x 2 / sampling factor
    int32_t maximum;
};
inline PatternFactors MakePatternFactors(int32_t variant, int32_t gain, int32_t samplingFactor, int32_t k,
                                         int32_t maximum) {
    return {variant, k, float(300 * k), double(gain) * 2.0 / double(samplingFactor), maximum};
}
// The pixel's entries: H0 = H(r0, c0), Hr one column right, Hd one row down; V likewise. hasH and hasV tell
// which planes are present.
struct PatternEntries {
    bool hasH, hasV;
    double H0, Hr, Hd, V0, Vr, Vd;
};
int32_t PatternValue(const PatternEntries& e, const PatternFactors& f);
// PatternValue of count neighbouring pixels from derivative entry p0 on (planes of row entries a row; an
// absent plane is null), by the given span steps.
void PatternValues(const EdgeSpanSteps& steps, const PatternFactors& f, const double* H, const double* V, int64_t p0,
                   int64_t row, int32_t count, int32_t* out);

// --- Chrome. ---
constexpr int32_t kChromeProfileSize = 361;
// Fills the 361 profile entries for chrome style index 0..5 (limited to that range), the rotation 0..359
// (limited) and the gain.
void BuildChromeProfile(int32_t styleIndex, int32_t rotation, int32_t gain, uint8_t profile[kChromeProfileSize]);
// The direction angle of a pixel (radians) from its derivative entries; s is 1 or 128.
inline double ChromeAngle(const double* dx, const double* dy, int64_t p, int64_t row, double s, bool removeNoise) {
    if (dx == nullptr && dy == nullptr) return 0.0;
    if (dx == nullptr) return std::atan(dy[p] / s);
    if (dy == nullptr) return std::atan(dx[p] / s);
    if (!removeNoise) return std::atan2(dy[p], dx[p]);
    double X = 0.0, Y = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            X += dx[p + j * row + i];
            Y += dy[p + j * row + i];
        }
    return std::atan2(Y * 0.125, X * 0.125);
}
// The profile position of an angle: 0..360 for 8-bit data, 0..46080 otherwise.
inline int32_t ChromeIndex(double angle, int32_t s) {
    const double k = angle / kPi * 180.0 * double(s) + double(s) * 180.0;
    const int32_t top = 360 * s;
    if (!(k > 0.0)) return 0;
    if (k >= double(top)) return top;
    return int32_t(k);
}

// ChromeIndex(atan2(Y[i], X[i]), s) of count gradients, by the given span steps.
void ChromeIndices(const EdgeSpanSteps& steps, const double* X, const double* Y, int32_t count, int32_t s,
                   int32_t* index);

// --- Canvas styles. ---
int32_t AngleToSector(double angle);
double SectorStartAngle(int32_t sector);
// The scribble corners of the entries q[0..count): the angle atan2(V, H) of each turned by turn and wrapped
// into [-pi, pi), stored as its float into corner[q] and its AngleToSector into sector[q]. The same on either
// instruction set: SSE2 runs on every x86-64 processor, AVX2 only where platform::ProcessorHasAvx2().
void TurnGradientCornersSse2(const double* H, const double* V, const int64_t* q, int32_t count, double turn,
                             float* corner, int8_t* sector);
void TurnGradientCornersAvx2(const double* H, const double* V, const int64_t* q, int32_t count, double turn,
                             float* corner, int8_t* sector);
// The scribble splat factor of a cell from its corner-0 magnitude g and the magnitude factor f.
int32_t ScribbleFactor(double g, double f, int32_t gain);
extern const uint8_t kCanvasToneCurve[256];

// Where thin/soft's dots land, worked out as SplatAlongGradient and SplatBilinear work them out: whether each
// draws (a crest with a value above 0, a gradient of some length, a point the splat takes), its point, the
// top-left pixel of its 2 x 2 block and the four shares truncated (a share lies in 0..255, so the larger of the
// share and a canvas byte truncates to the larger of the truncated share and the byte).
struct DotSplats {
    int32_t draws[kEdgeSpanPixels];
    float x[kEdgeSpanPixels], y[kEdgeSpanPixels];
    int32_t ix[kEdgeSpanPixels], iy[kEdgeSpanPixels];
    int32_t share[4][kEdgeSpanPixels];
};

// --- Span steps: the style steps of count neighbouring pixels, each the value its one-pixel step gives. The
// plane pointers point at the span's first derivative entry (an absent plane is null; magnitudes as
// TileMagnitudes makes them), row is the planes' row length. Each takes the whole vectors of the span and returns
// how many pixels they hold; the caller takes the rest with the one-pixel step. One set per instruction set, the
// same values from each: SSE2 runs on every x86-64 processor, AVX2 only where platform::ProcessorHasAvx2(). ---
struct EdgeSpanSteps {
    int32_t (*blurry)(const double* dx, const double* dy, int32_t count, double scale, int32_t maximum, int32_t* v);
    // luminance: each pixel's HaloLuminance, as a double.
    int32_t (*halo)(const double* dx, const double* dy, const double* luminance, int32_t count, HaloFactors f,
                    int32_t maximum, int32_t* v);
    int32_t (*thinHard)(const double* magnitude, const double* dx, const double* dy, int64_t row, int32_t count,
                        int32_t gain, int32_t maximum, int32_t* v);
    int32_t (*thinSoftDots)(const double* magnitude, const double* dx, const double* dy, int64_t row, int32_t count,
                            double gain, double k, ThinSoftDots* out);
    // The splats of count dots of the pixels from canvas point (x0, y), count a multiple of 8 (the caller pads
    // the dots with zeros); every dot, not only whole vectors.
    void (*placeDots)(const ThinSoftDots& dots, int32_t count, int32_t x0, int32_t y, DotSplats* out);
    // Chrome's profile positions, ChromeIndex(ChromeAngle(...), s) of each pixel, from both planes.
    int32_t (*chrome)(const double* dx, const double* dy, int64_t row, int32_t count, bool removeNoise, int32_t s,
                      int32_t* index);
    // PatternValue of each pixel (H and V, either absent, at the span's first entry).
    int32_t (*pattern)(const PatternFactors& f, const double* H, const double* V, int64_t row, int32_t count,
                       int32_t* out);
    // ScribbleFactor of each pixel's magnitude, with the magnitude factor f.
    int32_t (*scribbleFactors)(const double* H, const double* V, int32_t count, double f, int32_t gain, int32_t* out);
    // Scribble's cells of a row that draw: from the first cell's corner entries on (corner i at offset[i] from
    // the cell's own entry), each cell's contour level (the start of the sector above its lowest corner's, from
    // thresholds) into level, and the cells of a factor above 0 that a contour crosses appended in order to
    // drawing, counted in *listed.
    int32_t (*scribbleCells)(const float* corner, const int8_t* sector, const int64_t offset[4], const int32_t* factor,
                             int32_t count, const float thresholds[3], float* level, int32_t* drawing,
                             int32_t* listed);
    // Scribble's splats of the count listed cells (count a multiple of 8, the list padded with cells of the
    // span), each from canvas point (x0 + cell, y): a segment's midpoint and shares in out and its worth in
    // value (draws 1), a saddle left to the cell tracer (draws 2), or nothing (draws 0).
    void (*scribbleSplats)(const float* corner, const int64_t offset[4], const float* level, const int32_t* factor,
                           const int32_t* drawing, int32_t count, int32_t x0, int32_t y, DotSplats* out,
                           float* value);
};
extern const EdgeSpanSteps kEdgeSpanStepsSse2;
extern const EdgeSpanSteps kEdgeSpanStepsAvx2;
// The widest set the processor runs.
const EdgeSpanSteps& ChosenEdgeSpanSteps();
inline const EdgeSpanSteps& SpanStepsOf(const EdgeTilePlan& plan) {
    return plan.steps ? *plan.steps : ChosenEdgeSpanSteps();
}

// --- Kernel entries: each renders (or draws) every pixel of the tile's output rectangle. ---
void RenderBlurryEdges(const EdgeTilePlan& plan);
void RenderHaloEdges(const EdgeTilePlan& plan);
void RenderThinHardEdges(const EdgeTilePlan& plan);
void RenderPatternEdges(const EdgeTilePlan& plan, int32_t variant);
void RenderChromeEdges(const EdgeTilePlan& plan);
void DrawThinSoftEdges(const EdgeTilePlan& plan);
void DrawScribbleEdges(const EdgeTilePlan& plan);
void CompositeCanvasTile(const EdgeTilePlan& plan);

}  // namespace qf
