// The canvas styles: thin/soft (one soft dot per crest pixel) and scribble (contour pieces of the turned
// gradient direction) draw into the working canvas; the second sweep composites the canvas.
#include <algorithm>
#include <cmath>

#include "blend/geometry.h"
#include "filters/edge/edge_kernel_frame.h"
#include "image/accessors.h"

namespace qf {

const uint8_t kCanvasToneCurve[256] = {
    0,   2,   4,   5,   7,   9,   11,  12,  14,  16,  18,  19,  21,  23,  25,  26,
    28,  30,  32,  33,  35,  37,  39,  40,  42,  44,  46,  47,  49,  51,  52,  54,
    56,  58,  59,  61,  63,  64,  66,  68,  69,  71,  73,  75,  76,  78,  79,  81,
    83,  84,  86,  88,  89,  91,  93,  94,  96,  97,  99,  101, 102, 104, 105, 107,
    108, 110, 111, 113, 115, 116, 118, 119, 121, 122, 124, 125, 127, 128, 129, 131,
    132, 134, 135, 137, 138, 139, 141, 142, 143, 145, 146, 148, 149, 150, 151, 153,
    154, 155, 157, 158, 159, 160, 162, 163, 164, 165, 166, 168, 169, 170, 171, 172,
    173, 174, 175, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189,
    190, 191, 191, 192, 193, 194, 195, 196, 197, 198, 199, 199, 200, 201, 202, 203,
    203, 204, 205, 206, 207, 207, 208, 209, 209, 210, 211, 212, 212, 213, 214, 214,
    215, 216, 216, 217, 218, 218, 219, 219, 220, 221, 221, 222, 222, 223, 224, 224,
    225, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 232, 232,
    233, 233, 234, 234, 234, 235, 235, 236, 236, 237, 237, 237, 238, 238, 239, 239,
    239, 240, 240, 241, 241, 241, 242, 242, 242, 243, 243, 244, 244, 244, 245, 245,
    245, 246, 246, 246, 247, 247, 247, 248, 248, 248, 249, 249, 249, 249, 250, 250,
    250, 251, 251, 251, 252, 252, 252, 253, 253, 253, 253, 254, 254, 254, 255, 255,
};

int32_t AngleToSector(double angle) {
    if (angle > 1.047187089920044) return 2;
    if (angle > -1.047187089920044) return 1;
    return 0;
}

double SectorStartAngle(int32_t sector) { return (double(sector) * 0.66666 - 1.0) * 3.141592653; }

int32_t ScribbleFactor(double g, double f, int32_t gain) {
    double u = g * f;
    u = u < 0.0 ? 0.0 : (u > 300.0 ? 300.0 : u);
    const double shaped = 300.0 - (300.0 - u) * (300.0 - u) / 300.0;
    return int32_t(std::trunc(((shaped + 20.0) * double(gain) + double((100 - gain) * 255)) / 100.0));
}

void DrawThinSoftEdges(const EdgeTilePlan& plan) {
    if (plan.rows < 1 || plan.columns < 1 || plan.canvas == nullptr) return;
    const double* dx = plan.dx;
    const double* dy = plan.dy;
    const int64_t row = plan.planeRow;
    const double divisor = double(plan.samplingFactor);
    const double k = double(plan.depthFactor);
    for (int32_t y = 0; y < plan.rows; ++y) {
        const int64_t base = int64_t(y + 1) * row + 1;
        for (int32_t x = 0; x < plan.columns; ++x) {
            const MagnitudeWindow w = GatherWindow(dx, dy, base + x, row, divisor);
            const double dot = w.mag[1][1] * double(plan.gain) / k;
            const int32_t value = dot < 256.0 ? int32_t(dot) : 255;
            if (value <= 0) continue;  // a zero dot changes nothing on the canvas
            const CrestTest c = TestCrest(w);
            const float p = float(c.p);
            const float q = float(c.q);
            const float d1 = float(c.t - double(p));
            const float d2 = float(c.t - double(q));
            const bool crest = (d1 >= 0.0f && d2 > -0.001f) || (d1 > -0.001f && d2 >= 0.0f);
            if (!crest) continue;
            const float gx = float(w.gx), gy = float(w.gy);
            const float flipArgument = c.which == 0 ? gy : (c.which == 1 ? gx : (c.which == 2 ? -gy : gx));
            SplatAlongGradient(x + plan.tileLeft, y + plan.tileTop, plan.canvas, 0, float(value), d1, d2, gx, gy,
                               flipArgument);
        }
    }
}

namespace {

// Turns a corner angle by the rotation and wraps it into [-pi, pi).
double TurnAndWrap(double c, double turn) {
    const double e = c + turn;
    const double q = e / 6.283185307;
    const double n = q >= 0.0 ? std::trunc(q) : std::trunc(q - 1.0);
    return e - n * 6.283185307 - 3.141592653;
}

}  // namespace

void DrawScribbleEdges(const EdgeTilePlan& plan) {
    const int32_t rotation = plan.rotation;
    if (plan.rows < 1 || plan.columns < 1 || plan.canvas == nullptr) return;
    const double* H = plan.dx;
    const double* V = plan.dy;
    if (H == nullptr && V == nullptr) return;
    const int64_t row = plan.planeRow;
    const int32_t s = plan.samplingFactor;
    const double k = double(plan.depthFactor);
    const double turn = double(rotation) * 0.3333333 * 3.141592653 / 180.0 + 3.141592653;
    const double f = double(100 / s) / (double(s) * k);
    for (int32_t y = 0; y < plan.rows; ++y) {
        const int64_t base = int64_t(y + 1) * row + 1;
        for (int32_t x = 0; x < plan.columns; ++x) {
            const int64_t p = base + x;
            const double h0 = H ? H[p] : 0.0;
            const double v0 = V ? V[p] : 0.0;
            const int32_t factor = ScribbleFactor(std::sqrt(h0 * h0 + v0 * v0), f, plan.gain);
            if (factor <= 0) continue;  // a negative or zero factor draws nothing
            double c[4];
            if (H && V) {
                c[0] = std::atan2(V[p], H[p]);
                c[1] = std::atan2(V[p + 1], H[p + 1]);
                c[2] = std::atan2(V[p + row], H[p + row]);
                c[3] = std::atan2(V[p + row + 1], H[p + row + 1]);
            } else if (V) {
                c[0] = c[1] = std::atan(V[p] / k);
                c[2] = c[3] = std::atan(V[p + row] / k);
            } else {
                c[0] = c[2] = std::atan(H[p] / k);
                c[1] = c[3] = std::atan(H[p + 1] / k);
            }
            float corner[4];
            int32_t lowest = 2;
            for (int32_t i = 0; i < 4; ++i) {
                const double wrapped = TurnAndWrap(c[i], turn);
                corner[i] = float(wrapped);
                lowest = std::min(lowest, AngleToSector(wrapped));
            }
            const float threshold = float(SectorStartAngle(lowest + 1));
            TraceContourCell(corner[0], corner[1], corner[2], corner[3], threshold, 0, x + plan.tileLeft,
                             y + plan.tileTop, plan.canvas, 0, factor);
        }
    }
}

void CompositeCanvasTile(const EdgeTilePlan& plan) {
    // The flip replaces the tone curve here, so the frame's own flip stays off.
    EdgeTilePlan unflipped = plan;
    unflipped.flip = false;
    const bool flip = plan.flip;
    const bool eightBit = plan.eightBit;
    const ImageBuffer* canvas = plan.canvas;
    const int32_t left = plan.tileLeft, top = plan.tileTop;
    edge_frame::RunKernelFrame(unflipped, [=](int32_t x, int32_t y, int64_t, const uint8_t*) {
        const int32_t w = GetPixelGrey8(x + left, y + top, canvas, 0);
        const int32_t tone = flip ? 255 - w : kCanvasToneCurve[w];
        if (eightBit) return tone;
        return tone == 255 ? 32768 : 128 * tone + tone / 2;
    });
}

}  // namespace qf
