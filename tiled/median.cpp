// Disc-window medians and quartiles of one row through a sliding histogram.
#include "tiled/median.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "image/accessors.h"
#include "image/pixel_address.h"
#include "platform/processor.h"
#include "tiled/median_lanes.h"

namespace qf {

void PlanDiscWindow(int32_t radius, DiscWindow* w) {
    if (radius < 1) radius = 1;
    if (radius > kMaxMedianRadius) radius = kMaxMedianRadius;
    w->radius = radius;
    w->count = 0;
    const double reach = double(radius) + 0.4;
    for (int32_t dy = -radius; dy <= radius; ++dy) {
        const int32_t h = int32_t(std::sqrt(reach * reach - double(dy) * double(dy)));
        w->half[dy + radius] = h;
        w->count += 2 * h + 1;
    }
}

namespace {

// --- Reading the source ---

// The histogram bin of one source pixel, from the pixel's bytes.
struct LowByteBin {  // kind 0: the byte; kind 3: channel 3, the low byte of the little-endian word
    int32_t operator()(const uint8_t* p) const { return p[0]; }
};
// The 16-bit path: the value V of the value channel, and its bin min(V >> 7, 255).
template <int32_t Offset>
struct Value16 {
    int32_t operator()(const uint8_t* p) const {
        uint16_t v;
        std::memcpy(&v, p + Offset, sizeof v);
        return v;
    }
};
template <int32_t Offset>
struct FloatValue {
    int32_t operator()(const uint8_t* p) const {
        float f;
        std::memcpy(&f, p + Offset, sizeof f);
        const float v = f * 32768.0f;
        return !(v > 0.0f) ? 0 : (v >= 65535.0f ? 65535 : int32_t(v));
    }
};
template <typename Value>
struct Bin16 {
    Value value;
    int32_t operator()(const uint8_t* p) const { return value(p) >> 7 > 255 ? 255 : value(p) >> 7; }
};
struct Value10Bin {
    int32_t operator()(const uint8_t* p) const {
        uint16_t v;
        std::memcpy(&v, p, sizeof v);
        return v > 1023 ? 1023 : v;
    }
};

// Walks one source row a column at a time; outside the level it stays on the edge pixel, so the window
// repeats the edge columns. Tiles are found once per run of the row, not per pixel.
struct RowCursor {
    const uint8_t* pixel;
    int32_t step;  // bytes to the next column: the pixel size, or 0 while held at an edge
    int32_t left;  // columns before the cursor must be placed again
    int32_t column;
    int32_t row;
};

void PlaceCursor(RowCursor* c, const ImageBuffer* b, int32_t level) {
    const int32_t last = b->lastX[level];
    if (c->column < 0) {
        c->pixel = PixelBytes(b, level, 0, c->row);
        c->step = 0;
        c->left = -c->column;
    } else if (c->column > last) {
        c->pixel = PixelBytes(b, level, last, c->row);
        c->step = 0;
        c->left = INT32_MAX;
    } else {
        int32_t run;
        c->pixel = RunBytes(b, level, c->column, c->row, &run);
        c->step = b->bytesPerPixel;
        c->left = run < last - c->column + 1 ? run : last - c->column + 1;
    }
}

inline void AdvanceCursor(RowCursor* c, const ImageBuffer* b, int32_t level) {
    c->pixel += c->step;
    ++c->column;
    if (--c->left == 0) PlaceCursor(c, b, level);
}

// --- Statistics of the window ---

// The bin in which a rank falls: the first bin whose running count reaches it, and the count below it.
struct RankPlace {
    int32_t bin;
    int32_t below;
};

// The median tracked from pixel to pixel: b moves only as far as the window's change moves the rank, which
// finds the same bin as a search from the bottom.
template <int32_t Bins>
struct RunningMedian {
    static constexpr bool kPlusSorted = Bins == 256;  // radius 1 may sort its five bins instead
    // Four parts of the histogram that add up to it: updates may take them in turn, so that runs of equal
    // bins do not wait on each other.
    uint32_t histogram[Bins], second[Bins], third[Bins], fourth[Bins];
    int32_t count = 0, rank = 0, bin = 0, below = 0;

