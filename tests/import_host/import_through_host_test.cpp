// The import of the host's input with repeated edges, fed by the test host's own delivery: an in-process
// probe plug-in asks for tiles grown by an apron at every edge and corner of the document, imports each
// through the image store, and checks every imported pixel against the host's document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "ground/records.h"
#include "ground/rects.h"
#include "host/host.h"
#include "image/image_buffer.h"
#include "image/import.h"

namespace qf {
namespace {

// A grown tile is 16 + 2 * 9 = 34 pixels square and reaches 9 pixels beyond any document edge it
// touches.
constexpr int32_t kTile = 16;
constexpr int32_t kApron = 9;

// Shared with ProbeMain and CheckTile, which run inside the host's call and have no other way to
// report. The test resets them before each run.
host::Host* gHost = nullptr;
int32_t gTilesChecked = 0;
int32_t gMismatches = 0;
std::string gFirstMismatch;

// Reads level 0 with rowLength as the row stride in pixels. RGBA8 channels are bytes, RGBA16
// two-byte words and any other kind four-byte floats. Each value is copied with memcpy, so rows at
// any alignment can be read.
double ImportedValue(const ImageBuffer* b, int32_t x, int32_t y, int32_t c) {
    const uint8_t* p = static_cast<const uint8_t*>(b->levelPixels[0]) + (int64_t(b->rowLength[0]) * y + x) * b->bytesPerPixel;
    if (b->kind == kPixelRGBA8) return p[c];
    if (b->kind == kPixelRGBA16) {
        uint16_t v;
        std::memcpy(&v, p + 2 * c, 2);
        return v;
    }
    float f;
    std::memcpy(&f, p + 4 * c, 4);
    return f;
}

// Expects each imported pixel to equal the document sample at its position clamped to the edges;
// with grown.left of -9, x = 0 expects column 0. Gray documents repeat plane 0 in all three colour
// channels, and without alpha the expected fourth channel is the depth's full value.
void CheckTile(FilterGlobals* g, const Rect16& grown) {
    const host::Document& doc = gHost->document;
    ImageBuffer b{};
    InitImageBuffer(&b, g->host->bufferProcs, nullptr);
    if (!CreatePlainImage(&b, RectWidth(grown), RectHeight(grown), HostPixelFormat(g->host), 0) ||
        !ImportHostRect(g->host, &b, &grown)) {
        ++gMismatches;
        gFirstMismatch = "tile not imported";
        FreeImageBuffer(&b);
        return;
    }
    const double full = host::SampleMaximum(doc.depth);
    for (int32_t y = 0; y < b.levelHeight[0]; ++y) {
        for (int32_t x = 0; x < b.rowLength[0]; ++x) {
            const int32_t dx = std::clamp(grown.left + x, 0, doc.width - 1);
            const int32_t dy = std::clamp(grown.top + y, 0, doc.height - 1);
            for (int32_t c = 0; c < 4; ++c) {
                const double want = c < 3 ? host::GetSample(doc, dx, dy, doc.colorPlanes == 3 ? c : 0)
                                          : (doc.hasAlpha ? host::GetSample(doc, dx, dy, doc.colorPlanes) : full);
                const double got = ImportedValue(&b, x, y, c);
                // Compared as floats, so a 32-bit sample matches its double counterpart. Every
                // mismatch is counted, but only the first one's text is kept.
                if (float(want) != float(got)) {
                    if (gMismatches++ == 0)
                        gFirstMismatch = "tile (" + std::to_string(grown.left) + ", " + std::to_string(grown.top) +
                                         ") pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") channel " +
                                         std::to_string(c) + ": " + std::to_string(got) + " for " + std::to_string(want);
                }
            }
        }
    }
    ++gTilesChecked;
    FreeImageBuffer(&b);
}

// The probe: at Start, one input request per tile (grown by the apron, clipped to the filter area), served
// by advance-state; then empty rectangles end the run.
void ProbeMain(int16_t selector, void* record, intptr_t*, int16_t* result) {
    *result = 0;
    // Only Start does work; other selectors leave result 0 and return.
    if (selector != kSelectorStart) return;
    HostFilterRecord* h = static_cast<HostFilterRecord*>(record);
    FilterGlobals g{};
    g.host = h;
    g.result = result;
    const int32_t width = RectWidth(h->filterRect), height = RectHeight(h->filterRect);
    // Start, middle and end on each axis give nine tiles: four corners, four edges and the centre.
    // With width 45 the lefts are 0, 14 and 29; with height 38 the tops are 0, 11 and 22.
    for (int32_t top : {0, (height - kTile) / 2, height - kTile}) {
        for (int32_t left : {0, (width - kTile) / 2, width - kTile}) {
            Rect16 grown;
            RectSet(&grown, left - kApron, top - kApron, left + kTile + kApron, top + kTile + kApron);
            Rect16 request = grown;
            Rect16 area{0, 0, int16_t(height), int16_t(width)};
            // Only the request is clipped, so the host is never asked for pixels outside the
            // filter area. Grown keeps the full apron for the import.
            RectClip(&request, &area);
            RequestInputRect(&g, &request);
            const OSErr e = h->advanceState();
            if (e != 0) {
                *result = e;
                return;
            }
            // Shifted by the filter rectangle's corner after the request is served, because the
            // import and the clamp work in document coordinates.
            RectOffset(&grown, h->filterRect.left, h->filterRect.top);
            CheckTile(&g, grown);
        }
    }
    ClearImageRects(&g);
}

// Each sample is (7x + 13y + 29p) mod 251 + 1, in 1..251. It is scaled by 130 at 16 bits and
// divided by 180 for floats; x = 1, y = 2, p = 0 gives 34.
host::Document PatternDocument(int32_t planes, int32_t depth, bool alpha) {
    host::Document doc = host::MakeDocument(45, 38, planes, depth, alpha);
    const int32_t all = host::DocumentPlanes(doc);
    for (int32_t y = 0; y < doc.height; ++y)
        for (int32_t x = 0; x < doc.width; ++x)
            for (int32_t p = 0; p < all; ++p) {
                const int32_t v = (x * 7 + y * 13 + p * 29) % 251 + 1;
                host::SetSample(doc, x, y, p, depth == 8 ? v : depth == 16 ? v * 130 : v / 180.0);
            }
    return doc;
}

// Covers all twelve combinations of depth, plane count and alpha, each with a fresh host.
TEST(ImportThroughHost, EveryDepthColourAndEdge) {
    for (int32_t depth : {8, 16, 32}) {
        for (int32_t planes : {3, 1}) {
            for (bool alpha : {false, true}) {
                SCOPED_TRACE(testing::Message() << "depth " << depth << " planes " << planes << " alpha " << alpha);
                host::Host h;
                host::UseEntryPoint(h, ProbeMain);
                h.document = PatternDocument(planes, depth, alpha);
                h.options.rowPadding = 3;  // rows that do not start on a sample boundary of their width
                gHost = &h;
                gTilesChecked = gMismatches = 0;
                gFirstMismatch.clear();
                const host::RunResult run = host::RunFilter(h);
                EXPECT_EQ(run.result, 0);
                // Nine tiles per run, one for each offset pair in ProbeMain.
                EXPECT_EQ(gTilesChecked, 9);
                EXPECT_EQ(gMismatches, 0) << gFirstMismatch;
                EXPECT_TRUE(h.recording.violations.empty()) << h.recording.violations.front();
                // Every buffer taken from the host was freed again.
                EXPECT_EQ(host::LiveBufferCount(h), 0);
                EXPECT_GE(h.recording.bufferAllocations, 9);  // every tile image came from the host's buffers
            }
        }
    }
}

}  // namespace
}  // namespace qf
