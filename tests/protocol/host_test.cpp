// The test host proven against its own small plug-in: delivery, edge fill, sampling, write-back,
// memory suites, faults, descriptors and display capture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/cli_support.h"
#include "host/host.h"
#include "tests/protocol/fake_plugin.h"
#include "tests/protocol/host_test_support.h"

namespace qf::host {
namespace {

using fake::Script;

// The script is zeroed, so requestCount is 0 and all requests are empty; only magic, flags and a
// 4096-byte work buffer are set.
Script DefaultScript(int32_t flags) {
    Script s{};
    s.magic = fake::kMagic;
    s.flags = flags;
    s.bufferBytes = 4096;
    return s;
}

// Reads back what the plug-in wrote into its parameter block. A block shorter than a Script gives
// a zeroed Script, with magic 0.
Script ReadScript(const Host& host) {
    Script s{};
    const std::vector<uint8_t> block = ParameterBlock(host);
    if (block.size() >= sizeof s) std::memcpy(&s, block.data(), sizeof s);
    return s;
}

// The host passes this block to the plug-in as its parameters, so the plug-in skips making its
// default script.
void UseScript(Host& host, const Script& s) { SetParameterBlock(host, &s, int32_t(sizeof s)); }

// Each test gets a host with the fake plug-in already open; tests that need a fresh instance per
// case open their own Host.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(OpenPlugin(host, QF_FAKE_PLUGIN, &error)) << error;
    }
    Host host;
};

// The selector of each recorded call, in call order.
std::vector<int16_t> Selectors(const Recording& r) {
    std::vector<int16_t> s;
    for (const SelectorCall& c : r.selectors) s.push_back(c.selector);
    return s;
}

// Each depth and plane layout, with and without alpha, is inverted row by row, with rows served
// either by the host between Continue calls or by the plug-in through advanceState.
TEST_F(HostTest, RowsThroughContinueAndThroughAdvanceStateInvertEveryDepth) {
    struct Case {
        int32_t planes, depth;
        bool alpha;
        int32_t flags;
    };
    const Case cases[] = {
        {3, 8, false, fake::kRows},  {1, 8, false, fake::kRows | fake::kViaAdvanceState},
        {3, 16, false, fake::kRows}, {1, 16, false, fake::kRows | fake::kViaAdvanceState},
        {3, 32, false, fake::kRows}, {3, 8, true, fake::kRows | fake::kViaAdvanceState},
        {1, 16, true, fake::kRows | fake::kFirstRowAtStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "planes " << c.planes << " depth " << c.depth << " flags " << c.flags);
        Host h;
        std::string error;
        ASSERT_TRUE(OpenPlugin(h, QF_FAKE_PLUGIN, &error)) << error;
        const Document before = Gradient(5, 4, c.planes, c.depth, c.alpha);
        h.document = before;
        h.options.rowPadding = 3;  // the plug-in must step by the row bytes it is given
        UseScript(h, DefaultScript(c.flags));
        const RunResult run = RunFilter(h);
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(h.recording.violations.empty()) << h.recording.violations.front();
        const double top = SampleMaximum(c.depth);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                for (int32_t p = 0; p < DocumentPlanes(before); ++p) {
                    // The float comparison also covers 32-bit samples; the expected value follows
                    // the plug-in's maximum - input, where the maximum is 255, 32768 or 1.0.
                    ASSERT_FLOAT_EQ(float(GetSample(h.document, x, y, p)), float(top - GetSample(before, x, y, p)));
                }
            }
        }
        const bool viaAdvance = c.flags & fake::kViaAdvanceState;
        // Four rows give four Continue calls when the host serves them, and none when Start runs
        // them all.
        EXPECT_EQ(run.continueCalls, viaAdvance ? 0 : 4);
        // The first row's request, served by the plug-in's own call at Start and left standing, is in its buffers
        // already: the host delivers each row once.
        EXPECT_EQ(h.recording.advances.size(), 4u);
        // An advance counts as the plug-in's own in advance-state mode, and otherwise only for the
        // first row under kFirstRowAtStart.
        for (size_t i = 0; i < h.recording.advances.size(); ++i)
            EXPECT_EQ(h.recording.advances[i].byPlugin, viaAdvance || (i == 0 && (c.flags & fake::kFirstRowAtStart)));
        // Each of the 20 pixels is delivered, output and written back exactly once, even when the
        // plug-in requested the first row itself.
        EXPECT_EQ(h.recording.inputPixels, 5 * 4);
        EXPECT_EQ(h.recording.outputPixels, 5 * 4);
        EXPECT_EQ(h.recording.writtenPixels, 5 * 4);
        // Prepare (2), Start (3) and Finish (5), with one Continue (4) per row when the host
        // serves the rows.
        const std::vector<int16_t> expected =
            viaAdvance ? std::vector<int16_t>{2, 3, 5} : std::vector<int16_t>{2, 3, 4, 4, 4, 4, 5};
        EXPECT_EQ(Selectors(h.recording), expected);
        EXPECT_TRUE(ProgressMonotonic(h.recording));
        EXPECT_EQ(StrayHandleCount(h), 0);
    }
}