    RunningMedian() {
        std::memset(histogram, 0, sizeof histogram);
        std::memset(second, 0, sizeof second);
        std::memset(third, 0, sizeof third);
        std::memset(fourth, 0, sizeof fourth);
    }
    int32_t At(int32_t b) const { return int32_t((histogram[b] + second[b]) + (third[b] + fourth[b])); }
    void Add(int32_t v) {
        ++histogram[v];
        below += v < bin;
    }
    void Move(int32_t out, int32_t in) {
        --histogram[out];
        ++histogram[in];
        below += ((out - bin) >> 31) - ((in - bin) >> 31);  // + (in < bin) - (out < bin)
    }
    void Begin(int32_t n) {
        count = n;
        rank = n / 2;
    }
    int32_t Value() {
        while (below >= rank && bin > 0) {
            --bin;
            below -= At(bin);
        }
        while (below + At(bin) < rank) {
            below += At(bin);
            ++bin;
        }
        // trunc(256 f) with f = (n - 2 below) / (2 m): in single precision the quotient rounds to the same
        // integer part as this exact division for every window of at most 65535 values.
        const int32_t m = At(bin);
        return 256 * bin + (m > 0 ? 128 * (count - 2 * below) / m : 0);
    }
};

// The 8-bit histogram with 16 coarse bins, searched from scratch for each pixel.
struct SearchedHistogram {
    static constexpr bool kPlusSorted = false;
    uint32_t fine[256];
    uint32_t coarse[16];
    int32_t count = 0;

    SearchedHistogram() {
        std::memset(fine, 0, sizeof fine);
        std::memset(coarse, 0, sizeof coarse);
    }
    void Add(int32_t v) {
        ++fine[v];
        ++coarse[v >> 4];
    }
    void Move(int32_t out, int32_t in) {
        --fine[out];
        --coarse[out >> 4];
        ++fine[in];
        ++coarse[in >> 4];
    }
    void Begin(int32_t n) { count = n; }
    // The first bin from the bottom at which the running count reaches rank.
    RankPlace FromBottom(int32_t rank) const {
        int32_t c = 0, s = 0;
        while (c < 15 && s + int32_t(coarse[c]) < rank) s += int32_t(coarse[c++]);
        int32_t b = 16 * c;
        while (b < 255 && s + int32_t(fine[b]) < rank) s += int32_t(fine[b++]);
        return RankPlace{b, s};
    }
    // The same counted down from the top bin; below holds the count above the bin.
    RankPlace FromTop(int32_t rank) const {
        int32_t c = 15, s = 0;
        while (c > 0 && s + int32_t(coarse[c]) < rank) s += int32_t(coarse[c--]);
        int32_t b = 16 * c + 15;
        while (b > 0 && s + int32_t(fine[b]) < rank) s += int32_t(fine[b--]);
        return RankPlace{b, s};
    }
};

struct QuartileRange : SearchedHistogram {
    int32_t Value() const {
        const int32_t quarter = count / 4;
        const RankPlace low = FromBottom(quarter);
        const RankPlace high = FromTop(quarter);
        // Each quartile's place within its bin: (n / 4 - values beyond the bin) / values in the bin.
        const auto Within = [this](const RankPlace& p) {
            const int32_t m = int32_t(fine[p.bin]);
            return m > 0 ? int32_t(float(count - 4 * p.below) / float(4 * m) * 256.0f) : 0;
        };
        const int32_t value = (256 * (high.bin + 1) - Within(high)) - (256 * low.bin + Within(low));
        return value < 0 ? 0 : (value > 65535 ? 65535 : value);
    }
};

struct QuartileDensity : SearchedHistogram {
    int32_t Value() const {
        const int32_t b1 = FromBottom(count / 4).bin;
        const int32_t b3 = FromBottom(3 * count / 4).bin;
        int64_t sum = 0;
        for (int32_t b = b1; b <= b3; ++b) sum += fine[b];
        int32_t value = int32_t((sum * 512 / (b3 - b1 + 1)) & 0x1FFFF);
        return value > 65535 ? 131071 - value : value;
    }
};

// --- The sliding window ---

inline __m128i LoadBytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// Sixteen byte bins from sixteen pixels: the low byte of each 4-byte word, or min(V >> 7, 255) of the last
// (the fourth word of 8-byte pixels) or only (2-byte pixels) 16-bit word.
inline __m128i LowBytes16(const uint8_t* p) {
    const __m128i mask = _mm_set1_epi32(255);
    const __m128i a = _mm_packs_epi32(_mm_and_si128(LoadBytes(p), mask), _mm_and_si128(LoadBytes(p + 16), mask));
    const __m128i b = _mm_packs_epi32(_mm_and_si128(LoadBytes(p + 32), mask), _mm_and_si128(LoadBytes(p + 48), mask));
    return _mm_packus_epi16(a, b);
}
// V >> 7 of two 8-byte pixels in the two low dwords.
inline __m128i LastWordsShifted(const uint8_t* p) {
    return _mm_shuffle_epi32(_mm_srli_epi64(LoadBytes(p), 55), _MM_SHUFFLE(3, 3, 2, 0));
}
inline __m128i FourthWordBins16(const uint8_t* p) {
    const auto four = [](const uint8_t* q) {
        return _mm_unpacklo_epi64(LastWordsShifted(q), LastWordsShifted(q + 16));
    };
    const __m128i a = _mm_packs_epi32(four(p), four(p + 32));
    const __m128i b = _mm_packs_epi32(four(p + 64), four(p + 96));
    return _mm_packus_epi16(a, b);
}
inline __m128i OnlyWordBins16(const uint8_t* p) {
    return _mm_packus_epi16(_mm_srli_epi16(LoadBytes(p), 7), _mm_srli_epi16(LoadBytes(p + 16), 7));
}

template <int32_t Step, typename Bin, typename Reader>
inline void ReadRun(const uint8_t* __restrict p, int32_t count, Reader read, Bin* __restrict out) {
    // One-byte pixels are their own bins.
    if constexpr (std::is_same_v<Bin, uint8_t> && std::is_same_v<Reader, LowByteBin> && Step == 1) {
        std::memcpy(out, p, size_t(count));
        return;
    }
    int32_t j = 0;
    // The byte bins of the common pixel kinds sixteen at a time.
    if constexpr (std::is_same_v<Bin, uint8_t>) {
        constexpr bool low4 = std::is_same_v<Reader, LowByteBin> && Step == 4;
        constexpr bool fourth16 = std::is_same_v<Reader, Bin16<Value16<6>>> && Step == 8;
        constexpr bool only16 = std::is_same_v<Reader, Bin16<Value16<0>>> && Step == 2;
        if constexpr (low4 || fourth16 || only16) {
            for (; j + 16 <= count; j += 16) {
                const uint8_t* q = p + int64_t(j) * Step;
                const __m128i bins = low4 ? LowBytes16(q) : (fourth16 ? FourthWordBins16(q) : OnlyWordBins16(q));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), bins);
            }
        }
    }
    for (; j < count; ++j) out[j] = Bin(read(p + int64_t(j) * Step));
}

