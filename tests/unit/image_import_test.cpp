// The host's delivered input imported into an RGBA image buffer with repeated edges, through hand-filled host
// records for every depth, colour and grey, with and without transparency, at every image edge and corner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ground/rects.h"
#include "image/accessors.h"
#include "image/import.h"
#include "image/pixel_address.h"
#include "image_test_support.h"
#include "shell_test_support.h"

namespace qf {
namespace {

using test::OwnedImage;

// An interleaved document whose every sample differs from its neighbours'.
struct Document {
    int32_t width, height, planes, depth;
    bool alpha;
    double Sample(int32_t x, int32_t y, int32_t plane) const {
        const int32_t v = (x * 7 + y * 13 + plane * 29) % 251 + 1;
        if (depth == 8) return v;
        if (depth == 16) return v * 130 + plane;  // up to 32768
        return v / 200.0 + plane * 0.125;       // floats, some above 1
    }
    int32_t Step() const { return planes + (alpha ? 1 : 0); }
    int32_t SampleBytes() const { return depth / 8; }
    int16_t Mode() const {
        if (depth == 8) return planes == 3 ? kModeRGB : kModeGrayScale;
        if (depth == 16) return planes == 3 ? kModeRGB48 : kModeGray16;
        return planes == 3 ? kModeRGB96 : kModeGray32;
    }
};

// What a host delivers for an input request: the rectangle clipped to the image, rows padded.
struct Delivery {
    std::vector<uint8_t> bytes;
};

void Deliver(const Document& doc, const Rect16& request, int32_t padding, test::ShellFixture* f, Delivery* d) {
    HostFilterRecord& h = f->host;
    Rect16 image{0, 0, int16_t(doc.height), int16_t(doc.width)};
    Rect16 in = request;
    RectClip(&in, &image);
    h.inRect = in;
    h.imageMode = doc.Mode();
    h.depth = doc.depth;
    h.planes = int16_t(doc.Step());
    h.inLoPlane = 0;
    h.inHiPlane = int16_t(doc.Step() - 1);
    h.filterCase = doc.alpha ? 4 : 1;
    h.inLayerPlanes = int16_t(doc.alpha ? doc.planes : 0);
    const int32_t pixelBytes = doc.Step() * doc.SampleBytes();
    h.inRowBytes = RectWidth(in) * pixelBytes + padding;
    d->bytes.assign(size_t(h.inRowBytes) * RectHeight(in), 0xEE);
    for (int32_t y = 0; y < RectHeight(in); ++y) {
        for (int32_t x = 0; x < RectWidth(in); ++x) {
            uint8_t* p = d->bytes.data() + size_t(y) * h.inRowBytes + size_t(x) * pixelBytes;
            for (int32_t s = 0; s < doc.Step(); ++s) {
                const double v = doc.Sample(in.left + x, in.top + y, s);
                if (doc.depth == 8) {
                    p[s] = uint8_t(v);
                } else if (doc.depth == 16) {
                    const uint16_t w = uint16_t(v);
                    std::memcpy(p + 2 * s, &w, 2);
                } else {
                    const float w = float(v);
                    std::memcpy(p + 4 * s, &w, 4);
                }
            }
        }
    }
    h.inData = d->bytes.data();
}

// The expected pixel at (x, y) of an import of rect: the nearest image pixel, red, green, blue, alpha.
void Expected(const Document& doc, const Rect16& rect, int32_t x, int32_t y, double out[4]) {
    const int32_t dx = std::clamp(rect.left + x, 0, doc.width - 1);
    const int32_t dy = std::clamp(rect.top + y, 0, doc.height - 1);
    for (int c = 0; c < 3; ++c) out[c] = doc.Sample(dx, dy, doc.planes == 3 ? c : 0);
    out[3] = doc.alpha ? doc.Sample(dx, dy, doc.planes) : (doc.depth == 8 ? 255 : (doc.depth == 16 ? 32768 : 1.0));
}

void Imported(const ImageBuffer* b, int32_t x, int32_t y, double out[4]) {
    const uint8_t* p = PixelBytes(b, 0, x, y);
    for (int c = 0; c < 4; ++c) {
        if (b->kind == kPixelRGBA8) {
            out[c] = p[c];
        } else if (b->kind == kPixelRGBA16) {
            uint16_t w;
            std::memcpy(&w, p + 2 * c, 2);
            out[c] = w;
        } else {
            float w;
            std::memcpy(&w, p + 4 * c, 4);
            out[c] = w;
        }
    }
}

int32_t CountMismatches(const Document& doc, const Rect16& rect, const ImageBuffer* b) {
    int32_t bad = 0;
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x) {
            double want[4], got[4];
            Expected(doc, rect, x, y, want);
            Imported(b, x, y, got);
            for (int c = 0; c < 4; ++c) bad += float(want[c]) != float(got[c]);
        }
    return bad;
}

TEST(HostImport, EveryDepthColourAndEdgeRepeatsTheNearestPixel) {
    const int32_t width = 40, height = 30, tile = 10, apron = 6;
    // Tile corners: the four corners, the middle of each edge and the centre.
    const int32_t lefts[] = {0, 15, 30};
    const int32_t tops[] = {0, 10, 20};
    for (int32_t depth : {8, 16, 32}) {
        for (int32_t planes : {3, 1}) {
            for (bool alpha : {false, true}) {
                const Document doc{width, height, planes, depth, alpha};
                for (int32_t left : lefts) {
                    for (int32_t top : tops) {
                        SCOPED_TRACE(testing::Message() << "depth " << depth << " planes " << planes << " alpha "
                                                        << alpha << " tile at " << left << ", " << top);
                        test::ShellFixture f;
                        Rect16 rect;
                        RectSet(&rect, left - apron, top - apron, left + tile + apron, top + tile + apron);
                        Delivery d;
                        Deliver(doc, rect, 3, &f, &d);
                        OwnedImage img;
                        ASSERT_TRUE(img.Create(RectWidth(rect), RectHeight(rect), HostPixelFormat(&f.host)));
                        EXPECT_EQ(img->kind, depth == 8 ? kPixelRGBA8 : (depth == 16 ? kPixelRGBA16 : kPixelRGBAFloat));
                        ASSERT_TRUE(ImportHostRect(&f.host, img.get(), &rect));
                        EXPECT_EQ(CountMismatches(doc, rect, img.get()), 0);
                    }
                }
            }
        }
    }
}

TEST(HostImport, ATiledImageTakesTheInputAcrossItsTileEdges) {
    // Rows and the repeated edges cross the tile columns at 512 and 1024.
    for (int32_t depth : {8, 16, 32}) {
        SCOPED_TRACE(depth);
        const Document doc{1100, 5, 3, depth, true};
        test::ShellFixture f;
        Rect16 rect;
        RectSet(&rect, -6, -3, 1106, 7);
        Delivery d;
        Deliver(doc, rect, 0, &f, &d);
        OwnedImage img(nullptr, test::Store::Tiled);
        ASSERT_TRUE(img.Create(RectWidth(rect), RectHeight(rect), HostPixelFormat(&f.host)));
        ASSERT_TRUE(ImportHostRect(&f.host, img.get(), &rect));
        EXPECT_EQ(CountMismatches(doc, rect, img.get()), 0);
    }
}

TEST(HostImport, AnEightBitPixelIsRedGreenBlueAlphaInMemory) {
    test::ShellFixture f;
    const Document doc{4, 4, 3, 8, false};
    Rect16 rect{0, 0, 4, 4};
    Delivery d;
    Deliver(doc, rect, 0, &f, &d);
    OwnedImage img(4, 4, kPixelRGBA8);
    ASSERT_TRUE(ImportHostRect(&f.host, img.get(), &rect));
    const uint32_t word = ReadPixelWord(1, 2, img.get(), 0);
    EXPECT_EQ(word >> 24, 0xFFu);
    EXPECT_EQ(word & 0xFFu, uint32_t(doc.Sample(1, 2, 0)));
}

TEST(HostImport, ReadsOnlyTheDeliveredRowsAndColumns) {
    // The host delivered more than rect: the clip removes top rows and left columns, and the import starts at
    // the matching host row and column.
    test::ShellFixture f;
    const Document doc{20, 20, 3, 16, false};
    Rect16 whole{0, 0, 20, 20};
    Delivery d;
    Deliver(doc, whole, 0, &f, &d);
    Rect16 rect{5, 4, 15, 12};  // top 5, left 4, bottom 15, right 12
    OwnedImage img(8, 10, kPixelRGBA16);
    ASSERT_TRUE(ImportHostRect(&f.host, img.get(), &rect));
    EXPECT_EQ(CountMismatches(doc, rect, img.get()), 0);
    // Without the edge repetition: the delivered pixels, and nothing around them.
    Rect16 around{3, 2, 17, 14};
    OwnedImage apron(12, 14, kPixelRGBA16);
    std::memset(apron->pixels, 0, size_t(apron->totalBytes));
    Deliver(doc, rect, 0, &f, &d);
    ASSERT_TRUE(ImportHostPixels(&f.host, apron.get(), &around));
    int32_t wrong = 0;
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 12; ++x) {
            double want[4], got[4];
            Expected(doc, around, x, y, want);
            Imported(apron.get(), x, y, got);
            const bool inside = x >= 2 && x < 10 && y >= 2 && y < 12;
            for (int c = 0; c < 4; ++c) wrong += inside ? float(want[c]) != float(got[c]) : got[c] != 0;
        }
    EXPECT_EQ(wrong, 0);

