// A small drawing surface for the resource art: shapes as inside tests sampled 4 x 4 per pixel, or as signed
// distances antialiased over a pixel, laid over one another with their alpha; and writers for BMP (24-bit and
// 8-bit), ICO and CUR files. Build-machine only: qf_artgen draws the dialog art with it, qf_resgen each
// plug-in's pictures.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace qf::art {

struct Colour {
    float r, g, b, a = 1.0f;
};

constexpr Colour Rgb(uint32_t hex, float alpha = 1.0f) {
    return Colour{float((hex >> 16) & 255) / 255.0f, float((hex >> 8) & 255) / 255.0f, float(hex & 255) / 255.0f,
                  alpha};
}

inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline Colour Mix(Colour a, Colour b, float t) {
    return Colour{Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

constexpr float kPi = std::numbers::pi_v<float>;

// Signed distances in pixel units (negative inside), and the coverage of a shape from its distance,
// antialiased over about one pixel of the given size.
inline float Cover(float distance, float pixel) { return Clamp01(0.5f - distance / pixel); }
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

// A shape: whether a point (in pixel units, pixel centres at +0.5) is inside.
using Shape = std::function<bool(float x, float y)>;
// A paint: the colour at a point.
using Paint = std::function<Colour(float x, float y)>;

inline Paint Solid(Colour c) {
    return [c](float, float) { return c; };
}
// A vertical gradient from y0 (top colour) to y1.
inline Paint Vertical(Colour top, Colour bottom, float y0, float y1) {
    return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / std::max(y1 - y0, 1e-3f), 0.0f, 1.0f)); };
}

inline Shape Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
inline Shape Ring(float cx, float cy, float inner, float outer) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}
inline Shape Box(float x0, float y0, float x1, float y1) {
    return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}
inline Shape RoundBox(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        const float cx = std::clamp(x, x0 + radius, x1 - radius);
        const float cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}
// A line of the given width with round ends.
inline Shape Stroke(float x0, float y0, float x1, float y1, float width) {
    return [=](float x, float y) {
        const float dx = x1 - x0, dy = y1 - y0;
        const float length2 = dx * dx + dy * dy;
        float t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0.0f;
        t = std::clamp(t, 0.0f, 1.0f);
        const float px = x0 + t * dx - x, py = y0 + t * dy - y;
        return px * px + py * py <= width * width / 4.0f;
    };
}
// A closed polygon (even-odd rule).
inline Shape Polygon(std::vector<float> points) {
    return [points](float x, float y) {
        bool inside = false;
        const size_t n = points.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const float xi = points[2 * i], yi = points[2 * i + 1], xj = points[2 * j], yj = points[2 * j + 1];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
        }
        return inside;
    };
}
// An arc of a ring between two angles (degrees, 0 to the right, growing clockwise on screen).
inline Shape Arc(float cx, float cy, float inner, float outer, float from, float to) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        if (d > outer * outer || d < inner * inner) return false;
        float a = std::atan2(y - cy, x - cx) * 57.29578f;
        if (a < 0) a += 360.0f;
        return from <= to ? (a >= from && a <= to) : (a >= from || a <= to);
    };
}
inline Shape Union(Shape a, Shape b) {
    return [a, b](float x, float y) { return a(x, y) || b(x, y); };
}
inline Shape Minus(Shape a, Shape b) {
    return [a, b](float x, float y) { return a(x, y) && !b(x, y); };
}

struct Canvas {
    int32_t width = 0, height = 0;
    std::vector<Colour> pixels;  // straight alpha

