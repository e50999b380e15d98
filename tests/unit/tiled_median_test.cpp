// Row medians and quartiles over the disc window, against a brute-force sort of each window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <random>
#include <vector>

#include "image/accessors.h"
#include "image_test_support.h"
#include "platform/processor.h"
#include "tiled/median.h"
#include "tiled/median_lanes.h"
#include "tiled/tiled_store.h"

namespace qf {
namespace {

using test::OwnedImage;
using test::Store;

constexpr uint16_t kUntouched = 0xABCD;

// The bin each source kind puts a pixel in: its 8-bit value, or min(V >> 7, 255) of its 16-bit value V
// (floats as V = value * 32768, limited to 0..65535).
int32_t BinOf(const ImageBuffer* b, int32_t x, int32_t y) {
    int32_t c[4] = {};
    switch (b->kind) {
        case kPixelGrey8:
            return GetPixelGrey8(x, y, b, 0);
        case kPixelRGBA8:
            return int32_t(ReadPixelWord(x, y, b, 0) & 255);
        case kPixelRGBA16:
            GetPixelRGBA16(x, y, b, 0, &c[0], &c[1], &c[2], &c[3]);
            return std::min(c[3] >> 7, 255);
        case kPixelRGBAFloat: {
            float f[4];
            GetPixelRGBAFloat(x, y, b, 0, &f[0], &f[1], &f[2], &f[3]);
            const float v = f[3] * 32768.0f;
            const int32_t wide = !(v > 0.0f) ? 0 : (v >= 65535.0f ? 65535 : int32_t(v));
            return std::min(wide >> 7, 255);
        }
        default:
            return std::min(int32_t(GetPixelGrey16(x, y, b, 0)), 1023);
    }
}

// The values of the disc of radius r around (x, y), edge pixels repeated.
std::vector<int32_t> Window(const ImageBuffer* b, int32_t x, int32_t y, int32_t r) {
    std::vector<int32_t> values;
    for (int32_t dy = -r; dy <= r; ++dy) {
        const int32_t h = int32_t(std::sqrt((r + 0.4) * (r + 0.4) - double(dy) * dy));
        for (int32_t dx = -h; dx <= h; ++dx) values.push_back(BinOf(b, x + dx, y + dy));
    }
    std::sort(values.begin(), values.end());
    return values;
}

int32_t CountBelow(const std::vector<int32_t>& v, int32_t bin) {
    return int32_t(std::lower_bound(v.begin(), v.end(), bin) - v.begin());
}
int32_t CountOf(const std::vector<int32_t>& v, int32_t bin) {
    return int32_t(std::upper_bound(v.begin(), v.end(), bin) - v.begin()) - CountBelow(v, bin);
}

// 256 b + trunc(256 f): b the bin of the window's sorted value at rank n / 2, f = (n - 2 below) / (2 m).
int32_t BruteMedian(const std::vector<int32_t>& v) {
    const int32_t n = int32_t(v.size());
    const int32_t b = v[n / 2 - 1];
    const int32_t below = CountBelow(v, b), m = CountOf(v, b);
    return 256 * b + int32_t(float(n - 2 * below) / float(2 * m) * 256.0f);
}

int32_t BruteQuartileRange(const std::vector<int32_t>& v) {
    const int32_t n = int32_t(v.size()), q = n / 4;
    const int32_t low = v[q - 1], high = v[n - q];
    const int32_t below = CountBelow(v, low);
    const int32_t above = n - CountBelow(v, high) - CountOf(v, high);
    const int32_t lowWithin = int32_t(float(n - 4 * below) / float(4 * CountOf(v, low)) * 256.0f);
    const int32_t highWithin = int32_t(float(n - 4 * above) / float(4 * CountOf(v, high)) * 256.0f);
    return std::clamp(256 * (high + 1) - highWithin - (256 * low + lowWithin), 0, 65535);
}

int32_t BruteQuartileDensity(const std::vector<int32_t>& v) {
    const int32_t n = int32_t(v.size());
    const int32_t b1 = v[n / 4 - 1], b3 = v[3 * n / 4 - 1];
    const int64_t inside = CountBelow(v, b3) + CountOf(v, b3) - CountBelow(v, b1);
    const int32_t value = int32_t((inside * 512 / (b3 - b1 + 1)) & 0x1FFFF);
    return value > 65535 ? 131071 - value : value;
}

void FillSource(ImageBuffer* b, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < b->levelHeight[0]; ++y) {
        for (int32_t x = 0; x < b->rowLength[0]; ++x) {
            // Few distinct values, so that bins are shared and the place within a bin matters.
            const uint32_t r = rng();
            const int32_t v = int32_t(r % 9) * 29 + int32_t((r >> 8) % 3);
            switch (b->kind) {
                case kPixelGrey8:
                    SetPixelGrey8(x, y, b, 0, uint8_t(v));
                    break;
                case kPixelRGBA8:
                    SetPixelRGBA8(x, y, b, 0, int32_t(r >> 4), int32_t(r >> 12), int32_t(r >> 20), v);
                    break;
                case kPixelRGBA16:  // values past full scale land in the top bin
                    SetPixelRGBA16(x, y, b, 0, 1, 2, 3, (r >> 8) % 7 == 0 ? 40000 + v : v * 120 + int32_t(r % 200));
                    break;
                case kPixelRGBAFloat:
                    SetPixelRGBAFloat(x, y, b, 0, 0.0f, 0.0f, 0.0f, float(v) / 250.0f - 0.05f);
                    break;
                default:  // 10-bit values, and now and then one past them
                    SetPixelGrey16(x, y, b, 0, uint16_t((r >> 8) % 11 == 0 ? 1500 : v * 4 + int32_t(r % 4)));
                    break;
            }
        }
    }
}

// Targets are 16-bit planes or levels of 32-bit texel words.
void SetTexelOrPlane(ImageBuffer* b, int32_t x, int32_t y, int32_t value) {
    if (b->bytesPerPixel == 2)
        SetPixelGrey16(x, y, b, 0, uint16_t(value));
    else
        SetTexelWord(x, y, b, 0, value);
}
int32_t ReadTexelOrPlane(const ImageBuffer* b, int32_t x, int32_t y) {
    return b->bytesPerPixel == 2 ? GetPixelGrey16(x, y, b, 0) : GetTexelWord(x, y, b, 0);
}

using RowFunction = std::function<void(const ImageBuffer*, ImageBuffer*, int32_t, int32_t, int32_t, int32_t, int32_t)>;

// Runs a row function over spans of a few rows and compares every written value with the brute force;
// values outside the span stay as they were.
using Spans = std::vector<std::pair<int32_t, int32_t>>;

void CheckRows(const ImageBuffer* source, ImageBuffer* target, const RowFunction& row,
               const std::function<int32_t(const std::vector<int32_t>&)>& brute, int32_t radius, int32_t expectRadius,
               Spans spans = {}) {
    const int32_t w = source->rowLength[0], h = source->levelHeight[0];
    if (spans.empty()) spans = {{0, w}, {5, 12}, {-3, w + 4}, {w - 2, w}};
    for (int32_t y : {0, h / 2, h - 1}) {
        for (const auto& [from, to] : spans) {
            const int32_t span[2] = {from, to};
            for (int32_t x = 0; x < w; ++x) SetTexelOrPlane(target, x, y, kUntouched);
            row(source, target, 0, y, radius, span[0], span[1]);
            for (int32_t x = 0; x < w; ++x) {
                const bool inside = x >= span[0] && x < span[1];
                const int32_t expected = inside ? brute(Window(source, x, y, expectRadius)) : kUntouched;
                ASSERT_EQ(ReadTexelOrPlane(target, x, y), expected)
                    << "radius " << radius << " row " << y << " x " << x << " span " << span[0] << ".." << span[1];
            }
        }
    }
}

TEST(RowMedian, DiscWindowHalfWidths) {
    struct Case {
        int32_t radius;
        std::vector<int32_t> half;
        int32_t count;
    };
    const Case cases[] = {{1, {0, 1, 0}, 5}, {2, {1, 2, 2, 2, 1}, 21}, {3, {1, 2, 3, 3, 3, 2, 1}, 37}, {5, {}, 97}};
    for (const Case& c : cases) {
        DiscWindow w;
        PlanDiscWindow(c.radius, &w);
        EXPECT_EQ(w.count, c.count) << c.radius;
        for (size_t i = 0; i < c.half.size(); ++i) EXPECT_EQ(w.half[i], c.half[i]) << c.radius << " row " << i;
    }
}

TEST(RowMedian, EveryRadiusMatchesABruteForceSortOfEachWindow) {
    struct Case {
        int32_t kind;
        int32_t width, height;
        Store store;
    };
    // 8- and 16-bit sources, flat and tiled; 530 columns put the tile edge at 512 inside the window's path.
    const Case cases[] = {{kPixelRGBA8, 19, 13, Store::Flat},   {kPixelRGBA8, 530, 9, Store::Tiled},
                          {kPixelGrey8, 17, 11, Store::Tiled},  {kPixelRGBA16, 19, 13, Store::Flat},
                          {kPixelRGBA16, 530, 9, Store::Tiled}, {kPixelRGBAFloat, 16, 10, Store::Flat}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.width << " x " << c.height);
        OwnedImage source(c.width, c.height, c.kind, nullptr, c.store);
        OwnedImage plane(c.width, c.height, kPixelChannel16, nullptr, c.store);
        FillSource(source.get(), uint32_t(c.kind * 31 + c.width));
        for (int32_t radius : {1, 2, 3, 4, 5, 23}) {
            if (c.width > 100 && radius == 23) continue;  // the large radius on the small fixtures
            CheckRows(source.get(), plane.get(), MedianFilterRow, BruteMedian, radius, radius);
        }
    }
    // A radius past 100 works as 100; windows that large walk their rows pixel by pixel, here across the
    // tile edge at column 512.
    OwnedImage source(530, 5, kPixelRGBA8, nullptr, Store::Tiled);
    OwnedImage plane(530, 5, kPixelChannel16, nullptr, Store::Tiled);
    FillSource(source.get(), 3);
    CheckRows(source.get(), plane.get(), MedianFilterRow, BruteMedian, 150, 100, {{505, 521}, {-2, 3}, {527, 540}});
}