    // Row bytes too short for the rectangle's width: only the whole pixels a row holds are read, in a block
    // of exactly the delivered size; the rest repeats the last of them.
    const Document grey{6, 3, 1, 8, false};
    Rect16 small{0, 0, 3, 6};
    Deliver(grey, small, 0, &f, &d);
    f.host.inRowBytes = 4;
    d.bytes.assign(size_t(4) * 3, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) d.bytes[size_t(y) * 4 + x] = uint8_t(grey.Sample(x, y, 0));
    f.host.inData = d.bytes.data();
    OwnedImage narrow(6, 3, kPixelRGBA8);
    ASSERT_TRUE(ImportHostRect(&f.host, narrow.get(), &small));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            const uint32_t word = ReadPixelWord(x, y, narrow.get(), 0);
            EXPECT_EQ(word & 0xFFu, uint32_t(grey.Sample(std::min(x, 3), y, 0))) << x << ", " << y;
        }
    }
}

TEST(HostImport, RefusesWhatItCannotHoldOrMatch) {
    test::ShellFixture f;
    const Document doc{10, 10, 3, 16, false};
    Rect16 rect{0, 0, 10, 10};
    Delivery d;
    Deliver(doc, rect, 0, &f, &d);
    // Sixteen-bit data is never packed into a smaller kind.
    OwnedImage packed(10, 10, kPixelRGBA8);
    std::memset(packed->pixels, 0, size_t(packed->totalBytes));
    EXPECT_FALSE(ImportHostRect(&f.host, packed.get(), &rect));
    EXPECT_EQ(ReadPixelWord(9, 9, packed.get(), 0), 0u);
    // A bordered buffer of the right kind holds 4-byte pixels, too small for 8-byte ones.
    OwnedImage bordered;
    ASSERT_TRUE(CreateImageBuffer(bordered.get(), 10, 10, kPixelRGBA16, 0, true));
    std::memset(bordered->pixels, 0, size_t(bordered->totalBytes));
    EXPECT_FALSE(ImportHostRect(&f.host, bordered.get(), &rect));
    ImportHostRow(bordered.get(), 0, 1, &f.host, 0, 0);
    EXPECT_EQ(ReadPixelWord(0, 0, bordered.get(), 0), 0u);
    // Nothing delivered inside rect.
    OwnedImage wide(10, 10, kPixelRGBA16);
    Rect16 away{50, 50, 60, 60};
    EXPECT_FALSE(ImportHostRect(&f.host, wide.get(), &away));
    // A buffer smaller than rect takes only what fits.
    OwnedImage tiny(3, 2, kPixelRGBA16);
    EXPECT_TRUE(ImportHostRect(&f.host, tiny.get(), &rect));
    EXPECT_EQ(CountMismatches(doc, rect, tiny.get()), 0);
    // No input at all.
    f.host.inData = nullptr;
    EXPECT_FALSE(ImportHostRect(&f.host, wide.get(), &rect));
}

