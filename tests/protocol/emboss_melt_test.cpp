// Drellmoor's melt on several workers through the test host: the same picture on 1, 2, 3 and 8 for every path
// the melt takes, and an abort in the middle of the melt that stops the run with nothing kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/host.h"
#include "temp_env.h"
#include "tests/protocol/host_test_support.h"
#include "tests/protocol/photograph.h"

namespace qf::host {
namespace {

Descriptor Melt(const char* source, int32_t melt) {
    return {EnumeratedItem(FourCC("BCky"), FourCC("BCty"), FourCC(*reinterpret_cast<const char(*)[5]>(source))),
            IntegerItem(FourCC("0006"), melt)};
}

class DrellmoorMelt : public PluginRunTest {
protected:
    void SetUp() override { OpenModule("Drellmoor"); }
};

TEST_F(DrellmoorMelt, ThePictureIsTheSameOnEveryNumberOfWorkers) {
    const struct { const char* name; int32_t planes, depth; bool selection; const char* source; int32_t melt; } cases[] = {
        {"grey, radius 1 (the sorted five)", 3, 8, false, "BC01", 1},
        {"red, radius 10", 3, 8, true, "BC02", 10},
        {"colour, three planes", 3, 8, false, "BC05", 10},
        {"16-bit grey document, radius 50", 1, 16, false, "BC01", 50},
        {"float document, product heights", 3, 32, false, "BC06", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document source = Photograph(c.planes, c.depth);
        if (c.selection) AddSelection(source);
        Document first;
        for (const int32_t workers : {1, 2, 3, 8}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            const test::ScopedWorkers count(workers);
            ASSERT_EQ(Render(source, Melt(c.source, c.melt)).result, 0);
            ExpectCleanRun();
            ASSERT_FALSE(host.recording.progress.empty());
            EXPECT_EQ(host.recording.progress.back().done, host.recording.progress.back().total);
            if (workers == 1) {
                EXPECT_NE(host.document.pixels, source.pixels);
                first = host.document;
            } else {
                EXPECT_TRUE(host.document.pixels == first.pixels) << "another picture than on one worker";
            }
        }
    }
}

TEST_F(DrellmoorMelt, AnAbortInTheMeltStopsTheRunWithNothingKept) {
    // Melt 100 takes a step per two rows a worker, three planes of it: the host's first abort poll, at the 32nd
    // step, comes while the planes are melting, before an output row is rendered.
    const Document source = Photograph(3, 8);
    for (const int32_t workers : {2, 3, 8}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const test::ScopedWorkers count(workers);
        host.options.abortAtPoll = 1;
        EXPECT_EQ(Render(source, Melt("BC05", 100)).result, -128);
        ExpectCleanRun();
        EXPECT_EQ(host.recording.abortPolls, 1) << "the run went on after the host's abort";
        ASSERT_FALSE(host.recording.progress.empty());
        EXPECT_LT(host.recording.progress.back().done, host.recording.progress.back().total - source.height)
            << "the abort came after the melt";
        // The same module renders the whole picture afterwards.
        host.options.abortAtPoll = 0;
        EXPECT_EQ(Render(source, Melt("BC05", 100)).result, 0);
        ExpectCleanRun();
    }
}

}  // namespace
}  // namespace qf::host