// The filter rectangle {1, 2, 4, 5} is top, left, bottom, right, so only rows 1..3 and columns
// 2..4 are inverted.
TEST_F(HostTest, FilterRectangleLimitsTheWriteBack) {
    const Document before = Gradient(6, 5, 1, 8);
    host.document = before;
    host.options.filterRect = Rect16{1, 2, 4, 5};
    UseScript(host, DefaultScript(fake::kRows));
    ASSERT_EQ(RunFilter(host).result, 0);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            const bool inside = y >= 1 && y < 4 && x >= 2 && x < 5;
            EXPECT_EQ(GetSample(host.document, x, y, 0), inside ? 255 - GetSample(before, x, y, 0) : GetSample(before, x, y, 0))
                << x << "," << y;
        }
    }
}

// Asks for input only: the output rectangle stays empty and invert 0, so nothing is written back.
// The rate is given in whole steps and shifted into 16.16 fixed point.
fake::Request InputRequest(Rect16 in, int32_t rate, int16_t padding, int16_t lo = 0, int16_t hi = 0) {
    fake::Request q{};
    q.in = in;
    q.inLo = lo;
    q.inHi = hi;
    q.inputRate = rate << 16;
    q.maskRate = 1 << 16;
    q.inputPadding = padding;
    q.outputPadding = q.maskPadding = -1;
    return q;
}

TEST_F(HostTest, InputDeliveryHonoursPaddingSamplingAndPlanes) {
    // Grey 4 x 3, value 10 y + x.
    struct Case {
        const char* name;
        fake::Request request;
        std::vector<uint8_t> expected;
        OSErr result;
    };
    // Rectangles are top, left, bottom, right on a 4 x 3 image. With padding -1, {-1, -1, 2, 2}
    // repeats the edge pixels, so row -1 reads 0, 0, 1. At rate 2 the 4 x 3 image is a 2 x 2 grid,
    // so the points past it are replaced by grid point (1, 1), which is pixel (2, 2) = 22. At rate
    // 3 the grid is 2 wide, so column 1 is pixel x = 3 and column 2 gets the fill value 9.
    const Case cases[] = {
        {"replicate", InputRequest({-1, -1, 2, 2}, 1, -1), {0, 0, 1, 0, 0, 1, 10, 10, 11}, 0},
        {"fill value", InputRequest({-1, -1, 2, 2}, 1, 7), {7, 7, 7, 7, 0, 1, 7, 10, 11}, 0},
        {"undefined", InputRequest({2, 3, 3, 5}, 1, -2), {23, 0xA5}, 0},
        {"error on bounds", InputRequest({2, 3, 3, 5}, 1, -3), {}, -30100},
        {"inside with bounds error", InputRequest({0, 0, 1, 2}, 1, -3), {0, 1}, 0},
        {"rate 2", InputRequest({0, 0, 2, 2}, 2, -1), {0, 2, 20, 22}, 0},
        {"rate 2 past the edge", InputRequest({1, 1, 3, 3}, 2, -1), {22, 22, 22, 22}, 0},
        {"rate 3 fill", InputRequest({0, 1, 1, 3}, 3, 9), {3, 9}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        std::string error;
        ASSERT_TRUE(OpenPlugin(h, QF_FAKE_PLUGIN, &error)) << error;
        h.document = MakeDocument(4, 3, 1, 8);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) SetSample(h.document, x, y, 0, 10 * y + x);
        h.options.captureDelivered = true;
        Script s = DefaultScript(fake::kViaAdvanceState);
        s.requestCount = 1;
        s.requests[0] = c.request;
        UseScript(h, s);
        const RunResult run = RunFilter(h);
        EXPECT_EQ(run.result, c.result);
        // A refused request is still recorded as one advance; its bytes are compared only when it
        // succeeds.
        ASSERT_EQ(h.recording.advances.size(), 1u);
        if (c.result == 0) {
            EXPECT_EQ(h.recording.advances[0].input, c.expected);
        }
    }
}

TEST_F(HostTest, PlanesAndMaskAreDeliveredAsRequested) {
    host.document = Gradient(4, 3, 3, 16);
    host.document.selection.assign(12, 0);
    // The selection value is 20 times the pixel index, so (2, 0) holds 40 and (2, 2) holds 200.
    for (int32_t i = 0; i < 12; ++i) host.document.selection[size_t(i)] = uint8_t(i * 20);
    host.options.captureDelivered = true;
    Script s = DefaultScript(fake::kViaAdvanceState);
    s.requestCount = 1;
    // Row 1, columns 1..2, planes 1..2 only, with the mask sampled at rate 2 and padded with 0.
    s.requests[0] = InputRequest({1, 1, 2, 3}, 1, -1, 1, 2);
    s.requests[0].mask = Rect16{0, 1, 2, 3};
    s.requests[0].maskRate = 2 << 16;
    s.requests[0].maskPadding = 0;
    UseScript(host, s);
    ASSERT_EQ(RunFilter(host).result, 0);
    EXPECT_EQ(CurrentRecord(host)->filterCase, 2);
    const AdvanceCall& a = host.recording.advances.at(0);
    // Planes 1..2 of pixels (1,1) and (2,1), 16-bit.
    std::vector<uint8_t> expected;
    for (int32_t x = 1; x <= 2; ++x) {
        for (int32_t p = 1; p <= 2; ++p) {
            const uint16_t v = uint16_t(((10 + x + 3 * p) % 256) * 128);
            expected.push_back(uint8_t(v & 0xFF));
            expected.push_back(uint8_t(v >> 8));
        }
    }
    EXPECT_EQ(a.input, expected);
    // Mask at rate 2: sampled columns 1 and 2 (2 lies outside the 2-wide sampled grid), rows 0 and 1,
    // that is image pixels (2, 0) and (2, 2).
    EXPECT_EQ(a.mask, (std::vector<uint8_t>{uint8_t(2 * 20), 0, uint8_t(10 * 20), 0}));
}

