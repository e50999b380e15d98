// The canvas styles: thin/soft (one soft dot per crest pixel) and scribble (contour pieces of the turned
// gradient direction) draw into the working canvas; the second sweep composites the canvas.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "blend/geometry.h"
#include "filters/edge/edge_kernel_frame.h"
#include "filters/edge/near_angle.h"
#include "filters/edge/scribble_corners.h"
#include "image/accessors.h"
#include "image/pixel_address.h"
#include "platform/processor.h"
#include "util/pi.h"

namespace qf {

const uint8_t kCanvasToneCurve[256] = {
    0,   2,   4,   5,   7,   9,   11,  12,  14,  16,  18,  19,  21,  23,  25,  26,
    28,  30,  32,  33,  35,  37,  39,  40,  42,  44,  46,  47,  49,  51,  52,  54,
    56,  58,  59,  61,  63,  64,  66,  68,  69,  71,  73,  75,  76,  78,  79,  81,
    83,  84,  86,  88,  89,  91,  93,  94,  96,  97,  99,  101, 102, 104, 105, 107,
    108, 110, 111, 113, 115, 116, 118, 119, 121, 122, 124, 125, 127, 128, 129, 131,
    132, 134, 135, 137, 138, 139, 141, 142, 143, 145, 146, 148, 149, 150, 151, 153,
    154, 155, 157, 158, 159, 160, 162, 163, 164, 165, 166, 168, 169, 170, 171, 172,
    173, 174, 175, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189,
    190, 191, 191, 192, 193, 194, 195, 196, 197, 198, 199, 199, 200, 201, 202, 203,
    203, 204, 205, 206, 207, 207, 208, 209, 209, 210, 211, 212, 212, 213, 214, 214,
    215, 216, 216, 217, 218, 218, 219, 219, 220, 221, 221, 222, 222, 223, 224, 224,
    225, 225, 226, 226, 227, 227, 228, 228, 229, 229, 230, 230, 231, 231, 232, 232,
    233, 233, 234, 234, 234, 235, 235, 236, 236, 237, 237, 237, 238, 238, 239, 239,
    239, 240, 240, 241, 241, 241, 242, 242, 242, 243, 243, 244, 244, 244, 245, 245,
    245, 246, 246, 246, 247, 247, 247, 248, 248, 248, 249, 249, 249, 249, 250, 250,
    250, 251, 251, 251, 252, 252, 252, 253, 253, 253, 253, 254, 254, 254, 255, 255,
};

int32_t AngleToSector(double angle) {
    if (angle > 1.047187089920044) return 2;
    if (angle > -1.047187089920044) return 1;
    return 0;
}

double SectorStartAngle(int32_t sector) { return (double(sector) * 0.66666 - 1.0) * kPi; }

int32_t ScribbleFactor(double g, double f, int32_t gain) {
    double u = g * f;
    u = u < 0.0 ? 0.0 : (u > 300.0 ? 300.0 : u);
    const double shaped = 300.0 - (300.0 - u) * (300.0 - u) / 300.0;
    return int32_t(std::trunc(((shaped + 20.0) * double(gain) + double((100 - gain) * 255)) / 100.0));
}

namespace {

// Splat i of a list: its shares into the 2 x 2 block at its pixel where the block lies inside the canvas in one
// piece of memory (blocks: the canvas is usable), else the splat of value pixel by pixel.
void DepositSplat(const DotSplats& splats, int32_t i, ImageBuffer* canvas, bool blocks, float value) {
    const int32_t ix = splats.ix[i], iy = splats.iy[i];
    int64_t stride = 0;
    uint8_t* block = blocks && ix >= 0 && iy >= 0 && ix < canvas->lastX[0] && iy < canvas->lastY[0]
                         ? BlockAt<uint8_t>(canvas, 0, ix, iy, 2, 2, &stride)
                         : nullptr;
    if (block == nullptr) {
        SplatBilinear(splats.x[i], splats.y[i], canvas, 0, value);
        return;
    }
    uint8_t* pixels[4] = {block, block + 1, block + stride, block + stride + 1};
    for (int32_t k = 0; k < 4; ++k) *pixels[k] = uint8_t(std::max<int32_t>(*pixels[k], splats.share[k][i]));
}

// The placed dots into the canvas in pixel order; a block that leaves the canvas or its piece of memory is
// splatted pixel by pixel, and one that leaves `area` waits in the late list. The dots that draw are listed
// first, so the deposit takes no branch that the pattern of crests decides.
struct OwnArea {
    int32_t left, top, right, bottom;  // inclusive
};
void DepositDots(const DotSplats& splats, const ThinSoftDots& dots, int32_t count, ImageBuffer* canvas,
                 const OwnArea& area, LateSplats* late) {
    int32_t drawing[kEdgeSpanPixels];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        drawing[n] = i;
        n += splats.draws[i];
    }
    const bool blocks = detail::LevelUsable(canvas, 0, 1);
    for (int32_t d = 0; d < n; ++d) {
        const int32_t i = drawing[d];
        const int32_t ix = splats.ix[i], iy = splats.iy[i];
        if (late != nullptr && (ix < area.left || ix >= area.right || iy < area.top || iy >= area.bottom)) {
            KeepLateSplat(late, LateSplat{splats.x[i], splats.y[i], {}, 0.0f, dots.value[i], false});
            continue;
        }
        DepositSplat(splats, i, canvas, blocks, float(dots.value[i]));
    }
}

}  // namespace

