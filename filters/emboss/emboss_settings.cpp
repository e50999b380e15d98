/*
 * Turns the emboss filter's parameter words into one render's settings and its light constants.
 * CommitEmbossRenderSettings limits a copy of the parameters, reads the user words and derives
 * azimuth, elevation and depth from them. WriteEmbossRenderWords stores those three derived words
 * back into a parameter block. PlanEmbossLight then builds the light vector and surface constants
 * from the committed settings and a level.
 */
#include "filters/emboss/emboss_settings.h"

#include <cmath>

#include "filters/emboss/emboss_definition.h"
#include "filters/emboss/emboss_parameters.h"
#include "util/pi.h"

namespace qf {

namespace {

// Length of the light vector: PlanEmbossLight scales a unit direction by it.
constexpr double kLightLength = 255.9;
constexpr int32_t kDepthMinimum = 1, kDepthMaximum = 200;

// trunc((t x t + t) x 100) with t = relief / 100: t and its square in single precision, the product with 100 in
// double; limited to 1..200 (relief 0 would otherwise give depth 0 and no surface).
int32_t DepthOfRelief(int32_t relief) {
    // Example: relief 50 gives t = 0.5, t x t + t = 0.75, depth 75; relief 100 gives 200, the
    // maximum.
    const float t = float(relief * 0.01);
    const double depth = double(t * t + t) * 100.0;
    // The negated test also sends a depth that is not a number to the minimum.
    if (!(depth >= kDepthMinimum)) return kDepthMinimum;
    if (depth > kDepthMaximum) return kDepthMaximum;
    return int32_t(depth);
}

}  // namespace

EmbossRenderSettings CommitEmbossRenderSettings(const FilterParameters& parameters) {
    // Limiting a copy leaves the caller's block as given, while the words read below are inside
    // their rows.
    FilterParameters limited = parameters;
    LimitEmbossParameters(&limited);
    const int32_t* w = limited.words;
    EmbossRenderSettings s;
    s.height = w[kWordEmbossHeight];
    s.relief = w[kWordEmbossRelief];
    s.creasing = w[kWordEmbossCreasing];
    s.source = w[kWordEmbossSource];
    s.unsparkle = w[kWordEmbossUnsparkle] != 0;
    s.angle = w[kWordEmbossAngle];
    s.melt = w[kWordEmbossMelt];
    // The angle is limited to 0..359, so the sum is never negative: angle 90 gives azimuth 0,
    // angle 100 gives 10.
    s.azimuth = (s.angle + 270) % 360;
    // Integer division truncates: height 100 gives 90 degrees, height 33 gives 29.
    s.elevation = s.height * 90 / 100;
    s.depth = DepthOfRelief(s.relief);
    return s;
}

void WriteEmbossRenderWords(const EmbossRenderSettings& s, FilterParameters* parameters) {
    parameters->words[kWordEmbossAzimuth] = s.azimuth;
    parameters->words[kWordEmbossElevation] = s.elevation;
    parameters->words[kWordEmbossDepth] = s.depth;
}

EmbossLight PlanEmbossLight(const EmbossRenderSettings& s, int32_t level) {
    const double a = double(s.azimuth) / 180.0 * kPi;
    const double e = double(s.elevation) / 180.0 * kPi;
    // This gives -a wrapped into (-pi, pi], so the light's y runs opposite the azimuth: azimuth 90
    // gives phi -pi/2, lx near 0 and a negative ly.
    const double phi = std::atan2(-std::sin(a), std::cos(a));
    const double lx = std::cos(phi) * std::cos(e) * kLightLength;
    const double ly = std::sin(phi) * std::cos(e) * kLightLength;
    const double lz = std::sin(e) * kLightLength;
    // Depth is at least 1, so K stays finite: depth 1 gives 1530, depth 200 gives 7.65.
    const double k = 1530.0 / double(s.depth);
    EmbossLight light;
    light.lx = float(lx);
    light.ly = float(ly);
    light.lz = float(lz);
    light.lzk = float(lz * k);
    light.k2 = float(k * k);
    light.creaseFactor = float(double(s.creasing) * 0.01 * 5.0 + 1.0);
    // Clamping the level to 0..30 keeps the shift defined: level 3 gives 0.125, a negative level
    // gives 1.
    light.gradientScale = float(1.0 / double(int64_t(1) << (level < 0 ? 0 : (level > 30 ? 30 : level))));
    return light;
}

}  // namespace qf