// A delivered sample as a pixel-by-pixel reading of the document gives it: the sampled pixel inside the image;
// outside it the fill value, or the nearest edge pixel.
double ReadSample(const Document& doc, const fake::Request& q, int32_t x, int32_t y, int32_t plane) {
    const int32_t rate = q.inputRate >> 16;
    const int32_t w = (doc.width + rate - 1) / rate, h = (doc.height + rate - 1) / rate;
    if (x < 0 || y < 0 || x >= w || y >= h) {
        const int32_t fill = q.inputPadding;
        if (fill >= 0) return doc.depth == 16 ? double((fill * 32768 + 127) / 255) : doc.depth == 32 ? double(float(fill) / 255.0f) : fill;
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
    }
    return GetSample(doc, x * rate, y * rate, plane);
}

// index counts samples, not bytes; memcpy avoids assuming alignment of the captured bytes.
double DeliveredSample(const std::vector<uint8_t>& bytes, size_t index, int32_t depth) {
    if (depth == 16) {
        uint16_t v;
        std::memcpy(&v, &bytes[index * 2], 2);
        return v;
    }
    if (depth == 32) {
        float v;
        std::memcpy(&v, &bytes[index * 4], 4);
        return v;
    }
    return bytes[index];
}

// Whole rows, plane subsets, sampling rates and rectangles reaching out of the image on every side, in buffers
// of their own or reused (growing and shrinking from request to request), at aligned and odd addresses.
TEST_F(HostTest, DeliveriesHoldWhatAPixelByPixelReadingGives) {
    struct Format {
        int32_t planes, depth;
        bool alpha;
    };
    struct Memory {
        bool checking;
        int32_t offset, padding;
    };
    const int16_t kLast = 9;  // planes past the document's last ask for its last
    // Requests that lie inside, reach past every side, fill with 200, start at plane 1, lie below
    // the image, lie wholly above it, and sample at rates 2 and 3. Consecutive sizes differ, so
    // reused buffers both grow and shrink.
    const fake::Request requests[] = {
        InputRequest({0, 0, 5, 7}, 1, -1, 0, kLast),    InputRequest({-2, -3, 7, 9}, 1, -1, 0, kLast),
        InputRequest({-1, -2, 6, 8}, 1, 200, 0, kLast), InputRequest({-1, -2, 6, 8}, 1, -1, 1, kLast),
        InputRequest({1, 6, 3, 11}, 1, -1, 0, kLast),   InputRequest({-4, 1, -1, 3}, 1, 17, 0, 0),
        InputRequest({-1, 0, 4, 5}, 2, -1, 0, kLast),   InputRequest({0, -1, 3, 4}, 3, 9, 1, 1),
    };
    for (const Format f : {Format{3, 8, false}, Format{3, 16, true}, Format{1, 32, false}}) {
        // Checking on and off, each with the data at its natural start and at offset 1 with rows
        // padded by 3.
        for (const Memory m : {Memory{true, 0, 0}, Memory{false, 0, 0}, Memory{false, 1, 3}, Memory{true, 1, 3}}) {
            SCOPED_TRACE(testing::Message() << f.planes << " planes" << (f.alpha ? " and alpha" : "") << ", depth "
                                            << f.depth << (m.checking ? ", checking" : "") << ", data offset "
                                            << m.offset << ", row padding " << m.padding);
            Host h;
            std::string error;
            ASSERT_TRUE(OpenPlugin(h, QF_FAKE_PLUGIN, &error)) << error;
            h.document = Gradient(7, 5, f.planes, f.depth, f.alpha);
            const int32_t last = DocumentPlanes(h.document) - 1;
            h.options.checking = m.checking;
            h.options.dataOffset = m.offset;
            h.options.rowPadding = m.padding;
            h.options.captureDelivered = true;
            Script s = DefaultScript(fake::kViaAdvanceState);
            s.requestCount = int32_t(std::size(requests));
            for (int32_t i = 0; i < s.requestCount; ++i) {
                s.requests[i] = requests[i];
                // Clamping makes the plane range valid for each format: the last plane is 2 for
                // RGB, 3 for RGB with alpha and 0 for grey.
                s.requests[i].inLo = std::min<int16_t>(s.requests[i].inLo, int16_t(last));
                s.requests[i].inHi = std::min<int16_t>(s.requests[i].inHi, int16_t(last));
            }
            UseScript(h, s);
            ASSERT_EQ(RunFilter(h).result, 0);
            EXPECT_TRUE(h.recording.violations.empty()) << h.recording.violations.front();
            ASSERT_EQ(h.recording.advances.size(), std::size(requests));
            for (int32_t i = 0; i < s.requestCount; ++i) {
                SCOPED_TRACE(testing::Message() << "request " << i);
                const fake::Request& q = s.requests[i];
                const std::vector<uint8_t>& input = h.recording.advances[size_t(i)].input;
                const int32_t n = q.inHi - q.inLo + 1;
                const int32_t w = q.in.right - q.in.left, rows = q.in.bottom - q.in.top;
                // The captured input is packed: width × rows × planes × bytes per sample, with no
                // row padding.
                ASSERT_EQ(input.size(), size_t(w) * rows * n * BytesPerSample(f.depth));
                size_t at = 0;
                // Delivery order is row by row, then column by column, with the planes of each
                // pixel together.
                for (int32_t y = q.in.top; y < q.in.bottom; ++y)
                    for (int32_t x = q.in.left; x < q.in.right; ++x)
                        for (int32_t p = q.inLo; p <= q.inHi; ++p, ++at)
                            ASSERT_EQ(DeliveredSample(input, at, f.depth), ReadSample(h.document, q, x, y, p))
                                << "pixel " << x << "," << y << " plane " << p;
            }
        }
    }
}