    Canvas(int32_t w, int32_t h, Colour fill = Colour{0, 0, 0, 0})
        : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}

    Colour& At(int32_t x, int32_t y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Colour& At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

    // Lays a shape painted with a paint over the canvas; `scale` maps design units to pixels.
    void Fill(const Shape& shape, const Paint& paint, float scale = 1.0f, float opacity = 1.0f) {
        constexpr int kSamples = 4;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                int covered = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (shape((x + (sx + 0.5f) / kSamples) / scale, (y + (sy + 0.5f) / kSamples) / scale)) ++covered;
                if (covered == 0) continue;
                const Colour c = paint((x + 0.5f) / scale, (y + 0.5f) / scale);
                Over(At(x, y), c, c.a * opacity * float(covered) / float(kSamples * kSamples));
            }
        }
    }

    // Sets every pixel from f(x, y) at the pixel centre.
    template <typename F>
    void PaintPixels(F f) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) At(x, y) = f(float(x) + 0.5f, float(y) + 0.5f);
    }
    // Lays c over every pixel with coverage f(x, y) (0..1) times c's alpha.
    template <typename F>
    void Blend(const Colour& c, F coverage) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const float t = Clamp01(coverage(float(x) + 0.5f, float(y) + 0.5f)) * c.a;
                if (t > 0.0f) Over(At(x, y), c, t);
            }
    }
    // Lays the colour colourAt(x, y) gives, with its own alpha, over every pixel.
    template <typename F>
    void BlendPainted(F colourAt) {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const Colour c = colourAt(float(x) + 0.5f, float(y) + 0.5f);
                if (c.a > 0.0f) Over(At(x, y), c, Clamp01(c.a));
            }
    }

    static void Over(Colour& under, Colour top, float alpha) {
        const float outA = alpha + under.a * (1.0f - alpha);
        if (outA <= 0.0f) return;
        auto blend = [&](float t, float u) { return (t * alpha + u * under.a * (1.0f - alpha)) / outA; };
        under = Colour{blend(top.r, under.r), blend(top.g, under.g), blend(top.b, under.b), outA};
    }

    // The canvas laid over an opaque colour.
    Canvas Flattened(Colour background) const {
        Canvas out(width, height, background);
        for (size_t i = 0; i < pixels.size(); ++i) Over(out.pixels[i], pixels[i], pixels[i].a);
        return out;
    }

    void Draw(const Canvas& other, int32_t left, int32_t top) {
        for (int32_t y = 0; y < other.height; ++y)
            for (int32_t x = 0; x < other.width; ++x) {
                const int32_t tx = left + x, ty = top + y;
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                Over(At(tx, ty), other.At(x, y), other.At(x, y).a);
            }
    }
};

// A canvas drawn n times larger, averaged down (premultiplied) for clean small icons.
inline Canvas Reduce(const Canvas& big, int32_t n) {
    Canvas small(big.width / n, big.height / n);
    for (int32_t y = 0; y < small.height; ++y)
        for (int32_t x = 0; x < small.width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int32_t j = 0; j < n; ++j)
                for (int32_t i = 0; i < n; ++i) {
                    const Colour& p = big.At(x * n + i, y * n + j);
                    r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
                }
            small.At(x, y) = a > 0 ? Colour{r / a, g / a, b / a, a / float(n * n)} : Colour{0, 0, 0, 0};
        }
    return small;
}

inline uint8_t Byte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

