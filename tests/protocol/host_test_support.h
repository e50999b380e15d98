// What the host's own tests share: documents whose samples all differ, the checks of a clean run, scratch
// paths and the command line called in process.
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

// Nothing of the run is left: every buffer freed, only the two kept handles live, no protocol fault, and
// progress that never runs backwards.
inline void ExpectCleanRun(const Host& host) {
    EXPECT_TRUE(host.recording.violations.empty()) << host.recording.violations.front();
    EXPECT_EQ(LiveBufferCount(host), 0);
    EXPECT_EQ(StrayHandleCount(host), 0);
    EXPECT_TRUE(ProgressMonotonic(host.recording));
}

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