// Output of a plane subset reaches those planes only; the others keep their samples.
TEST_F(HostTest, OutputOfSomePlanesReachesThosePlanesOnly) {
    for (const bool checking : {true, false}) {
        SCOPED_TRACE(checking ? "checking" : "as qfhost apply");
        Host h;
        std::string error;
        ASSERT_TRUE(OpenPlugin(h, QF_FAKE_PLUGIN, &error)) << error;
        const Document before = Gradient(6, 4, 3, 16, true);
        h.document = before;
        h.options.checking = checking;
        Script s = DefaultScript(fake::kViaAdvanceState);
        s.requestCount = 2;
        // Request 0 inverts planes 1..2 in rows 0..2 and columns 1..4; request 1 inverts only the
        // alpha plane (3), in rows 1..3 across all 6 columns.
        s.requests[0] = InputRequest({0, 1, 3, 5}, 1, -1, 1, 2);
        s.requests[1] = InputRequest({1, 0, 4, 6}, 1, -1, 3, 3);
        for (int32_t i = 0; i < 2; ++i) {
            s.requests[i].out = s.requests[i].in;
            s.requests[i].outLo = s.requests[i].inLo;
            s.requests[i].outHi = s.requests[i].inHi;
            s.requests[i].invert = 1;
        }
        UseScript(h, s);
        ASSERT_EQ(RunFilter(h).result, 0);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 6; ++x)
                for (int32_t p = 0; p < 4; ++p) {
                    const bool colour = p >= 1 && p <= 2 && y < 3 && x >= 1 && x < 5;
                    const bool alpha = p == 3 && y >= 1;
                    const double was = GetSample(before, x, y, p);
                    EXPECT_EQ(GetSample(h.document, x, y, p), colour || alpha ? 32768 - was : was)
                        << x << "," << y << " plane " << p;
                }
    }
}

TEST_F(HostTest, OutputOutsideTheImageIsPaddedAndNotWrittenBack) {
    const Document before = Gradient(3, 3, 1, 8);
    host.document = before;
    Script s = DefaultScript(fake::kViaAdvanceState);
    s.requestCount = 1;
    // The output rectangle reaches one pixel above and to the left of the image; only its part
    // inside the image, pixels 0..1 in each direction, may change.
    s.requests[0] = InputRequest({-1, -1, 2, 2}, 1, -1);
    s.requests[0].out = s.requests[0].in;
    s.requests[0].outputPadding = -1;
    s.requests[0].invert = 1;
    UseScript(host, s);
    ASSERT_EQ(RunFilter(host).result, 0);
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            const bool written = y < 2 && x < 2;
            EXPECT_EQ(GetSample(host.document, x, y, 0), written ? 255 - GetSample(before, x, y, 0) : GetSample(before, x, y, 0));
        }
    }
}

TEST_F(HostTest, KeptHandlesAndDataSlotSurviveRuns) {
    host.document = Gradient(3, 2, 3, 8);
    UseScript(host, DefaultScript(fake::kRows | fake::kUseBuffers | fake::kUseHandle));
    ASSERT_EQ(RunFilter(host).result, 0);
    // Two runs on one host must reuse the globals handle in the data slot and the same parameters
    // handle.
    const intptr_t slot = DataSlot(host);
    const Handle parameters = ParametersHandle(host);
    EXPECT_NE(slot, 0);
    ASSERT_EQ(RunFilter(host).result, 0);
    EXPECT_EQ(DataSlot(host), slot);
    EXPECT_EQ(ParametersHandle(host), parameters);
    const Script s = ReadScript(host);
    // The script persists between runs, so its Prepare counter reaches 2.
    EXPECT_EQ(s.calls[kSelectorPrepare], 2);
    EXPECT_EQ(s.bufferSource, 1);
    // Two handles stay alive, the globals and the parameters, while the scratch handle made at
    // Start is disposed each run.
    EXPECT_EQ(LiveHandleCount(host), 2);
    EXPECT_EQ(StrayHandleCount(host), 0);
    EXPECT_EQ(LiveBufferCount(host), 0);
    EXPECT_EQ(host.recording.bufferAllocations, 1);
    EXPECT_EQ(host.recording.bufferFrees, 1);
    EXPECT_GE(host.recording.peakBufferBytes, 4096);
    EXPECT_EQ(host.recording.handleNews, host.recording.handleDisposes);
}

TEST_F(HostTest, LeaksAreVisible) {
    host.document = Gradient(3, 2, 3, 8);
    UseScript(host, DefaultScript(fake::kRows | fake::kUseBuffers | fake::kUseHandle | fake::kLeakBuffer |
                                  fake::kLeakHandle));
    ASSERT_EQ(RunFilter(host).result, 0);
    // Both leaks show up: the 4096-byte work buffer is still live and the scratch handle is stray.
    EXPECT_EQ(LiveBufferCount(host), 1);
    EXPECT_EQ(LiveBufferBytes(host), 4096);
    EXPECT_EQ(StrayHandleCount(host), 1);
}