// Bins of columns c0 .. c0 + count - 1 of a source row into out, edge pixels repeated outside the level;
// the row is read run by run.
template <typename Bin, typename Reader>
void GatherBins(const ImageBuffer* b, int32_t level, int32_t row, int32_t c0, int32_t count, Reader read, Bin* out) {
    const int32_t last = b->lastX[level];
    const int32_t step = b->bytesPerPixel;
    int32_t k = 0;
    if (c0 < 0) {
        const Bin edge = Bin(read(PixelBytes(b, level, 0, row)));
        for (; k < count && c0 + k < 0; ++k) out[k] = edge;
    }
    while (k < count && c0 + k <= last) {
        int32_t run;
        const uint8_t* p = RunBytes(b, level, c0 + k, row, &run);
        if (run > last - (c0 + k) + 1) run = last - (c0 + k) + 1;
        if (run > count - k) run = count - k;
        // A pixel size known to the compiler lets it read the run with vector instructions.
        switch (step) {
            case 1:
                ReadRun<1>(p, run, read, out + k);
                break;
            case 2:
                ReadRun<2>(p, run, read, out + k);
                break;
            case 4:
                ReadRun<4>(p, run, read, out + k);
                break;
            case 8:
                ReadRun<8>(p, run, read, out + k);
                break;
            default:
                ReadRun<16>(p, run, read, out + k);
                break;
        }
        k += run;
    }
    if (k < count) {
        const Bin edge = Bin(read(PixelBytes(b, level, last, row)));
        for (; k < count; ++k) out[k] = edge;
    }
}

