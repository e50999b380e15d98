// Drawing primitives, angle math, and complex and vector math.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <utility>

#include "blend/complex.h"
#include "blend/geometry.h"
#include "image/accessors.h"
#include "image/image_buffer.h"

namespace qf {
namespace {

constexpr double kPi = 3.141592653589793;

// Owns an 8-bit grey image with a single plane 0, created in the constructor and freed in the
// destructor, so each test gets a zeroed canvas.
struct GreyCanvas {
    ImageBuffer image{};
    GreyCanvas(int32_t w, int32_t h) {
        InitImageBuffer(&image, nullptr, nullptr);
        EXPECT_TRUE(CreatePlainImage(&image, w, h, kPixelGrey8, 0));
    }
    ~GreyCanvas() { FreeImageBuffer(&image); }
    int32_t At(int32_t x, int32_t y) const { return GetPixelGrey8(x, y, &image, 0); }
    int32_t Sum() const {
        int32_t s = 0;
        // lastX and lastY are inclusive bounds, so the loops use <=.
        for (int32_t y = 0; y <= image.lastY[0]; ++y)
            for (int32_t x = 0; x <= image.lastX[0]; ++x) s += At(x, y);
        return s;
    }
};

TEST(Splats, Bilinear) {
    GreyCanvas c(32, 32);
    // A point on whole coordinates puts the entire share on one pixel, so both the pixel and the
    // sum are 90.
    SplatBilinear(3.0f, 4.0f, &c.image, 0, 90.0f);
    EXPECT_EQ(c.At(3, 4), 90);
    EXPECT_EQ(c.Sum(), 90);
    // A point halfway between pixels spreads 100 over the four neighbours, at about 25 each.
    SplatBilinear(10.5f, 20.5f, &c.image, 0, 100.0f);
    for (auto [x, y] : {std::pair{10, 20}, {11, 20}, {10, 21}, {11, 21}}) EXPECT_GE(c.At(x, y), 25);
    SplatBilinear(5.0f, 5.0f, &c.image, 0, 400.0f);
    // A share of 400 is clamped to the 8-bit maximum of 255.
    EXPECT_EQ(c.At(5, 5), 255);
    SetPixelGrey8(7, 7, &c.image, 0, 200);
    SplatBilinear(7.0f, 7.0f, &c.image, 0, 150.0f);
    EXPECT_EQ(c.At(7, 7), 200);  // never darkens, never sums
    SplatBilinear(-0.5f, -0.5f, &c.image, 0, 100.0f);  // the in-image share lands, the rest is dropped
    // At (-0.5, -0.5) only the quarter that falls on pixel (0, 0) lands: 100 x 0.5 x 0.5 = 25.
    EXPECT_EQ(c.At(0, 0), 25);
    // A share or a point that is no number leaves every pixel as it was.
    int32_t before = c.Sum();
    SplatBilinear(7.0f, 7.0f, &c.image, 0, std::nanf(""));
    SplatBilinear(std::nanf(""), 3.0f, &c.image, 0, 100.0f);
    // Coordinates far outside the canvas must also leave every pixel unchanged.
    SplatBilinear(3.0e30f, -3.0e30f, &c.image, 0, 100.0f);
    EXPECT_EQ(c.At(7, 7), 200);
    EXPECT_EQ(c.Sum(), before);
}

TEST(Splats, AlongGradientAndSegments) {
    GreyCanvas c(16, 16);
    SplatAlongGradient(4, 4, &c.image, 0, 100.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f);
    EXPECT_EQ(c.At(4, 4), 50);  // half way to (5, 4)
    EXPECT_EQ(c.At(5, 4), 50);
    GreyCanvas d(16, 16);
    SplatAlongGradient(4, 4, &d.image, 0, 100.0f, 1.0f, 3.0f, 0.0f, 5.0f, 1.0f);
    EXPECT_EQ(d.At(4, 4), 25);  // flipped: fraction 0.75 toward (4, 5)
    EXPECT_EQ(d.At(4, 5), 75);

    GreyCanvas none(4, 4);
    // With every corner on the same side of 0.5 nothing is crossed. In the next call the corners
    // lie exactly on the level or below it, and nothing is drawn either.
    TraceContourCell(1, 1, 1, 1, 0.5f, 0, 0, 0, &none.image, 0, 100);
    TraceContourCell(0.5f, 0, 0.5f, 0, 0.5f, 0, 0, 0, &none.image, 0, 100);
    EXPECT_EQ(none.Sum(), 0);

    // Case 1: the segment (0.5, 0)-(0, 0.5) splats at (0.25, 0.25) with 0.7071 x factor.
    GreyCanvas one(8, 8);
    TraceContourCell(1, 0, 0, 0, 0.5f, 0, 2, 3, &one.image, 0, 200);
    EXPECT_EQ(one.At(2, 3), 79);  // 141.42 x 0.75 x 0.75
    EXPECT_EQ(one.At(3, 4), 8);   // 141.42 x 0.25 x 0.25
    // Saddles cut off the corners above the threshold: two segments.
    GreyCanvas saddle(8, 8);
    TraceContourCell(0, 1, 1, 0, 0.5f, 0, 0, 0, &saddle.image, 0, 100);
    EXPECT_GT(saddle.At(1, 0), 0);
    EXPECT_GT(saddle.At(0, 1), 0);
}

// Marching squares as its table of cases states it, a branch per case: the reference of TraceContourCell.
void TraceByCase(float c0, float c1, float c2, float c3, float threshold, int32_t ox, int32_t oy, ImageBuffer* canvas,
                 int32_t factor) {
    // Corners sit at c0 (0,0), c1 (1,0), c2 (0,1) and c3 (1,1) of the unit cell, as the edge
    // points below place them.
    const int32_t caseNumber = ContourCase(c0, c1, c2, c3, threshold);
    const float d0 = c0 - threshold, d1 = c1 - threshold, d2 = c2 - threshold, d3 = c3 - threshold;
    auto crossing = [](float ca, float cb, float da, float db) {
        // Both branches give the fraction along the edge from corner a where the straight line
        // between the corner values meets the level. The division always starts from the larger
        // corner's difference.
        return ca > cb ? -da / (db - da) : 1.0f - (-db / (da - db));
    };
    // Only the edges a contour crosses are asked for their point.
    auto p01 = [&] { return std::pair{crossing(c0, c1, d0, d1), 0.0f}; };
    // p01 lies on the top edge, p02 on the left, p13 on the right and p23 on the bottom, in cell
    // units before the ox, oy offset.
    auto p02 = [&] { return std::pair{0.0f, crossing(c0, c2, d0, d2)}; };
    auto p13 = [&] { return std::pair{1.0f, crossing(c1, c3, d1, d3)}; };
    auto p23 = [&] { return std::pair{crossing(c2, c3, d2, d3), 1.0f}; };
    auto segment = [&](std::pair<float, float> a, std::pair<float, float> b) {
        // SplatSegment draws each segment in the cell at (ox, oy) on the canvas's plane 0 with the
        // given factor.
        SplatSegment(a.first, a.second, b.first, b.second, 0, ox, oy, canvas, 0, factor);
    };
    // Case n and case 15 - n draw the same segment, since the same corners are split off. Judging
    // by the edges each branch uses, bit k of the case stands for corner ck. Cases 0, 15 and any
    // other number draw nothing.
    switch (caseNumber) {
        case 1: case 14: segment(p01(), p02()); break;
        case 2: case 13: segment(p01(), p13()); break;
        case 3: case 12: segment(p02(), p13()); break;
        case 4: case 11: segment(p23(), p02()); break;
        case 5: case 10: segment(p01(), p23()); break;
        case 7: case 8: segment(p23(), p13()); break;
        // Saddle case 6 has c1 and c2 on one side and draws two segments cutting those corners
        // off; case 9 does the same for c0 and c3.
        case 6: segment(p01(), p13()), segment(p23(), p02()); break;
        case 9: segment(p01(), p02()), segment(p23(), p13()); break;
        default: break;
    }
}

TEST(Splats, ContourCellsDrawWhatEachCaseDraws) {
    // Corners on either side of the level, on it, and of no number; cells at every place of a small canvas and
    // past its edges; every case many times.
    const float values[] = {-3.0f, -0.5f, 0.0f, 0.25f, 0.5f, 0.7f, 2.0f, std::nanf("")};
    uint32_t seed = 29;
    for (int32_t n = 0; n < 4000; ++n) {
        float c[4];
        for (float& v : c) {
            // A linear congruential step that wraps in uint32, making the 4000 cells the same on
            // every run.
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits over 2^24 give [0, 1), and scaling maps that to [-1, 1).
            const float plain = float(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
            // When the top three bits are zero (about one draw in eight), a listed special value
            // is used instead.
            v = (seed >> 29) == 0 ? values[(seed >> 8) % std::size(values)] : plain;
        }
        // Offsets run from -2 to 8, so cells fall inside the 8x8 canvas, on its edges and beyond
        // them.
        const int32_t ox = int32_t(seed % 11) - 2, oy = int32_t((seed >> 4) % 11) - 2;
        // Factors from -50 to 349 cover negative shares and shares above 255.
        const int32_t factor = int32_t(seed % 400) - 50;
        GreyCanvas traced(8, 8), expected(8, 8);
        TraceContourCell(c[0], c[1], c[2], c[3], 0.25f, 0, ox, oy, &traced.image, 0, factor);
        TraceByCase(c[0], c[1], c[2], c[3], 0.25f, ox, oy, &expected.image, factor);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(traced.At(x, y), expected.At(x, y)) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
    }
}

TEST(Angles, FullCircleAndCompass) {
    // The results are (0, 1) to pi, (1, 0) to 3 pi / 2, (0, -1) to 2 pi rather than 0, and (-1, 0)
    // to pi / 2; the origin also gives pi / 2.
    EXPECT_FLOAT_EQ(AtanFull(0.0f, 1.0f), 3.1415927f);
    EXPECT_FLOAT_EQ(AtanFull(1.0f, 0.0f), 4.712389f);
    EXPECT_FLOAT_EQ(AtanFull(0.0f, -1.0f), 6.2831855f);
    EXPECT_FLOAT_EQ(AtanFull(-1.0f, 0.0f), 1.5707964f);
    EXPECT_FLOAT_EQ(AtanFull(0.0f, 0.0f), 1.5707964f);
    EXPECT_DOUBLE_EQ(AtanFull(0.0, -1.0), 2 * kPi);
    float a, r;
    CartesianToCompass(1.0f, 0.0f, &a, &r);
    EXPECT_FLOAT_EQ(a, 0.0f);
    CartesianToCompass(0.0f, 1.0f, &a, &r);
    EXPECT_FLOAT_EQ(a, 1.5707964f);
    for (float angle : {0.3f, 2.0f, 4.0f, 6.0f}) {
        float x, y;
        PolarToCartesian(&x, &y, angle, 0.7f);
        CartesianToCompass(x, y, &a, &r);
        // Each polar point converted back must give its angle and radius again.
        EXPECT_NEAR(a, angle, 1e-5f);
        EXPECT_NEAR(r, 0.7f, 1e-6f);
    }
    Complex p{1, 0}, q{0, 0}, s{0, 1};
    EXPECT_NEAR(TurnAngle(&p, &q, &s), kPi / 2, 1e-12);  // 3 pi / 2 - pi
    Complex far{-1, -1e-9};
    // A nearly reversed direction must still give a turn within [-pi, pi].
    EXPECT_LE(std::fabs(TurnAngle(&far, &q, &p)), kPi);
}

TEST(Angles, OctantAndFastAcos) {
    EXPECT_FLOAT_EQ(OctantAngle(1.0f, 1.0f), 0.7853981634f);
    EXPECT_FLOAT_EQ(OctantAngle(-1.0f, 0.0f), 3.1415927f);
    EXPECT_FLOAT_EQ(OctantAngle(0.0f, -1.0f), 4.712389f);
    EXPECT_FLOAT_EQ(OctantAngle(0.0f, 1.0f), 1.5707964f);
    EXPECT_EQ(OctantAngle(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(FastAcosF(1.0f), 0.0f);
    // The fast version gives 1.5707288 at 0, about 7e-5 below pi / 2, and that exact value is
    // expected.
    EXPECT_FLOAT_EQ(FastAcosF(0.0f), 1.5707288f);
    EXPECT_FLOAT_EQ(FastAcosF(-1.0f), 3.1415927f);
}

TEST(Angles, SphereCoordinates) {
    Vec3 up{0, 1, 0};
    double u, v;
    // Straight up returns false and sets v to 0.
    EXPECT_FALSE(DirectionToSphereUV(&up, &u, &v));
    EXPECT_DOUBLE_EQ(v, 0.0);
    Vec3 front{0, 0, 1};
    DirectionToSphereUV(&front, &u, &v);
    EXPECT_DOUBLE_EQ(u, 0.5);
    EXPECT_DOUBLE_EQ(v, 0.5);
    Vec3 over{0, 1.2, 0};
    DirectionToSphereUV(&over, &u, &v);
    EXPECT_DOUBLE_EQ(v, 0.0);
    // A vector longer than 1 along y is clamped in place: the input itself becomes y = 1.
    EXPECT_DOUBLE_EQ(over.y, 1.0);
    Vec3 d;
    SphereUVToDirection(0.5, 0.5, &d);
    EXPECT_NEAR(d.x, 0.0, 1e-15);
    EXPECT_NEAR(d.y, 0.0, 1e-15);
    EXPECT_NEAR(d.z, 1.0, 1e-15);
    Vec3 dir{0.3, -0.85, 0.2};
    Vec3 unit;
    Vec3Normalized(&unit, &dir);
    DirectionToSphereUV(&unit, &u, &v);
    SphereUVToDirection(u, v, &d);
    EXPECT_NEAR(d.x, unit.x, 1e-12);
    EXPECT_NEAR(d.y, unit.y, 1e-12);
    EXPECT_NEAR(d.z, unit.z, 1e-12);
    double pair[2];
    DirectionToSphereAngles(pair, &unit);
    SphereAnglesToDirection(&d, pair);
    // The angle pair round trip is checked through the y component only.
    EXPECT_NEAR(d.y, unit.y, 1e-12);
}

TEST(Angles, ArcTables) {
    BuildArcTables();
    const ArcTables& t = GetArcTables();
    EXPECT_FLOAT_EQ(t.coarse[0][0], 1.0f);
    EXPECT_FLOAT_EQ(t.coarse[256][1], 1.5707964f);
    EXPECT_NEAR(t.fine[256][0], std::sqrt(0.75), 1e-15);
}

// The tolerance is absolute, 1e-12 by default.
void ExpectComplex(const Complex& z, double re, double im, double tolerance = 1e-12) {
    EXPECT_NEAR(z.re, re, tolerance);
    EXPECT_NEAR(z.im, im, tolerance);
}

TEST(ComplexMath, StatedValues) {
    Complex out, a{1, 0}, b{0, 2};
    ComplexDiv(&out, &a, &b);
    // 1 / (2i) = -i / 2, so the real part is 0 and the imaginary part is -0.5.
    ExpectComplex(out, 0.0, -0.5);
    Complex c{3, 4};
    EXPECT_DOUBLE_EQ(ComplexAbs(&c), 5.0);
    Complex big{1e300, 1e300};
    // Here re² + im² would be 2e600, beyond double range, yet a finite modulus is expected.
    EXPECT_TRUE(std::isfinite(ComplexAbs(&big)));
    Complex m4{-4, 0}, zero{0, 0}, m4n{-4, -0.0};
    ExpectComplex(*ComplexSqrt(&out, &m4), 0, 2);
    ExpectComplex(*ComplexSqrt(&out, &zero), 0, 0);
    // A negative zero imaginary part still gives +2i: the sign of the zero does not move the root
    // to the other branch.
    ExpectComplex(*ComplexSqrt(&out, &m4n), 0, 2);
    Complex m1{-1, 0};
    ExpectComplex(*ComplexLog(&out, &m1), 0, kPi);
    // Raising zero to 0.5 is expected to give 0, not a NaN from the logarithm of 0.
    ExpectComplex(*ComplexPowReal(&out, &zero, 0.5), 0, 0);
    Complex roots[3];
    Complex m8{-8, 0};
    // The roots of -8 come in order of increasing angle from pi / 3: 1 + i√3, -2, 1 - i√3.
    ComplexRoots(&m8, 3, roots);
    ExpectComplex(roots[0], 1, std::sqrt(3.0));
    ExpectComplex(roots[1], -2, 0);
    ExpectComplex(roots[2], 1, -std::sqrt(3.0));
    Complex r2[2], w{-1, 1};
    ComplexRoots(&w, 2, r2);
    double mod = std::pow(2.0, 0.25);
    // -1 + i has modulus √2 and angle 3 pi / 4, so its square roots have modulus 2^(1/4) and
    // angles 3 pi / 8 and 3 pi / 8 + pi.
    ExpectComplex(r2[0], mod * std::cos(3 * kPi / 8), mod * std::sin(3 * kPi / 8));
    ExpectComplex(r2[1], -r2[0].re, -r2[0].im);
    Complex half{0.5, 0};
    ExpectComplex(*ComplexAsin(&out, &half), kPi / 6, 0);
    ExpectComplex(*ComplexAcos(&out, &half), kPi / 3, 0);
    // atanh(0.5) = ln(3) / 2 = 0.5493061443340549.
    ExpectComplex(*ComplexAtanh(&out, &half), 0.5493061443340549, 0);
    ExpectComplex(*ComplexCayley(&out, &zero), -1, 0);
    ExpectComplex(*ComplexCayleyInverse(&out, &zero), 0, 1);
    Complex p{0.3, -0.2};
    ExpectComplex(*ComplexDiskMap(&out, &p, &p), 0, 0);
    Complex z{0.7, -1.3};
    Complex s, co, t, prod;
    ComplexSin(&s, &z);
    ComplexCos(&co, &z);
    ComplexTan(&t, &z);
    ComplexMul(&prod, &t, &co);
    // tan z x cos z must give back sin z.
    ExpectComplex(prod, s.re, s.im);
    Complex sq, cube;
    ComplexSquare(&sq, &z);
    ComplexCube(&cube, &z);
    // (0.7 - 1.3i)² = 0.49 - 1.69 + 2 x 0.7 x (-1.3) i.
    ExpectComplex(sq, 0.49 - 1.69, 2 * 0.7 * -1.3);
    Complex check;
    ComplexMul(&check, &sq, &z);
    ExpectComplex(cube, check.re, check.im);
}

TEST(VectorMath, StatedValues) {
    double v[3] = {0, 0, 0};
    NormalizeVector3(v);
    EXPECT_EQ(v[2], 1.0);
    double w[3] = {0, 3, 4};
    NormalizeVector3Scaled(w);
    EXPECT_DOUBLE_EQ(w[1], 0.6);
    EXPECT_DOUBLE_EQ(w[2], 0.8);
    Vec3 zero{0, 0, 0}, out;
    Vec3Normalized(&out, &zero);
    // Unlike NormalizeVector3, Vec3Normalized leaves z at 0 for a zero vector.
    EXPECT_EQ(out.z, 0.0);
    Vec3 x{1, 0, 0}, y{0, 1, 0};
    Vec3Cross(&out, &x, &y);
    EXPECT_EQ(out.x, 0.0);
    EXPECT_EQ(out.z, 1.0);
    float f2[2] = {3, 4};
    NormalizeVector2F(f2);
    EXPECT_FLOAT_EQ(f2[0], 0.6f);
    float f3[3] = {0, 0, 2};
    NormalizeVector3FNoCheck(f3);
    EXPECT_FLOAT_EQ(f3[2], 1.0f);
    Vec3 a{1, 2, 3}, b{4, 6, 3};
    // b - a = (3, 4, 0), so the distance is 5 and the unit direction has x = 3 / 5.
    EXPECT_DOUBLE_EQ(Vec3Distance(&a, &b), 5.0);
    Vec3Direction(&out, &a, &b);
    EXPECT_DOUBLE_EQ(out.x, 0.6);
    // Scaling to length 0 gives a zero vector.
    Vec3WithLength(&out, &b, 0.0);
    EXPECT_EQ(out.y, 0.0);
}

}  // namespace
}  // namespace qf