// Without checking the host hands a freed buffer's memory to the next buffer of its size, as a paint program
// does; with checking every buffer is new memory, filled.
TEST_F(HostTest, FreedBufferMemoryReturnsOnlyWithoutChecking) {
    for (const bool checking : {false, true}) {
        SCOPED_TRACE(checking ? "checking" : "not checking");
        Host h;
        h.options.checking = checking;
        h.document = Gradient(3, 2, 3, 8);
        RunAsPlugin(h, [&] {
            const BufferProcs* procs = CurrentRecord(h)->bufferProcs;
            BufferID first = nullptr, second = nullptr, other = nullptr;
            ASSERT_EQ(procs->allocateProc(4096, &first), 0);
            // The freed block is marked with 0x5A so the two modes can be told apart after reuse.
            uint8_t* const freed = reinterpret_cast<uint8_t*>(procs->lockProc(first, false));
            std::memset(freed, 0x5A, 4096);
            procs->unlockProc(first);
            procs->freeProc(first);
            ASSERT_EQ(procs->allocateProc(2048, &other), 0);  // another size never takes the kept memory
            const uint8_t* elsewhere = reinterpret_cast<uint8_t*>(procs->lockProc(other, false));
            if (!checking) {
                EXPECT_NE(elsewhere, freed);
            }
            ASSERT_EQ(procs->allocateProc(4096, &second), 0);
            const uint8_t* again = reinterpret_cast<uint8_t*>(procs->lockProc(second, false));
            if (checking) {
                // Under checking, fresh memory must hold nothing but the host's newMemoryFill
                // byte.
                EXPECT_EQ(std::count(again, again + 4096, h.options.newMemoryFill), 4096);
            } else {
                EXPECT_EQ(again, freed);
            }
            procs->freeProc(other);
            procs->freeProc(second);
        });
        // All three allocations were freed, so no buffer bytes remain live.
        EXPECT_EQ(LiveBufferBytes(h), 0);
        EXPECT_EQ(h.recording.bufferAllocations, 3);
    }
}