// Asks the cache for columns c0 .. c0 + count - 1 of a source row that a later row of medians reads first:
// rows come one per call, and the runs of a tiled row are too short for the processor to stream them alone.
inline void PrefetchRow(const ImageBuffer* b, int32_t level, int32_t row, int32_t c0, int32_t count) {
    const int32_t last = b->lastX[level];
    int32_t c = c0 < 0 ? 0 : c0;
    const int32_t end = c0 + count - 1 > last ? last : c0 + count - 1;
    while (c <= end) {
        int32_t run;
        const uint8_t* p = RunBytes(b, level, c, row, &run);
        if (run > end - c + 1) run = end - c + 1;
        const int64_t bytes = int64_t(run) * b->bytesPerPixel;
        for (int64_t k = 0; k < bytes; k += 64) _mm_prefetch(reinterpret_cast<const char*>(p + k), _MM_HINT_T1);
        c += run;
    }
}

// Stack for the bins one pass of the window gathers: every window row's columns for a run of target pixels.
constexpr int32_t kGatherBytes = 32768;
// Below this many target pixels per pass, the window's rows are walked pixel by pixel instead.
constexpr int32_t kMinGatherColumns = 48;

// The row of the source level that window row i reads, the level's edge rows repeated.
inline int32_t WindowRow(const ImageBuffer* source, int32_t level, int32_t y, const DiscWindow& w, int32_t i) {
    const int32_t row = y + i - w.radius;
    return row < 0 ? 0 : (row > source->lastY[level] ? source->lastY[level] : row);
}

// Writes value() into target(x, y) for x0 <= x < x1 through the target row's runs, calling slide(x)
// between pixels.
template <typename T, typename Value, typename Slide>
inline void WriteRow(ImageBuffer* target, int32_t level, int32_t y, int32_t x0, int32_t x1, int32_t end, Value value,
                     Slide slide) {
    for (int32_t x = x0; x < x1;) {
        int32_t run;
        T* out = RunAt<T>(target, level, x, y, &run);
        if (run > x1 - x) run = x1 - x;
        for (int32_t i = 0; i < run; ++i) {
            out[i] = T(value());
            if (x + i + 1 < end) slide(x + i);
        }
        x += run;
    }
}

// One pass's window rows, columns xa - h .. xb + h of each, into bins: leaving[i] and entering[i] point at
// the bins row i drops and takes as the window moves from xa on. The first pass also fills the histogram.
template <typename Bin, typename Reader, typename Stat>
void GatherPass(const ImageBuffer* source, int32_t level, int32_t y, const DiscWindow& w, int32_t x0, int32_t xa,
                int32_t xb, Reader read, Bin* bins, const Bin** leaving, const Bin** entering, Stat& stat) {
    const int32_t rows = 2 * w.radius + 1;
    Bin* at = bins;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t h = w.half[i];
        GatherBins(source, level, WindowRow(source, level, y, w, i), xa - h, xb - xa + 2 * h + 1, read, at);
        leaving[i] = at;
        entering[i] = at + 2 * h + 1;
        at += xb - xa + 2 * h + 1;
    }
    if (xa == x0) {
        for (int32_t i = 0; i < rows; ++i)
            for (int32_t k = 0; k < 2 * w.half[i] + 1; ++k) stat.Add(leaving[i][k]);
        stat.Begin(w.count);
    }
}

// The window's rows gathered pass by pass: moving the window is two loads and two bin updates per row.
template <typename T, typename Bin, typename Reader, typename Stat>
void SlideGathered(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, const DiscWindow& w,
                   int32_t x0, int32_t x1, int32_t pass, Reader read, Stat& stat) {
    Bin bins[kGatherBytes / sizeof(Bin)];
    const Bin* leaving[2 * kMaxMedianRadius + 1];
    const Bin* entering[2 * kMaxMedianRadius + 1];
    const int32_t rows = 2 * w.radius + 1;
    for (int32_t xa = x0; xa < x1; xa += pass) {
        const int32_t xb = xa + pass < x1 ? xa + pass : x1;
        GatherPass(source, level, y, w, x0, xa, xb, read, bins, leaving, entering, stat);
        WriteRow<T>(
            target, level, y, xa, xb, x1, [&] { return stat.Value(); },
            [&](int32_t x) {
                const int32_t t = x - xa;
                for (int32_t i = 0; i < rows; ++i) stat.Move(leaving[i][t], entering[i][t]);
            });
    }
}