void DrawThinSoftEdges(const EdgeTilePlan& plan) {
    if (plan.rows < 1 || plan.columns < 1 || plan.canvas == nullptr) return;
    const EdgeSpanSteps& steps = SpanStepsOf(plan);
    const int64_t row = plan.planeRow;
    const double k = double(plan.depthFactor);
    const double gain = double(plan.gain);
    const double* magnitude = edge_frame::TileMagnitudes(plan, double(plan.samplingFactor));
    ThinSoftDots dots;
    DotSplats splats;
    const OwnArea own{plan.tileLeft, plan.tileTop, plan.tileLeft + plan.columns - 1, plan.tileTop + plan.rows - 1};
    for (int32_t y = 0; y < plan.rows; ++y) {
        for (int32_t x0 = 0; x0 < plan.columns; x0 += kEdgeSpanPixels) {
            const int32_t count = std::min(plan.columns - x0, kEdgeSpanPixels);
            const int64_t p = int64_t(y + 1) * row + 1 + x0;
            const double* m = magnitude + p;
            const double* dx = plan.dx ? plan.dx + p : nullptr;
            const double* dy = plan.dy ? plan.dy + p : nullptr;
            int32_t i = steps.thinSoftDots(m, dx, dy, row, count, gain, k, &dots);
            for (; i < count; ++i) ThinSoftDot(m, dx, dy, i, row, gain, k, &dots);
            for (; i % 8 != 0; ++i) {
                dots.value[i] = 0;
                dots.d1[i] = dots.d2[i] = dots.gx[i] = dots.gy[i] = dots.flip[i] = 0.0f;
            }
            steps.placeDots(dots, i, x0 + plan.tileLeft, y + plan.tileTop, &splats);
            DepositDots(splats, dots, count, plan.canvas, own, plan.late);
        }
    }
}

bool KeepLateSplat(LateSplats* list, const LateSplat& splat) {
    if (list->count == list->capacity) {
        const int32_t capacity = list->capacity < 1024 ? 1024 : list->capacity * 2;
        void* grown =
            list->capacity < (1 << 22) ? std::realloc(list->items, size_t(capacity) * sizeof(LateSplat)) : nullptr;
        if (grown == nullptr) {
            list->lost = true;
            return false;
        }
        list->items = static_cast<LateSplat*>(grown);
        list->capacity = capacity;
    }
    list->items[list->count++] = splat;
    return true;
}

bool DrawLateSplats(LateSplats* list, ImageBuffer* canvas) {
    for (int32_t i = 0; i < list->count; ++i) {
        const LateSplat& s = list->items[i];
        if (s.cell)
            TraceContourCell(s.corner[0], s.corner[1], s.corner[2], s.corner[3], s.level, 0, int32_t(s.x), int32_t(s.y),
                             canvas, 0, s.value);
        else
            SplatBilinear(s.x, s.y, canvas, 0, float(s.value));
    }
    list->count = 0;
    const bool kept = !list->lost;
    list->lost = false;
    return kept;
}

void FreeLateSplats(LateSplats* list) {
    std::free(list->items);
    *list = LateSplats{};
}

