// Drawing primitives (bilinear splats into 8-bit and colour images, marching-squares contour cells) and angle
// math (full-circle angles, polar and compass conversions, pseudo-angles, sphere coordinates).
#pragma once

#include <cstdint>

#include "blend/complex.h"
#include "image/image_buffer.h"

namespace qf {

// Deposits v at a sub-pixel point of a one-byte-per-pixel level; a splat never darkens a pixel.
void SplatBilinear(float x, float y, ImageBuffer* buffer, int32_t level, float v);
// One splat between pixel (x, y) and its neighbour along the gradient, at the share a of a + b.
void SplatAlongGradient(int32_t x, int32_t y, ImageBuffer* buffer, int32_t level, float v, float a, float b,
                        float dx, float dy, float flip);
// One splat at the segment's midpoint (moved by the cell position) worth its length times factor.
void SplatSegment(float x0, float y0, float x1, float y1, int32_t unused, int32_t ox, int32_t oy,
                  ImageBuffer* buffer, int32_t level, int32_t factor);
// Marching squares on one cell (corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
// The case of a cell: bit i set for corner i above the threshold; cases 0 and 15 draw nothing.
inline int32_t ContourCase(float c0, float c1, float c2, float c3, float threshold) {
    return (c0 > threshold ? 1 : 0) + (c1 > threshold ? 2 : 0) + (c2 > threshold ? 4 : 0) + (c3 > threshold ? 8 : 0);
}
void TraceContourCell(float c0, float c1, float c2, float c3, float threshold, int32_t passedOn, int32_t ox,
                      int32_t oy, ImageBuffer* buffer, int32_t level, int32_t factor);
// Composites an RGBA colour over the four neighbours of a sub-pixel point, each by its bilinear share.
void SplatColorBilinear(float x, float y, ImageBuffer* buffer, int32_t level, const float colour[4]);

// atan2(first, second) + pi in (0, 2 pi]; second 0 gives 3 pi / 2 for first > 0, else pi / 2.
float AtanFull(float first, float second);
double AtanFull(double first, double second);
double AtanFull(const Complex* pair);
// The turn at b from a to c, folded into -pi..pi.
double TurnAngle(const Complex* a, const Complex* b, const Complex* c);
void CartesianToPolar(float first, float second, float* angle, float* length);
// Undoes PolarToCartesian with an angle in [0, 2 pi).
void CartesianToCompass(float first, float second, float* angle, float* length);
void PolarToCartesian(float* x, float* y, float angle, float length);
// An angle in [0, 2 pi] from the octant and one division, without trigonometry.
float OctantAngle(float x, float y);
float FastAcosF(float x);

// u is the azimuth 0..1, v the polar coordinate (0 at +y, 1 at -y). Clamps y of d into -1..1 in place;
// true when u or v is NaN.
bool DirectionToSphereUV(Vec3* d, double* u, double* v);
void DirectionToSphereUV(const float* d, float* u, float* v);
void SphereUVToDirection(double u, double v, Vec3* d);
void SphereUVToDirection(float u, float v, float* d);
// pair = (longitude, latitude).
void DirectionToSphereAngles(double* pair, const Vec3* d);
void SphereAnglesToDirection(Vec3* d, const double* pair);

// (cos(asin(i / 256)), asin(i / 256)) for i = 0..256 and the same at 512 steps in double.
struct ArcTables {
    float coarse[257][2];
    double fine[513][2];
};
void BuildArcTables();
const ArcTables& GetArcTables();

}  // namespace qf
