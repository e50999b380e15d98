// What the host's own tests share: documents whose samples all differ, the sample photograph and a
// selection over it, the checks of a clean run, a fixture that runs a plug-in module, scratch paths and the
// command line called in process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/fake_terminology.h"

namespace qf::host {

// A gradient whose samples all differ: 8-bit v = 10 y + x + 3 p (wrapped), scaled to the depth.
inline Document Gradient(int32_t w, int32_t h, int32_t colorPlanes, int32_t depth, bool alpha = false) {
    Document doc = MakeDocument(w, h, colorPlanes, depth, alpha);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            for (int32_t p = 0; p < DocumentPlanes(doc); ++p) {
                const int32_t v = (10 * y + x + 3 * p) % 256;
                SetSample(doc, x, y, p, depth == 8 ? v : depth == 16 ? v * 128 : v / 255.0);
            }
        }
    }
    return doc;
}

// The sample photograph as the test data holds it (8-bit RGB), read once.
inline const Document& SamplePhotograph() {
    static Document rgb8;
    if (rgb8.width == 0) {
        std::string error;
        if (!ReadImageFile(std::string(QF_TEST_DATA_DIR) + "/sample.png", &rgb8, &error)) ADD_FAILURE() << error;
    }
    return rgb8;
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

// Nothing of the run is left: every buffer freed, only the two kept handles live, no protocol fault, and
// progress that never runs backwards.
inline void ExpectCleanRun(const Host& host) {
    EXPECT_TRUE(host.recording.violations.empty()) << host.recording.violations.front();
    EXPECT_EQ(LiveBufferCount(host), 0);
    EXPECT_EQ(StrayHandleCount(host), 0);
    EXPECT_TRUE(ProgressMonotonic(host.recording));
}

// A plug-in module opened by path and run on documents, each with a descriptor handed over.
class PluginRunTest : public ::testing::Test {
protected:
    void OpenAt(const std::string& path) {
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, path, &error)) << error;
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

inline std::string TempPath(const char* name) {
    return std::string(::testing::TempDir()) + name;
}

inline int RunQfhost(std::vector<std::string> args) {
    args.insert(args.begin(), "qfhost");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return QfhostMain(int(argv.size()), argv.data());
}

}  // namespace qf::host