TEST(HostImport, AnImageLoadedTileByTileGivesTheHostsRowsBackBitForBit) {
    // Loaded as a run loads its whole input (a delivery per tile of the store, each copied whole or in slices of
    // rows, the last slice past the delivered rows), read back in the host's layout: the delivered bytes of every
    // row, across the tile edge at column 512, past which lie 18 pixels or one.
    for (int32_t depth : {8, 16, 32}) {
        for (int32_t planes : {3, 1}) {
            for (bool alpha : {false, true}) {
                for (int16_t width : {530, 513}) {
                    for (int32_t slice : {0, 2, 64}) {
                        SCOPED_TRACE(testing::Message() << "depth " << depth << " planes " << planes << " alpha "
                                                        << alpha << " width " << width << " slice " << slice);
                        const Document doc{width, 67, planes, depth, alpha};
                        test::ShellFixture f;
                        Delivery d;
                        Deliver(doc, Rect16{0, 0, int16_t(doc.height), width}, 0, &f, &d);
                        const std::vector<uint8_t> whole = d.bytes;
                        const int32_t rowBytes = f.host.inRowBytes;
                        OwnedImage img(nullptr, test::Store::Tiled);
                        ASSERT_TRUE(img.Create(doc.width, doc.height, HostPixelFormat(&f.host)));
                        for (int32_t tile = img->firstTile[0]; tile <= img->lastTile[0]; ++tile) {
                            Rect16 rect;
                            TileRect(img.get(), tile, &rect);
                            Deliver(doc, rect, 5, &f, &d);
                            if (slice == 0) CopyHostTileToImage(img.get(), &f.host, tile);
                            for (int32_t first = 0; slice > 0 && first < kTileSize; first += slice)
                                CopyHostTileRowsToImage(img.get(), &f.host, tile, first, slice);
                        }
                        ASSERT_TRUE(HoldsHostPixels(img.get(), &f.host));
                        const HostPixelLayout layout = HostPixelLayoutOf(&f.host);
                        for (int32_t y = 0; y < doc.height; ++y) {
                            std::vector<uint8_t> row(size_t(rowBytes) + 1, 0xEE);
                            ReadHostRowFromImage(img.get(), y, doc.width, layout, row.data());
                            const auto delivered = whole.begin() + ptrdiff_t(y) * rowBytes;
                            EXPECT_TRUE(std::equal(row.begin(), row.end() - 1, delivered)) << y;
                            EXPECT_EQ(row.back(), 0xEE);  // nothing past the row
                        }
                    }
                }
            }
        }
    }
}