struct FileBytes {
    std::vector<uint8_t> bytes;
    void U8(uint32_t v) { bytes.push_back(uint8_t(v)); }
    void U16(uint32_t v) {
        U8(v & 255);
        U8((v >> 8) & 255);
    }
    void U32(uint32_t v) {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    bool Save(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }
};

// A BITMAPINFOHEADER for a bottom-up DIB.
inline void InfoHeader(FileBytes& f, int32_t width, int32_t height, int32_t bits, uint32_t imageBytes, int32_t colours) {
    f.U32(40);
    f.U32(uint32_t(width));
    f.U32(uint32_t(height));
    f.U16(1);
    f.U16(uint32_t(bits));
    f.U32(0);
    f.U32(imageBytes);
    f.U32(2835);
    f.U32(2835);
    f.U32(uint32_t(colours));
    f.U32(0);
}

inline int32_t RowStride(int32_t width, int32_t bits) { return ((width * bits + 31) / 32) * 4; }

// An opaque 24-bit BMP (the canvas is flattened over the given colour).
inline bool WriteBmp24(const std::string& path, const Canvas& canvas, Colour background) {
    const Canvas flat = canvas.Flattened(background);
    const int32_t stride = RowStride(flat.width, 24);
    const uint32_t imageBytes = uint32_t(stride * flat.height);
    FileBytes f;
    f.U16(0x4D42);
    f.U32(14 + 40 + imageBytes);
    f.U32(0);
    f.U32(14 + 40);
    InfoHeader(f, flat.width, flat.height, 24, imageBytes, 0);
    for (int32_t y = flat.height - 1; y >= 0; --y) {
        int32_t written = 0;
        for (int32_t x = 0; x < flat.width; ++x, written += 3) {
            const Colour& c = flat.At(x, y);
            f.U8(Byte(c.b));
            f.U8(Byte(c.g));
            f.U8(Byte(c.r));
        }
        for (; written < stride; ++written) f.U8(0);
    }
    return f.Save(path);
}

// An 8-bit BMP with a palette of 256 colours chosen from the canvas (most frequent first, the rest to the
// nearest); used for the large background, whose few colours it keeps exactly.
inline bool WriteBmp8(const std::string& path, const Canvas& canvas, Colour background) {
    const Canvas flat = canvas.Flattened(background);
    auto key = [](const Colour& c) { return (uint32_t(Byte(c.r)) << 16) | (uint32_t(Byte(c.g)) << 8) | Byte(c.b); };
    std::vector<std::pair<uint32_t, uint32_t>> counts;  // colour, count
    {
        std::vector<uint32_t> keys;
        keys.reserve(flat.pixels.size());
        for (const Colour& c : flat.pixels) keys.push_back(key(c));
        std::sort(keys.begin(), keys.end());
        for (size_t i = 0; i < keys.size();) {
            size_t j = i;
            while (j < keys.size() && keys[j] == keys[i]) ++j;
            counts.push_back({keys[i], uint32_t(j - i)});
            i = j;
        }
        std::sort(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second > b.second; });
    }
    std::vector<uint32_t> palette;
    for (size_t i = 0; i < counts.size() && palette.size() < 256; ++i) palette.push_back(counts[i].first);
    auto nearest = [&](uint32_t k) {
        int32_t best = 0;
        int64_t bestDistance = INT64_MAX;
        for (size_t i = 0; i < palette.size(); ++i) {
            const int64_t dr = int64_t((k >> 16) & 255) - int64_t((palette[i] >> 16) & 255);
            const int64_t dg = int64_t((k >> 8) & 255) - int64_t((palette[i] >> 8) & 255);
            const int64_t db = int64_t(k & 255) - int64_t(palette[i] & 255);
            const int64_t d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = int32_t(i);
            }
        }
        return best;
    };
    std::vector<std::pair<uint32_t, int32_t>> lookup;  // colour -> index, sorted
    for (const auto& [k, n] : counts) lookup.push_back({k, nearest(k)});
    std::sort(lookup.begin(), lookup.end());
    const int32_t stride = RowStride(flat.width, 8);
    const uint32_t imageBytes = uint32_t(stride * flat.height);
    FileBytes f;
    f.U16(0x4D42);
    f.U32(14 + 40 + 1024 + imageBytes);
    f.U32(0);
    f.U32(14 + 40 + 1024);
    InfoHeader(f, flat.width, flat.height, 8, imageBytes, 256);
    for (size_t i = 0; i < 256; ++i) {
        const uint32_t k = i < palette.size() ? palette[i] : 0;
        f.U8(k & 255);
        f.U8((k >> 8) & 255);
        f.U8((k >> 16) & 255);
        f.U8(0);
    }
    for (int32_t y = flat.height - 1; y >= 0; --y) {
        int32_t written = 0;
        for (int32_t x = 0; x < flat.width; ++x, ++written) {
            const uint32_t k = key(flat.At(x, y));
            const auto it = std::lower_bound(lookup.begin(), lookup.end(), std::make_pair(k, INT32_MIN));
            f.U8(uint32_t(it->second));
        }
        for (; written < stride; ++written) f.U8(0);
    }
    return f.Save(path);
}

// The image of one icon or cursor entry: a 32-bit DIB of double height (colour, then the AND mask).
inline std::vector<uint8_t> IconImage(const Canvas& c) {
    FileBytes f;
    const int32_t maskStride = RowStride(c.width, 1);
    const uint32_t bytes = uint32_t(c.width * c.height * 4 + maskStride * c.height);
    InfoHeader(f, c.width, c.height * 2, 32, bytes, 0);
    for (int32_t y = c.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < c.width; ++x) {
            const Colour& p = c.At(x, y);
            f.U8(Byte(p.b));
            f.U8(Byte(p.g));
            f.U8(Byte(p.r));
            f.U8(Byte(p.a));
        }
    for (int32_t y = c.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(size_t(maskStride), 0);
        for (int32_t x = 0; x < c.width; ++x)
            if (Byte(c.At(x, y).a) == 0) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        f.bytes.insert(f.bytes.end(), row.begin(), row.end());
    }
    return f.bytes;
}

// An ICO (type 1) or CUR (type 2, hot spots in place of planes and bit count) of several images.
inline bool WriteIconFile(const std::string& path, const std::vector<Canvas>& images, int32_t type,
                          int32_t hotX = 0, int32_t hotY = 0) {
    FileBytes f;
    f.U16(0);
    f.U16(uint32_t(type));
    f.U16(uint32_t(images.size()));
    std::vector<std::vector<uint8_t>> data;
    for (const Canvas& c : images) data.push_back(IconImage(c));
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        f.U8(uint32_t(images[i].width & 255));
        f.U8(uint32_t(images[i].height & 255));
        f.U8(0);
        f.U8(0);
        f.U16(type == 2 ? uint32_t(hotX) : 1);
        f.U16(type == 2 ? uint32_t(hotY) : 32);
        f.U32(uint32_t(data[i].size()));
        f.U32(offset);
        offset += uint32_t(data[i].size());
    }
    for (const auto& d : data) f.bytes.insert(f.bytes.end(), d.begin(), d.end());
    return f.Save(path);
}

}  // namespace qf::art
