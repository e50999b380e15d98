// Complex numbers and three-component vectors in double precision, with a few float normalisers.
// Operations that produce a Complex or Vec3 write it into their first argument and return it.
#pragma once

#include "util/fast_math.h"

namespace qf {

struct Complex {
    double re, im;
};

struct Vec3 {
    double x, y, z;
};

Complex* ComplexMake(Complex* out, double re, double im);
Complex* ComplexOne(Complex* out);
Complex* ComplexFromAngle(Complex* out, double x);
double ComplexReal(const Complex* z);
Complex* ComplexAdd(Complex* out, const Complex* a, const Complex* b);
Complex* ComplexAdd3(Complex* out, const Complex* a, const Complex* b, const Complex* c);
Complex* ComplexSub(Complex* out, const Complex* a, const Complex* b);
Complex* ComplexSub3(Complex* out, const Complex* a, const Complex* b, const Complex* c);
Complex* ComplexNeg(Complex* out, const Complex* z);
Complex* ComplexConj(Complex* out, const Complex* z);
Complex* ComplexTimesI(Complex* out, const Complex* z);
Complex* ComplexScale(Complex* out, double s, const Complex* z);
Complex* ComplexLerp(Complex* out, double t, const Complex* a, const Complex* b);
Complex* ComplexMul(Complex* out, const Complex* a, const Complex* b);
Complex* ComplexSquare(Complex* out, const Complex* z);
Complex* ComplexCube(Complex* out, const Complex* z);
// Smith's division.
Complex* ComplexDiv(Complex* out, const Complex* a, const Complex* b);
Complex* ComplexRecip(Complex* out, const Complex* z);
double ComplexAbs(const Complex* z);
double ComplexNormSquared(const Complex* z);
double ComplexMaxAbs(const Complex* z);
Complex* ComplexUnit(Complex* out, const Complex* z);
double ComplexDistance(const Complex* a, const Complex* b);
double ComplexDot(const Complex* a, const Complex* b);
Complex* ComplexSqrt(Complex* out, const Complex* z);
Complex* ComplexLog(Complex* out, const Complex* z);
Complex* ComplexExp(Complex* out, const Complex* z);
Complex* ComplexPowReal(Complex* out, const Complex* z, double p);
// The n n-th roots into out[0..n-1], principal root first, counter-clockwise.
void ComplexRoots(const Complex* z, int n, Complex* out);
Complex* ComplexSin(Complex* out, const Complex* z);
Complex* ComplexCos(Complex* out, const Complex* z);
Complex* ComplexTan(Complex* out, const Complex* z);
Complex* ComplexCot(Complex* out, const Complex* z);
Complex* ComplexSec(Complex* out, const Complex* z);
Complex* ComplexCsc(Complex* out, const Complex* z);
Complex* ComplexSinh(Complex* out, const Complex* z);
Complex* ComplexCosh(Complex* out, const Complex* z);
Complex* ComplexTanh(Complex* out, const Complex* z);
Complex* ComplexCsch(Complex* out, const Complex* z);
Complex* ComplexSech(Complex* out, const Complex* z);
Complex* ComplexAsin(Complex* out, const Complex* z);
Complex* ComplexAcos(Complex* out, const Complex* z);
Complex* ComplexAtanh(Complex* out, const Complex* z);
Complex* ComplexAcsch(Complex* out, const Complex* z);
Complex* ComplexLogOnePlusRoot(Complex* out, const Complex* z);
Complex* ComplexLogRootProduct(Complex* out, const Complex* z);
// The upper half-plane onto the unit disk and back; the disk map sends b to 0.
Complex* ComplexCayley(Complex* out, const Complex* z);
Complex* ComplexCayleyInverse(Complex* out, const Complex* z);
Complex* ComplexDiskMap(Complex* out, const Complex* a, const Complex* b);

Vec3* Vec3Make(Vec3* out, double x, double y, double z);
Vec3* Vec3Copy(Vec3* dst, const Vec3* src);
Vec3* Vec3CopyTo(const Vec3* src, Vec3* dst);
Vec3* Vec3Add(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* Vec3Add3(Vec3* out, const Vec3* a, const Vec3* b, const Vec3* c);
Vec3* Vec3Sub(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* Vec3Between(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* Vec3Scale(Vec3* out, double s, const Vec3* v);
Vec3* Vec3Lerp(Vec3* out, double t, const Vec3* a, const Vec3* b);
Vec3* Vec3Midpoint(Vec3* out, const Vec3* a, const Vec3* b);
double Vec3Dot(const Vec3* a, const Vec3* b);
Vec3* Vec3Cross(Vec3* out, const Vec3* a, const Vec3* b);
double Vec3LengthSquared(const Vec3* v);
double Vec3Length(const Vec3* v);
double Vec3Distance(const Vec3* a, const Vec3* b);
// The zero vector gives (0, 0, 0).
Vec3* Vec3Normalized(Vec3* out, const Vec3* v);
Vec3* Vec3Direction(Vec3* out, const Vec3* a, const Vec3* b);
Vec3* Vec3WithLength(Vec3* out, const Vec3* v, double s);

// In place. NormalizeVector3 and NormalizeVector3F (util/fast_math.h) turn the zero vector into (0, 0, 1);
// the Scaled form does the same through Vec3Scale; the NoCheck and 2F forms make no zero test.
void NormalizeVector3Scaled(double* v);
void NormalizeVector3FNoCheck(float* v);
void NormalizeVector2F(float* v);

}  // namespace qf