void TurnGradientCornersSse2(const double* H, const double* V, const int64_t* q, int32_t count, double turn,
                             float* corner, int8_t* sector) {
    TurnGradientCornerList<Sse2Lanes>(H, V, q, count, turn, corner, sector);
}

namespace {

// marks[x] = 0xff where cells[x] > 0, else 0, for x in [0, count).
void MarkDrawingCells(const int32_t* cells, int32_t count, uint8_t* marks) {
    const __m128i zero = _mm_setzero_si128();
    auto positive = [&](int32_t i) {
        return _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)), zero);
    };
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i low = _mm_packs_epi32(positive(x), positive(x + 4));
        const __m128i high = _mm_packs_epi32(positive(x + 8), positive(x + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(marks + x), _mm_packs_epi16(low, high));
    }
    for (; x < count; ++x) marks[x] = cells[x] > 0 ? 0xff : 0;
}

// into[x] |= from[x] for x in [0, count).
void MergeMarks(uint8_t* into, const uint8_t* from, int32_t count) {
    int32_t x = 0;
    for (; x + 16 <= count; x += 16) {
        __m128i* to = reinterpret_cast<__m128i*>(into + x);
        _mm_storeu_si128(to, _mm_or_si128(_mm_loadu_si128(to), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x))));
    }
    for (; x < count; ++x) into[x] |= from[x];
}

// The corners of a contour cell as plane entries: corner i of the cell at entry p is entry p + row[i] planeRow +
// column[i], its angle the angle of that entry. With both planes the four entries around the cell; with one
// plane the angle varies along that plane's axis only, so the corners across it share an entry.
struct CornerEntries {
    int32_t column[4], row[4];
};

