// The two builds render the same patterns: compares what QuentrelRun.EverySymmetryAndSwitchInEveryFormat kept
// from a native run and from a win64 run (QF_PATTERN_RESULTS_NATIVE, QF_PATTERN_RESULTS_WIN64), one file per
// format holding every option's picture. The pattern's per-pixel arithmetic calls no C runtime routine, so the
// builds must agree to the bit; the difference is measured and printed all the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/protocol/builds_agree.h"
#include "tests/protocol/regression_lock.h"

namespace {

TEST(PatternBuildsAgree, EveryOptionInEveryFormat) {
    const char* native = std::getenv("QF_PATTERN_RESULTS_NATIVE");
    const char* win64 = std::getenv("QF_PATTERN_RESULTS_WIN64");
    if (native == nullptr || win64 == nullptr) GTEST_SKIP() << "no results of both builds to compare";
    size_t allSamples = 0, allDiffering = 0;
    for (const char* format : {"rgb8", "grey8", "rgb16", "grey16", "rgb8_sel", "grey8_sel", "rgb16_sel", "grey16_sel"}) {
        const std::string name = std::string(format) + ".raw";
        const std::vector<uint8_t> a = qf::lock::ReadFileBytes(std::string(native) + "/" + name);
        const std::vector<uint8_t> b = qf::lock::ReadFileBytes(std::string(win64) + "/" + name);
        ASSERT_FALSE(a.empty()) << name;
        ASSERT_EQ(a.size(), b.size()) << name;
        const bool sixteen = std::string(format).find("16") != std::string::npos;
        const qf::host::SampleDifference d = qf::host::CompareSamples(a, b, sixteen);
        const size_t samples = d.samples, differing = d.differing;
        const int32_t largest = (d.largest + (sixteen ? 127 : 0)) / (sixteen ? 128 : 1);  // of 255
        std::printf("%-11s %7zu of %8zu samples differ between the builds, by at most %d of 255\n", format, differing,
                    samples, largest);
        allSamples += samples;
        allDiffering += differing;
        EXPECT_EQ(differing, 0u) << name << ", by at most " << largest << " of 255";
    }
    std::printf("all formats: %zu of %zu samples differ (%.4f %%)\n", allDiffering, allSamples,
                100.0 * double(allDiffering) / double(allSamples));
}

}  // namespace
