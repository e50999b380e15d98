// Gaussian tables, plane pairs and the separable derivative pass.
#include "filters/edge/gaussian.h"

#include <cmath>

#include "shell/host_buffers.h"

namespace qf {

namespace {

double Gauss(double x, double sigma) { return std::exp(-(x * x) / (sigma * 2.0 * sigma)); }

// One tile channel, or the luminance, of pixel (x, y) in the tile's own units.
template <typename Sample>
struct SampleReader {
    const Sample* pixels;
    int64_t rowValues;  // values per tile row
    int32_t stride;     // values per pixel
    int32_t channel;    // -1 for the luminance

    double At(int64_t x, int64_t y) const {
        const Sample* p = pixels + y * rowValues + x * stride;
        if (channel < 0) return double(int32_t(299 * p[0] + 587 * p[1] + 114 * p[2])) * 0.001;
        return double(p[channel]);
    }
};

// Float tiles are read on the 16-bit scale, so every kernel works in the units it knows.
template <>
double SampleReader<float>::At(int64_t x, int64_t y) const {
    const float* p = pixels + y * rowValues + x * stride;
    if (channel < 0) return (299.0 * p[0] + 587.0 * p[1] + 114.0 * p[2]) * 32.768;
    return double(p[channel]) * 32768.0;
}

// Every plane entry is a running double that starts from its first term and adds the later terms in
// increasing k; the loops run k outside the columns so the inner loops walk memory in order.
template <typename Sample>
void SmoothAndDerive(const SampleReader<Sample>& s, const GaussianTables& t, const DerivativePlanes& planes,
                     int64_t side) {
    const int64_t n1 = side - 40;  // smoothing planes
    const int64_t n2 = side - 80;  // derivative planes
    const int32_t taps = t.taps;

    for (int64_t r = 0; r < n1; ++r) {
        const int64_t y = 20 + r;
        double* __restrict vertical = planes.verticalSmoothing + r * n1;
        double* __restrict horizontal = planes.horizontalSmoothing + r * n1;
        for (int64_t c = 0; c < n1; ++c) {
            const double centre = t.G[0] * s.At(20 + c, y);
            vertical[c] = centre;
            horizontal[c] = centre;
        }
        for (int32_t k = 1; k <= taps - 2; ++k) {
            const double w = t.G[k];
            for (int64_t c = 0; c < n1; ++c) {
                const int64_t x = 20 + c;
                vertical[c] += w * (s.At(x, y - k) + s.At(x, y + k));
                horizontal[c] += w * (s.At(x - k, y) + s.At(x + k, y));
            }
        }
    }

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
