#include "blend/geometry.h"

#include <cmath>
#include <numbers>

#include "blend/color.h"
#include "image/accessors.h"

namespace qf {

namespace {

// Angles in the float and the double nearest pi, not in the filters' nine decimals (util/pi.h).
constexpr float kPiF = std::numbers::pi_v<float>;
constexpr float kHalfPiF = kPiF / 2;
constexpr float kThreeHalfPiF = float(3 * std::numbers::pi / 2);
constexpr float kTwoPiF = 2 * kPiF;
constexpr float kInvPiF = std::numbers::inv_pi_v<float>;
constexpr float kInvTwoPiF = kInvPiF / 2;
constexpr double kPiD = std::numbers::pi;
constexpr double kHalfPiD = kPiD / 2;
constexpr double kThreeHalfPiD = 3 * kPiD / 2;
constexpr double kTwoPiD = 2 * kPiD;

ArcTables gArcTables;

// Floor as the splats take it: truncation, one lower for negative values.
inline int32_t SplatFloor(float v) { return v >= 0.0f ? int32_t(v) : int32_t(v - 1.0f); }

// A point far outside every level, or no number at all, touches no pixel and must not reach the integer
// conversion of SplatFloor.
inline bool SplatPointUsable(float x, float y) { return std::fabs(x) < 1.0e9f && std::fabs(y) < 1.0e9f; }

inline void ShareInto(uint8_t* pixel, float share) {
    float old = float(*pixel);
    float value = share > old ? share : old;  // a share that is no number keeps the pixel
    if (value > 255.0f) value = 255.0f;
    *pixel = uint8_t(int32_t(value));
}

inline void SplatShare(ImageBuffer* buffer, int32_t level, int32_t x, int32_t y, float share) {
    uint8_t pixel = GetPixelGrey8(x, y, buffer, level);
    ShareInto(&pixel, share);
    SetPixelGrey8(x, y, buffer, level, pixel);
}

struct CellPoint {
    float x, y;
};

// Where the contour crosses the edge from corner a to corner b, measured from a: -da / (db - da) when a lies
// above b, else 1 - (-db / (da - db)); the operands chosen first, so one division serves either.
inline float Crossing(float ca, float cb, float da, float db) {
    const bool down = ca > cb;
    const float quotient = (down ? -da : -db) / (down ? db - da : da - db);
    return down ? quotient : 1.0f - quotient;
}

// The cell's edges: 0 from corner 0 to 1 (top), 1 from 0 to 2 (left), 2 from 1 to 3 (right), 3 from 2 to 3
// (bottom). The point of a crossing at t along an edge is (along x t + at x, along y t + at y): t itself on the
// coordinate that runs along the edge, the edge's place on the other. A crossing of no number leaves a point of
// no number, which no splat takes, whichever coordinate holds it.
struct CellEdge {
    int8_t from, to;
    float alongX, atX, alongY, atY;
};
constexpr CellEdge kCellEdges[4] = {
    {0, 1, 1.0f, 0.0f, 0.0f, 0.0f},
    {0, 2, 0.0f, 0.0f, 1.0f, 0.0f},
    {1, 3, 0.0f, 1.0f, 1.0f, 0.0f},
    {2, 3, 1.0f, 0.0f, 0.0f, 1.0f},
};

// The segments of each case, as pairs of edges; the saddles 6 and 9 have two, the others one (-1 for none).
struct CaseSegments {
    int8_t edges[4];
};
constexpr CaseSegments kCaseSegments[16] = {
    {{-1, -1, -1, -1}}, {{0, 1, -1, -1}}, {{0, 2, -1, -1}}, {{1, 2, -1, -1}},
    {{3, 1, -1, -1}},   {{0, 3, -1, -1}}, {{0, 2, 3, 1}},   {{3, 2, -1, -1}},
    {{3, 2, -1, -1}},   {{0, 1, 3, 2}},   {{0, 3, -1, -1}}, {{3, 1, -1, -1}},
    {{1, 2, -1, -1}},   {{0, 2, -1, -1}}, {{0, 1, -1, -1}}, {{-1, -1, -1, -1}},
};

}  // namespace

void SplatBilinear(float x, float y, ImageBuffer* buffer, int32_t level, float v) {
    if (!SplatPointUsable(x, y)) return;
    int32_t ix = SplatFloor(x);
    int32_t iy = SplatFloor(y);
    float fx = x - float(ix);
    float fy = y - float(iy);
    float top = v + (0.0f - v) * fy;  // v (1 - fy)
    float bottom = v - top;           // v fy
    float s00 = top + (0.0f - top) * fx;
    float s10 = top - s00;
    float s01 = bottom + (0.0f - bottom) * fx;
    float s11 = bottom - s01;
    // A 2 x 2 block inside the level and in one piece of memory is reached through one pointer.
    int64_t stride;
    uint8_t* block = detail::LevelUsable(buffer, level, 1) && ix >= 0 && iy >= 0 && ix < buffer->lastX[level] &&
                             iy < buffer->lastY[level]
                         ? BlockAt<uint8_t>(buffer, level, ix, iy, 2, 2, &stride)
                         : nullptr;
    if (block != nullptr) {
        ShareInto(block, s00);
        ShareInto(block + 1, s10);
        ShareInto(block + stride, s01);
        ShareInto(block + stride + 1, s11);
        return;
    }
    SplatShare(buffer, level, ix, iy, s00);
    SplatShare(buffer, level, ix + 1, iy, s10);
    SplatShare(buffer, level, ix, iy + 1, s01);
    SplatShare(buffer, level, ix + 1, iy + 1, s11);
}

void SplatAlongGradient(int32_t x, int32_t y, ImageBuffer* buffer, int32_t level, float v, float a, float b,
                        float dx, float dy, float flip) {
    float f = a + b <= 0.0f ? 0.5f : a / (a + b);
    if (flip > 0.0f) f = float(1.0 - double(f));
    float length = std::sqrt(dx * dx + dy * dy);
    // A zero gradient has no direction; its one caller then passes the value 0, which changes nothing.
    if (!(length > 0.0f)) return;
    float ux = dx / length;
    float uy = dy / length;
    SplatBilinear(float(x) + ux * f, float(y) + uy * f, buffer, level, v);
}

void SplatSegment(float x0, float y0, float x1, float y1, int32_t unused, int32_t ox, int32_t oy,
                  ImageBuffer* buffer, int32_t level, int32_t factor) {
    float mx = float((double(x0) + double(x1)) * 0.5 + double(ox));
    float my = float((double(y0) + double(y1)) * 0.5 + double(oy));
    float length = std::sqrt((y0 - y1) * (y0 - y1) + (x0 - x1) * (x0 - x1));
    SplatBilinear(mx, my, buffer, level, length * float(factor));
}

void TraceContourCell(float c0, float c1, float c2, float c3, float threshold, int32_t passedOn, int32_t ox,
                      int32_t oy, ImageBuffer* buffer, int32_t level, int32_t factor) {
    const int32_t caseNumber = ContourCase(c0, c1, c2, c3, threshold);
    if (caseNumber == 0 || caseNumber == 15) return;
    const float c[4] = {c0, c1, c2, c3};
    const float d[4] = {c0 - threshold, c1 - threshold, c2 - threshold, c3 - threshold};
    // The segments come from a table rather than a branch on the case, which follows no pattern. Crossings are
    // only taken on edges whose corners lie on opposite sides, so no divisor is zero.
    auto point = [&](int32_t edge) {
        const CellEdge& e = kCellEdges[edge];
        const float t = Crossing(c[e.from], c[e.to], d[e.from], d[e.to]);
        return CellPoint{e.alongX * t + e.atX, e.alongY * t + e.atY};
    };
    const CaseSegments& segments = kCaseSegments[caseNumber];
    for (int32_t s = 0; s < 4 && segments.edges[s] >= 0; s += 2) {
        const CellPoint a = point(segments.edges[s]), b = point(segments.edges[s + 1]);
        SplatSegment(a.x, a.y, b.x, b.y, passedOn, ox, oy, buffer, level, factor);
    }
}

void SplatColorBilinear(float x, float y, ImageBuffer* buffer, int32_t level, const float colour[4]) {
    if (!SplatPointUsable(x, y)) return;
    int32_t ix = SplatFloor(x);
    int32_t iy = SplatFloor(y);
    float fx = x - float(ix);
    float fy = y - float(iy);
    const int32_t px[4] = {ix, ix + 1, ix, ix + 1};
    const int32_t py[4] = {iy, iy, iy + 1, iy + 1};
    const float share[4] = {(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy};
    for (int n = 0; n < 4; ++n) {
        if (IsOutsideLevel(px[n], py[n], buffer, level)) continue;
        float pixel[4];
        GetPixelFloat(px[n], py[n], buffer, level, pixel);
        const float source[4] = {colour[0], colour[1], colour[2], colour[3] * share[n]};
        CompositeOverRGBA(source, pixel);
        SetPixelFromFloat(px[n], py[n], buffer, level, pixel);
    }
}

float AtanFull(float first, float second) {
    if (second == 0.0f) return first > 0.0f ? kThreeHalfPiF : kHalfPiF;
    float a = std::atan(first / second);
    if (second < 0.0f) a += first >= 0.0f ? kPiF : -kPiF;
    return a + kPiF;
}

double AtanFull(double first, double second) {
    if (second == 0.0) return first > 0.0 ? kThreeHalfPiD : kHalfPiD;
    double a = std::atan(first / second);
    if (second < 0.0) a += first >= 0.0 ? kPiD : -kPiD;
    return a + kPiD;
}

double AtanFull(const Complex* pair) { return AtanFull(pair->re, pair->im); }

double TurnAngle(const Complex* a, const Complex* b, const Complex* c) {
    Complex ab, cb;
    ComplexSub(&ab, a, b);
    ComplexSub(&cb, c, b);
    double r = AtanFull(&ab) - AtanFull(&cb);
    for (int n = 0; n < 2 && r > kPiD; ++n) r -= kTwoPiD;
    for (int n = 0; n < 2 && r < -kPiD; ++n) r += kTwoPiD;
    return r;
}

void CartesianToPolar(float first, float second, float* angle, float* length) {
    *angle = AtanFull(first, second);
    *length = std::sqrt(first * first + second * second);
}

void CartesianToCompass(float first, float second, float* angle, float* length) {
    float a = -(AtanFull(first, second) - kThreeHalfPiF);
    if (a < 0.0f) a += kTwoPiF;
    *angle = a;
    *length = std::sqrt(first * first + second * second);
}

void PolarToCartesian(float* x, float* y, float angle, float length) {
    *x = std::cos(angle) * length;
    *y = std::sin(angle) * length;
}

float OctantAngle(float x, float y) {
    if (x == 0.0f && y == 0.0f) return 0.0f;
    float ax = std::fabs(x);
    float ay = std::fabs(y);
    bool flat = ay <= ax;
    float r = flat ? ay / ax : ax / ay;
    float octants;
    if (x > 0.0f && y > 0.0f) {
        octants = flat ? r : 2.0f - r;
    } else if (y > 0.0f) {
        octants = flat ? 4.0f - r : 2.0f + r;
    } else if (x <= 0.0f) {
        octants = flat ? 4.0f + r : 6.0f - r;
    } else {
        octants = flat ? 8.0f - r : 6.0f + r;
    }
    return kPiF / 4 * octants;
}

float FastAcosF(float x) {
    float a = x >= 0.0f ? x : -x;
    float v = std::sqrt(1.0f - a) * (((-0.0187293f * a + 0.074261f) * a - 0.2121144f) * a + 1.5707288f);
    return x >= 0.0f ? v : kPiF - v;
}

bool DirectionToSphereUV(Vec3* d, double* u, double* v) {
    if (d->y > 1.0) d->y = 1.0;
    if (d->y < -1.0) d->y = -1.0;
    double y = d->y;
    // Near the lower pole acos loses precision; the mirrored form keeps it.
    *v = y < -0.8 ? 1.0 - std::acos(-y) / kPiD : std::acos(y) / kPiD;
    double a = std::atan2(d->x, d->z);
    if (std::isnan(a)) a = std::atan2(-d->x, -d->z) + kPiD;
    double uu = (a + kPiD) / kTwoPiD;
    if (uu > 1.0) uu -= 1.0;
    *u = uu;
    return std::isnan(*u) || std::isnan(*v);
}

void DirectionToSphereUV(const float* d, float* u, float* v) {
    float vv = FastAcosF(d[1]) * kInvPiF;
    *v = std::isnan(vv) ? 0.0f : vv;
    *u = (std::atan2(d[0], d[2]) + kPiF) * kInvTwoPiF;
}

void SphereUVToDirection(double u, double v, Vec3* d) {
    double y = std::sin((v - 0.5) * -kPiD);
    double r = std::sqrt(1.0 - y * y);
    double t = (u - 0.5) * kTwoPiD;
    d->x = std::sin(t) * r;
    d->y = y;
    d->z = std::cos(t) * r;
}

void SphereUVToDirection(float u, float v, float* d) {
    float y = std::sin((v - 0.5f) * -kPiF);
    float r = std::sqrt(1.0f - y * y);
    float t = (u - 0.5f) * kTwoPiF;
    d[0] = std::sin(t) * r;
    d[1] = y;
    d[2] = std::cos(t) * r;
}

void DirectionToSphereAngles(double* pair, const Vec3* d) {
    Vec3 copy = *d;
    double u, v;
    DirectionToSphereUV(&copy, &u, &v);
    pair[0] = u * kTwoPiD;
    pair[1] = (v - 0.5) * kPiD;
}

void SphereAnglesToDirection(Vec3* d, const double* pair) {
    SphereUVToDirection(pair[0] / kTwoPiD, (pair[1] + kHalfPiD) / kPiD, d);
}

void BuildArcTables() {
    for (int i = 0; i <= 256; ++i) {
        float s = std::asin(float(i) / 256.0f);
        gArcTables.coarse[i][0] = std::cos(s);
        gArcTables.coarse[i][1] = s;
    }
    for (int i = 0; i <= 512; ++i) {
        double s = std::asin(double(i) / 512.0);
        gArcTables.fine[i][0] = std::cos(s);
        gArcTables.fine[i][1] = s;
    }
}

const ArcTables& GetArcTables() { return gArcTables; }

}  // namespace qf