// The radius-1 vector forms, on every instruction set this processor has, against a sort of each window of
// five: runs of every length up to a few vectors (the tails), bins drawn from small sets so that ties of
// every count occur, and bins at the top where the within part must not carry into the bin.
TEST(RowMedian, RadiusOneVectorFormsMatchASortOfEachWindow) {
    using Run = void (*)(const uint8_t*, const uint8_t*, const uint8_t*, int32_t, uint16_t*);
    std::vector<std::pair<const char*, Run>> forms = {{"SSE2", PlusMedianRunSse2}};
    if (platform::ProcessorHasAvx2()) forms.push_back({"AVX2", PlusMedianRunAvx2});
    const std::vector<std::vector<uint8_t>> alphabets = {{0, 1}, {5, 6, 7}, {0, 128, 255}, {253, 254, 255}, {}};
    std::mt19937 random(13);
    for (const auto& alphabet : alphabets) {
        for (int32_t count = 0; count <= 100; ++count) {
            std::vector<uint8_t> rows[3];
            for (auto& row : rows) {
                row.resize(size_t(count) + 2);
                for (uint8_t& v : row)
                    v = alphabet.empty() ? uint8_t(random()) : alphabet[random() % alphabet.size()];
            }
            for (const auto& [name, run] : forms) {
                std::vector<uint16_t> out(size_t(count) + 1, kUntouched);
                run(rows[0].data(), rows[1].data(), rows[2].data(), count, out.data());
                for (int32_t i = 0; i < count; ++i) {
                    std::vector<int32_t> w = {rows[0][i + 1], rows[1][i], rows[1][i + 1], rows[1][i + 2],
                                              rows[2][i + 1]};
                    std::sort(w.begin(), w.end());
                    const int32_t below = CountBelow(w, w[1]);
                    const int32_t m = int32_t(std::count(w.begin(), w.end(), w[1]));
                    ASSERT_EQ(out[size_t(i)], 256 * w[1] + 128 * (5 - 2 * below) / m)
                        << name << " count " << count << " at " << i;
                }
                EXPECT_EQ(out[size_t(count)], kUntouched) << name << " count " << count;
            }
        }
    }
}

