// Gaussian tables, plane pairs and the separable derivative pass.
#include "filters/edge/gaussian.h"

#include <algorithm>
#include <cmath>

#include "shell/host_buffers.h"

namespace qf {

namespace {

double Gauss(double x, double sigma) { return std::exp(-(x * x) / (sigma * 2.0 * sigma)); }

// One tile channel, or the luminance, in the tile's own units; float tiles are read on the 16-bit scale, so
// every kernel works in the units it knows.
template <typename Sample>
double Luminance(const Sample* p) {
    return double(int32_t(299 * p[0] + 587 * p[1] + 114 * p[2])) * 0.001;
}
template <>
double Luminance<float>(const float* p) {
    return (299.0 * p[0] + 587.0 * p[1] + 114.0 * p[2]) * 32.768;
}
template <typename Sample>
double ChannelValue(Sample v) { return double(v); }
template <>
double ChannelValue<float>(float v) { return double(v) * 32768.0; }

template <typename Sample>
struct SampleReader {
    const Sample* pixels;
    int64_t rowValues;  // values per tile row
    int32_t stride;     // values per pixel
    int32_t channel;    // -1 for the luminance
};

// count samples of tile row y from column x on.
template <typename Sample>
void ReadSamples(const SampleReader<Sample>& s, int64_t x, int64_t y, int32_t count, double* __restrict out) {
    const Sample* p = s.pixels + y * s.rowValues + x * s.stride;
    const int32_t stride = s.stride;
    if (s.channel < 0) {
        for (int32_t i = 0; i < count; ++i, p += stride) out[i] = Luminance(p);
    } else {
        p += s.channel;
        for (int32_t i = 0; i < count; ++i, p += stride) out[i] = ChannelValue(*p);
    }
}

// The smoothing walks the tile in strips of columns and keeps, for the strip, a ring of sample rows that
// covers every row the current plane row reaches, each row as wide as the strip plus the reach on both
// sides. A sample (the luminance above all, three products and a conversion) is then computed once per
// strip instead of once per tap. The ring has a fixed size (about 20 KB of stack), whatever the tile side
// and sigma, so the pass takes no memory of its own from the host.
constexpr int32_t kMaxReach = kMaxGaussianTaps - 2;
constexpr int32_t kStripColumns = 32;
constexpr int32_t kRingRows = 2 * kMaxReach + 1;
constexpr int32_t kRingColumns = kStripColumns + 2 * kMaxReach;

// Every plane entry is a running double that starts from its first term and adds the later terms in
// increasing k; the loops run k outside the columns so the inner loops walk memory in order.
template <typename Sample>
void SmoothStrip(const SampleReader<Sample>& s, const GaussianTables& t, const DerivativePlanes& planes,
                 int64_t n1, int64_t firstColumn, int32_t width, double (*ring)[kRingColumns]) {
    const int32_t reach = t.taps - 2;
    const int32_t window = 2 * reach + 1;
    const int32_t span = width + 2 * reach;
    const int64_t left = 20 + firstColumn - reach;
    // Ring row of plane row j (j from -reach on); its entry reach stands for the strip's first column.
    auto row = [&](int64_t j) { return ring[(j + reach) % window]; };

    for (int64_t j = -reach; j < reach; ++j) ReadSamples(s, left, 20 + j, span, row(j));
    for (int64_t r = 0; r < n1; ++r) {
        ReadSamples(s, left, 20 + r + reach, span, row(r + reach));
        const double* centre = row(r) + reach;
        double* __restrict vertical = planes.verticalSmoothing + r * n1 + firstColumn;
        double* __restrict horizontal = planes.horizontalSmoothing + r * n1 + firstColumn;
        for (int32_t c = 0; c < width; ++c) {
            const double value = t.G[0] * centre[c];
            vertical[c] = value;
            horizontal[c] = value;
        }
        for (int32_t k = 1; k <= reach; ++k) {
            const double w = t.G[k];
            const double* above = row(r - k) + reach;
            const double* below = row(r + k) + reach;
            for (int32_t c = 0; c < width; ++c) {
                vertical[c] += w * (above[c] + below[c]);
                horizontal[c] += w * (centre[c - k] + centre[c + k]);
            }
        }
    }
}

template <typename Sample>
void SmoothAndDerive(const SampleReader<Sample>& s, const GaussianTables& t, const DerivativePlanes& planes,
                     int64_t side) {
    const int64_t n1 = side - 40;  // smoothing planes
    const int64_t n2 = side - 80;  // derivative planes
    const int32_t taps = t.taps;

    double ring[kRingRows][kRingColumns];
    for (int64_t c = 0; c < n1; c += kStripColumns)
        SmoothStrip(s, t, planes, n1, c, int32_t(std::min<int64_t>(kStripColumns, n1 - c)), ring);

    for (int64_t r = 0; r < n2; ++r) {
        const int64_t R = r + 20;
        double* __restrict dx = planes.dx + r * n2;
        double* __restrict dy = planes.dy + r * n2;
        const double* V = planes.verticalSmoothing + R * n1 + 20;
        const double* H = planes.horizontalSmoothing + R * n1 + 20;
        for (int64_t c = 0; c < n2; ++c) {
            dx[c] = 0.0;
            dy[c] = 0.0;
        }
        for (int32_t k = 1; k <= taps - 1; ++k) {
            const double w = t.D[k];
            const double* above = H - k * n1;
            const double* below = H + k * n1;
            for (int64_t c = 0; c < n2; ++c) {
                dx[c] += w * (V[c - k] - V[c + k]);
                dy[c] += w * (above[c] - below[c]);
            }
        }
    }
}

}  // namespace

int32_t BuildGaussianTables(double sigma, GaussianTables* tables) {
    const double norm = 6.283185306 * (sigma * sigma);
    int32_t i = 0;
    for (; i < kMaxGaussianTaps; ++i) {
        const double gi = Gauss(double(i), sigma);
        if (!(gi > 0.005) && i >= 2) break;
        const double before = Gauss(double(i) - 0.5, sigma);
        const double after = Gauss(double(i) + 0.5, sigma);
        tables->G[i] = (before + gi + after) / 3 / norm;
        tables->D[i] = after - before;
    }
    tables->taps = i;
    return 0;
}

ResultCode AllocBufferPair(FilterGlobals* g, uint32_t size, BufferPair* pair) {
    BufferProcs* procs = g->host->bufferProcs;
    if (pair->size != 0 && pair->size != size) {
        BufferFree(procs, pair->bufferA);
        BufferFree(procs, pair->bufferB);
        pair->size = 0;
        pair->bufferA = nullptr;
        pair->bufferB = nullptr;
        pair->valid = 0;
    } else if (pair->valid) {
        return kResultOk;
    }
    if (size > uint32_t(INT32_MAX)) return kResultOutOfMemory;
    OSErr error = BufferAllocate(procs, int32_t(size), &pair->bufferA);
    if (error != 0) {
        pair->bufferA = nullptr;
        return error;
    }
    error = BufferAllocate(procs, int32_t(size), &pair->bufferB);
    if (error != 0) {
        BufferFree(procs, pair->bufferA);
        pair->bufferA = nullptr;
        pair->bufferB = nullptr;
        return error;
    }
    pair->size = size;
    pair->valid = 1;
    return kResultOk;
}

void FreeBufferPair(FilterGlobals* g, BufferPair* pair) {
    if (pair->valid) {
        BufferProcs* procs = g->host ? g->host->bufferProcs : nullptr;
        BufferFree(procs, pair->bufferA);
        BufferFree(procs, pair->bufferB);
    }
    pair->valid = 0;
    pair->size = 0;
    pair->bufferA = nullptr;
    pair->bufferB = nullptr;
}

int32_t ComputeDerivatives(uint16_t channel, const GaussianTables& tables, const DerivativePlanes& planes,
                           const ImageBuffer* tile) {
    const int64_t side = tile->levelHeight[0];
    const int32_t stride = tile->channels;
    // A one-channel tile has no luminance to mix and no second or third channel.
    int32_t which = channel == kLuminanceChannel ? -1 : int32_t(channel);
    if (stride < 3 || which > 2) which = stride < 3 ? 0 : -1;
    const int64_t rowValues = int64_t(tile->rowLength[0]) * stride;
    if (tile->kind == kPixelGrey8 || tile->kind == kPixelRGBA8) {
        const SampleReader<uint8_t> s{static_cast<const uint8_t*>(tile->levelPixels[0]), rowValues, stride, which};
        SmoothAndDerive(s, tables, planes, side);
    } else if (tile->kind == kPixelRGBAFloat) {
        const SampleReader<float> s{static_cast<const float*>(tile->levelPixels[0]), rowValues, stride, which};
        SmoothAndDerive(s, tables, planes, side);
    } else {
        const SampleReader<uint16_t> s{static_cast<const uint16_t*>(tile->levelPixels[0]), rowValues, stride, which};
        SmoothAndDerive(s, tables, planes, side);
    }
    return 0;
}

}  // namespace qf