TEST_F(HostTest, BufferFaultsLeadToTheFallback) {
    struct Case {
        const char* name;
        Fault allocate, lock;
    };
    // Each fault makes exactly one buffer call fail; in every case the plug-in must fall back to
    // the heap, with bufferSource 2, and leave no host buffer live.
    const Case cases[] = {{"allocate always", {0, true}, {}}, {"first allocate", {1, false}, {}}, {"first lock", {}, {1, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host h;
        std::string error;
        ASSERT_TRUE(OpenPlugin(h, QF_FAKE_PLUGIN, &error)) << error;
        h.document = Gradient(3, 2, 3, 8);
        h.options.failBufferAllocate = c.allocate;
        h.options.failBufferLock = c.lock;
        UseScript(h, DefaultScript(fake::kRows | fake::kUseBuffers));
        ASSERT_EQ(RunFilter(h).result, 0);
        EXPECT_EQ(ReadScript(h).bufferSource, 2);
        EXPECT_EQ(LiveBufferCount(h), 0);
        EXPECT_EQ(h.recording.bufferAllocationFailures + h.recording.bufferLockFailures, 1);
    }
}

TEST_F(HostTest, HandleFaults) {
    host.document = Gradient(3, 2, 3, 8);
    host.options.failHandleNew.always = true;
    // When every new handle fails, even the globals cannot be made on the first call, so the run
    // stops at Prepare with -108 and no other selector follows.
    const RunResult run = RunFilter(host);
    EXPECT_EQ(run.result, -108);
    EXPECT_EQ(run.failedSelector, kSelectorPrepare);
    EXPECT_EQ(LiveHandleCount(host), 0);
    EXPECT_EQ(Selectors(host.recording), std::vector<int16_t>{2});

    Host third;
    std::string error;
    ASSERT_TRUE(OpenPlugin(third, QF_FAKE_PLUGIN, &error)) << error;
    third.document = Gradient(3, 2, 3, 8);
    third.options.failHandleNew.nth = 3;  // globals, parameters, then the scratch handle at Start
    // The default script needs only two handles, the globals and the parameters, so failing the
    // third never happens.
    const RunResult scratch = RunFilter(third);
    EXPECT_EQ(scratch.result, 0);  // the default script asks for no scratch handle
    UseScript(third, DefaultScript(fake::kRows | fake::kUseHandle));
    // The globals and parameters already exist on this host, so the first new handle of this run
    // is the scratch handle at Start.
    third.options.failHandleNew.nth = 1;
    const RunResult failed = RunFilter(third);
    EXPECT_EQ(failed.result, -108);
    EXPECT_EQ(failed.failedSelector, kSelectorStart);
    EXPECT_EQ(third.recording.handleNewFailures, 1);
}

TEST_F(HostTest, AbortAndFinishAfterError) {
    for (bool finish : {true, false}) {
        Host h;
        std::string error;
        ASSERT_TRUE(OpenPlugin(h, QF_FAKE_PLUGIN, &error)) << error;
        h.document = Gradient(3, 6, 3, 8);
        // With 6 rows, the second abort poll answers yes, so Continue returns -128;
        // finishAfterError decides whether Finish still follows.
        h.options.abortAtPoll = 2;
        h.options.finishAfterError = finish;
        UseScript(h, DefaultScript(fake::kRows | fake::kPollAbort));
        const RunResult run = RunFilter(h);
        EXPECT_EQ(run.result, -128);
        EXPECT_EQ(run.failedSelector, kSelectorContinue);
        EXPECT_EQ(h.recording.abortPolls, 2);
        EXPECT_EQ(Selectors(h.recording).back(), finish ? kSelectorFinish : kSelectorContinue);
    }
}

TEST_F(HostTest, MissingAdvanceStateAndContinueCap) {
    host.document = Gradient(3, 4, 3, 8);
    // Without advanceState, Start fails with 1, yet Finish is still called after it.
    host.options.offerAdvanceState = false;
    RunResult run = RunFilter(host);
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.failedSelector, kSelectorStart);
    EXPECT_EQ(Selectors(host.recording), (std::vector<int16_t>{2, 3, 5}));

    host.options.offerAdvanceState = true;
    // With four rows, the host stops after two Continue calls, reports the cap reached and records
    // a violation.
    host.options.continueCap = 2;
    run = RunFilter(host);
    EXPECT_TRUE(run.capReached);
    EXPECT_EQ(run.continueCalls, 2);
    EXPECT_FALSE(host.recording.violations.empty());
}

TEST_F(HostTest, SelectorOutOfRangeOnAFreshInstance) {
    host.document = Gradient(3, 2, 3, 8);
    // Selector 9 still gets globals and the default script, which is why the magic reads back,
    // before the call is refused with -30100.
    EXPECT_EQ(CallSelector(host, 9), -30100);
    EXPECT_EQ(ReadScript(host).magic, fake::kMagic);
    EXPECT_EQ(CallAbout(host), 0);
}

TEST_F(HostTest, DescriptorsAreReadRecordedAndReplayed) {
    host.document = Gradient(3, 2, 3, 8);
    host.inputDescriptor = Descriptor{IntegerItem(FourCC("Int1"), 41), BooleanItem(FourCC("Boo1"), true),
                                      EnumeratedItem(FourCC("Enm1"), FourCC("Ety1"), FourCC("EV07"))};
    UseScript(host, DefaultScript(fake::kRows | fake::kReadDescriptor | fake::kWriteDescriptor));
    ASSERT_EQ(RunFilter(host).result, 0);
    Script s = ReadScript(host);
    // All three keys are read; afterwards the host has marked each entry of the plug-in's key list
    // 'null'.
    EXPECT_EQ(s.keysRead, 3);
    EXPECT_EQ(s.descriptorInteger, 41);
    EXPECT_EQ(s.descriptorBoolean, 1);
    EXPECT_EQ(s.descriptorEnum, FourCC("EV07"));
    for (uint32_t k : s.keysAfterRead) EXPECT_EQ(k, FourCC("null"));
    ASSERT_EQ(host.recording.keyLists.size(), 1u);
    EXPECT_EQ(host.recording.keyLists[0], (std::vector<uint32_t>{FourCC("Int1"), FourCC("Boo1"), FourCC("Enm1")}));
    EXPECT_EQ(host.recording.readersOpened, host.recording.readersClosed);
    EXPECT_EQ(host.recording.recordInfo, 0);
    ASSERT_TRUE(host.recordedDescriptor.has_value());
    const Descriptor& recorded = *host.recordedDescriptor;
    ASSERT_NE(FindItem(recorded, FourCC("Int1")), nullptr);
    // The written descriptor is the read one changed by the plug-in: 41 + 1, true negated to 0,
    // and EV07 kept.
    EXPECT_EQ(FindItem(recorded, FourCC("Int1"))->integer, 42);
    EXPECT_EQ(FindItem(recorded, FourCC("Boo1"))->integer, 0);
    EXPECT_EQ(FindItem(recorded, FourCC("Enm1"))->enumValue, FourCC("EV07"));
    EXPECT_EQ(StrayHandleCount(host), 0);

    // Replaying the recorded descriptor gives the plug-in 42 and false on the next run.
    host.inputDescriptor = host.recordedDescriptor;
    ASSERT_EQ(RunFilter(host).result, 0);
    s = ReadScript(host);
    EXPECT_EQ(s.descriptorInteger, 42);
    EXPECT_EQ(s.descriptorBoolean, 0);

    // A mistyped item is refused and the refusal recorded.
    host.inputDescriptor = Descriptor{EnumeratedItem(FourCC("Int1"), 0, FourCC("ABCD"))};
    ASSERT_EQ(RunFilter(host).result, 0);
    ASSERT_EQ(host.recording.descriptorReads.size(), 1u);
    EXPECT_NE(host.recording.descriptorReads[0].result, 0);
    // A real is rounded for an integer read; one that does not round into 32 bits is refused, not wrapped.
    struct RealCase {
        double number;
        bool read;
        int32_t value;
    };
    // Reals round to the nearest integer: 2.6 gives 3, and -2147483648.4 and 2147483647.4 round
    // into range. 2147483647.5 rounds to 2^31 and is refused, as are ±3e9.
    const RealCase reals[] = {{2.6, true, 3}, {-2147483648.4, true, INT32_MIN}, {2147483647.4, true, INT32_MAX},
                              {3e9, false, 0}, {-3e9, false, 0}, {2147483647.5, false, 0}};
    UseScript(host, DefaultScript(fake::kRows | fake::kReadDescriptor));
    for (const RealCase& c : reals) {
        SCOPED_TRACE(c.number);
        DescriptorItem real;
        real.key = FourCC("Int1");
        real.type = FourCC("doub");
        real.number = c.number;
        host.inputDescriptor = Descriptor{real};
        ASSERT_EQ(RunFilter(host).result, 0);
        ASSERT_EQ(host.recording.descriptorReads.size(), 1u);
        // Each run records exactly one descriptor read, the integer read of Int1, and it succeeds
        // only for the values that fit.
        EXPECT_EQ(host.recording.descriptorReads[0].result == 0, c.read);
        if (c.read) {
            EXPECT_EQ(ReadScript(host).descriptorInteger, c.value);
        }
    }
}

TEST_F(HostTest, DisplayPixelsAreCaptured) {
    host.document = Gradient(3, 2, 3, 8);
    UseScript(host, DefaultScript(fake::kRows | fake::kDisplay));
    ASSERT_EQ(RunFilter(host).result, 0);
    ASSERT_EQ(host.recording.displayCalls.size(), 1u);
    EXPECT_EQ(host.recording.displayCalls[0].result, 0);
    // The display grows to cover what was drawn: column 7 plus 2 gives width 9, row 5 plus 2 gives
    // height 7.
    ASSERT_EQ(host.display.width, 9);
    ASSERT_EQ(host.display.height, 7);
    auto at = [&](int32_t x, int32_t y, int32_t c) { return host.display.rgb[(size_t(y) * 9 + size_t(x)) * 3 + size_t(c)]; };
    // Pixel (7, 5) is the map's first pixel, whose red is 10; (8, 5) is its second, with blue 60;
    // (8, 6) is its fourth, with green 110. Pixel (0, 0) was never drawn.
    EXPECT_EQ(at(7, 5, 0), 10);
    EXPECT_EQ(at(8, 5, 2), 60);
    EXPECT_EQ(at(8, 6, 1), 110);
    EXPECT_EQ(host.display.written[0], 0);
}

// ---- command-line support

TEST(HostCommandLine, AeteTypesTheKeys) {
    const std::vector<uint8_t> bytes = BuildAete();
    Aete aete;
    ASSERT_TRUE(ParseAete(bytes.data(), bytes.size(), &aete));
    EXPECT_EQ(aete.eventName, "Fake");
    ASSERT_EQ(aete.parameters.size(), 3u);
    EXPECT_EQ(aete.parameters[2].type, FourCC("Ety1"));
    // Every proper prefix of the terminology, including the empty one, must be refused.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Aete partial;
        ASSERT_FALSE(ParseAete(bytes.data(), cut, &partial)) << cut;
    }

    // Both keys are integers to the terminology; the plug-in records Boo1 as true/false.
    aete.recordedBooleans = {FourCC("Boo1")};
    struct Case {
        const char* text;
        const Aete* aete;
        uint32_t type;  // of the item read; 0: refused
    };
    // EV02 is refused because the Ety1 enumeration lists only EV01 and EV07; 99999999999 does not
    // fit 32 bits.
    const Case cases[] = {
        {"Int1=12", &aete, FourCC("long")},   {"Int1=-3", &aete, FourCC("long")},  {"Boo1=true", &aete, FourCC("bool")},
        {"Boo1=0", &aete, FourCC("long")},    {"Enm1=EV07", &aete, FourCC("enum")}, {"Enm1=EV02", &aete, 0},
        {"Enm1=3", &aete, 0},                 {"Int1=EV07", &aete, 0},              {"Xxxx=1", &aete, 0},
        {"Int1", &aete, 0},                   {"Int1=99999999999", &aete, 0},
        // An integer key takes neither a real nor true/false; only the key recorded as true/false takes those.
        {"Int1=2.5", &aete, 0},               {"Int1=-1e3", &aete, 0},              {"Int1=.5", &aete, 0},
        {"Int1=2.0", &aete, 0},               {"Int1=true", &aete, 0},              {"Int1=false", &aete, 0},
        {"Boo1=0.5", &aete, 0},
        // Untyped, a real is rounded to the nearest integer when read, so it must land within 32 bits.
        {"0003=2.5", nullptr, FourCC("doub")}, {"0003=-1e3", nullptr, FourCC("doub")}, {"0003=true", nullptr, FourCC("bool")},
        {"0003=2147483647.4", nullptr, FourCC("doub")}, {"0003=2147483647.5", nullptr, 0},
        {"0003=3000000000.0", nullptr, 0},   {"0003=-2147483648.5", nullptr, 0},   {"0003=1e999", nullptr, 0},
        {"0003=4294967296", nullptr, 0},
        // Only the whole value counts: no white space, signs alone, hexadecimal or dangling exponents.
        {"Int1= 5", &aete, 0},                {"Int1=5 ", &aete, 0},                {"Int1=+", &aete, 0},
        {"Int1=0x10", &aete, 0},              {"Int1=1.5e", &aete, 0},              {"Int1=.", &aete, 0},
        {"Int1=", &aete, 0},                  {"In\x01" "1=5", &aete, 0},           {"Enm1=EV0\x07", &aete, 0},
        {"0003=1 ", nullptr, 0},              {"0003=\x1b[2J", nullptr, 0},
    };
    for (const Case& c : cases) {
        DescriptorItem item;
        std::string error;
        // Parsing succeeds exactly when a type is expected. A refusal's message must carry no
        // escape, carriage return or line feed taken from the input text.
        EXPECT_EQ(ParseKeyValue(c.text, c.aete, &item, &error), c.type != 0) << c.text << " " << error;
        if (c.type != 0) {
            EXPECT_EQ(item.type, c.type) << c.text;
        } else {
            EXPECT_EQ(error.find_first_of("\x1b\n\r"), std::string::npos) << error;
        }
    }
    // A value that does not suit an integer key is refused in words that name the key's type.
    for (const char* text : {"Int1=2.5", "Int1=true", "Boo1=0.5"}) {
        DescriptorItem item;
        std::string error;
        EXPECT_FALSE(ParseKeyValue(text, &aete, &item, &error));
        EXPECT_NE(error.find(" takes an integer, not "), std::string::npos) << error;
    }
    DescriptorItem item;
    std::string error;
    // An enumerated key takes its enum type and flags from the terminology's parameter entry,
    // 0xA000 for Enm1; untyped, GLUE has no enum type.
    ASSERT_TRUE(ParseKeyValue("Enm1=EV07", &aete, &item, &error));
    EXPECT_EQ(item.enumType, FourCC("Ety1"));
    EXPECT_EQ(item.flags, 0xA000);
    ASSERT_TRUE(ParseKeyValue("GLUE=GL05", nullptr, &item, &error));
    EXPECT_EQ(item.enumType, 0u);
    EXPECT_EQ(item.enumValue, FourCC("GL05"));
}