TEST(RowMedian, UniformAreasSitInTheMiddleOfTheirBin) {
    struct Case {
        int32_t kind;
        int32_t value;
        int32_t expected;
    };
    const Case cases[] = {{kPixelRGBA8, 77, 256 * 77 + 128},
                          {kPixelRGBA8, 255, 65408},
                          {kPixelRGBA16, 1000, 256 * 7 + 128},
                          {kPixelRGBA16, 32768, 65408}};
    for (const Case& c : cases) {
        OwnedImage source(40, 7, c.kind, nullptr, Store::Tiled);
        OwnedImage plane(40, 7, kPixelChannel16, nullptr, Store::Tiled);
        FillLevel(source.get(), 0, 1, 2, 3, c.value);
        for (int32_t radius : {1, 4})
            for (int32_t y : {0, 3, 6}) {
                MedianFilterRow(source.get(), plane.get(), 0, y, radius, 0, 40);
                for (int32_t x : {0, 17, 39}) EXPECT_EQ(GetPixelGrey16(x, y, plane.get(), 0), c.expected) << c.value;
            }
    }
}

TEST(RowMedian, RadiiBelowOneCopyTheWholeRow) {
    OwnedImage rgba8(600, 2, kPixelRGBA8, nullptr, Store::Tiled);
    OwnedImage rgba16(600, 2, kPixelRGBA16, nullptr, Store::Tiled);
    OwnedImage plane(600, 2, kPixelChannel16, nullptr, Store::Tiled);
    const int32_t values[][2] = {{0, 0}, {1, 200}, {2, 32766}, {3, 32767}, {4, 32768}, {555, 40000}};
    for (const auto& v : values) {
        SetPixelRGBA8(v[0], 1, rgba8.get(), 0, 9, 9, 9, v[1] & 255);
        SetPixelRGBA16(v[0], 1, rgba16.get(), 0, 9, 9, 9, v[1]);
    }
    MedianFilterRow(rgba8.get(), plane.get(), 0, 1, 0, 7, 8);  // the span does not limit the copy
    for (const auto& v : values) EXPECT_EQ(GetPixelGrey16(v[0], 1, plane.get(), 0), 256 * (v[1] & 255));
    MedianFilterRow(rgba16.get(), plane.get(), 0, 1, -4, 7, 8);
    for (const auto& v : values)
        EXPECT_EQ(GetPixelGrey16(v[0], 1, plane.get(), 0), v[1] >= 32767 ? 65535 : 2 * v[1]) << v[1];
}

