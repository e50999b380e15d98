// Sarnwick end to end through the test host: every edge style on a photograph at 8 and 16 bits, RGB and
// grey, with and without a selection; replay of a recorded run; progress, abort, memory failures and hosts
// without display-pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ground/records.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/photograph.h"
#include "tests/protocol/regression_lock.h"
#include "temp_env.h"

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

// What each style makes of a flat picture and of one edge, on 8-bit grey: the flat picture (every sample 5) gives
// a uniform result, black but for halo's own flat response trunc(3.6 x 5) = 17. The edge is where the result
// differs most from the flat result of its own side; a small edge (5 to 0) keeps every style below saturation.
//   - step: samples 5 left of column 32, 0 from it on (the gradient points left, -x); the columns of row 24
//     where the difference is largest are the listed ones. Blurry shows the gradient strength, largest on both
//     columns beside the step; thin/hard keeps one of the two tied crest columns, the left; thin/soft moves
//     both tied crests' dots onto that column; halo is largest on the dark side, where the strength outweighs
//     the pixel's own brightness most. The curvature styles peak on the step's flanks, two columns out (the
//     second derivative of a step smoothed at sigma 2, by forward differences, so at 31.5 - 2.5 and 31.5 +
//     1.5): tangled and splotchy (the negative eigenvalue) on the dark flank, antitangled (the positive one) on
//     the bright flank, racetrack and zero on both; thorny, the lesser of the positive eigenvalue and the
//     gradient strength, on the bright flank a column nearer. Chrome knows only the gradient's direction, not
//     its strength, so it has no peak: with angle 0 the profile's peak meets the step's direction, and every
//     column whose (noise-removed) gradient is not exactly zero, 25 to 38, differs alike from flat.
//   - disc: a disc of radius 10 (5 inside, 0 outside) centred at (32, 24). On a straight step scribble draws
//     nothing (the gradient's direction is the same everywhere, so no contour crosses a cell) and checker is 0
//     everywhere (one of the two curvatures of a straight edge is zero, and checker takes the lesser), so both
//     are shown on the curved edge of a disc: the largest difference lies within two pixels of the rim, every
//     difference within the blur's reach of it.
enum class OracleImage { Step, Disc };
struct StyleOracle {
    int32_t style;
    OracleImage image;
    int32_t flat;                // the uniform result of the flat picture
    std::vector<int32_t> peak;   // step: the columns of the largest difference
};
const StyleOracle kStyleOracles[] = {
    {1, OracleImage::Step, 0, {31, 32}},                                          // blurry
    {2, OracleImage::Step, 0, {31}},                                              // thin/hard
    {3, OracleImage::Step, 0, {31}},                                              // thin/soft
    {4, OracleImage::Step, 0, {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38}},  // chrome, angle 0
    {5, OracleImage::Disc, 0, {}},                                                // scribble
    {6, OracleImage::Step, 17, {32}},                                             // halo
    {7, OracleImage::Step, 0, {33}},                                              // tangled
    {8, OracleImage::Step, 0, {33}},                                              // splotchy
    {9, OracleImage::Step, 0, {29, 33}},                                          // racetrack
    {10, OracleImage::Step, 0, {29, 33}},                                         // zero
    {11, OracleImage::Step, 0, {29}},                                             // antitangled
    {12, OracleImage::Disc, 0, {}},                                               // checker
    {13, OracleImage::Step, 0, {30}},                                             // thorny
};

