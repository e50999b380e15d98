// The emboss filter's render settings: the parameter words read once at the start of a render into a plain
// record, the words the render derives from them (azimuth, elevation, depth) and the light of the relief.
// The parameter block keeps a copy of the derived words; this file is the only place that writes them.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

struct EmbossRenderSettings {
    int32_t height;    // light elevation, 0..100
    int32_t relief;    // surface depth, 0..100
    int32_t creasing;  // 0..100
    int32_t source;    // EmbossSource, 1..6
    bool unsparkle;
    int32_t angle;     // light direction, 0..359 degrees
    int32_t melt;      // 0..100
    // Derived: the azimuth (angle + 270) mod 360 and the elevation in degrees, the depth 1..200.
    int32_t azimuth, elevation, depth;
};

// The settings of the next render from the parameter words, each kept inside its row (the angle within one
// turn), with the derived words.
EmbossRenderSettings CommitEmbossRenderSettings(const FilterParameters& parameters);
// The derived words into the parameter block.
void WriteEmbossRenderWords(const EmbossRenderSettings& settings, FilterParameters* parameters);

// The light of a render, each constant worked out in double precision and used in single precision.
struct EmbossLight {
    float lx, ly, lz;  // the light vector, 255.9 long
    float lzk;         // lz times the surface constant K = 1530 / depth
    float k2;          // K squared
    float creaseFactor;  // 1 + 5 x creasing / 100
    float gradientScale;  // 1 / 2^level
};
EmbossLight PlanEmbossLight(const EmbossRenderSettings& settings, int32_t level);

}  // namespace qf
