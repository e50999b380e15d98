// The edge filter's render settings: the parameter words read once at the start of a render into a plain
// record, which every tile then reads. The parameter block keeps a copy of them (its render words); this file
// is the only place that writes those words.
#pragma once

#include <cstdint>

#include "ground/records.h"

namespace qf {

// The thirteen edge styles, numbered as the edge-style word and its enumeration number them.
enum class EdgeStyle : int32_t {
    Blurry = 1, ThinHard, ThinSoft, Chrome, Scribble, Halo, Tangled, Splotchy, Racetrack, Zero, Antitangled,
    Checker, Thorny,
};
constexpr int32_t kEdgeStyleCount = 13;

struct EdgeRenderSettings {
    EdgeStyle style;
    int32_t smoothing;    // the smoothing word over the sampling factor, at least 1
    int32_t tweaker;      // 0..100
    int32_t source;       // 0 greyscale, 1 red, 2 green, 3 blue
    int32_t chromeStyle;  // 0 Phong .. 5 raw
    int32_t angle;        // 0..359 degrees
    bool wantX, wantY;    // the extent: horizontal and vertical derivatives
    bool colorize;
    bool removeNoise;
    bool flip;
    // Word [122] carried into the render copy; no style reads them.
    bool hiddenAbove1;
    int32_t hiddenCode;   // 1 for 3, 2 for 4, else 0
};

// The settings of the next render from the parameter words, each kept inside its row's range.
EdgeRenderSettings CommitEdgeRenderSettings(const FilterParameters& parameters);
// The render copy of the parameter block, from the settings of a render (byte 415 is left as it is).
void WriteEdgeRenderWords(const EdgeRenderSettings& settings, FilterParameters* parameters);
// The render copy's values before any render, written with the defaults (byte 415 cleared).
void WriteEdgeRenderStartWords(FilterParameters* parameters);

}  // namespace qf
