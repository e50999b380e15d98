// The picture the export tests render: edges everywhere, at any depth.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace qf::test {

// Edges everywhere: rings and bars over a gradient, and a ramp in the third channel; 8, 16 or 32 bits.
inline host::Document EdgePicture(int32_t width, int32_t height, int32_t depth) {
    host::Document doc = host::MakeDocument(width, height, 3, depth);
    const double top = host::SampleMaximum(depth);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t ring = ((x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2)) / 400;
            const double v[3] = {(ring % 2) * 0.7 + 0.15, double(x) / width, ((x / 23 + y / 17) % 2) * 0.8 + 0.1};
            for (int32_t p = 0; p < 3; ++p) {
                const double s = v[p] * top;
                host::SetSample(doc, x, y, p, depth == 32 ? s : double(int32_t(s)));
            }
        }
    return doc;
}

}  // namespace qf::test
