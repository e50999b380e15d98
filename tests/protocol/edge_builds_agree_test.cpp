// The two builds render the same pictures: compares the results the photograph test kept from a native run
// and from a win64 run (QF_EDGE_RESULTS_NATIVE, QF_EDGE_RESULTS_WIN64). The C runtimes' exp, sin and atan
// may differ in the last bit, which can move an edge value across an integer now and then; so the builds
// must agree exactly on all but a few samples, and those by a small step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/protocol/builds_agree.h"

namespace {

bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    out->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    std::fclose(f);
    return true;
}

TEST(EdgeBuildsAgree, PhotographResultsMatch) {
    const char* native = std::getenv("QF_EDGE_RESULTS_NATIVE");
    const char* win64 = std::getenv("QF_EDGE_RESULTS_WIN64");
    if (native == nullptr || win64 == nullptr) GTEST_SKIP() << "no results of both builds to compare";
    int compared = 0, identical = 0;
    for (int style = 1; style <= 13; ++style)
        for (const char* format : {"_rgb8", "_grey8", "_rgb16", "_grey16"})
            for (const char* selection : {"", "_sel"}) {
                char name[64];
                std::snprintf(name, sizeof name, "ED%02d%s%s.raw", style, format, selection);
                std::vector<uint8_t> a, b;
                ASSERT_TRUE(ReadAll(std::string(native) + "/" + name, &a)) << name;
                ASSERT_TRUE(ReadAll(std::string(win64) + "/" + name, &b)) << name;
                ASSERT_EQ(a.size(), b.size()) << name;
                const bool sixteen = std::string(format).find("16") != std::string::npos;
                const qf::host::SampleDifference d = qf::host::CompareSamples(a, b, sixteen);
                const size_t samples = d.samples, differing = d.differing;
                const int32_t largest = d.largest;
                ++compared;
                identical += differing == 0;
                // At most one sample in ten thousand may differ, by at most 2 levels of 255 (256 of 32768).
                EXPECT_LE(differing * 10000, samples) << name << ": " << differing << " of " << samples;
                EXPECT_LE(largest, sixteen ? 256 : 2) << name;
            }
    std::printf("%d of %d results identical between the builds\n", identical, compared);
}

}  // namespace
