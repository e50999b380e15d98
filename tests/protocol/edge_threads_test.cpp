// Sarnwick on every core through the test host: the same picture at any worker count for the defaults and the
// variants that take other paths (the canvas styles' shared canvas, chrome, the seven-variant kernel, every
// depth, grey, a selection, a host short of memory), bands of tiles that cover the filter rectangle once per
// sweep, and an abort that ends a render on several workers cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ground/records.h"
#include "host/host.h"
#include "tests/protocol/photograph.h"
#include "temp_env.h"

namespace qf::host {
namespace {

Descriptor StyleDescriptor(int32_t style) {
    if (style == 0) return {};  // the defaults
    const uint32_t code = FourCC("ED00") + uint32_t(style / 10) * 256 + uint32_t(style % 10);
    return {EnumeratedItem(FourCC("EDky"), FourCC("EDty"), code)};
}

// The photograph repeated 3 x 8 times, mirrored where copies meet: 1353 x 2400 pixels, 6 x 10 tiles with a
// part tile at the right and the bottom, enough for several bands of several rows at every worker count.
Document Mosaic(int32_t planes, int32_t depth, bool selection = false) {
    const Document photo = Photograph(planes, depth);
    Document doc = MakeDocument(photo.width * 3, photo.height * 8, planes, depth);
    for (int32_t y = 0; y < doc.height; ++y) {
        const int32_t copyY = y / photo.height, py = y % photo.height;
        const int32_t sy = copyY % 2 ? photo.height - 1 - py : py;
        for (int32_t x = 0; x < doc.width; ++x) {
            const int32_t copyX = x / photo.width, px = x % photo.width;
            const int32_t sx = copyX % 2 ? photo.width - 1 - px : px;
            for (int32_t p = 0; p < DocumentPlanes(doc); ++p) SetSample(doc, x, y, p, GetSample(photo, sx, sy, p));
        }
    }
    if (selection) AddSelection(doc);
    return doc;
}

class SarnwickThreads : public PluginRunTest {
protected:
    void SetUp() override { OpenModule("Sarnwick"); }

    RunResult RenderOn(const char* workers, const Document& doc, const Descriptor& descriptor) {
        const test::ScopedWorkers threads(std::atoi(workers));
        return Render(doc, descriptor);
    }

    // The plug-in's requests: bands whose outputs tile the image once, each asked for once a sweep, in the same
    // order. A render of one sweep asks for each band's output and its input grown by the apron within the image;
    // of two, the first sweep asks for the grown input and no output, the second for the output and only its own
    // input. So the host delivers and writes back each pixel of output once.
    void ExpectBandsCoverTheImageOnce(const Document& doc, int32_t sweeps) {
        auto grown = [&](const Rect16& o) {
            return Rect16{int16_t(std::max(0, o.top - 41)), int16_t(std::max(0, o.left - 41)),
                          int16_t(std::min(doc.height, o.bottom + 41)), int16_t(std::min(doc.width, o.right + 41))};
        };
        std::vector<Rect16> drawn, written;  // a first sweep's inputs, the outputs
        std::vector<uint8_t> count(size_t(doc.width) * doc.height, 0);
        for (const AdvanceCall& a : host.recording.advances) {
            if (!a.byPlugin) continue;
            const Rect16& o = a.outRect;
            if (o.right <= o.left || o.bottom <= o.top) {
                drawn.push_back(a.inRect);
                continue;
            }
            ASSERT_TRUE(o.left >= 0 && o.top >= 0 && o.right <= doc.width && o.bottom <= doc.height);
            EXPECT_TRUE(SameRect(a.inRect, sweeps == 2 ? o : grown(o)));
            written.push_back(o);
            for (int32_t y = o.top; y < o.bottom; ++y)
                for (int32_t x = o.left; x < o.right; ++x) ++count[size_t(y) * doc.width + x];
        }
        for (uint8_t c : count) ASSERT_EQ(c, 1);
        ASSERT_EQ(drawn.size(), sweeps == 2 ? written.size() : 0u);
        for (size_t i = 0; i < drawn.size(); ++i) EXPECT_TRUE(SameRect(drawn[i], grown(written[i]))) << i;
        EXPECT_EQ(host.recording.outputPixels, int64_t(doc.width) * doc.height);
        EXPECT_EQ(host.recording.writtenPixels, int64_t(doc.width) * doc.height);
    }
};

TEST_F(SarnwickThreads, EveryWorkerCountRendersTheSamePicture) {
    struct Case {
        const char* name;
        int32_t style;  // 0: the defaults (thin/soft)
        int32_t planes, depth;
        bool selection;
        int64_t maxSpace;  // 0: the host's default
    } cases[] = {
        {"defaults", 0, 3, 8, false, 0},
        {"scribble, grey", 5, 1, 8, false, 0},
        {"blurry, 16 bits, selection", 1, 3, 16, true, 0},
        {"thin/hard", 2, 3, 8, false, 0},
        {"chrome, grey 16 bits", 4, 1, 16, false, 0},
        {"tangled, float", 7, 3, 32, false, 0},
        // A host short of memory: at 8 workers bands of one row of tiles, of part of a row, and fewer workers.
        {"defaults, one row a band", 0, 3, 8, false, 31 << 20},
        {"blurry, part of a row a band", 1, 3, 8, false, 51 << 19},
        {"blurry, fewer workers", 1, 3, 8, false, 24 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document source = Mosaic(c.planes, c.depth, c.selection);
        host.options.maxSpace = c.maxSpace > 0 ? c.maxSpace : HostOptions{}.maxSpace;
        const int32_t sweeps = c.style == 0 || c.style == 3 || c.style == 5 ? 2 : 1;
        ASSERT_EQ(RenderOn("1", source, StyleDescriptor(c.style)).result, 0);
        ExpectCleanRun();
        ExpectBandsCoverTheImageOnce(source, sweeps);
        const std::vector<uint8_t> one = host.document.pixels;
        EXPECT_NE(one, source.pixels);
        for (const char* workers : {"2", "3", "8"}) {
            SCOPED_TRACE(std::string("QF_THREADS=") + workers);
            ASSERT_EQ(RenderOn(workers, source, StyleDescriptor(c.style)).result, 0);
            ExpectCleanRun();
            EXPECT_TRUE(host.document.pixels == one) << "the picture differs from one worker's";
            ExpectBandsCoverTheImageOnce(source, sweeps);
            ASSERT_FALSE(host.recording.progress.empty());
            EXPECT_EQ(host.recording.progress.back().done, host.recording.progress.back().total);
        }
    }
}

TEST_F(SarnwickThreads, AnAbortEndsTheRenderOnEveryWorker) {
    // The first polls come before a band's request: with two bands or sweeps at least, poll 2 falls mid-render.
    const Document source = Mosaic(3, 8);
    for (const char* workers : {"2", "3", "8"}) {
        for (int32_t style : {1, 3}) {
            for (int32_t poll : {1, 2}) {
                SCOPED_TRACE(std::string("QF_THREADS=") + workers + ", style " + std::to_string(style) + ", poll " +
                             std::to_string(poll));
                host.options.abortAtPoll = poll;
                EXPECT_EQ(RenderOn(workers, source, StyleDescriptor(style)).result, -128);
                ExpectCleanRun();
                if (!host.recording.progress.empty()) {
                    EXPECT_LT(host.recording.progress.back().done, host.recording.progress.back().total);
                }
            }
        }
    }
    host.options.abortAtPoll = 0;
}

}  // namespace
}  // namespace qf::host