// Columns c .. c + 15 of sixteen byte rows into out + (c + m) * stride, a column's sixteen bytes together:
// four rounds of interleaving the first eight rows with the last eight transpose the block.
inline void Transpose16(const uint8_t* const* rows, int32_t c, uint8_t* out, int32_t stride) {
    __m128i a[16], b[16];
    for (int32_t k = 0; k < 16; ++k) a[k] = LoadBytes(rows[k] + c);
    for (int32_t round = 0; round < 4; ++round) {
        for (int32_t j = 0; j < 8; ++j) {
            b[2 * j] = _mm_unpacklo_epi8(a[j], a[j + 8]);
            b[2 * j + 1] = _mm_unpackhi_epi8(a[j], a[j + 8]);
        }
        for (int32_t k = 0; k < 16; ++k) a[k] = b[k];
    }
    for (int32_t m = 0; m < 16; ++m) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + int64_t(c + m) * stride), a[m]);
}

// How many of the bytes at p (a multiple of 16) are at least bin.
inline int32_t CountAtLeast(const uint8_t* p, int32_t count, __m128i bin) {
    __m128i sum = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    for (int32_t k = 0; k < count; k += 16) {
        const __m128i v = LoadBytes(p + k);
        sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, bin), v), one),
                                              _mm_setzero_si128()));
    }
    return _mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sum, sum));
}

// Bytes of the transposed bins one pass holds, for the values leaving and those entering.
constexpr int32_t kTransposedBytes = 16384;

// The 8-bit median with the window's rows gathered pass by pass and then turned, so that each pixel finds
// the bins leaving and entering its window side by side: the histogram takes them without looking up a row
// at a time, and the count below the median's bin moves by two vector counts instead of one test per bin.
// Rows past the window's last hold 255, which no bin lies above.
template <typename Reader>
void SlideTransposed(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, const DiscWindow& w,
                     int32_t x0, int32_t x1, int32_t pass, Reader read, RunningMedian<256>& stat) {
    const int32_t rows = 2 * w.radius + 1;
    const int32_t stride = (rows + 15) & ~15;
    uint8_t bins[kGatherBytes];
    alignas(16) uint8_t leaving[kTransposedBytes], entering[kTransposedBytes];
    uint8_t top[kTransposedBytes / 16 + 16];
    std::memset(top, 255, sizeof top);
    const uint8_t* from[2 * kMaxMedianRadius + 16];
    const uint8_t* to[2 * kMaxMedianRadius + 16];
    for (int32_t i = rows; i < stride; ++i) from[i] = to[i] = top;
    for (int32_t xa = x0; xa < x1; xa += pass) {
        const int32_t xb = xa + pass < x1 ? xa + pass : x1;
        GatherPass(source, level, y, w, x0, xa, xb, read, bins, from, to, stat);
        // Whole blocks of sixteen columns; the gathered rows run at least sixteen past the pass's last
        // pixel only when the window is that wide, so a short last block is turned one byte at a time.
        const int32_t n = xb - xa;
        int32_t c = 0;
        for (; c + 16 <= n; c += 16)
            for (int32_t k = 0; k < stride; k += 16) {
                Transpose16(from + k, c, leaving + k, stride);
                Transpose16(to + k, c, entering + k, stride);
            }
        for (; c < n; ++c)
            for (int32_t i = 0; i < stride; ++i) {
                leaving[c * stride + i] = i < rows ? from[i][c] : 255;
                entering[c * stride + i] = i < rows ? to[i][c] : 255;
            }
        uint32_t* const histogram = stat.histogram;
        uint32_t* const second = stat.second;
        uint32_t* const third = stat.third;
        uint32_t* const fourth = stat.fourth;
        WriteRow<uint16_t>(
            target, level, y, xa, xb, x1, [&] { return stat.Value(); },
            [&](int32_t x) {
                const uint8_t* out = leaving + (x - xa) * stride;
                const uint8_t* in = entering + (x - xa) * stride;
                // Four rows a step, each into its own part; rows is odd, so one or three are left.
                int32_t i = 0;
                for (; i + 3 < rows; i += 4) {
                    --histogram[out[i]];
                    ++histogram[in[i]];
                    --second[out[i + 1]];
                    ++second[in[i + 1]];
                    --third[out[i + 2]];
                    ++third[in[i + 2]];
                    --fourth[out[i + 3]];
                    ++fourth[in[i + 3]];
                }
                for (; i + 1 < rows; i += 2) {
                    --histogram[out[i]];
                    ++histogram[in[i]];
                    --second[out[i + 1]];
                    ++second[in[i + 1]];
                }
                --histogram[out[i]];
                ++histogram[in[i]];
                const __m128i bin = _mm_set1_epi8(char(stat.bin));
                stat.below += CountAtLeast(out, stride, bin) - CountAtLeast(in, stride, bin);
            });
    }
}

