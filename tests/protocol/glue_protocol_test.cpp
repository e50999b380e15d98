// The glue step end to end: Sarnwick through the test host, its glue mode chosen by a recorded
// descriptor, on a photograph at 8 and 16 bits, RGB and grey, flat and with editable transparency,
// with and without a selection. Mode 1 ("normal") stores the effect itself, so its run gives the effect
// colour of every pixel, and another mode's run must be that mode's formula of (effect, source).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/cli_support.h"
#include "host/host.h"

namespace qf::host {
namespace {

std::string SarnwickPath() { return std::string(QF_PLUGIN_DIR) + "/Sarnwick" + PluginSuffix(); }

// The photograph at the asked depth and colour planes, with a transparency plane of four levels in
// 16-pixel squares when asked (fully transparent squares included).
Document Photograph(int32_t planes, int32_t depth, bool alpha) {
    static Document rgb8;
    if (rgb8.width == 0) {
        std::string error;
        if (!ReadImageFile(std::string(QF_TEST_DATA_DIR) + "/sample.png", &rgb8, &error)) ADD_FAILURE() << error;
    }
    Document doc = MakeDocument(rgb8.width, rgb8.height, planes, depth, alpha);
    const double top = SampleMaximum(depth);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x) {
            const double r = GetSample(rgb8, x, y, 0), g = GetSample(rgb8, x, y, 1), b = GetSample(rgb8, x, y, 2);
            if (planes == 1) {
                SetSample(doc, x, y, 0, std::floor((77 * r + 150 * g + 28 * b) / 255.0 * top / 255.0));
            } else {
                SetSample(doc, x, y, 0, std::floor(r * top / 255.0));
                SetSample(doc, x, y, 1, std::floor(g * top / 255.0));
                SetSample(doc, x, y, 2, std::floor(b * top / 255.0));
            }
            if (alpha) SetSample(doc, x, y, planes, std::floor(top * ((x / 16 + y / 16) % 4) / 3.0));
        }
    return doc;
}

// Thirds: the left unselected, a ramp 0..255 across the middle, the right fully selected.
void AddThirdsSelection(Document& doc) {
    const int32_t a = doc.width / 3, b = 2 * doc.width / 3;
    doc.selection.assign(size_t(doc.width) * size_t(doc.height), 0);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x)
            doc.selection[size_t(y) * size_t(doc.width) + size_t(x)] =
                uint8_t(x < a ? 0 : x >= b ? 255 : (255 * (x - a)) / (b - a));
}

uint32_t TwoDigitCode(const char (&letters)[5], int32_t n) {
    return FourCC(letters) + uint32_t(n / 10) * 256 + uint32_t(n % 10);
}

// A coloured ramp, so the three channels of the effect differ.
Descriptor GlueDescriptor(int32_t style, int32_t mode) {
    return {EnumeratedItem(FourCC("EDky"), FourCC("EDty"), TwoDigitCode("ED00", style)),
            BooleanItem(FourCC("0006"), true),
            EnumeratedItem(FourCC("GLUE"), FourCC("GLty"), TwoDigitCode("GL00", mode))};
}

// The integer forms of the simple modes; the 16-bit form is the 8-bit one with 255 and 256 made 32768
// and >> 8 made >> 15.
int64_t GlueFormula(int32_t mode, int64_t e, int64_t s, int32_t depth) {
    const int64_t m = depth == 8 ? 255 : 32768;
    const int32_t k = depth == 8 ? 8 : 15;
    switch (mode) {
        case 4: return ((m - e) * s + (m - s) * e) >> k;  // difference
        case 5: return std::max(e, s);                    // lighten
        case 6: return std::min(e, s);                    // darken
        case 9: return (e * s) >> k;                      // multiply
        case 10: return e + (((m - e) * s) >> k);         // screen
    }
    ADD_FAILURE() << "no formula for mode " << mode;
    return -1;
}

// Counts the samples of planes [first, last) where got differs from want by more than the tolerance and
// describes the first of them.
struct Mismatches {
    int64_t count = 0;
    std::string first;
};
Mismatches CompareSamples(const Document& got, int32_t first, int32_t last, double tolerance,
                          const std::function<double(int32_t x, int32_t y, int32_t p)>& want) {
    Mismatches out;
    for (int32_t y = 0; y < got.height; ++y)
        for (int32_t x = 0; x < got.width; ++x)
            for (int32_t p = first; p < last; ++p) {
                const double w = want(x, y, p), g = GetSample(got, x, y, p);
                if (std::fabs(g - w) <= tolerance) continue;
                if (out.count++ == 0) {
                    char text[128];
                    std::snprintf(text, sizeof text, "(%d, %d) plane %d: got %g, want %g", x, y, p, g, w);
                    out.first = text;
                }
            }
    return out;
}

struct GlueCase {
    const char* name;
    int32_t planes, depth;
    bool alpha;          // a transparency plane: filter case 4, or 5 with the selection
    int32_t style;       // the canvas style 3 glues in its second sweep, the others in the kernel frame
    int32_t selectMode;  // the mode of the run with the selection
};

const GlueCase kCases[] = {
    {"rgb8", 3, 8, false, 1, 9},     {"grey8", 1, 8, false, 4, 10},  {"rgb16", 3, 16, false, 6, 4},
    {"grey16", 1, 16, false, 3, 5},  {"rgba8", 3, 8, true, 3, 6},    {"greya8", 1, 8, true, 1, 9},
    {"rgba16", 3, 16, true, 4, 10},  {"greya16", 1, 16, true, 6, 1},
};
const int32_t kFormulaModes[] = {4, 5, 6, 9, 10};

