// The configuration of the window tests: Sarnwick's name and settings extension, and a settings reader
// whose files hold a tiny description of a thumbnail ("QFT1", red, green, blue, width, height).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "image/accessors.h"
#include "shell/filter_definition.h"

namespace qf {

namespace {

int16_t ReadTestSettings(FilterGlobals* g, const FileSpec* spec, int32_t, int16_t mode, uint8_t* thumbnailRead) {
    std::FILE* f = std::fopen(spec->path, "rb");
    if (f == nullptr) return 99;
    uint8_t bytes[9] = {};
    const size_t n = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    g->thumbnailWidth = g->thumbnailHeight = 0;
    if (n != sizeof bytes || std::memcmp(bytes, "QFT1", 4) != 0 || mode != 1) return 1;
    // A little landscape in the file's colour: sky, a sun and hills.
    const float r = bytes[4], gr = bytes[5], b = bytes[6];
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const float v = float(y) / 127.0f, sun = std::hypot(float(x) - 84.0f, float(y) - 46.0f);
            float cr = r * (1.0f - 0.55f * v) + 90.0f * v, cg = gr * (1.0f - 0.45f * v) + 70.0f * v,
                  cb = b * (1.0f - 0.3f * v) + 60.0f * v;
            if (sun < 16.0f) cr = 255, cg = 236, cb = 180;
            const float hill = 88.0f + 10.0f * std::sin(float(x) / 14.0f);
            if (float(y) > hill) cr = 40 + 0.3f * r, cg = 70 + 0.2f * gr, cb = 45;
            SetPixelRGBA8(x, y, &g->settingsThumbnail, 0, int32_t(std::fmin(cr, 255.0f)), int32_t(std::fmin(cg, 255.0f)),
                          int32_t(std::fmin(cb, 255.0f)), 255);
        }
    g->thumbnailWidth = bytes[7];
    g->thumbnailHeight = bytes[8];
    *thumbnailRead = 1;
    return 1;
}

PluginConfiguration MakePlugin() {
    PluginConfiguration p = {
    .productName = "Sarnwick",
    .settingsExtension = ".q4t",
    .exportOptionWord = 91,
    .exportModeWord = 132,
    .rowBufferFactor = 1,
    .memoryDotMapVersion = 190,
    .hasBandJobs = false,
    .bandJobBytes = 0,
    .filter = {},
    };
    p.filter.ReadSettingsFile = ReadTestSettings;
    return p;
}

const PluginConfiguration gPlugin = MakePlugin();

}  // namespace

const PluginConfiguration& ThisPlugin() { return gPlugin; }

}  // namespace qf