// The scribble of one tile, row by row: the factors of the cells one row ahead; the corners of the plane row
// that row completes which cells of positive factor read, each turned and wrapped once by turnCorners(q,
// count, turn, corner, sector) for the entries q[0..count), count even; then the row's cells: the splats of a
// span's single segments placed in lanes, a saddle traced as its cell.
template <typename TurnCorners>
void DrawScribbleCells(const EdgeTilePlan& plan, TurnCorners turnCorners, const CornerEntries& entries) {
    const double* H = plan.dx;
    const double* V = plan.dy;
    const int64_t row = plan.planeRow;
    const int32_t rows = plan.rows, columns = plan.columns;
    const int32_t s = plan.samplingFactor;
    const double k = double(plan.depthFactor);
    const double f = double(100 / s) / (double(s) * k);
    const double turn = double(plan.rotation) * 0.3333333 * kPi / 180.0 + kPi;
    // The scratch planes hold 8 bytes an entry for (rows + 2) planeRow entries: the first the corner values
    // (4 bytes an entry), then one plane row's entry list and marks; the second the sectors (1 byte an
    // entry), then the factors of the rows x columns cells and a mark for each cell that draws. Plane rows 1
    // to rows + 1 hold every corner.
    const int64_t entryCount = (int64_t(rows) + 2) * row;
    float* corner = reinterpret_cast<float*>(plan.scratch[0]);
    int64_t* pending = reinterpret_cast<int64_t*>(plan.scratch[0] + (entryCount + 1) / 2);
    uint8_t* needed = reinterpret_cast<uint8_t*>(pending + columns + 2);
    int8_t* sector = reinterpret_cast<int8_t*>(plan.scratch[1]);
    int32_t* factor = reinterpret_cast<int32_t*>(plan.scratch[1] + (entryCount + 7) / 8);
    uint8_t* draws = reinterpret_cast<uint8_t*>(factor + int64_t(rows) * columns);
    const EdgeSpanSteps& steps = SpanStepsOf(plan);
    auto factorRow = [&](int32_t y) {
        int32_t* cells = factor + int64_t(y) * columns;
        const int64_t p = int64_t(y + 1) * row + 1;
        const double* h = H ? H + p : nullptr;
        const double* v = V ? V + p : nullptr;
        for (int32_t x = steps.scribbleFactors(h, v, columns, f, plan.gain, cells); x < columns; ++x)
            cells[x] = ScribbleFactor(std::sqrt((h ? h[x] * h[x] : 0.0) + (v ? v[x] * v[x] : 0.0)), f, plan.gain);
        MarkDrawingCells(cells, columns, draws + int64_t(y) * columns);
    };
    // The corners of plane row r: cell row y reads plane rows y + 1 and y + 2.
    auto cornerRow = [&](int32_t r) {
        std::memset(needed, 0, size_t(columns) + 1);
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t y = r - 1 - entries.row[i];
            if (y < 0 || y >= rows) continue;
            MergeMarks(needed + entries.column[i], draws + int64_t(y) * columns, columns);
        }
        const int64_t base = int64_t(r) * row + 1;
        int32_t waiting = 0;
        if (std::memchr(needed, 0, size_t(columns) + 1) == nullptr) {  // every entry, as in most rows of a photograph
            for (; waiting <= columns; ++waiting) pending[waiting] = base + waiting;
        } else {
            for (int32_t x = 0; x <= columns; ++x) {
                pending[waiting] = base + x;
                waiting += needed[x] & 1;
            }
        }
        if (waiting % 2) pending[waiting] = pending[waiting - 1];  // one more lane: the last entry again
        turnCorners(pending, waiting + waiting % 2, turn, corner, sector);
    };
    // The contour level of a cell: the start of the sector above its lowest corner's.
    const float thresholds[3] = {float(SectorStartAngle(1)), float(SectorStartAngle(2)), float(SectorStartAngle(3))};
    int64_t o[4];
    for (int32_t i = 0; i < 4; ++i) o[i] = entries.row[i] * row + entries.column[i];
    factorRow(0);
    cornerRow(1);
    float levels[kEdgeSpanPixels], values[kEdgeSpanPixels];
    int32_t drawing[kEdgeSpanPixels];
    DotSplats splats;
    const bool blocks = detail::LevelUsable(plan.canvas, 0, 1);
    for (int32_t y = 0; y < rows; ++y) {
        if (y + 1 < rows) factorRow(y + 1);
        cornerRow(y + 2);
        const int32_t* cells = factor + int64_t(y) * columns;
        const int64_t base = int64_t(y + 1) * row + 1;
        for (int32_t x0 = 0; x0 < columns; x0 += kEdgeSpanPixels) {
            const int32_t count = std::min(columns - x0, kEdgeSpanPixels);
            const int64_t p0 = base + x0;
            int32_t listed = 0;
            for (int32_t i = steps.scribbleCells(corner + p0, sector + p0, o, cells + x0, count, thresholds, levels,
                                                 drawing, &listed);
                 i < count; ++i) {
                if (cells[x0 + i] <= 0) continue;  // a negative or zero factor draws nothing
                const int64_t p = p0 + i;
                const int32_t lowest =
                    std::min({2, int32_t(sector[p + o[0]]), int32_t(sector[p + o[1]]), int32_t(sector[p + o[2]]),
                              int32_t(sector[p + o[3]])});
                levels[i] = thresholds[lowest];
                const int32_t contour =
                    ContourCase(corner[p + o[0]], corner[p + o[1]], corner[p + o[2]], corner[p + o[3]], levels[i]);
                drawing[listed] = i;
                listed += contour != 0 && contour != 15;  // a contour crosses the cell
            }
            if (listed == 0) continue;
            for (int32_t d = listed; d % 8 != 0; ++d) drawing[d] = drawing[0];
            const int32_t oy = y + plan.tileTop;
            steps.scribbleSplats(corner + p0, o, levels, cells + x0, drawing, listed, x0 + plan.tileLeft, oy, &splats,
                                 values);
            for (int32_t d = 0; d < listed; ++d) {
                const int32_t i = drawing[d];
                // A segment lands within its cell and splats a 2 x 2 block: cells of the last two columns and rows
                // reach past the output rectangle. A saddle's two segments are traced as the cell.
                const bool isLate = plan.late != nullptr && (x0 + i + 2 >= columns || y + 2 >= rows);
                if (!isLate) {
                    if (splats.draws[d] == 1) DepositSplat(splats, d, plan.canvas, blocks, values[d]);
                    if (splats.draws[d] != 2) continue;
                }
                const int64_t p = p0 + i;
                const float c[4] = {corner[p + o[0]], corner[p + o[1]], corner[p + o[2]], corner[p + o[3]]};
                const int32_t ox = x0 + i + plan.tileLeft;
                if (isLate)
                    KeepLateSplat(plan.late,
                                  LateSplat{float(ox), float(oy), {c[0], c[1], c[2], c[3]}, levels[i], cells[x0 + i], true});
                else
                    TraceContourCell(c[0], c[1], c[2], c[3], levels[i], 0, ox, oy, plan.canvas, 0, cells[x0 + i]);
            }
        }
    }
}

}  // namespace