// The window's rows walked pixel by pixel, for windows too large to gather.
template <typename T, typename Reader, typename Stat>
void SlideCursors(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, const DiscWindow& w,
                  int32_t x0, int32_t x1, Reader read, Stat& stat) {
    const int32_t rows = 2 * w.radius + 1;
    RowCursor leaving[2 * kMaxMedianRadius + 1];
    RowCursor entering[2 * kMaxMedianRadius + 1];
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t h = w.half[i];
        leaving[i] = RowCursor{nullptr, 0, 0, x0 - h, WindowRow(source, level, y, w, i)};
        PlaceCursor(&leaving[i], source, level);
        entering[i] = leaving[i];
        for (int32_t k = 0; k < 2 * h + 1; ++k) {
            stat.Add(read(entering[i].pixel));
            AdvanceCursor(&entering[i], source, level);
        }
    }
    stat.Begin(w.count);
    WriteRow<T>(
        target, level, y, x0, x1, x1, [&] { return stat.Value(); },
        [&](int32_t) {
            for (int32_t r = 0; r < rows; ++r) {
                stat.Move(read(leaving[r].pixel), read(entering[r].pixel));
                AdvanceCursor(&leaving[r], source, level);
                AdvanceCursor(&entering[r], source, level);
            }
        });
}

// target(x, y) = stat.Value() for x0 <= x < x1, the window moving one column per pixel: each window row
// drops the pixel left of its span and takes the one right of it. Target elements are T (the 16-bit plane
// or 32-bit texel words), bins are Bin; the caller has checked both levels.
template <typename T, typename Bin, typename Reader, typename Stat>
void SlideWindow(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, const DiscWindow& w,
                 int32_t x0, int32_t x1, Reader read, Stat& stat) {
    if (x0 < 0) x0 = 0;
    if (x1 > target->rowLength[level]) x1 = target->rowLength[level];
    if (x0 >= x1 || y < 0 || y > target->lastY[level]) return;
    // Each pass gathers rows * pass + count bins.
    const int32_t rows = 2 * w.radius + 1;
    int32_t pass = (int32_t(kGatherBytes / sizeof(Bin)) - w.count) / rows;
    if (pass > x1 - x0) pass = x1 - x0;
    if constexpr (std::is_same_v<Stat, RunningMedian<256>>) {
        const int32_t turned = kTransposedBytes / ((rows + 15) & ~15);
        if (pass > turned) pass = turned;
        if (pass >= kMinGatherColumns || pass == x1 - x0)
            return SlideTransposed(source, target, level, y, w, x0, x1, pass, read, stat);
    }
    if (pass >= kMinGatherColumns || pass == x1 - x0)
        SlideGathered<T, Bin>(source, target, level, y, w, x0, x1, pass, read, stat);
    else
        SlideCursors<T>(source, target, level, y, w, x0, x1, read, stat);
}

// The median of radius 1, whose window is the pixel and its four neighbours (n = 5, rank 2): the five bins
// sorted without branches, many pixels a vector, on the widest instruction set the processor has.
void PlusMedianRun(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t count, uint16_t* out) {
    if (platform::ProcessorHasAvx2()) return PlusMedianRunAvx2(up, mid, down, count, out);
    PlusMedianRunSse2(up, mid, down, count, out);
}

