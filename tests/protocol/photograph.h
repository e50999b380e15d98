// The photograph the filters' end-to-end cases render: the test picture at any depth, RGB or grey, an
// elliptical selection soft at its rim, the raw samples of a result kept for a comparison outside, and a
// fixture that renders with a plug-in module and checks that a run ended cleanly.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/host_test_support.h"

namespace qf::host {

// The sample photograph as the test data holds it (8-bit RGB), read once.
inline const Document& SamplePhotograph() {
    static Document rgb8;
    if (rgb8.width == 0) {
        std::string error;
        if (!ReadImageFile(std::string(QF_TEST_DATA_DIR) + "/sample.png", &rgb8, &error)) ADD_FAILURE() << error;
    }
    return rgb8;
}

// The photograph at the asked depth and colour planes (grey by the luma weights 77, 150, 28, which sum to 255),
// with a transparency plane when asked, clear at the left edge and opaque at the right.
inline Document Photograph(int32_t planes, int32_t depth, bool alpha = false) {
    const Document& rgb8 = SamplePhotograph();
    Document doc = MakeDocument(rgb8.width, rgb8.height, planes, depth, alpha);
    const double scale = SampleMaximum(depth) / 255.0;
    // Integer depths hold whole sample values; float samples keep their fraction.
    auto sample = [depth](double v) { return depth == 32 ? v : double(int32_t(v)); };
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x) {
            const double r = GetSample(rgb8, x, y, 0), g = GetSample(rgb8, x, y, 1), b = GetSample(rgb8, x, y, 2);
            if (planes == 1) {
                SetSample(doc, x, y, 0, sample((77 * r + 150 * g + 28 * b) / 255.0 * scale));
            } else {
                SetSample(doc, x, y, 0, sample(r * scale));
                SetSample(doc, x, y, 1, sample(g * scale));
                SetSample(doc, x, y, 2, sample(b * scale));
            }
            if (alpha) SetSample(doc, x, y, planes, sample(SampleMaximum(depth) * x / (doc.width - 1)));
        }
    return doc;
}

// An ellipse over the middle of the picture, soft at its rim.
inline void AddSelection(Document& doc) {
    doc.selection.assign(size_t(doc.width) * doc.height, 0);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x) {
            const double u = (x - doc.width * 0.5) / (doc.width * 0.35);
            const double v = (y - doc.height * 0.5) / (doc.height * 0.35);
            const double d = u * u + v * v;
            const int32_t rim = d < 1.0 ? int32_t((1.0 - d) * 1275) : 0;
            doc.selection[size_t(y) * doc.width + x] = uint8_t(d < 0.8 ? 255 : rim);
        }
}

// Writes the rendered samples to NAME.raw in the folder the environment variable names, when it names one.
inline void KeepResult(const char* folderVariable, const std::string& name, const Document& doc) {
    const char* folder = std::getenv(folderVariable);
    if (folder == nullptr || *folder == 0) return;
    const std::string path = std::string(folder) + "/" + name + ".raw";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(doc.pixels.data(), 1, doc.pixels.size(), f);
        std::fclose(f);
    }
}

inline bool SameRect(const Rect16& a, const Rect16& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Runs of one plug-in module through the test host.
class PluginRunTest : public ::testing::Test {
protected:
    void OpenModule(const std::string& name) {
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, std::string(QF_PLUGIN_DIR) + "/" + name + PluginSuffix(), &error)) << error;
    }
    void TearDown() override { ClosePlugin(host); }

    RunResult Render(const Document& doc, const Descriptor& descriptor) {
        host.document = doc;
        host.inputDescriptor = descriptor;
        host.recording = Recording{};
        return RunFilter(host);
    }
    void ExpectCleanRun() { host::ExpectCleanRun(host); }

    Host host;
};

}  // namespace qf::host