TEST(HostImport, OnlyAnImageOfTheHostsKindWithoutOtherPlanesHoldsItsPixels) {
    struct Case {
        const char* name;
        int32_t planes, depth;
        bool alpha;
        int16_t layerPlane;  // -1: the document's
        int32_t imageKind;   // 0: the host's
        bool held;
    };
    const Case cases[] = {
        {"rgb, transparency after the colour", 3, 8, true, -1, 0, true},
        {"grey with transparency", 1, 16, true, -1, 0, true},
        {"transparency in a colour plane: the fourth plane is not held", 3, 8, true, 0, 0, false},
        {"a grey plane beside a plane of no use", 1, 8, true, 0, 0, false},
        {"another kind", 3, 16, false, -1, kPixelRGBA8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ShellFixture f;
        Delivery d;
        Deliver(Document{4, 2, c.planes, c.depth, c.alpha}, Rect16{0, 0, 2, 4}, 0, &f, &d);
        if (c.layerPlane >= 0) f.host.inLayerPlanes = c.layerPlane;
        OwnedImage img(nullptr, test::Store::Tiled);
        ASSERT_TRUE(img.Create(4, 2, c.imageKind != 0 ? c.imageKind : HostPixelFormat(&f.host)));
        EXPECT_EQ(HoldsHostPixels(img.get(), &f.host), c.held);
    }
    test::ShellFixture f;
    Delivery d;
    Deliver(Document{4, 2, 3, 8, false}, Rect16{0, 0, 2, 4}, 0, &f, &d);
    OwnedImage empty(nullptr, test::Store::Tiled);
    EXPECT_FALSE(HoldsHostPixels(empty.get(), &f.host));
}

TEST(HostImport, SingleRowsStayInsideTheLevel) {
    test::ShellFixture f;
    const Document doc{8, 4, 1, 32, false};
    Rect16 rect{0, 0, 4, 8};
    Delivery d;
    Deliver(doc, rect, 0, &f, &d);
    OwnedImage img(5, 3, kPixelRGBAFloat);
    std::memset(img->pixels, 0, size_t(img->totalBytes));
    ImportHostRow(img.get(), 1, 1, &f.host, -2, 0);  // host columns 2..6 into 0..4
    float c[4];
    GetPixelRGBAFloat(0, 1, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], float(doc.Sample(2, 1, 0)));
    EXPECT_EQ(c[2], c[0]);
    EXPECT_EQ(c[3], 1.0f);
    ImportHostRow(img.get(), 3, 1, &f.host, 0, 0);  // row 3 lies below the level: nothing
    ImportHostRow(img.get(), 2, 0, &f.host, 0, 0);  // the first host row into row 2
    GetPixelRGBAFloat(4, 2, img.get(), 0, &c[0], &c[1], &c[2], &c[3]);
    EXPECT_EQ(c[0], float(doc.Sample(4, 0, 0)));
}

}  // namespace
}  // namespace qf
