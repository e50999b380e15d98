// Lussomer end to end through the test host: a table of settings on a photograph at 8, 16 and 32 bits, RGB
// and grey, with and without transparency and a selection; tables that are the identity leave every format
// as it was; transparency kept; the density alone changes nothing a render reads; replay of what the command
// line records; row requests in strips, progress and abort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ground/records.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/host_test_support.h"
#include "tests/protocol/photograph.h"
#include "tests/protocol/regression_lock.h"
#include "temp_env.h"

namespace qf::host {
namespace {

std::string LussomerPath() { return std::string(QF_PLUGIN_DIR) + "/Lussomer" + PluginSuffix(); }

// The photograph, with transparency when asked; float samples reach 1.25 in the bottom rows, past the 0..1
// scale.
Document WavePhotograph(int32_t planes, int32_t depth, bool alpha) {
    Document doc = Photograph(planes, depth, alpha);
    if (depth == 32)
        for (int32_t y = doc.height - 8; y < doc.height; ++y)
            for (int32_t x = 0; x < doc.width; ++x)
                for (int32_t k = 0; k < planes; ++k) SetSample(doc, x, y, k, GetSample(doc, x, y, k) * 1.25);
    return doc;
}

DescriptorItem Int(const char (&key)[5], int32_t v) { return IntegerItem(FourCC(key), v); }
DescriptorItem Glue(const char (&code)[5]) { return EnumeratedItem(FourCC("GLUE"), FourCC("GLty"), FourCC(code)); }

// Cycles, phase, shift and amplitude of red, green and blue ("0000" to "0011"), then the glue.
Descriptor Channels(const int32_t (&words)[12], const char (&glue)[5]) {
    Descriptor d;
    for (int32_t i = 0; i < 12; ++i) {
        char key[5];
        std::snprintf(key, sizeof key, "%04d", int(i));
        d.push_back(IntegerItem(FourCC(*reinterpret_cast<const char(*)[5]>(key)), words[i]));
    }
    d.push_back(Glue(glue));
    return d;
}

struct Setting {
    const char* name;
    Descriptor keys;
};

const std::vector<Setting>& Settings() {
    static const std::vector<Setting> settings = {
        {"identity", Channels({0, 37, 20, 50, 0, -100, 99, 100, 0, 0, 0, 1}, "GL01")},
        {"defaults", {}},
        {"density", {Int("0012", 12)}},
        {"waves", Channels({5, 25, -30, 60, 3, -73, 10, 85, 1, 40, 20, 70}, "GL01")},
        {"fine", Channels({25, -100, 0, 100, 25, 0, -40, 50, 25, 100, 40, 60}, "GL09")},
        {"harsh", Channels({1, 50, 0, 100, 5, 0, 0, 100, 0, 0, 0, 100}, "GL26")},
        {"wrap", Channels({1, 0, 99, 100, 1, 50, -99, 100, 1, -50, 60, 90}, "GL01")},
    };
    return settings;
}

struct Format {
    const char* name;
    int32_t planes, depth;
};
const Format kFormats[] = {{"rgb8", 3, 8},   {"grey8", 1, 8},   {"rgb16", 3, 16},
                           {"grey16", 1, 16}, {"rgb32", 3, 32}, {"grey32", 1, 32}};

class LussomerRun : public PluginRunTest {
protected:
    void SetUp() override { OpenModule("Lussomer"); }
};

// Every sample of a plane of two documents alike.
bool PlaneAlike(const Document& a, const Document& b, int32_t plane) {
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            if (GetSample(a, x, y, plane) != GetSample(b, x, y, plane)) return false;
    return true;
}

TEST_F(LussomerRun, SettingsRenderThePhotographInEveryFormat) {
    std::vector<std::vector<uint8_t>> defaults(std::size(kFormats) * 4);
    for (const Setting& setting : Settings()) {
        for (const Format& format : kFormats) {
            lock::Fingerprint combined;
            for (int32_t variant = 0; variant < 4; ++variant) {
                const bool alpha = (variant & 1) != 0, selection = (variant & 2) != 0;
                SCOPED_TRACE(std::string(setting.name) + " " + format.name + (alpha ? " alpha" : "") +
                             (selection ? " selection" : ""));
                Document source = WavePhotograph(format.planes, format.depth, alpha);
                if (selection) AddSelection(source);
                const RunResult r = Render(source, setting.keys);
                ASSERT_EQ(r.result, 0);
                ExpectCleanRun();
                const Document& out = host.document;
                // Each pixel keeps its own transparency.
                if (alpha) {
                    EXPECT_TRUE(PlaneAlike(out, source, format.planes));
                }
                const std::string name = setting.name;
                if (name == "identity") {
                    // Tables that are the identity change nothing: 16-bit and grey data included; float data
                    // past 1 is held at the table's top.
                    Document expected = source;
                    if (format.depth == 32)
                        for (int32_t y = 0; y < expected.height; ++y)
                            for (int32_t x = 0; x < expected.width; ++x)
                                for (int32_t k = 0; k < format.planes; ++k)
                                    SetSample(expected, x, y, k, std::min(GetSample(source, x, y, k), 1.0));
                    EXPECT_EQ(out.pixels, expected.pixels);
                } else {
                    EXPECT_NE(out.pixels, source.pixels);
                }
                // The density alone: the cycles stay as they were, so the render is the defaults'.
                const size_t slot = size_t(&format - kFormats) * 4 + size_t(variant);
                if (name == "defaults") defaults[slot] = out.pixels;
                if (name == "density") {
                    EXPECT_EQ(out.pixels, defaults[slot]);
                }
                const std::string hash = lock::PictureHash(out);
                combined.Add(hash.data(), hash.size());
            }
            lock::ExpectRecorded(std::string("picture/colorwave/") + setting.name + "_" + format.name, combined.Hex());
        }
    }
}

TEST_F(LussomerRun, RowsAreRequestedInStripsInOrderWithProgress) {
    // One worker asks for one row at a time; more workers for strips of several rows, every row once, in order.
    const Document source = Photograph(3, 8);
    for (int32_t workers : {1, 8}) {
        SCOPED_TRACE(workers);
        test::ScopedWorkers scoped(workers);
        ASSERT_EQ(Render(source, {}).result, 0);
        ExpectCleanRun();
        int32_t rows = 0, tallest = 0;
        for (const AdvanceCall& a : host.recording.advances) {
            // The host delivers a request left by Start again before it calls Continue.
            if (!a.byPlugin || (a.outRect.bottom - a.outRect.top) == 0) continue;
            EXPECT_EQ(a.outRect.top, rows);
            EXPECT_EQ((a.outRect.right - a.outRect.left), source.width);
            EXPECT_TRUE(a.inRect.top == a.outRect.top && a.inRect.bottom == a.outRect.bottom);
            tallest = std::max(tallest, a.outRect.bottom - a.outRect.top);
            rows = a.outRect.bottom;
        }
        EXPECT_EQ(rows, source.height);
        if (workers == 1) EXPECT_EQ(tallest, 1);
        else EXPECT_GT(tallest, 1);
        ASSERT_FALSE(host.recording.progress.empty());
        // One step of progress a row; the reports thin out as the host's progress calls allow.
        EXPECT_EQ(host.recording.progress.back().total, source.height);
        EXPECT_EQ(host.recording.progress.back().done, source.height);
        EXPECT_TRUE(ProgressMonotonic(host.recording));
    }
}

TEST_F(LussomerRun, AbortEndsTheRunCleanly) {
    const Document source = Photograph(3, 16, true);
    for (int32_t poll : {1, 2, 5}) {
        SCOPED_TRACE(poll);
        host.options.abortAtPoll = poll;
        EXPECT_EQ(Render(source, {}).result, -128);
        ExpectCleanRun();
    }
}

TEST_F(LussomerRun, TheCommandLineRecordsWhatReplaysTheSamePicture) {
    const std::string sample = std::string(QF_TEST_DATA_DIR) + "/sample.png";
    const std::string first = "lussomer_replay_first.png", second = "lussomer_replay_second.png";
    const std::string recorded = "lussomer_replay.txt";
    ASSERT_EQ(RunQfhost({"apply", LussomerPath(), sample, first, "--out-descriptor", recorded, "0000=7", "0001=-35",
                         "0006=45", "0007=55", "0012=7", "GLUE=GL09"}),
              0);
    Descriptor descriptor;
    std::string error;
    ASSERT_TRUE(ReadDescriptorFile(recorded, nullptr, &descriptor, &error)) << error;
    ASSERT_EQ(descriptor.size(), 14u);
    EXPECT_EQ(FindItem(descriptor, FourCC("0000"))->integer, 7);
    EXPECT_EQ(FindItem(descriptor, FourCC("0001"))->integer, -35);
    EXPECT_EQ(FindItem(descriptor, FourCC("0004"))->integer, 1);
    EXPECT_EQ(FindItem(descriptor, FourCC("GLUE"))->enumValue, FourCC("GL09"));
    ASSERT_EQ(RunQfhost({"apply", LussomerPath(), sample, second, "--descriptor", recorded}), 0);
    Document a, b, original;
    ASSERT_TRUE(ReadImageFile(first, &a, &error)) << error;
    ASSERT_TRUE(ReadImageFile(second, &b, &error)) << error;
    ASSERT_TRUE(ReadImageFile(sample, &original, &error)) << error;
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_NE(a.pixels, original.pixels);
    for (const std::string& f : {first, second, recorded}) std::remove(f.c_str());
}

}  // namespace
}  // namespace qf::host
