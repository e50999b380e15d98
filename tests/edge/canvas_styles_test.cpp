// The canvas styles draw what their steps, taken one pixel at a time, draw: every canvas byte of thin/soft and
// scribble against a reference that gathers each pixel's window and angles itself, over derivative planes
// with every kind of value; scribble's corners against the library's angles where they are closest to a bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "blend/geometry.h"
#include "filters/edge/edge_kernels.h"
#include "image/accessors.h"
#include "image/image_buffer.h"
#include "platform/processor.h"
#include "tests/edge/instruction_sets.h"

namespace qf {
namespace {

constexpr int32_t kRows = 37, kColumns = 45;  // odd, so no step takes whole vectors only
constexpr int64_t kPlaneRow = kColumns + 3;
constexpr int32_t kLeft = 5, kTop = 3;

// Derivative planes with gentle and steep gradients, signed zeros, huge values and NaNs, and the scratch
// planes a tile hands its kernel.
struct Planes {
    std::vector<double> dx, dy, scratch0, scratch1;
    explicit Planes(uint32_t seed) {
        const size_t n = size_t(kRows + 3) * kPlaneRow;
        dx.resize(n);
        dy.resize(n);
        scratch0.assign(n, 0.0);
        scratch1.assign(n, 0.0);
        const double specials[] = {0.0, -0.0, 1e-300, 4e9, -3e5, std::nan("")};
        for (std::vector<double>* plane : {&dx, &dy})
            for (double& d : *plane) {
                seed = seed * 1664525u + 1013904223u;
                const double r = double(seed >> 8) / 16777216.0 - 0.5;
                d = (seed >> 27) == 0 ? specials[(seed >> 8) % std::size(specials)] : r * ((seed & 3) ? 3.0 : 60.0);
            }
    }
};

struct Canvas {
    ImageBuffer b{};
    Canvas() {
        InitImageBuffer(&b, nullptr, nullptr);
        EXPECT_TRUE(CreatePlainImage(&b, kColumns + kLeft + 4, kRows + kTop + 4, kPixelGrey8, 0));
        std::memset(b.levelPixels[0], 0, size_t(b.rowLength[0]) * size_t(b.levelHeight[0]));
    }
    ~Canvas() { FreeImageBuffer(&b); }
    bool operator==(const Canvas& o) const {
        return std::memcmp(b.levelPixels[0], o.b.levelPixels[0], size_t(b.rowLength[0]) * size_t(b.levelHeight[0])) ==
               0;
    }
};

struct Case {
    bool h, v;
    int32_t gain, samplingFactor, depthFactor, rotation;
};

EdgeTilePlan MakePlan(Planes& planes, const Case& c, Canvas& canvas, const EdgeSpanSteps* steps = nullptr) {
    EdgeTilePlan plan{};
    plan.steps = steps;
    plan.dx = c.h ? planes.dx.data() : nullptr;
    plan.dy = c.v ? planes.dy.data() : nullptr;
    plan.planeRow = kPlaneRow;
    plan.scratch[0] = planes.scratch0.data();
    plan.scratch[1] = planes.scratch1.data();
    plan.rows = kRows;
    plan.columns = kColumns;
    plan.gain = c.gain;
    plan.samplingFactor = c.samplingFactor;
    plan.depthFactor = c.depthFactor;
    plan.rotation = c.rotation;
    plan.tileLeft = kLeft;
    plan.tileTop = kTop;
    plan.canvas = &canvas.b;
    return plan;
}

const Case kCases[] = {
    {true, true, 144, 1, 1, 225},  {true, true, 200, 3, 128, 0},  {true, false, 75, 1, 1, 359},
    {false, true, 144, 2, 128, 90}, {true, true, 0, 1, 1, 180},
};

// Thin/soft one pixel at a time: the magnitude window, the dot and the crest test of each pixel.
void ThinSoftReference(const EdgeTilePlan& plan) {
    std::vector<double> magnitude(size_t(kRows + 3) * kPlaneRow);
    for (size_t q = 0; q < magnitude.size(); ++q)
        magnitude[q] = EntryMagnitude(plan.dx, plan.dy, int64_t(q), double(plan.samplingFactor));
    for (int32_t y = 0; y < plan.rows; ++y)
        for (int32_t x = 0; x < plan.columns; ++x) {
            const MagnitudeWindow w = GatherWindow(magnitude.data(), plan.dx, plan.dy, (y + 1) * kPlaneRow + 1 + x,
                                                   kPlaneRow);
            const double dot = w.mag[1][1] * double(plan.gain) / double(plan.depthFactor);
            const int32_t value = dot < 256.0 ? int32_t(dot) : 255;
            if (value <= 0) continue;
            const CrestTest c = TestCrest(w);
            const float d1 = float(c.t - double(float(c.p)));
            const float d2 = float(c.t - double(float(c.q)));
            if (!((d1 >= 0.0f && d2 > -0.001f) || (d1 > -0.001f && d2 >= 0.0f))) continue;
            const float gx = float(w.gx), gy = float(w.gy);
            const float flip = c.which == 0 ? gy : (c.which == 1 ? gx : (c.which == 2 ? -gy : gx));
            SplatAlongGradient(x + plan.tileLeft, y + plan.tileTop, plan.canvas, 0, float(value), d1, d2, gx, gy, flip);
        }
}

double ScribbleTurn(int32_t rotation) { return double(rotation) * 0.3333333 * 3.141592653 / 180.0 + 3.141592653; }

// A corner angle turned and wrapped into [-pi, pi): its value and sector.
void ReferenceCorner(double angle, double turn, float* corner, int32_t* sector) {
    const double e = angle + turn;
    const double q = e / 6.283185307;
    const double n = q >= 0.0 ? std::trunc(q) : std::trunc(q - 1.0);
    const double wrapped = e - n * 6.283185307 - 3.141592653;
    *corner = float(wrapped);
    *sector = AngleToSector(wrapped);
}

// Scribble one cell at a time: the factor, and the four corner angles turned and wrapped.
void ScribbleReference(const EdgeTilePlan& plan) {
    const double* H = plan.dx;
    const double* V = plan.dy;
    const int64_t row = plan.planeRow;
    const int32_t s = plan.samplingFactor;
    const double k = double(plan.depthFactor);
    const double turn = ScribbleTurn(plan.rotation);
    const double f = double(100 / s) / (double(s) * k);
    for (int32_t y = 0; y < plan.rows; ++y)
        for (int32_t x = 0; x < plan.columns; ++x) {
            const int64_t p = (y + 1) * row + 1 + x;
            const double h0 = H ? H[p] : 0.0, v0 = V ? V[p] : 0.0;
            const int32_t factor = ScribbleFactor(std::sqrt(h0 * h0 + v0 * v0), f, plan.gain);
            if (factor <= 0) continue;
            double c[4];
            if (H && V) {
                c[0] = std::atan2(V[p], H[p]);
                c[1] = std::atan2(V[p + 1], H[p + 1]);
                c[2] = std::atan2(V[p + row], H[p + row]);
                c[3] = std::atan2(V[p + row + 1], H[p + row + 1]);
            } else if (V) {
                c[0] = c[1] = std::atan(V[p] / k);
                c[2] = c[3] = std::atan(V[p + row] / k);
            } else {
                c[0] = c[2] = std::atan(H[p] / k);
                c[1] = c[3] = std::atan(H[p + 1] / k);
            }
            float corner[4];
            int32_t lowest = 2;
            for (int i = 0; i < 4; ++i) {
                int32_t sector;
                ReferenceCorner(c[i], turn, &corner[i], &sector);
                lowest = std::min(lowest, sector);
            }
            TraceContourCell(corner[0], corner[1], corner[2], corner[3], float(SectorStartAngle(lowest + 1)), 0,
                             x + plan.tileLeft, y + plan.tileTop, plan.canvas, 0, factor);
        }
}

TEST(CanvasStyles, DrawWhatTheirStepsDrawPixelByPixel) {
    uint32_t seed = 17;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "planes " << c.h << c.v << " gain " << c.gain << " factor "
                                        << c.samplingFactor << " k " << c.depthFactor);
        Planes planes(seed++);
        Canvas expected, reference;
        ThinSoftReference(MakePlan(planes, c, expected));
        ScribbleReference(MakePlan(planes, c, reference));
        for (const EdgeSpanSteps* steps : InstructionSets()) {
            Canvas drawn, scribbled;
            DrawThinSoftEdges(MakePlan(planes, c, drawn, steps));
            EXPECT_TRUE(drawn == expected) << "thin/soft, " << SetName(steps);
            DrawScribbleEdges(MakePlan(planes, c, scribbled, steps));
            EXPECT_TRUE(scribbled == reference) << "scribble, " << SetName(steps);
        }
        // The reference draws something, so the comparison means something.
        const uint8_t* p = static_cast<const uint8_t*>(reference.b.levelPixels[0]);
        EXPECT_TRUE(std::any_of(p, p + reference.b.rowLength[0] * reference.b.levelHeight[0],
                                [](uint8_t v) { return v != 0; }));
    }
}

