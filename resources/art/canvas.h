// A small floating-point canvas for drawing the plug-ins' pictures and icons at build time, and writers
// for the Windows bitmap and icon files the resource compiler takes. Header-only: the resource generator is
// one translation unit, compiled for the build machine in both builds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qf::art {

struct Colour {
    float r, g, b, a = 1.0f;
};

inline Colour Hex(uint32_t rgb, float alpha = 1.0f) {
    return {float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, alpha};
}
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline Colour Mix(const Colour& a, const Colour& b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
inline float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }
inline float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
// Coverage of a shape from its signed distance (negative inside), antialiased over about one pixel.
inline float Cover(float distance, float pixel) { return Clamp01(0.5f - distance / pixel); }

constexpr float kPi = 3.14159265358979f;

// Signed distances in pixel units.
inline float CircleDistance(float x, float y, float cx, float cy, float radius) {
    return std::hypot(x - cx, y - cy) - radius;
}
inline float RoundedBoxDistance(float x, float y, float cx, float cy, float halfW, float halfH, float radius) {
    const float qx = std::fabs(x - cx) - halfW + radius, qy = std::fabs(y - cy) - halfH + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}
inline float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float t = Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
    return std::hypot(px - dx * t, py - dy * t);
}

struct Canvas {
    int width = 0, height = 0;
    std::vector<Colour> pixels;

    Canvas(int w, int h, Colour fill = {0, 0, 0, 0}) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    Colour& At(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Colour& At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Sets every pixel from f(x, y) at the pixel centre.
    template <typename F>
    void Paint(F f) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) At(x, y) = f(float(x) + 0.5f, float(y) + 0.5f);
    }
    // Lays c over every pixel with coverage f(x, y) (0..1) times c's alpha.
    template <typename F>
    void Blend(const Colour& c, F coverage) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float t = Clamp01(coverage(float(x) + 0.5f, float(y) + 0.5f)) * c.a;
                if (t <= 0.0f) continue;
                Colour& p = At(x, y);
                p = {Mix(p.r, c.r, t), Mix(p.g, c.g, t), Mix(p.b, c.b, t), p.a + (1.0f - p.a) * t};
            }
    }
    template <typename F>
    void BlendPainted(F colourAt) {  // colourAt gives a colour with its own alpha per pixel
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const Colour c = colourAt(float(x) + 0.5f, float(y) + 0.5f);
                if (c.a <= 0.0f) continue;
                Colour& p = At(x, y);
                const float t = Clamp01(c.a);
                p = {Mix(p.r, c.r, t), Mix(p.g, c.g, t), Mix(p.b, c.b, t), p.a + (1.0f - p.a) * t};
            }
    }
};

// A canvas drawn n times larger, averaged down (premultiplied) for clean small icons.
inline Canvas Reduce(const Canvas& big, int n) {
    Canvas small(big.width / n, big.height / n);
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const Colour& p = big.At(x * n + i, y * n + j);
                    r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
                }
            small.At(x, y) = a > 0 ? Colour{r / a, g / a, b / a, a / float(n * n)} : Colour{0, 0, 0, 0};
        }
    return small;
}

inline uint8_t Byte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, uint16_t(v));
    Put16(out, uint16_t(v >> 16));
}

// BITMAPINFOHEADER for a bottom-up image; an icon image states twice its height (colour and mask).
inline void PutInfoHeader(std::vector<uint8_t>& out, int w, int h, int bits, uint32_t imageBytes) {
    Put32(out, 40);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h));
    Put16(out, 1);
    Put16(out, uint16_t(bits));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 3780);  // 96 dpi
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
}

// A 24-bit Windows bitmap file, the canvas laid over white where it is transparent.
inline std::vector<uint8_t> BitmapFile(const Canvas& c) {
    const uint32_t stride = (uint32_t(c.width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * uint32_t(c.height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    PutInfoHeader(out, c.width, c.height, 24, imageBytes);
    for (int y = c.height - 1; y >= 0; --y) {
        for (int x = 0; x < c.width; ++x) {
            const Colour& p = c.At(x, y);
            out.push_back(Byte(Mix(1.0f, p.b, p.a)));
            out.push_back(Byte(Mix(1.0f, p.g, p.a)));
            out.push_back(Byte(Mix(1.0f, p.r, p.a)));
        }
        for (uint32_t pad = uint32_t(c.width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

// An icon file of 32-bit images with alpha, one per canvas (each square).
inline std::vector<uint8_t> IconFile(const std::vector<Canvas>& images) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const Canvas& c : images) {
        const uint32_t maskStride = ((uint32_t(c.width) + 31) / 32) * 4;
        const uint32_t imageBytes = uint32_t(c.width) * uint32_t(c.height) * 4 + maskStride * uint32_t(c.height);
        std::vector<uint8_t> body;
        PutInfoHeader(body, c.width, c.height * 2, 32, imageBytes);
        for (int y = c.height - 1; y >= 0; --y)
            for (int x = 0; x < c.width; ++x) {
                const Colour& p = c.At(x, y);
                body.push_back(Byte(p.b));
                body.push_back(Byte(p.g));
                body.push_back(Byte(p.r));
                body.push_back(Byte(p.a));
            }
        body.insert(body.end(), size_t(maskStride) * size_t(c.height), 0);  // alpha decides; the mask shows all
        bodies.push_back(std::move(body));
    }
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, uint16_t(images.size()));
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        out.push_back(uint8_t(images[i].width >= 256 ? 0 : images[i].width));
        out.push_back(uint8_t(images[i].height >= 256 ? 0 : images[i].height));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, uint32_t(bodies[i].size()));
        Put32(out, offset);
        offset += uint32_t(bodies[i].size());
    }
    for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace qf::art
