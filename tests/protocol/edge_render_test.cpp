// Sarnwick end to end through the test host: every edge style on a photograph at 8 and 16 bits, RGB and
// grey, with and without a selection; replay of a recorded run; progress, abort, memory failures and hosts
// without display-pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ground/records.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/photograph.h"
#include "tests/protocol/regression_lock.h"

namespace qf::host {
namespace {

std::string SarnwickPath() { return std::string(QF_PLUGIN_DIR) + "/Sarnwick" + PluginSuffix(); }

std::string StyleCode(int32_t style) {
    char code[16];
    std::snprintf(code, sizeof code, "ED%02d", style);
    return code;
}

Descriptor StyleDescriptor(int32_t style) {
    const uint32_t code = FourCC("ED00") + uint32_t(style / 10) * 256 + uint32_t(style % 10);
    return {EnumeratedItem(FourCC("EDky"), FourCC("EDty"), code)};
}

struct RenderCase {
    int32_t planes, depth;
    bool selection;
};

std::string CaseName(int32_t style, const RenderCase& c) {
    return StyleCode(style) + (c.planes == 3 ? "_rgb" : "_grey") + std::to_string(c.depth) +
           (c.selection ? "_sel" : "");
}

class SarnwickRun : public PluginRunTest {
protected:
    void SetUp() override { OpenModule("Sarnwick"); }
};

TEST_F(SarnwickRun, EveryStyleRendersThePhotograph) {
    const RenderCase cases[] = {{3, 8, false}, {1, 8, false}, {3, 16, false}, {1, 16, false},
                                {3, 8, true},  {1, 8, true},  {3, 16, true},  {1, 16, true}};
    for (const RenderCase& c : cases) {
        Document source = Photograph(c.planes, c.depth);
        if (c.selection) AddSelection(source);
        for (int32_t style = 1; style <= 13; ++style) {
            SCOPED_TRACE(CaseName(style, c));
            const RunResult r = Render(source, StyleDescriptor(style));
            ASSERT_EQ(r.result, 0);
            ExpectCleanRun();
            EXPECT_NE(host.document.pixels, source.pixels);
            lock::ExpectRecorded("picture/photo/" + CaseName(style, c), lock::PictureHash(host.document));
            ASSERT_FALSE(host.recording.progress.empty());
            KeepResult("QF_EDGE_RESULTS_DIR", CaseName(style, c), host.document);
        }
    }
}

TEST_F(SarnwickRun, RecordedRunReplaysTheSameImage) {
    const Document source = Photograph(3, 8);
    // A dialog-less run from a few recorded keys; Finish records every key.
    const Descriptor keys = {EnumeratedItem(FourCC("EDky"), FourCC("EDty"), FourCC("ED04")),
                             IntegerItem(FourCC("0003"), 63), IntegerItem(FourCC("0008"), 300),
                             EnumeratedItem(FourCC("ECky"), FourCC("ECty"), FourCC("EC03")),
                             EnumeratedItem(FourCC("GLUE"), FourCC("GLty"), FourCC("GL12")),
                             BooleanItem(FourCC("0011"), true)};
    ASSERT_EQ(Render(source, keys).result, 0);
    const std::vector<uint8_t> first = host.document.pixels;
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    const Descriptor recorded = *host.recordedDescriptor;
    lock::ExpectRecorded("picture/replay/chrome-puddles", lock::PictureHash(host.document));
    lock::ExpectRecorded("descriptor/replay/chrome-puddles", lock::DescriptorHash(recorded));
    ASSERT_EQ(recorded.size(), 11u);
    const char* order[] = {"EDky", "0002", "0003", "EEky", "Esky", "0006", "ECky", "0008", "0009", "GLUE", "0011"};
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(FourCCText(recorded[i].key), order[i]);
    EXPECT_EQ(FindItem(recorded, FourCC("0008"))->integer, 300);
    EXPECT_EQ(FindItem(recorded, FourCC("GLUE"))->enumValue, FourCC("GL12"));
    EXPECT_EQ(FindItem(recorded, FourCC("0011"))->type, FourCC("bool"));

    // A fresh plug-in instance replays the recording.
    ClosePlugin(host);
    std::string error;
    ASSERT_TRUE(OpenPlugin(host, SarnwickPath(), &error)) << error;
    ASSERT_EQ(Render(source, recorded).result, 0);
    EXPECT_EQ(host.document.pixels, first);
    ExpectCleanRun();
}

TEST_F(SarnwickRun, AbortAtAnyTileEndsTheRunCleanly) {
    const Document source = Photograph(3, 8);  // 2 x 2 tiles
    for (int32_t style : {1, 3}) {
        host.options.abortAtPoll = 0;
        ASSERT_EQ(Render(source, StyleDescriptor(style)).result, 0);
        const int32_t polls = host.recording.abortPolls;  // one per tile and sweep
        EXPECT_EQ(polls, style == 3 ? 8 : 4);
        for (int32_t poll = 1; poll <= polls; ++poll) {
            host.options.abortAtPoll = poll;
            SCOPED_TRACE("style " + std::to_string(style) + " poll " + std::to_string(poll));
            EXPECT_EQ(Render(source, StyleDescriptor(style)).result, -128);
            ExpectCleanRun();
        }
        host.options.abortAtPoll = 0;
    }
}

TEST_F(SarnwickRun, MemoryFailuresReportOutOfMemory) {
    const Document source = Photograph(3, 16);
    // The first allocations are the run's own buffers; the plane pairs follow. Any failure ends the run
    // with -108 or the refusal of the work buffers, and frees everything.
    for (int32_t nth = 1; nth <= 14; ++nth) {
        host.options.failBufferAllocate = Fault{nth, false};
        const RunResult r = Render(source, StyleDescriptor(1));
        SCOPED_TRACE("allocation " + std::to_string(nth));
        EXPECT_TRUE(r.result == 0 || r.result == -108 || r.result == 1) << r.result;
        EXPECT_NE(r.result, -128);
        ExpectCleanRun();
    }
    host.options.failBufferAllocate = Fault{0, true};
    const RunResult r = Render(source, StyleDescriptor(1));
    EXPECT_TRUE(r.result == -108 || r.result == 1) << r.result;
    ExpectCleanRun();
}

TEST_F(SarnwickRun, HostWithoutDisplayPixelsStillGetsTheImage) {
    const Document source = Photograph(3, 8);
    ASSERT_EQ(Render(source, StyleDescriptor(2)).result, 0);
    const std::vector<uint8_t> expected = host.document.pixels;
    host.options.offerDisplayPixels = false;
    const RunResult r = Render(source, StyleDescriptor(2));
    EXPECT_EQ(r.result, 0);
    EXPECT_FALSE(r.capReached);
    EXPECT_EQ(host.document.pixels, expected);
    ExpectCleanRun();
}

TEST_F(SarnwickRun, TilesRequestTheirApronAndProgressCountsTiles) {
    Document source = Photograph(3, 8);
    host.options.filterRect = Rect16{10, 20, 10 + 256, 20 + 256};
    ASSERT_EQ(Render(source, StyleDescriptor(3)).result, 0);
    // 2 x 2 tiles, twice for the canvas style; only the first tile has an output rectangle.
    EXPECT_EQ(host.recording.progress.back().total, 8);
    std::vector<AdvanceCall> tiles;
    for (const AdvanceCall& a : host.recording.advances)
        if (a.byPlugin) tiles.push_back(a);
    ASSERT_EQ(tiles.size(), 8u);
    EXPECT_EQ(tiles[0].outRect.top, 10);
    EXPECT_EQ(tiles[0].outRect.right, 20 + 256);
    EXPECT_EQ(tiles[1].outRect.right - tiles[1].outRect.left, 0);
    EXPECT_EQ(tiles[0].inRect.bottom, 10 + 256);  // the apron is clipped to the filter rectangle
    EXPECT_EQ(tiles[3].inRect.top, 10 + 256 - 41);
    EXPECT_EQ(tiles[0].inputPadding, -2);
    ExpectCleanRun();
}

TEST_F(SarnwickRun, FloatImagesRenderOnTheSixteenBitScale) {
    // Float data has no glue; the effect is computed as for 16-bit data and stored as 0..1.
    const Document source = Photograph(3, 32);
    for (int32_t style : {1, 3, 4, 8}) {
        SCOPED_TRACE("style " + std::to_string(style));
        ASSERT_EQ(Render(source, StyleDescriptor(style)).result, 0);
        ExpectCleanRun();
        EXPECT_NE(host.document.pixels, source.pixels);
        for (int32_t y = 0; y < source.height; y += 7)
            for (int32_t x = 0; x < source.width; x += 7) {
                const double v = GetSample(host.document, x, y, 1);
                ASSERT_GE(v, 0.0);
                ASSERT_LE(v, 1.0);
            }
    }
}

TEST_F(SarnwickRun, WordsOutsideTheirRangesRenderSafely) {
    // A parameter block kept by the host (or loaded from a settings file) may hold anything.
    const Document source = Photograph(3, 16);
    ASSERT_EQ(Render(source, {}).result, 0);
    std::vector<uint8_t> block = ParameterBlock(host);
    ASSERT_GE(block.size(), sizeof(FilterParameters));
    const struct { int style, extent, source, chrome, angle, smoothing, tweaker; } cases[] = {
        {0, 0, 0, 0, -1000, -5, -7},  {4, 0, 9, 99, 5000, 1000, 900},   {14, 3, 1, 1, 45, 20, 80},
        {4, 1, 2, -3, -181, 20, 300}, {5, 2, 4, 7, 361, 100, 100},      {8, 9, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto* words = reinterpret_cast<FilterParameters*>(block.data())->words;
        words[116] = c.style, words[119] = c.extent, words[120] = c.source, words[123] = c.chrome;
        words[124] = c.angle, words[117] = c.smoothing, words[118] = c.tweaker, words[52] = 99;
        SetParameterBlock(host, block.data(), int32_t(block.size()));
        SCOPED_TRACE("style " + std::to_string(c.style) + " chrome " + std::to_string(c.chrome));
        host.document = source;
        host.inputDescriptor.reset();
        host.recording = Recording{};
        EXPECT_EQ(RunFilter(host).result, 0);
        ExpectCleanRun();
    }
}

}  // namespace
}  // namespace qf::host