TEST_F(SarnwickRun, EachStyleLeavesAFlatPictureFlatAndPeaksOnAnEdge) {
    constexpr int32_t kWidth = 64, kHeight = 48, kRadius = 10;
    auto picture = [&](auto sample) {
        Document doc = MakeDocument(kWidth, kHeight, 1, 8);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) SetSample(doc, x, y, 0, sample(x, y));
        return doc;
    };
    auto radius = [](int32_t x, int32_t y) { return std::hypot(x - 32.0, y - 24.0); };
    const Document flat = picture([](int32_t, int32_t) { return 5; });
    const Document step = picture([](int32_t x, int32_t) { return x < 32 ? 5 : 0; });
    const Document disc = picture([&](int32_t x, int32_t y) { return radius(x, y) < kRadius ? 5 : 0; });
    ASSERT_EQ(std::size(kStyleOracles), 13u);
    for (const StyleOracle& o : kStyleOracles) {
        SCOPED_TRACE(StyleCode(o.style));
        Descriptor keys = StyleDescriptor(o.style);
        if (o.style == 4) keys.push_back(IntegerItem(FourCC("0008"), 0));
        ASSERT_EQ(Render(flat, keys).result, 0);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) ASSERT_EQ(GetSample(host.document, x, y, 0), o.flat) << x << " " << y;

        if (o.image == OracleImage::Step) {
            ASSERT_EQ(Render(step, keys).result, 0);
            const double left = GetSample(host.document, 0, 24, 0), right = GetSample(host.document, kWidth - 1, 24, 0);
            std::vector<double> difference(kWidth);
            for (int32_t x = 0; x < kWidth; ++x)
                difference[x] = std::fabs(GetSample(host.document, x, 24, 0) - (x < 32 ? left : right));
            const double most = *std::max_element(difference.begin(), difference.end());
            EXPECT_GT(most, 0.0);
            std::vector<int32_t> peak;
            for (int32_t x = 0; x < kWidth; ++x)
                if (difference[x] == most) peak.push_back(x);
            EXPECT_EQ(peak, o.peak);
            continue;
        }
        ASSERT_EQ(Render(disc, keys).result, 0);
        double most = 0, mostRadius = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const double v = GetSample(host.document, x, y, 0);
                if (v != o.flat) EXPECT_LE(std::fabs(radius(x, y) - kRadius), 11.0) << x << " " << y;
                if (v > most) most = v, mostRadius = radius(x, y);
            }
        EXPECT_GT(most, 0.0);
        EXPECT_LE(std::fabs(mostRadius - kRadius), 2.0);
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
    const test::ScopedProcessVariable oneWorker("QF_THREADS", "1");  // one tile a request, one poll a tile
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
    const test::ScopedProcessVariable oneWorker("QF_THREADS", "1");  // one tile a request
    Document source = Photograph(3, 8);
    host.options.filterRect = Rect16{10, 20, 10 + 256, 20 + 256};
    ASSERT_EQ(Render(source, StyleDescriptor(3)).result, 0);
    // 2 x 2 tiles, twice for the canvas style; only the first tile has an output area. The first sweep draws on
    // the canvas from the tiles grown by the apron and asks for no output; the second writes the output from the
    // tile's own pixels.
    EXPECT_EQ(host.recording.progress.back().total, 8);
    std::vector<AdvanceCall> tiles;
    for (const AdvanceCall& a : host.recording.advances)
        if (a.byPlugin) tiles.push_back(a);
    ASSERT_EQ(tiles.size(), 8u);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(tiles[size_t(i)].outRect.right - tiles[size_t(i)].outRect.left, 0);
    EXPECT_EQ(tiles[0].inRect.bottom, 10 + 256);  // the apron is clipped to the filter rectangle
    EXPECT_EQ(tiles[3].inRect.top, 10 + 256 - 41);
    EXPECT_EQ(tiles[4].outRect.top, 10);
    EXPECT_EQ(tiles[4].outRect.right, 20 + 256);
    EXPECT_TRUE(SameRect(tiles[4].inRect, tiles[4].outRect));
    EXPECT_EQ(tiles[5].outRect.right - tiles[5].outRect.left, 0);
    EXPECT_EQ(tiles[0].inputPadding, -2);
    EXPECT_EQ(host.recording.outputPixels, 256 * 256);
    EXPECT_EQ(host.recording.writtenPixels, 256 * 256);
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