class GlueThroughHost : public ::testing::Test {
protected:
    Host host;
    bool ran = false;  // the last run succeeded
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, SarnwickPath(), &error)) << error;
        host.options.foreground = RGBColor16{230 * 257, 40 * 257, 90 * 257};
        host.options.background = RGBColor16{20 * 257, 120 * 257, 250 * 257};
    }
    void TearDown() override { ClosePlugin(host); }

    // Runs the filter on doc and answers the filtered document.
    Document Render(const Document& doc, const Descriptor& descriptor) {
        host.document = doc;
        host.inputDescriptor = descriptor;
        host.recording = Recording{};
        const RunResult r = RunFilter(host);
        ran = r.result == 0;
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(host.recording.violations.empty()) << host.recording.violations.front();
        EXPECT_EQ(LiveBufferCount(host), 0);
        return host.document;
    }
};

TEST_F(GlueThroughHost, ModesSelectionAndTransparency) {
    for (const GlueCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Document source = Photograph(c.planes, c.depth, c.alpha);
        auto src = [&](int32_t x, int32_t y, int32_t p) { return GetSample(source, x, y, p); };
        const int32_t planes = DocumentPlanes(source);

        // The effect: mode 1 changes the colour planes and keeps each pixel's transparency.
        const Document effect = Render(source, GlueDescriptor(c.style, 1));
        ASSERT_TRUE(ran);
        ASSERT_NE(effect.pixels, source.pixels);
        if (c.alpha) {
            const Mismatches m = CompareSamples(effect, c.planes, planes, 0, src);
            EXPECT_EQ(m.count, 0) << "transparency: " << m.first;
        }

        // Each mode chosen by the descriptor is its formula of (effect, source), channel by channel.
        for (int32_t mode : kFormulaModes) {
            SCOPED_TRACE("mode " + std::to_string(mode));
            const Document glued = Render(source, GlueDescriptor(c.style, mode));
            const Mismatches m = CompareSamples(glued, 0, c.planes, 0, [&](int32_t x, int32_t y, int32_t p) {
                return double(GlueFormula(mode, int64_t(GetSample(effect, x, y, p)), int64_t(src(x, y, p)), c.depth));
            });
            EXPECT_EQ(m.count, 0) << m.first;
            EXPECT_EQ(CompareSamples(glued, c.planes, planes, 0, [&](int32_t x, int32_t y, int32_t p) {
                          return GetSample(effect, x, y, p);
                      }).count,
                      0);
        }

        // With the selection every plane moves from the source toward the unselected run's result in
        // proportion to the mask: none where it is 0, all of the way where it is 255.
        const Document full = c.selectMode == 1 ? effect : Render(source, GlueDescriptor(c.style, c.selectMode));
        Document selected = source;
        AddThirdsSelection(selected);
        const Document masked = Render(selected, GlueDescriptor(c.style, c.selectMode));
        auto maskAt = [&](int32_t x, int32_t y) { return double(selected.selection[size_t(y) * selected.width + x]); };
        const Mismatches exact = CompareSamples(masked, 0, planes, 0, [&](int32_t x, int32_t y, int32_t p) {
            const double m = maskAt(x, y);
            return m == 0 ? src(x, y, p) : m == 255 ? GetSample(full, x, y, p) : GetSample(masked, x, y, p);
        });
        EXPECT_EQ(exact.count, 0) << "unselected or fully selected: " << exact.first;
        const Mismatches partial = CompareSamples(masked, 0, planes, 1, [&](int32_t x, int32_t y, int32_t p) {
            return src(x, y, p) + (GetSample(full, x, y, p) - src(x, y, p)) * maskAt(x, y) / 255.0;
        });
        EXPECT_EQ(partial.count, 0) << "in proportion: " << partial.first;
    }
}

// On a uniform image the edge value is 0 everywhere, so the effect is the colour ramp's first entry,
// the host's background colour: "normal" stores it as it is, "multiply" weighs it by the source.
TEST_F(GlueThroughHost, UniformImageGluesTheBackgroundColour) {
    const struct {
        int32_t depth;
        int32_t source[3];
        int32_t normal[3];
        int32_t multiply[3];
    } cases[] = {
        // Background (156, 60, 230); at 16 bits the ramp entry times 128.
        {8, {200, 100, 50}, {156, 60, 230}, {121, 23, 44}},
        {16, {25600, 12800, 6400}, {19968, 7680, 29440}, {15600, 3000, 5750}},
    };
    host.options.background = RGBColor16{156 * 257, 60 * 257, 230 * 257};
    for (const auto& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        Document source = MakeDocument(40, 30, 3, c.depth);
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; x < source.width; ++x)
                for (int32_t p = 0; p < 3; ++p) SetSample(source, x, y, p, c.source[p]);
        const Document normal = Render(source, GlueDescriptor(1, 1));
        const Document multiply = Render(source, GlueDescriptor(1, 9));
        EXPECT_EQ(CompareSamples(normal, 0, 3, 0, [&](int32_t, int32_t, int32_t p) { return c.normal[p]; }).count, 0);
        EXPECT_EQ(CompareSamples(multiply, 0, 3, 0, [&](int32_t, int32_t, int32_t p) { return c.multiply[p]; }).count,
                  0);
    }
}

}  // namespace
}  // namespace qf::host
