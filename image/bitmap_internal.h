// Helpers shared by the two bitmap loaders.
#pragma once

#include <cstdint>

namespace qf {

// Both sides scaled so that the larger one becomes maximum (integer division, each at least 1); nothing when
// maximum is 0 or less or a side is not positive.
inline void FitLoadedSize(int32_t* width, int32_t* height, int32_t maximum) {
    if (maximum <= 0 || *width <= 0 || *height <= 0) return;
    const int64_t larger = *width > *height ? *width : *height;
    int64_t w = int64_t(*width) * maximum / larger;
    int64_t h = int64_t(*height) * maximum / larger;
    *width = int32_t(w < 1 ? 1 : w);
    *height = int32_t(h < 1 ? 1 : h);
}

}  // namespace qf
