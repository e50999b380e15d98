// Drellmoor's cases and the peer that does their work with OpenCV and plain loops, shared by the benchmarks
// that run the plug-in through the test host. The plug-in runs at its shipped defaults first (read from its
// parameter table), then at the named variants, each changing one word. The peer makes the same picture's
// work: the heights of the source (cvtColor, extractChannel or the three channels' product), the melt
// (medianBlur of the square around the melt's disc), the fold of each height (LUT into floats), the
// derivatives (Sobel 3 x 3 on the folded heights), per pixel the cosine between the light and the surface
// normal, and the overlay of that light on every colour channel of the source. Like the plug-in, it keeps the
// melted heights of the whole image and lights strips of rows, making its working memory in its run.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "filters/emboss/emboss_parameters.h"

namespace qf::bench {

struct EmbossCase {
    const char* name;  // what the case changes, and the peer's extra work
    uint32_t key;      // the word the case changes, 0 for none
    int32_t value;
};

inline constexpr EmbossCase kEmbossDefaults = {"shipped defaults / cvtColor, LUT, Sobel, light, overlay", 0, 0};
inline constexpr EmbossCase kEmbossVariants[] = {
    {"melt 10 / + medianBlur 21 x 21", FourCC("0006"), 10},
    {"melt 50 / + medianBlur 101 x 101", FourCC("0006"), 50},
    {"source red / extractChannel", FourCC("BCky"), kEmbossSourceRed},
    {"source green / extractChannel", FourCC("BCky"), kEmbossSourceGreen},
    {"source blue / extractChannel", FourCC("BCky"), kEmbossSourceBlue},
    {"source color / three reliefs, each lit", FourCC("BCky"), kEmbossSourceColor},
    {"source 3-channel / the channels' product", FourCC("BCky"), kEmbossSourceProduct},
};

// The shipped default of the row recorded under a key.
inline int32_t EmbossDefault(const char (&key)[5]) {
    for (const ParameterRow& row : kEmbossParameters)
        if (row.key == FourCC(key)) return row.factory;
    return 0;
}

// The case's descriptor: none for the defaults (every word takes its default), else the one key it changes.
inline host::Descriptor EmbossCaseKeys(const EmbossCase& c) {
    if (c.key == 0) return {};
    if (c.key == FourCC("BCky"))
        return {host::EnumeratedItem(c.key, kEmbossSourceType, kEmbossSourceItems[size_t(c.value - 1)].code)};
    return {host::IntegerItem(c.key, c.value)};
}

inline int32_t EmbossCaseValue(const EmbossCase& c, const char (&key)[5]) {
    return c.key == FourCC(key) ? c.value : EmbossDefault(key);
}

// The light and the fold of the shipped height, relief, angle and creasing, as the plug-in derives them.
struct EmbossPeerLight {
    float lx, ly, lz, lzk, k2;
    cv::Mat fold;  // 1 x 256 floats: the folded height of each 8-bit height
};

inline EmbossPeerLight MakeEmbossPeerLight() {
    const double pi = 3.141592653;
    const double elevation = double(EmbossDefault("0000") * 90 / 100) / 180.0 * pi;
    const double azimuth = double((EmbossDefault("0005") + 270) % 360) / 180.0 * pi;
    const float t = float(EmbossDefault("0001")) * 0.01f;
    const int32_t depth = std::clamp(int32_t(double(t * t + t) * 100.0), 1, 200);
    const double k = 1530.0 / depth;
    const double phi = std::atan2(-std::sin(azimuth), std::cos(azimuth));
    EmbossPeerLight light;
    light.lx = float(std::cos(phi) * std::cos(elevation) * 255.9);
    light.ly = float(std::sin(phi) * std::cos(elevation) * 255.9);
    light.lz = float(std::sin(elevation) * 255.9);
    light.lzk = float(std::sin(elevation) * 255.9 * k);
    light.k2 = float(k * k);
    const float crease = float(double(EmbossDefault("0002")) * 0.01 * 5.0 + 1.0);
    light.fold.create(1, 256, CV_32F);
    for (int32_t h = 0; h < 256; ++h) {
        const float u = float(h) * crease * (1.0f / 512.0f);
        float f = 2.0f * (u - std::floor(u));
        if (f > 1.0f) f = 2.0f - f;
        light.fold.at<float>(h) = 256.0f * f;
    }
    return light;
}

struct EmbossPeerRelief {
    cv::Mat heights, melted, folded, dx, dy;
};

struct EmbossPeerBuffers {
    EmbossPeerRelief relief[3];
    cv::Mat effect[3], effects;  // one row's effect of each relief, and the three interleaved
    std::vector<float> numerator, lit;
};

// 8-bit heights of a source; the colour source's relief c is channel c.
inline void PeerHeights(const cv::Mat& rgb, int32_t source, int32_t c, cv::Mat& heights) {
    switch (source) {
        case kEmbossSourceGrey: cv::cvtColor(rgb, heights, cv::COLOR_RGB2GRAY); return;
        case kEmbossSourceRed:
        case kEmbossSourceGreen:
        case kEmbossSourceBlue: cv::extractChannel(rgb, heights, source - kEmbossSourceRed); return;
        case kEmbossSourceColor: cv::extractChannel(rgb, heights, c); return;
        default: break;
    }
    heights.create(rgb.rows, rgb.cols, CV_8U);
    for (int32_t y = 0; y < rgb.rows; ++y) {
        const uint8_t* p = rgb.ptr<uint8_t>(y);
        uint8_t* h = heights.ptr<uint8_t>(y);
        for (int32_t x = 0; x < rgb.cols; ++x)
            h[x] = uint8_t((p[3 * x] - 128) * (p[3 * x + 1] - 128) * (p[3 * x + 2] - 128) / 16384 + 128);
    }
}

// The folded heights' derivatives.
inline void PeerDerivatives(const cv::Mat& heights, const EmbossPeerLight& light, EmbossPeerRelief& r) {
    cv::LUT(heights, light.fold, r.folded);
    cv::Sobel(r.folded, r.dx, CV_32F, 1, 0, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
    cv::Sobel(r.folded, r.dy, CV_32F, 0, 1, 3, 1.0, 0.0, cv::BORDER_REPLICATE);
}

// One row's light values from the derivatives, as bytes: the slope rises to the left and down, the light of
// a flat surface is lz, a surface facing away is black. The light's terms and the selections are loops of
// their own, so that each is a vector loop.
inline void PeerLightRow(const EmbossPeerLight& light, const float* __restrict dx, const float* __restrict dy,
                         int32_t n, float* __restrict numerator, float* __restrict lit, uint8_t* __restrict effect) {
    const float lx = light.lx, ly = light.ly, lz = light.lz, lzk = light.lzk, k2 = light.k2;
    for (int32_t x = 0; x < n; ++x) {
        const float gx = -dx[x], gy = dy[x];
        numerator[x] = ly * gy + lx * gx + lzk;
        lit[x] = numerator[x] / std::sqrt(gx * gx + gy * gy + k2);
    }
    for (int32_t x = 0; x < n; ++x) {
        const float value = lit[x];
        const float facing = numerator[x] < 0.0f ? 0.0f : value;
        const bool flat = (dx[x] == 0.0f) & (dy[x] == 0.0f);
        const int32_t e = int32_t(flat ? lz : facing);
        effect[x] = uint8_t(e < 255 ? e : 255);
    }
}

// The overlay of the effect on the source, sample by sample.
inline void PeerOverlayRow(const uint8_t* __restrict effect, const uint8_t* __restrict source, int32_t n,
                           uint8_t* __restrict out) {
    for (int32_t i = 0; i < n; ++i) {
        const int32_t e = effect[i], s = source[i];
        out[i] = uint8_t(s < 128 ? (e * s) >> 7 : 255 - (((255 - e) * (255 - s)) >> 7));
    }
}

// Rows [first, end) of the case's picture from rgb into out (8-bit, three channels, made beforehand). With a
// melt, the heights of those rows and of the radius + 1 rows beyond them (within the picture) are melted at
// once, 8-bit, as the plug-in keeps its melted heights for the whole image; then strips of rows are folded,
// derived, lit and laid over the source, each strip with the row its derivatives read above and below. Over
// all rows it is the whole picture; a band of a banded peer makes its rows alike. The working memory is made
// in b by the first strip and kept for the next.
inline void EmbossPeerRows(const cv::Mat& rgb, const EmbossCase& c, const EmbossPeerLight& light, EmbossPeerBuffers& b,
                           cv::Mat& out, int32_t first, int32_t end) {
    const int32_t source = EmbossCaseValue(c, "BCky");
    const int32_t radius = EmbossCaseValue(c, "0006");
    const int32_t reliefs = source == kEmbossSourceColor ? 3 : 1;
    const int32_t top = std::max(first - radius - 1, 0), bottom = std::min(end + radius + 1, rgb.rows);
    if (radius > 0) {
        for (int32_t r = 0; r < reliefs; ++r) {
            PeerHeights(rgb.rowRange(top, bottom), source, r, b.relief[r].heights);
            cv::medianBlur(b.relief[r].heights, b.relief[r].melted, 2 * radius + 1);
        }
    }
    for (cv::Mat& effect : b.effect) effect.create(1, rgb.cols, CV_8U);
    b.effects.create(1, rgb.cols, CV_8UC3);
    b.numerator.resize(size_t(rgb.cols));
    b.lit.resize(size_t(rgb.cols));
    for (int32_t strip = first; strip < end; strip += kPeerStripRows) {
        const int32_t stripEnd = std::min(end, strip + kPeerStripRows);
        const int32_t stripTop = std::max(strip - 1, 0), stripBottom = std::min(stripEnd + 1, rgb.rows);
        for (int32_t r = 0; r < reliefs; ++r) {
            EmbossPeerRelief& relief = b.relief[r];
            if (radius > 0) {
                PeerDerivatives(relief.melted.rowRange(stripTop - top, stripBottom - top), light, relief);
            } else {
                PeerHeights(rgb.rowRange(stripTop, stripBottom), source, r, relief.heights);
                PeerDerivatives(relief.heights, light, relief);
            }
        }
        for (int32_t y = strip; y < stripEnd; ++y) {
            for (int32_t r = 0; r < reliefs; ++r)
                PeerLightRow(light, b.relief[r].dx.ptr<float>(y - stripTop), b.relief[r].dy.ptr<float>(y - stripTop),
                             rgb.cols, b.numerator.data(), b.lit.data(), b.effect[r].ptr<uint8_t>());
            // A grey effect lights the three channels alike.
            for (int32_t r = reliefs; r < 3; ++r) b.effect[r] = b.effect[0];
            cv::merge(b.effect, 3, b.effects);
            PeerOverlayRow(b.effects.ptr<uint8_t>(), rgb.ptr<uint8_t>(y), 3 * rgb.cols, out.ptr<uint8_t>(y));
        }
    }
}

// The peer's whole work on rows [first, end) of the case's picture, its working memory made for the run.
inline void EmbossPeer(const cv::Mat& rgb, const EmbossCase& c, const EmbossPeerLight& light, cv::Mat& out,
                       int32_t first, int32_t end) {
    EmbossPeerBuffers buffers;
    EmbossPeerRows(rgb, c, light, buffers, out, first, end);
}

// The case on one thread each (TimeCase), the peer writing into a picture made before timing, or fresh.
inline CaseTimings TimeEmbossCase(int32_t rounds, HostRuns& runs, const cv::Mat& rgb, const EmbossCase& c,
                                  HostRuns* earlier = nullptr) {
    const EmbossPeerLight light = MakeEmbossPeerLight();
    cv::Mat out(rgb.rows, rgb.cols, CV_8UC3);
    return TimeCase(
        rounds, runs, [&] { EmbossPeer(rgb, c, light, out, 0, rgb.rows); },
        [&] {
            cv::Mat made(rgb.rows, rgb.cols, CV_8UC3);
            EmbossPeer(rgb, c, light, made, 0, rgb.rows);
        },
        earlier);
}

// The case on every core (TimeAllCores) beside the peer in bands.
inline AllCoresTimings TimeEmbossAllCores(int32_t rounds, HostRuns& runs, const cv::Mat& rgb, const EmbossCase& c) {
    const EmbossPeerLight light = MakeEmbossPeerLight();
    cv::Mat out(rgb.rows, rgb.cols, CV_8UC3);
    return TimeAllCores(rounds, runs, rgb.rows,
                        [&](int32_t first, int32_t end) { EmbossPeer(rgb, c, light, out, first, end); });
}

inline void PrintEmbossDefaults() {
    std::printf("Drellmoor's shipped defaults: height %d, relief %d, creasing %d, source %s, unsparkle %s, angle %d, "
                "melt %d, glue %s\n",
                EmbossDefault("0000"), EmbossDefault("0001"),
                EmbossDefault("0002"),
                EnumerationItemName(kEmbossEnumerations, kEmbossSourceType, EmbossDefault("BCky")),
                EmbossDefault("0004") ? "on" : "off", EmbossDefault("0005"),
                EmbossDefault("0006"), EnumerationItemName(kEmbossEnumerations, FourCC("GLty"), EmbossDefault("GLUE")));
}

}  // namespace qf::bench