TEST(HostCommandLine, ImageFilesRoundTrip) {
    // PNG's 0..65535 maps onto the host's 0..32768, and every host value survives the trip to PNG
    // and back.
    EXPECT_EQ(PngToHost16(0), 0);
    EXPECT_EQ(PngToHost16(65535), 32768);
    EXPECT_EQ(PngToHost16(32768), 16384);
    EXPECT_EQ(HostToPng16(32768), 65535);
    EXPECT_EQ(HostToPng16(16384), 32768);
    for (uint32_t v = 0; v <= 32768; ++v) ASSERT_EQ(PngToHost16(HostToPng16(uint16_t(v))), v);

    struct Case {
        const char* name;
        int32_t planes, depth;
        bool alpha;
    };
    // 8- and 16-bit documents go through PNG, and 32-bit floats through PFM.
    const Case cases[] = {{"g8.png", 1, 8, false}, {"rgba8.png", 3, 8, true}, {"rgb16.png", 3, 16, false},
                          {"ga16.png", 1, 16, true}, {"rgb.pfm", 3, 32, false}, {"g.pfm", 1, 32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document doc = Gradient(7, 5, c.planes, c.depth, c.alpha);
        const std::string path = TempPath(c.name);
        std::string error;
        ASSERT_TRUE(WriteImageFile(path, doc, &error)) << error;
        Document back;
        ASSERT_TRUE(ReadImageFile(path, &back, &error)) << error;
        EXPECT_EQ(back.width, 7);
        EXPECT_EQ(back.colorPlanes, c.planes);
        EXPECT_EQ(back.hasAlpha, c.alpha);
        EXPECT_EQ(back.depth, c.depth);
        EXPECT_EQ(back.pixels, doc.pixels);
        std::remove(path.c_str());
    }
    Document none;
    std::string error;
    EXPECT_FALSE(ReadImageFile(TempPath("missing.png"), &none, &error));
}

TEST(HostCommandLine, AppliesThePluginAndWritesTheDescriptor) {
    const std::string in = TempPath("cli_in.png"), out = TempPath("cli_out.png"), desc = TempPath("cli.txt");
    const Document doc = Gradient(4, 3, 3, 8);
    std::string error;
    ASSERT_TRUE(WriteImageFile(in, doc, &error)) << error;
    std::vector<std::string> args = {"qfhost", "apply", QF_FAKE_PLUGIN, in, out, "Int1=5", "--out-descriptor", desc};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // The default script inverts the image, so sample (1, 2) of plane 0 comes back as 255 minus
    // the source.
    EXPECT_EQ(QfhostMain(int(argv.size()), argv.data()), 0);
    Document result;
    ASSERT_TRUE(ReadImageFile(out, &result, &error)) << error;
    EXPECT_EQ(GetSample(result, 1, 2, 0), 255 - GetSample(doc, 1, 2, 0));
    // The default script reads and writes no descriptor: an empty file.
    Descriptor written;
    ASSERT_TRUE(ReadDescriptorFile(desc, nullptr, &written, &error)) << error;
    EXPECT_TRUE(written.empty());

    args = {"qfhost", "apply", QF_FAKE_PLUGIN, in};
    argv.clear();
    for (std::string& a : args) argv.push_back(a.data());
    // Without an output path, the command is refused with exit code 2.
    EXPECT_EQ(QfhostMain(int(argv.size()), argv.data()), 2);

    const Descriptor d = {IntegerItem(FourCC("Int1"), -4), BooleanItem(FourCC("Boo1"), true),
                          EnumeratedItem(FourCC("Enm1"), 0, FourCC("EV07"))};
    ASSERT_TRUE(WriteDescriptorFile(desc, d, &error));
    Descriptor back;
    ASSERT_TRUE(ReadDescriptorFile(desc, nullptr, &back, &error)) << error;
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].integer, -4);
    // The boolean is read back typed 'bool', so the file keeps the difference between it and an
    // integer.
    EXPECT_EQ(back[1].type, FourCC("bool"));
    EXPECT_EQ(back[2].enumValue, FourCC("EV07"));
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(desc.c_str());
}

}  // namespace
}  // namespace qf::host