void DrawScribbleEdges(const EdgeTilePlan& plan) {
    if (plan.rows < 1 || plan.columns < 1 || plan.canvas == nullptr) return;
    const double* H = plan.dx;
    const double* V = plan.dy;
    const double k = double(plan.depthFactor);
    // With one plane the angle of an entry is atan(value / k).
    auto planeAngles = [k](const double* plane) {
        return [plane, k](const int64_t* q, int32_t count, double turn, float* corner, int8_t* sector) {
            for (int32_t i = 0; i < count; i += 2) {
                const double angles[2] = {std::atan(plane[q[i]] / k), std::atan(plane[q[i + 1]] / k)};
                StoreCorners<Sse2Lanes>(TurnAndWrap<Sse2Lanes>(_mm_loadu_pd(angles), turn), q + i,
                                             q[i + 1] == q[i] + 1, corner, sector);
            }
        };
    };
    if (H && V) {
        const auto turnGradientCorners =
            platform::ProcessorHasAvx2() ? TurnGradientCornersAvx2 : TurnGradientCornersSse2;
        DrawScribbleCells(plan,
                          [H, V, turnGradientCorners](const int64_t* q, int32_t count, double turn, float* corner,
                                                      int8_t* sector) {
                              turnGradientCorners(H, V, q, count, turn, corner, sector);
                          },
                          CornerEntries{{0, 1, 0, 1}, {0, 0, 1, 1}});
    } else if (V) {
        DrawScribbleCells(plan, planeAngles(V), CornerEntries{{0, 0, 0, 0}, {0, 0, 1, 1}});
    } else if (H) {
        DrawScribbleCells(plan, planeAngles(H), CornerEntries{{0, 1, 0, 1}, {0, 0, 0, 0}});
    }
}

namespace {

// count canvas bytes of row y from column x on, each as GetPixelGrey8 reads it (the point held inside the
// canvas); a span inside the canvas is read through one row pointer.
void ReadCanvasSpan(const ImageBuffer* canvas, int32_t x, int32_t y, int32_t count, int32_t* out) {
    if (HasPixels(canvas) && canvas->bytesPerPixel == 1 && x >= 0 && y >= 0 && y <= canvas->lastY[0] &&
        int64_t(x) + count - 1 <= canvas->lastX[0]) {
        int32_t run;
        const uint8_t* row = RunAt<const uint8_t>(canvas, 0, x, y, &run);
        if (run >= count) {
            int32_t i = 0;
            const __m128i zero = _mm_setzero_si128();
            for (; i + 16 <= count; i += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
                const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
                __m128i* to = reinterpret_cast<__m128i*>(out + i);
                _mm_storeu_si128(to, _mm_unpacklo_epi16(low, zero));
                _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(low, zero));
                _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(high, zero));
                _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(high, zero));
            }
            for (; i < count; ++i) out[i] = row[i];
            return;
        }
    }
    for (int32_t i = 0; i < count; ++i) out[i] = GetPixelGrey8(x + i, y, canvas, 0);
}

}  // namespace

void CompositeCanvasTile(const EdgeTilePlan& plan) {
    // The flip replaces the tone curve here, so the frame's own flip stays off. At 8 bits the tone (or the flip)
    // goes into the finish's table, and the canvas bytes are the edge values.
    EdgeTilePlan composite = plan;
    composite.flip = false;
    uint8_t reversed[256];
    for (int32_t v = 0; v < 256; ++v) reversed[v] = uint8_t(255 - v);
    const bool flip = plan.flip;
    composite.valueMap8 = flip ? reversed : kCanvasToneCurve;
    const bool eightBit = plan.eightBit;
    const ImageBuffer* canvas = plan.canvas;
    const int32_t left = plan.tileLeft, top = plan.tileTop;
    edge_frame::RunSpanFrame(composite, [=](int32_t x0, int32_t y, int64_t, const uint8_t*, int32_t, int32_t count,
                                            int32_t* v) {
        ReadCanvasSpan(canvas, x0 + left, y + top, count, v);
        if (eightBit) return;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t tone = flip ? 255 - v[i] : kCanvasToneCurve[v[i]];
            v[i] = tone == 255 ? 32768 : 128 * tone + tone / 2;
        }
    });
}

}  // namespace qf