template <typename Reader>
void SlidePlus(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t x0, int32_t x1,
               Reader read) {
    constexpr int32_t kPass = 1024;
    uint8_t up[kPass + 2], mid[kPass + 2], down[kPass + 2];
    const int32_t lastY = source->lastY[level];
    const int32_t rows[3] = {y - 1 < 0 ? 0 : (y - 1 > lastY ? lastY : y - 1), y > lastY ? lastY : y,
                             y + 1 > lastY ? lastY : y + 1};
    for (int32_t xa = x0; xa < x1; xa += kPass) {
        const int32_t n = x1 - xa < kPass ? x1 - xa : kPass;
        PrefetchRow(source, level, y + 2 > lastY ? lastY : y + 2, xa - 1, n + 2);
        if (y + 1 <= target->lastY[level]) PrefetchRow(target, level, y + 1, xa, n);
        GatherBins(source, level, rows[0], xa - 1, n + 2, read, up);
        GatherBins(source, level, rows[1], xa - 1, n + 2, read, mid);
        GatherBins(source, level, rows[2], xa - 1, n + 2, read, down);
        ForEachRun<uint16_t>(target, level, y, xa, xa + n, [&](uint16_t* out, int32_t x, int32_t count) {
            const int32_t at = x - xa;
            PlusMedianRun(up + at, mid + at, down + at, count, out);
        });
    }
}

// Both images hold the level, the source's pixels carry the reader's value and the target's are T.
bool RowUsable(const ImageBuffer* source, const ImageBuffer* target, int32_t level, int32_t sourceBytes,
               int32_t targetBytes) {
    return HasPixels(source) && HasPixels(target) && level >= 0 && level <= source->lastLevel &&
           level <= target->lastLevel && source->bytesPerPixel == sourceBytes && target->bytesPerPixel == targetBytes;
}

// Calls use(value, pixel bytes) with the value reader of the 16-bit path for the source's kind.
template <typename Use>
void WithValue16(const ImageBuffer* source, Use use) {
    switch (source->kind) {
        case kPixelRGBA16:
            return use(Value16<6>{}, 8);
        case kPixelGrey16:
        case kPixelChannel16:
            return use(Value16<0>{}, 2);
        case kPixelRGBAFloat:
            return use(FloatValue<12>{}, 16);
        case kPixelGreyFloat:
            return use(FloatValue<0>{}, 4);
        default:
            return;
    }
}

template <typename Stat, typename Reader>
void StatRow8(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius, int32_t x0,
              int32_t x1, Reader read, int32_t sourceBytes) {
    if (!RowUsable(source, target, level, sourceBytes, 2)) return;
    if constexpr (Stat::kPlusSorted) {
        if (radius == 1) {
            if (x0 < 0) x0 = 0;
            if (x1 > target->rowLength[level]) x1 = target->rowLength[level];
            if (x0 < x1 && y >= 0 && y <= target->lastY[level]) SlidePlus(source, target, level, y, x0, x1, read);
            return;
        }
    }
    DiscWindow w;
    PlanDiscWindow(radius, &w);
    Stat stat;
    SlideWindow<uint16_t, uint8_t>(source, target, level, y, w, x0, x1, read, stat);
}

int32_t Bytes8(const ImageBuffer* source) { return source->kind == kPixelGrey8 ? 1 : 4; }
bool Reads8(const ImageBuffer* source) {
    return source != nullptr && (source->kind == kPixelGrey8 || source->kind == kPixelRGBA8);
}

// Level min(level, both last levels), or -1 when either image holds no pixels.
int32_t CommonLevel(const ImageBuffer* source, const ImageBuffer* target, int32_t level) {
    if (level < 0 || !HasPixels(source) || !HasPixels(target)) return -1;
    int32_t l = level;
    if (l > source->lastLevel) l = source->lastLevel;
    if (l > target->lastLevel) l = target->lastLevel;
    return l;
}

// target(x, y) = value(bin of source(x, y)) for the whole source row; reads clamp, writes outside skip.
template <typename T, typename Reader, typename Value>
void CopyRow(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, Reader read, Value value) {
    const int32_t sy = y < 0 ? 0 : (y > source->lastY[level] ? source->lastY[level] : y);
    if (y < 0 || y > target->lastY[level]) return;
    const int32_t width =
        source->rowLength[level] < target->rowLength[level] ? source->rowLength[level] : target->rowLength[level];
    for (int32_t x = 0; x < width; ++x)
        *PixelAt<T>(target, level, x, y) = T(value(read(PixelBytes(source, level, x, sy))));
}

}  // namespace

void PlusMedianRunSse2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t count, uint16_t* out) {
    PlusMedianRunOn<Sse2Bytes>(up, mid, down, count, out);
}