TEST(CanvasStyles, ScribbleCornersAreTheLibraryAnglesTurnedAndWrapped) {
    // Gradients whose angles, turned and wrapped, fall on a sector bound or the wrap, and a few units in the last
    // place beside; plain ones; and every kind of special value.
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {0.0, -0.0, 1e-300, 5e-324, -3e5, 1e300, inf, -inf, std::nan("")};
    for (const int32_t rotation : {0, 1, 225, 359}) {
        SCOPED_TRACE(testing::Message() << "rotation " << rotation);
        const double turn = ScribbleTurn(rotation);
        std::vector<double> H, V;
        for (const double bound : {1.047187089920044, -1.047187089920044, -3.141592653}) {
            const double a = std::remainder(bound + 3.141592653 - turn, 6.283185307);
            for (int32_t k = -40; k <= 40; ++k)
                for (const double r : {1.0, 3.5, 250.0}) {
                    H.push_back(r * std::cos(a + k * 1.1e-16));
                    V.push_back(r * std::sin(a + k * 1.1e-16));
                }
        }
        uint32_t seed = 7;
        for (int i = 0; i < 500; ++i) {
            seed = seed * 1664525u + 1013904223u;
            const bool special = (seed >> 28) < 3;
            H.push_back(special ? specials[(seed >> 8) % std::size(specials)] : double(seed >> 8) / 65536.0 - 128.0);
            V.push_back(special ? specials[(seed >> 4) % std::size(specials)] : double(seed % 1000) - 500.0);
        }
        // Entries listed in order (runs of neighbours, as a row lists them) and in reverse (none neighbours),
        // an odd count, on each instruction set the processor has.
        using TurnCorners = void (*)(const double*, const double*, const int64_t*, int32_t, double, float*, int8_t*);
        std::vector<std::pair<const char*, TurnCorners>> sets = {{"SSE2", TurnGradientCornersSse2}};
        if (platform::ProcessorHasAvx2()) sets.push_back({"AVX2", TurnGradientCornersAvx2});
        for (const auto& [name, turnCorners] : sets)
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(testing::Message() << name << (reversed ? ", reversed" : ", in order"));
                std::vector<int64_t> entries(H.size());
                for (size_t i = 0; i < entries.size(); ++i) entries[i] = int64_t(reversed ? entries.size() - 1 - i : i);
                std::vector<float> corner(H.size());
                std::vector<int8_t> sector(H.size());
                turnCorners(H.data(), V.data(), entries.data(), int32_t(entries.size()), turn, corner.data(),
                            sector.data());
                for (size_t q = 0; q < H.size(); ++q) {
                    float expected;
                    int32_t expectedSector;
                    ReferenceCorner(std::atan2(V[q], H[q]), turn, &expected, &expectedSector);
                    ASSERT_EQ(std::bit_cast<uint32_t>(corner[q]), std::bit_cast<uint32_t>(expected))
                        << V[q] << " " << H[q];
                    ASSERT_EQ(sector[q], expectedSector) << V[q] << " " << H[q];
                }
            }
    }
}

}  // namespace
}  // namespace qf
