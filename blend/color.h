// Colour conversions shared by the colour-space glue modes, the edge ramps and the drawing primitives:
// the tabulated lookup space, HSL and HSV, perceptual HSL, hue-wheel warps, over-range clamps and two
// float compositing steps. Pure functions of their arguments and constant tables.
#pragma once

#include <cstdint>

namespace qf {

// Two 16 x 16 x 16 tables of three bytes; entry (i0, i1, i2) at byte 3 i0 + 48 i1 + 768 i2.
// The first maps RGB to (lightness, two opponent axes at 128 for every grey); the second maps back.
constexpr int32_t kLookupSpaceTableBytes = 16 * 16 * 16 * 3;
extern const uint8_t kLookupSpaceForward[kLookupSpaceTableBytes];
extern const uint8_t kLookupSpaceInverse[kLookupSpaceTableBytes];

constexpr float kLookupStep8 = 17.0f;
constexpr float kLookupStep16 = 2184.5334f;

// 256 floats from 0 to 0.996153, t[128] = 0.5, t[256 - i] = 1 - t[i].
extern const float kHueWarpTable[256];

// Tetrahedral interpolation in a 16 x 16 x 16 table whose grid index i stands for i x step.
void ColorLookup3D(const int32_t in[3], int32_t out[3], const uint8_t* table, float step);
// eightBit: 1 for 0..255 values, 0 for 0..32768 values.
void RgbToLookupSpace(int32_t c0, int32_t c1, int32_t c2, int32_t* out0, int32_t* out1, int32_t* out2,
                      uint8_t eightBit);
void LookupSpaceToRgb(int32_t c0, int32_t c1, int32_t c2, int32_t* out0, int32_t* out1, int32_t* out2,
                      uint8_t eightBit);

// Hue in turns (0 and 1 red, 1/3 green, 2/3 blue); saturation and lightness 0..1.
void RgbToHsl(float r, float g, float b, float* h, float* s, float* l);
void RgbToHsv(float r, float g, float b, float* h, float* s, float* v);
void HslToRgb(float h, float s, float l, float* r, float* g, float* b);
void HslSaturation(float r, float g, float b, float* s);
// Luma of the hue at lightness 0.5: the lightness the perceptual variant puts at HSL lightness 0.5.
float HueLuma(float h, float s);
float HslToPerceptualLightness(float m, float lightness);
float PerceptualToHslLightness(float m, float perceptual);
void RgbToHslPerceptual(float r, float g, float b, float* h, float* s, float* p);
void HslPerceptualToRgb(float h, float s, float p, float* r, float* g, float* b);

void RgbToHslArray(const float* in, float* out);
void HslToRgbArray(const float* in, float* out);
void RgbToHsvArray(const float* in, float* out);
void RgbToHslPerceptualArray(const float* in, float* out);
void HslPerceptualToRgbArray(const float* in, float* out);

// direction 0: uniform wheel to warped wheel; 1: back.
float MapHueWheel(float hue, uint8_t direction);
// flag set: the warp table; clear: the polynomial 20x^4 - 8x^5 - 16x^3 + 4x^2 + x.
float WarpHue(float hue, uint8_t useTable);
void RgbToWheelHslArray(const float* in, float* out);
void WheelHslToRgbArray(const float* in, float* out);

// Over-range colours are scaled into range and moved toward white by their excess.
void ClampOverbright(float* rgb);
void ClampOverbright8(int32_t* r, int32_t* g, int32_t* b);
void ClampOverbrightScaled(int32_t* r, int32_t* g, int32_t* b, float maximum, float inverseMaximum);

// The third lookup-space component of a float colour, at 16 bits, as 0..1.
void LookupSpaceComponent2(const float* rgb, float* out);
void LookupSpaceToRgbFloat(const float* in, float* out);

// Source over destination, both RGBA floats; the second treats the destination as opaque.
void CompositeOverRGBA(const float* src, float* dst);
void BlendOverOpaque(const float* src, float* dst);

// Float to integer channel: clamped to 0..maximum before truncation, so 1.004 x 255 gives 255, not 0.
inline int32_t TruncToChannel(double v, int32_t maximum) {
    if (!(v > 0.0)) return 0;
    if (v >= double(maximum)) return maximum;
    return int32_t(v);
}

}  // namespace qf
