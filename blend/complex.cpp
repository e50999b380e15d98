/*
 * Implements the complex arithmetic, elementary and inverse functions, half-plane and disk maps,
 * and the double vector helpers declared in the header. A set of file-local helpers returning by
 * value lets the inverse functions and maps be written as nested expressions, while each exported
 * function writes into its out argument and returns it. The local Mul, Div, Sqrt and Log go
 * through ComplexMul, ComplexDiv, ComplexSqrt and ComplexLog, so those four fix the arithmetic for
 * the whole file. No file-level state is kept, and the three in-place normalisers at the end scale
 * by InvSqrt or InvSqrtF from util/fast_math.h.
 */
#include "blend/complex.h"

#include <cmath>
#include <numbers>

namespace qf {

namespace {

inline Complex Make(double re, double im) { return Complex{re, im}; }
inline Complex Add(const Complex& a, const Complex& b) { return Make(a.re + b.re, a.im + b.im); }
inline Complex Sub(const Complex& a, const Complex& b) { return Make(a.re - b.re, a.im - b.im); }
// The local result keeps out apart from the operands; the exported forms also read every operand
// before ComplexMake writes, so out may be the same object as an input.
inline Complex Mul(const Complex& a, const Complex& b) {
    Complex out;
    ComplexMul(&out, &a, &b);
    return out;
}
inline Complex Div(const Complex& a, const Complex& b) {
    Complex out;
    ComplexDiv(&out, &a, &b);
    return out;
}
inline Complex Sqrt(const Complex& z) {
    Complex out;
    ComplexSqrt(&out, &z);
    return out;
}
inline Complex Log(const Complex& z) {
    Complex out;
    ComplexLog(&out, &z);
    return out;
}
// e^x (cos y, sin y).
inline Complex ExpOf(double x, double y) {
    double m = std::exp(x);
    return Make(m * std::cos(y), m * std::sin(y));
}
// i (x + iy) = -y + ix, and -i (x + iy) = y - ix; used by the inverse sine and cosine and the
// inverse Cayley map.
inline Complex TimesI(const Complex& z) { return Make(-z.im, z.re); }
inline Complex TimesMinusI(const Complex& z) { return Make(z.im, -z.re); }


}  // namespace

Complex* ComplexMake(Complex* out, double re, double im) {
    out->re = re;
    out->im = im;
    return out;
}
Complex* ComplexOne(Complex* out) { return ComplexMake(out, 1.0, 0.0); }
// The unit complex number at angle x radians.
Complex* ComplexFromAngle(Complex* out, double x) { return ComplexMake(out, std::cos(x), std::sin(x)); }
double ComplexReal(const Complex* z) { return z->re; }
Complex* ComplexAdd(Complex* out, const Complex* a, const Complex* b) {
    *out = Add(*a, *b);
    return out;
}
Complex* ComplexAdd3(Complex* out, const Complex* a, const Complex* b, const Complex* c) {
    *out = Make(a->re + b->re + c->re, a->im + b->im + c->im);
    return out;
}
Complex* ComplexSub(Complex* out, const Complex* a, const Complex* b) {
    *out = Sub(*a, *b);
    return out;
}
Complex* ComplexSub3(Complex* out, const Complex* a, const Complex* b, const Complex* c) {
    *out = Make(a->re - b->re - c->re, a->im - b->im - c->im);
    return out;
}
Complex* ComplexNeg(Complex* out, const Complex* z) { return ComplexMake(out, -z->re, -z->im); }
Complex* ComplexConj(Complex* out, const Complex* z) { return ComplexMake(out, z->re, -z->im); }
Complex* ComplexTimesI(Complex* out, const Complex* z) {
    *out = TimesI(*z);
    return out;
}
Complex* ComplexScale(Complex* out, double s, const Complex* z) { return ComplexMake(out, s * z->re, s * z->im); }
// t = 0 gives a, t = 1 gives b, and t outside 0..1 extrapolates along the same line.
Complex* ComplexLerp(Complex* out, double t, const Complex* a, const Complex* b) {
    return ComplexMake(out, a->re + (b->re - a->re) * t, a->im + (b->im - a->im) * t);
}

// Three real products instead of four: cross expands to ar br + ar bi + ai br + ai bi, and
// removing rr + ii leaves ar bi + ai br. For (1 + 2i)(3 + 4i): rr = 3, ii = 8, cross = 3 x 7 = 21,
// giving -5 + 10i.
Complex* ComplexMul(Complex* out, const Complex* a, const Complex* b) {
    double rr = a->re * b->re;
    double ii = a->im * b->im;
    double cross = (a->re + a->im) * (b->re + b->im);
    return ComplexMake(out, rr - ii, cross - (rr + ii));
}

// The same trick for a square: s² - (rr + ii) = 2 re im. For 1 + 2i: rr = 1, ii = 4, s = 3, so 9 -
// 5 = 4 and the result is -3 + 4i.
Complex* ComplexSquare(Complex* out, const Complex* z) {
    double rr = z->re * z->re;
    double ii = z->im * z->im;
    double s = z->re + z->im;
    return ComplexMake(out, rr - ii, s * s - (rr + ii));
}

Complex* ComplexCube(Complex* out, const Complex* z) {
    Complex square;
    ComplexSquare(&square, z);
    return ComplexMul(out, &square, z);
}

// Dividing through by the larger component of b keeps the ratio r within -1..1, so no intermediate
// squares b. For 1 / (1 + 2i): |re| < |im|, r = 0.5, d = 2.5, giving 0.2 - 0.4i.
Complex* ComplexDiv(Complex* out, const Complex* a, const Complex* b) {
    if (std::fabs(b->re) >= std::fabs(b->im)) {
        double r = b->im / b->re;
        double d = b->re + b->im * r;
        return ComplexMake(out, (a->re + a->im * r) / d, (a->im - a->re * r) / d);
    }
    double r = b->re / b->im;
    double d = b->im + b->re * r;
    return ComplexMake(out, (a->re * r + a->im) / d, (a->im * r - a->re) / d);
}

// Divides by the plain squared norm, without the scaling ComplexDiv uses; ComplexCot, ComplexSec
// and ComplexCsc go through this form.
Complex* ComplexRecip(Complex* out, const Complex* z) {
    double n = z->re * z->re + z->im * z->im;
    return ComplexMake(out, z->re / n, -z->im / n);
}

// The larger component is factored out so the square under the root stays between 1 and 2. The
// early returns give the exact magnitude on an axis and 0 for zero, before any ratio is formed.
// For 3 + 4i: q = 0.75, 4 x sqrt(1.5625) = 5.
double ComplexAbs(const Complex* z) {
    double ar = std::fabs(z->re);
    double ai = std::fabs(z->im);
    if (z->re == 0.0) return ai;
    if (z->im == 0.0) return ar;
    if (ar >= ai) {
        double q = ai / ar;
        return ar * std::sqrt(1.0 + q * q);
    }
    double q = ar / ai;
    return ai * std::sqrt(1.0 + q * q);
}

double ComplexNormSquared(const Complex* z) { return z->re * z->re + z->im * z->im; }
double ComplexMaxAbs(const Complex* z) {
    double ar = std::fabs(z->re);
    double ai = std::fabs(z->im);
    return ar > ai ? ar : ai;
}
Complex* ComplexUnit(Complex* out, const Complex* z) {
    double n = std::sqrt(z->re * z->re + z->im * z->im);
    return ComplexMake(out, z->re / n, z->im / n);
}
double ComplexDistance(const Complex* a, const Complex* b) {
    double di = a->im - b->im;
    double dr = a->re - b->re;
    return std::sqrt(di * di + dr * dr);
}
double ComplexDot(const Complex* a, const Complex* b) { return a->re * b->re + a->im * b->im; }

// s is the magnitude of the larger root component and the other is im / (2s); zero is returned
// first because s would then be 0. For 3 + 4i: s = sqrt((5 + 3) / 2) = 2, giving 2 + i. For -4: s
// = 2, giving 2i.
Complex* ComplexSqrt(Complex* out, const Complex* z) {
    if (z->re == 0.0 && z->im == 0.0) return ComplexMake(out, 0.0, 0.0);
    double s = std::sqrt((ComplexAbs(z) + std::fabs(z->re)) / 2.0);
    if (z->re >= 0.0) return ComplexMake(out, s, z->im / (2.0 * s));
    // The negative real axis (im = +0.0 or -0.0) maps onto the positive imaginary axis.
    double t = z->im >= 0.0 ? s : -s;
    return ComplexMake(out, z->im / (2.0 * t), t);
}

// Taking half the log of the squared modulus avoids a square root; the imaginary part is the atan2
// argument in -pi..pi.
Complex* ComplexLog(Complex* out, const Complex* z) {
    return ComplexMake(out, 0.5 * std::log(z->re * z->re + z->im * z->im), std::atan2(z->im, z->re));
}

Complex* ComplexExp(Complex* out, const Complex* z) {
    *out = ExpOf(z->re, z->im);
    return out;
}

// |z|^p is formed as exp(p / 2 x log |z|²); zero returns 0 for any p because the log of 0 cannot
// be taken.
Complex* ComplexPowReal(Complex* out, const Complex* z, double p) {
    if (z->re == 0.0 && z->im == 0.0) return ComplexMake(out, 0.0, 0.0);
    double a = std::atan2(z->im, z->re);
    double m = std::exp(std::log(z->re * z->re + z->im * z->im) * p / 2.0);
    return ComplexMake(out, m * std::cos(p * a), m * std::sin(p * a));
}

// Writes nothing when n < 1; out must hold n entries. On an axis the angle is set exactly (0, pi
// or ±pi/2) and the magnitude taken from the one component. Roots start at angle a / n and step
// 2pi / n: for -8 and n = 3, m = 2 and the roots are 1 + 1.732i, -2 and 1 - 1.732i.
void ComplexRoots(const Complex* z, int n, Complex* out) {
    if (n < 1) return;
    double m, a;
    if (z->im == 0.0) {
        m = std::pow(std::fabs(z->re), 1.0 / n);
        a = z->re < 0.0 ? std::numbers::pi : 0.0;
    } else if (z->re == 0.0) {
        m = std::pow(std::fabs(z->im), 1.0 / n);
        a = z->im > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
    } else {
        m = std::pow(z->re * z->re + z->im * z->im, 1.0 / (2.0 * n));
        a = std::atan2(z->im, z->re);
    }
    double step = 2.0 * std::numbers::pi / n;
    double w = a / n;
    for (int k = 0; k < n; ++k) {
        out[k] = Make(m * std::cos(w), m * std::sin(w));
        w += step;
    }
}

// sin(x + iy) = sin x cosh y + i cos x sinh y.
Complex* ComplexSin(Complex* out, const Complex* z) {
    return ComplexMake(out, std::sin(z->re) * std::cosh(z->im), std::cos(z->re) * std::sinh(z->im));
}
// cos(x + iy) = cos x cosh y - i sin x sinh y.
Complex* ComplexCos(Complex* out, const Complex* z) {
    return ComplexMake(out, std::cos(z->re) * std::cosh(z->im), -std::sin(z->re) * std::sinh(z->im));
}
// The quotient goes through Smith's division; ComplexCot then takes the plain reciprocal of this
// result.
Complex* ComplexTan(Complex* out, const Complex* z) {
    Complex s, c;
    ComplexSin(&s, z);
    ComplexCos(&c, z);
    return ComplexDiv(out, &s, &c);
}
Complex* ComplexCot(Complex* out, const Complex* z) {
    Complex t;
    ComplexTan(&t, z);
    return ComplexRecip(out, &t);
}
Complex* ComplexSec(Complex* out, const Complex* z) {
    Complex c;
    ComplexCos(&c, z);
    return ComplexRecip(out, &c);
}
Complex* ComplexCsc(Complex* out, const Complex* z) {
    Complex s;
    ComplexSin(&s, z);
    return ComplexRecip(out, &s);
}
// (e^z - e^-z) / 2, each exponential formed by ExpOf; ComplexCosh uses the sum instead.
Complex* ComplexSinh(Complex* out, const Complex* z) {
    Complex p = ExpOf(z->re, z->im);
    Complex q = ExpOf(-z->re, -z->im);
    return ComplexMake(out, (p.re - q.re) / 2.0, (p.im - q.im) / 2.0);
}
Complex* ComplexCosh(Complex* out, const Complex* z) {
    Complex p = ExpOf(z->re, z->im);
    Complex q = ExpOf(-z->re, -z->im);
    return ComplexMake(out, (p.re + q.re) / 2.0, (p.im + q.im) / 2.0);
}
Complex* ComplexTanh(Complex* out, const Complex* z) {
    Complex s, c;
    ComplexSinh(&s, z);
    ComplexCosh(&c, z);
    return ComplexDiv(out, &s, &c);
}
// The reciprocal here goes through ComplexDiv, unlike ComplexCsc and ComplexSec, which use
// ComplexRecip.
Complex* ComplexCsch(Complex* out, const Complex* z) {
    Complex s;
    ComplexSinh(&s, z);
    *out = Div(Make(1.0, 0.0), s);
    return out;
}
Complex* ComplexSech(Complex* out, const Complex* z) {
    Complex c;
    ComplexCosh(&c, z);
    *out = Div(Make(1.0, 0.0), c);
    return out;
}

// -i log(iz + sqrt(1 - z²)). At z = 0 the root is 1 and the result 0; at z = 1 the root is 0, log
// i = i pi/2, giving pi/2.
Complex* ComplexAsin(Complex* out, const Complex* z) {
    Complex root = Sqrt(Sub(Make(1.0, 0.0), Mul(*z, *z)));
    *out = TimesMinusI(Log(Add(TimesI(*z), root)));
    return out;
}

// -i log(z + i sqrt(1 - z²)); at z = 0 this is -i log i = pi/2.
Complex* ComplexAcos(Complex* out, const Complex* z) {
    Complex root = Sqrt(Sub(Make(1.0, 0.0), Mul(*z, *z)));
    *out = TimesMinusI(Log(Add(*z, TimesI(root))));
    return out;
}

// Half the log of (1 + z) / (1 - z); at z = 0 the quotient is 1 and the result 0.
Complex* ComplexAtanh(Complex* out, const Complex* z) {
    Complex q = Div(Add(Make(1.0, 0.0), *z), Sub(Make(1.0, 0.0), *z));
    Complex l = Log(q);
    return ComplexMake(out, l.re / 2.0, l.im / 2.0);
}

// log(w + sqrt(w² + 1)) with w = 1/z; at z = 1 this is log(1 + sqrt 2), about 0.8814.
Complex* ComplexAcsch(Complex* out, const Complex* z) {
    Complex w = Div(Make(1.0, 0.0), *z);
    *out = Log(Add(w, Sqrt(Add(Mul(w, w), Make(1.0, 0.0)))));
    return out;
}

// At z = 0 the root is 1, so the result is log 2, about 0.693.
Complex* ComplexLogOnePlusRoot(Complex* out, const Complex* z) {
    *out = Log(Add(Make(1.0, 0.0), Sqrt(Add(Mul(*z, *z), Make(1.0, 0.0)))));
    return out;
}

// The two roots are taken separately and multiplied rather than rooting 1 - z² once. At z = 0 and
// at z = 1 the result is log 1 = 0.
Complex* ComplexLogRootProduct(Complex* out, const Complex* z) {
    Complex a = Sqrt(Sub(Make(1.0, 0.0), *z));
    Complex b = Sqrt(Add(Make(1.0, 0.0), *z));
    *out = Log(Add(*z, Mul(a, b)));
    return out;
}

// (z - i) / (z + i): i goes to 0 and 0 goes to -1.
Complex* ComplexCayley(Complex* out, const Complex* z) {
    *out = Div(Sub(*z, Make(0.0, 1.0)), Add(*z, Make(0.0, 1.0)));
    return out;
}

// i (1 + w) / (1 - w), undoing ComplexCayley: -1 returns to 0 and 0 returns to i.
Complex* ComplexCayleyInverse(Complex* out, const Complex* z) {
    *out = TimesI(Div(Add(Make(1.0, 0.0), *z), Sub(Make(1.0, 0.0), *z)));
    return out;
}

// (a - b) / (1 - a conj(b)): a = b gives 0, b = 0 leaves a unchanged, and a = 0 with b = 0.5 gives
// -0.5.
Complex* ComplexDiskMap(Complex* out, const Complex* a, const Complex* b) {
    Complex conjB = Make(b->re, -b->im);
    *out = Div(Sub(*a, *b), Sub(Make(1.0, 0.0), Mul(*a, conjB)));
    return out;
}

Vec3* Vec3Make(Vec3* out, double x, double y, double z) {
    out->x = x;
    out->y = y;
    out->z = z;
    return out;
}
Vec3* Vec3Copy(Vec3* dst, const Vec3* src) {
    *dst = *src;
    return dst;
}
// The same copy as Vec3Copy with the arguments in the opposite order.
Vec3* Vec3CopyTo(const Vec3* src, Vec3* dst) {
    *dst = *src;
    return dst;
}
Vec3* Vec3Add(Vec3* out, const Vec3* a, const Vec3* b) { return Vec3Make(out, a->x + b->x, a->y + b->y, a->z + b->z); }
Vec3* Vec3Add3(Vec3* out, const Vec3* a, const Vec3* b, const Vec3* c) {
    return Vec3Make(out, a->x + b->x + c->x, a->y + b->y + c->y, a->z + b->z + c->z);
}
Vec3* Vec3Sub(Vec3* out, const Vec3* a, const Vec3* b) { return Vec3Make(out, a->x - b->x, a->y - b->y, a->z - b->z); }
// Returns b - a, the vector from a to b, the reverse of Vec3Sub(out, a, b).
Vec3* Vec3Between(Vec3* out, const Vec3* a, const Vec3* b) { return Vec3Sub(out, b, a); }
Vec3* Vec3Scale(Vec3* out, double s, const Vec3* v) { return Vec3Make(out, s * v->x, s * v->y, s * v->z); }
Vec3* Vec3Lerp(Vec3* out, double t, const Vec3* a, const Vec3* b) {
    return Vec3Make(out, a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t, a->z + (b->z - a->z) * t);
}
Vec3* Vec3Midpoint(Vec3* out, const Vec3* a, const Vec3* b) {
    return Vec3Make(out, (a->x + b->x) * 0.5, (a->y + b->y) * 0.5, (a->z + b->z) * 0.5);
}
double Vec3Dot(const Vec3* a, const Vec3* b) { return a->x * b->x + a->y * b->y + a->z * b->z; }
Vec3* Vec3Cross(Vec3* out, const Vec3* a, const Vec3* b) {
    return Vec3Make(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}
double Vec3LengthSquared(const Vec3* v) { return v->x * v->x + v->y * v->y + v->z * v->z; }
double Vec3Length(const Vec3* v) { return std::sqrt(Vec3LengthSquared(v)); }
double Vec3Distance(const Vec3* a, const Vec3* b) {
    Vec3 d;
    Vec3Sub(&d, a, b);
    return Vec3Length(&d);
}
Vec3* Vec3Normalized(Vec3* out, const Vec3* v) {
    double n = Vec3Length(v);
    if (n == 0.0) return Vec3Make(out, 0.0, 0.0, 0.0);
    return Vec3Make(out, v->x / n, v->y / n, v->z / n);
}
// The unit vector from a to b; coincident points give the zero vector through Vec3Normalized.
Vec3* Vec3Direction(Vec3* out, const Vec3* a, const Vec3* b) {
    Vec3 d;
    Vec3Sub(&d, b, a);
    return Vec3Normalized(out, &d);
}
// Rescales v to length s; a zero v stays zero whatever s is.
Vec3* Vec3WithLength(Vec3* out, const Vec3* v, double s) {
    double n = Vec3Length(v);
    if (n == 0.0) return Vec3Make(out, 0.0, 0.0, 0.0);
    return Vec3Make(out, v->x / n * s, v->y / n * s, v->z / n * s);
}

// The zero test is made on the squared length, and that same squared length is handed to InvSqrt,
// so no separate square root is taken.
void NormalizeVector3Scaled(double* v) {
    double n = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (n == 0.0) {
        v[0] = 0.0;
        v[1] = 0.0;
        v[2] = 1.0;
        return;
    }
    Vec3 in{v[0], v[1], v[2]};
    Vec3 out;
    Vec3Scale(&out, InvSqrt(n), &in);
    v[0] = out.x;
    v[1] = out.y;
    v[2] = out.z;
}

// One inverse square root of the squared length scales all three components.
void NormalizeVector3FNoCheck(float* v) {
    float k = InvSqrtF(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] *= k;
    v[1] *= k;
    v[2] *= k;
}

void NormalizeVector2F(float* v) {
    float k = InvSqrtF(v[0] * v[0] + v[1] * v[1]);
    v[0] *= k;
    v[1] *= k;
}

}  // namespace qf
