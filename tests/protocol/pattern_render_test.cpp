// Quentrel end to end through the test host: every symmetry with and without mirror, weave, aspect and
// smoothing, at 8 and 16 bits, RGB and grey, with and without a selection; a pattern that ignores the image's
// content; float documents on their 0..1 scale; replay of a recorded run through the command line; words
// outside their rows; aborts and memory failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/host_test_support.h"
#include "tests/protocol/photograph.h"
#include "tests/protocol/regression_lock.h"
#include "temp_env.h"

namespace qf::host {
namespace {

constexpr int32_t kWidth = 72, kHeight = 48;

// The options of a pattern: symmetry 1..4 and the four switches.
struct Options {
    int32_t symmetry;
    bool mirror, weave, aspect, smooth;
};

std::vector<Options> EveryOption() {
    std::vector<Options> all;
    for (int32_t symmetry = 1; symmetry <= 4; ++symmetry)
        for (int32_t bits = 0; bits < 16; ++bits)
            all.push_back({symmetry, (bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
    return all;
}

std::string OptionsName(const Options& o) {
    return "SY0" + std::to_string(o.symmetry) + (o.mirror ? "_mirror" : "") + (o.weave ? "_weave" : "") +
           (o.aspect ? "_aspect" : "") + (o.smooth ? "_smooth" : "");
}

Descriptor OptionsDescriptor(const Options& o) {
    return {EnumeratedItem(FourCC("SYky"), FourCC("SYty"), FourCC("SY00") + uint32_t(o.symmetry)),
            BooleanItem(FourCC("0016"), o.mirror), BooleanItem(FourCC("0018"), o.weave),
            BooleanItem(FourCC("0034"), o.aspect), BooleanItem(FourCC("0036"), o.smooth)};
}

struct Format {
    int32_t planes, depth;
    bool selection;
};
const Format kFormats[] = {{3, 8, false}, {1, 8, false}, {3, 16, false}, {1, 16, false},
                           {3, 8, true},  {1, 8, true},  {3, 16, true},  {1, 16, true}};

std::string FormatName(const Format& f) {
    return std::string(f.planes == 3 ? "rgb" : "grey") + std::to_string(f.depth) + (f.selection ? "_sel" : "");
}

Document Source(const Format& f, int32_t seed = 0) {
    Document doc = MakeDocument(kWidth, kHeight, f.planes, f.depth);
    const double top = SampleMaximum(f.depth);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            for (int32_t p = 0; p < f.planes; ++p) {
                const double v = double((x * 5 + y * 3 + p * 70 + seed * 97) % 256) / 255.0 * top;
                SetSample(doc, x, y, p, f.depth == 32 ? v : double(int32_t(v)));
            }
    if (f.selection) AddSelection(doc);
    return doc;
}

// Writes the rendered samples where the comparison of the two builds looks for them (when asked to).
void KeepFormatResults(const std::string& name, const std::vector<uint8_t>& bytes) {
    const char* folder = std::getenv("QF_PATTERN_RESULTS_DIR");
    if (folder == nullptr || *folder == 0) return;
    if (FILE* f = std::fopen((std::string(folder) + "/" + name + ".raw").c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

class QuentrelRun : public PluginRunTest {
protected:
    void SetUp() override { OpenModule("Quentrel"); }
    const std::string path = std::string(QF_PLUGIN_DIR) + "/Quentrel" + PluginSuffix();

    // Every row reported, the last report at the total.
    void ExpectProgressComplete(int32_t rows) {
        ASSERT_FALSE(host.recording.progress.empty());
        EXPECT_EQ(host.recording.progress.back().total, rows);
        EXPECT_EQ(host.recording.progress.back().done, rows);
    }
};

TEST_F(QuentrelRun, EverySymmetryAndSwitchInEveryFormat) {
    lock::Fingerprint all;
    for (const Format& f : kFormats) {
        const Document source = Source(f), other = Source(f, 1);
        std::vector<uint8_t> kept;
        for (const Options& o : EveryOption()) {
            SCOPED_TRACE(OptionsName(o) + " " + FormatName(f));
            ASSERT_EQ(Render(source, OptionsDescriptor(o)).result, 0);
            ExpectCleanRun();
            ExpectProgressComplete(kHeight);
            const Document rendered = host.document;
            EXPECT_NE(rendered.pixels, source.pixels);
            // The recorded step names the symmetry it rendered.
            ASSERT_TRUE(host.recordedDescriptor.has_value());
            const DescriptorItem* symmetry = FindItem(*host.recordedDescriptor, FourCC("SYky"));
            ASSERT_NE(symmetry, nullptr);
            EXPECT_EQ(symmetry->enumValue, FourCC("SY00") + uint32_t(o.symmetry));
            all.Add(lock::PictureHash(rendered).data(), 16);
            kept.insert(kept.end(), rendered.pixels.begin(), rendered.pixels.end());

            // The pattern ignores the image: over another source, every fully selected pixel is the same.
            ASSERT_EQ(Render(other, OptionsDescriptor(o)).result, 0);
            int32_t differing = 0;
            const size_t pixelBytes = rendered.pixels.size() / (size_t(kWidth) * kHeight);
            for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
                if (f.selection && rendered.selection[i] != 255) continue;
                for (size_t b = 0; b < pixelBytes; ++b)
                    differing += rendered.pixels[i * pixelBytes + b] != host.document.pixels[i * pixelBytes + b];
            }
            EXPECT_EQ(differing, 0);
        }
        KeepFormatResults(FormatName(f), kept);
    }
    lock::ExpectRecorded("picture/pattern/every-option", all.Hex());
}

TEST_F(QuentrelRun, DepthsAndFloatDocumentsShareOnePalette) {
    // Without a selection and with the normal glue the output is the palette colour itself: the same bytes at
    // 8 bits, 128 times them at 16 bits and them over 255 in a float document.
    for (const Options& o : {Options{2, false, false, true, true}, Options{4, true, true, false, false}}) {
        SCOPED_TRACE(OptionsName(o));
        ASSERT_EQ(Render(Source({3, 8, false}), OptionsDescriptor(o)).result, 0);
        const Document eight = host.document;
        ASSERT_EQ(Render(Source({3, 16, false}), OptionsDescriptor(o)).result, 0);
        const Document sixteen = host.document;
        ASSERT_EQ(Render(Source({3, 32, false}), OptionsDescriptor(o)).result, 0);
        ExpectCleanRun();
        ExpectProgressComplete(kHeight);
        const Document floats = host.document;
        int32_t wrong16 = 0, wrongFloat = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                for (int32_t p = 0; p < 3; ++p) {
                    const double byte = GetSample(eight, x, y, p);
                    wrong16 += GetSample(sixteen, x, y, p) != byte * 128;
                    const double f = GetSample(floats, x, y, p);
                    wrongFloat += !(f >= 0.0 && f <= 1.0 && std::fabs(f * 255.0 - byte) < 1e-4);
                }
        EXPECT_EQ(wrong16, 0);
        EXPECT_EQ(wrongFloat, 0);
    }
}

TEST_F(QuentrelRun, ABlankLayerTakesThePatternWhole) {
    // A new, empty layer (every sample 0, transparency included) comes out as the pattern, opaque: the same
    // colours as over an opaque picture.
    for (int32_t depth : {8, 16}) {
        SCOPED_TRACE(depth);
        ASSERT_EQ(Render(Source({3, depth, false}), {}).result, 0);
        const Document opaque = host.document;
        ASSERT_EQ(Render(MakeDocument(kWidth, kHeight, 3, depth, true), {}).result, 0);
        ExpectCleanRun();
        int32_t wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                for (int32_t p = 0; p < 3; ++p) wrong += GetSample(host.document, x, y, p) != GetSample(opaque, x, y, p);
                wrong += GetSample(host.document, x, y, 3) != SampleMaximum(depth);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(QuentrelRun, RecordedRunReplaysThroughTheCommandLine) {
    const std::string source = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    const std::string first = TempPath("quentrel-first.png"), again = TempPath("quentrel-again.png");
    const std::string recorded = TempPath("quentrel-recorded.txt");
    ASSERT_EQ(RunQfhost({"apply", path, source, first, "--out-descriptor", recorded, "SYky=SY04", "0016=true",
                         "0003=80", "0031=3", "0033=40", "GLUE=GL12"}),
              0);
    Descriptor d;
    std::string error;
    ASSERT_TRUE(ReadDescriptorFile(recorded, nullptr, &d, &error)) << error;
    ASSERT_EQ(d.size(), 36u);
    EXPECT_EQ(FindItem(d, FourCC("SYky"))->enumValue, FourCC("SY04"));
    EXPECT_EQ(FindItem(d, FourCC("0031"))->integer, 3);
    // The density is the colour cycles of every render.
    for (uint32_t cycles : {FourCC("0019"), FourCC("0023"), FourCC("0027")})
        EXPECT_EQ(FindItem(d, cycles)->integer, 3) << FourCCText(cycles);
    ASSERT_EQ(RunQfhost({"apply", path, source, again, "--descriptor", recorded}), 0);
    Document a, b;
    ASSERT_TRUE(ReadImageFile(first, &a, &error)) << error;
    ASSERT_TRUE(ReadImageFile(again, &b, &error)) << error;
    EXPECT_EQ(a.pixels, b.pixels);
    for (const std::string& file : {first, again, recorded}) std::remove(file.c_str());
}

TEST_F(QuentrelRun, WordsOutsideTheirRowsRenderAsTheirLimits) {
    // A script's values far outside the controls' rows render as the nearest values inside the rows; a
    // symmetry code the map does not know keeps the default, 3-fold.
    const Document source = Source({3, 8, false});
    const Descriptor wild = {IntegerItem(FourCC("0004"), 2147483647), IntegerItem(FourCC("0007"), -2147483647),
                             IntegerItem(FourCC("0017"), 999999),     IntegerItem(FourCC("0033"), -40),
                             IntegerItem(FourCC("0031"), 1000000),    IntegerItem(FourCC("0020"), -2147483647),
                             IntegerItem(FourCC("0022"), 2147483647), EnumeratedItem(FourCC("SYky"), FourCC("SYty"), FourCC("SY09"))};
    const Descriptor tame = {IntegerItem(FourCC("0004"), 100), IntegerItem(FourCC("0007"), 1),
                             IntegerItem(FourCC("0017"), 100), IntegerItem(FourCC("0033"), 0),
                             IntegerItem(FourCC("0031"), 100), IntegerItem(FourCC("0020"), -100),
                             IntegerItem(FourCC("0022"), 100), EnumeratedItem(FourCC("SYky"), FourCC("SYty"), FourCC("SY02"))};
    ASSERT_EQ(Render(source, wild).result, 0);
    ExpectCleanRun();
    const std::vector<uint8_t> fromWild = host.document.pixels;
    ASSERT_EQ(Render(source, tame).result, 0);
    EXPECT_EQ(fromWild, host.document.pixels);
}

TEST_F(QuentrelRun, AnAbortAtAnyPollEndsTheRunCleanly) {
    // The host is asked on every 32nd row: a 100-row render on one worker stops after row 32, 64 or 96.
    test::ScopedWorkers oneWorker(1);
    const Document source = MakeDocument(40, 100, 3, 8);
    for (int32_t poll : {1, 2, 3}) {
        SCOPED_TRACE(poll);
        host.options.abortAtPoll = poll;
        const RunResult r = Render(source, {});
        EXPECT_EQ(r.result, -128);
        EXPECT_EQ(r.failedSelector, kSelectorContinue);
        EXPECT_EQ(host.recording.progress.back().done, 32 * poll);
        ExpectCleanRun();
    }
}

TEST_F(QuentrelRun, EveryMemoryFailureFreesEverything) {
    // The run's buffers, the row buffer, the render's scratch row and the palette strip's tiles: any of them
    // refused, or all of them, falls back on the global heap, so the run renders the same picture, and nothing
    // is left.
    const Document source = Source({3, 8, false});
    ASSERT_EQ(Render(source, {}).result, 0);
    const std::vector<uint8_t> expected = host.document.pixels;
    const int32_t allocations = host.recording.bufferAllocations;
    for (int32_t nth = 0; nth <= allocations + 1; ++nth) {
        SCOPED_TRACE(nth == 0 ? std::string("every allocation") : "allocation " + std::to_string(nth));
        host.options.failBufferAllocate = Fault{nth, nth == 0};
        const RunResult r = Render(source, {});
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(host.document.pixels, expected);
        ExpectCleanRun();
    }
}

}  // namespace
}  // namespace qf::host