void MedianRow8(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius, int32_t x0,
                int32_t x1) {
    if (!Reads8(source)) return;
    StatRow8<RunningMedian<256>>(source, target, level, y, radius, x0, x1, LowByteBin{}, Bytes8(source));
}

void MedianRow16(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius, int32_t x0,
                 int32_t x1) {
    if (source == nullptr) return;
    WithValue16(source, [&](auto value, int32_t bytes) {
        StatRow8<RunningMedian<256>>(source, target, level, y, radius, x0, x1, Bin16<decltype(value)>{value}, bytes);
    });
}

void CopyRowToPlane8(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y) {
    const int32_t l = CommonLevel(source, target, level);
    if (l < 0 || !Reads8(source) || source->bytesPerPixel != Bytes8(source) || target->bytesPerPixel != 2) return;
    CopyRow<uint16_t>(source, target, l, y, LowByteBin{}, [](int32_t v) { return 256 * v; });
}

void CopyRowToPlane16(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y) {
    const int32_t l = CommonLevel(source, target, level);
    if (l < 0 || target->bytesPerPixel != 2) return;
    // The copy keeps the value itself, not its bin: 2 V, and full scale from 32767 on.
    WithValue16(source, [&](auto value, int32_t bytes) {
        if (source->bytesPerPixel == bytes)
            CopyRow<uint16_t>(source, target, l, y, value, [](int32_t v) { return v >= 32767 ? 65535 : 2 * v; });
    });
}

namespace {

using MedianRowFunction = void (*)(const ImageBuffer*, ImageBuffer*, int32_t, int32_t, int32_t, int32_t, int32_t);
using CopyRowFunction = void (*)(const ImageBuffer*, ImageBuffer*, int32_t, int32_t);

// Radii above 100 act as 100; below 1 the row is copied.
void FilterRow(MedianRowFunction median, CopyRowFunction copy, const ImageBuffer* source, ImageBuffer* target,
               int32_t level, int32_t y, int32_t radius, int32_t x0, int32_t x1) {
    if (radius < 1) return copy(source, target, level, y);
    median(source, target, level, y, radius > kMaxMedianRadius ? kMaxMedianRadius : radius, x0, x1);
}

}  // namespace

void MedianFilterRow8(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                      int32_t x0, int32_t x1) {
    FilterRow(MedianRow8, CopyRowToPlane8, source, target, level, y, radius, x0, x1);
}

void MedianFilterRow16(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                       int32_t x0, int32_t x1) {
    FilterRow(MedianRow16, CopyRowToPlane16, source, target, level, y, radius, x0, x1);
}

void MedianFilterRow(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                     int32_t x0, int32_t x1) {
    if (source == nullptr) return;
    if (Reads8(source))
        MedianFilterRow8(source, target, level, y, radius, x0, x1);
    else
        MedianFilterRow16(source, target, level, y, radius, x0, x1);
}

void MedianRow10(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius, int32_t x0,
                 int32_t x1) {
    if (!RowUsable(source, target, level, 2, 4)) return;
    DiscWindow w;
    PlanDiscWindow(radius, &w);
    RunningMedian<1024> median;
    SlideWindow<uint32_t, uint16_t>(source, target, level, y, w, x0, x1, Value10Bin{}, median);
}

void CopyRow10ToTexel(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y) {
    const int32_t l = CommonLevel(source, target, level);
    if (l < 0 || source->bytesPerPixel != 2 || target->bytesPerPixel != 4) return;
    CopyRow<uint32_t>(source, target, l, y, Value16<0>{},
                      [](int32_t v) { return ((v & 1023) * 256) | ((v & 1023) / 4); });
}

void MedianFilterRow10(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                       int32_t x0, int32_t x1) {
    FilterRow(MedianRow10, CopyRow10ToTexel, source, target, level, y, radius, x0, x1);
}

void QuartileRangeRow(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                      int32_t x0, int32_t x1) {
    if (!Reads8(source)) return;
    StatRow8<QuartileRange>(source, target, level, y, radius, x0, x1, LowByteBin{}, Bytes8(source));
}

void QuartileDensityRow(const ImageBuffer* source, ImageBuffer* target, int32_t level, int32_t y, int32_t radius,
                        int32_t x0, int32_t x1) {
    if (!Reads8(source)) return;
    StatRow8<QuartileDensity>(source, target, level, y, radius, x0, x1, LowByteBin{}, Bytes8(source));
}

}  // namespace qf