TEST(RowMedian, TenBitMediansAndQuartiles) {
    OwnedImage ten(21, 12, kPixelChannel16, nullptr, Store::Tiled);
    OwnedImage words(21, 12, kPixelGreyFloat, nullptr, Store::Tiled);
    FillSource(ten.get(), 8);
    for (int32_t radius : {1, 3, 6}) CheckRows(ten.get(), words.get(), MedianFilterRow10, BruteMedian, radius, radius);
    MedianFilterRow10(ten.get(), words.get(), 0, 4, 0, 0, 0);
    for (int32_t x = 0; x < 21; ++x) {
        const int32_t v = GetPixelGrey16(x, 4, ten.get(), 0) & 1023;
        EXPECT_EQ(GetTexelWord(x, 4, words.get(), 0), (v * 256) | (v / 4));
    }
    OwnedImage source(23, 11, kPixelRGBA8, nullptr, Store::Tiled);
    OwnedImage plane(23, 11, kPixelChannel16, nullptr, Store::Tiled);
    FillSource(source.get(), 4);
    for (int32_t radius : {1, 2, 5}) {
        CheckRows(source.get(), plane.get(), QuartileRangeRow, BruteQuartileRange, radius, radius);
        CheckRows(source.get(), plane.get(), QuartileDensityRow, BruteQuartileDensity, radius, radius);
    }
}

}  // namespace
}  // namespace qf
