// The plug-ins' pictures, drawn at build time: the maker's banner and divider, each plug-in's product
// picture (about box), info picture (a before-and-after of its effect) and icon. WritePluginArt writes
// banner.bmp, divider.bmp, product.bmp, info.bmp and icon.ico into a plug-in's generated resource folder, and
// the plug-in's dialog art into art/ there.
#pragma once

#include <string>
#include <string_view>

#include "resources/common/art_canvas.h"

namespace qf::art {

enum class Effect { Edges, Emboss, Pattern, ColourWave };

// ---- Source pictures ----

// A landscape at dusk: sky, sun, two mountain ridges and a near hill. u, v in 0..1; aspect = width / height.
inline Colour Landscape(float u, float v, float aspect, float pixel) {
    // The sky blends from deep blue at the top to pale near the horizon; SmoothStep over v from
    // 0.02 to 0.66 gives, for example, v = 0.34 → t = 0.5, an even mix.
    Colour c = Mix(Rgb(0x2d5d9f), Rgb(0xf6d6a8), SmoothStep(0.02f, 0.66f, v));
    // dx is scaled by aspect so the sun stays round in pixels on a wide canvas; its centre sits at
    // u = 0.70, v = 0.42 in picture units.
    const float dx = (u - 0.70f) * aspect, dy = v - 0.42f, d = std::hypot(dx, dy);
    // A Gaussian halo around the sun: full strength 0.65 at its centre, and at d ≈ 0.134 (d² =
    // 0.018) the weight falls to 0.65·e⁻¹ ≈ 0.24.
    c = Mix(c, Rgb(0xffe2a0), 0.65f * std::exp(-d * d / 0.018f));
    // The sun's disc has radius 0.07. Its distance is negative inside, so Cover gives 1 there,
    // antialiased over one pixel, which the caller passes as 1/h.
    c = Mix(c, Rgb(0xfff4d6), Cover(d - 0.07f, pixel));
    // Working in x = u·aspect puts the ridge frequencies in picture heights, so the ridges keep
    // their shape whatever the width.
    const float x = u * aspect;
    // Each ridge is a crest line plus two sines. Cover(far − v) is 1 below the line (v > far).
    // Far, mid and near are laid in that order, so each nearer ridge covers the one behind.
    const float far = 0.56f + 0.07f * std::sin(x * 7.0f + 1.0f) + 0.025f * std::sin(x * 23.0f + 0.3f);
    // Inside the ridge the colour darkens over the 0.2 below its crest.
    c = Mix(c, Mix(Rgb(0x8c94c0), Rgb(0x6f7aa8), SmoothStep(far, far + 0.2f, v)), Cover(far - v, pixel));
    const float mid = 0.66f + 0.05f * std::sin(x * 4.0f + 2.4f) + 0.02f * std::sin(x * 15.0f + 1.1f);
    c = Mix(c, Mix(Rgb(0x4c5f86), Rgb(0x33415f), SmoothStep(mid, mid + 0.15f, v)), Cover(mid - v, pixel));
    const float near = 0.80f + 0.05f * std::sin(x * 2.6f + 0.5f) + 0.012f * std::sin(x * 19.0f);
    c = Mix(c, Mix(Rgb(0x6d8f4f), Rgb(0x2c4a2c), SmoothStep(near, 1.0f, v)), Cover(near - v, pixel));
    // Forces an opaque pixel, as the effects and the 24-bit BMP writer use the colour channels
    // alone.
    c.a = 1.0f;
    return c;
}

// A still life of overlapping shapes on a soft background, in a square.
inline Colour Shapes(float u, float v, float pixel) {
    // A diagonal backdrop: 0.6v + 0.4u runs 0..1 across the square, light at the top left, darker
    // at the bottom right.
    Colour c = Mix(Rgb(0xe9eef5), Rgb(0xb9c6d8), SmoothStep(0.0f, 1.0f, 0.6f * v + 0.4f * u));
    // A shaded ball.
    {
        // The ball's signed distance: radius 0.24 around (0.36, 0.40), negative inside.
        const float d = CircleDistance(u, v, 0.36f, 0.40f, 0.24f);
        // The highlight is centred up and left of the ball's centre and reaches 0 at 0.34 away;
        // squaring it below tightens the bright spot.
        const float shade = Clamp01(1.0f - std::hypot(u - 0.29f, v - 0.32f) / 0.34f);
        Colour ball = Mix(Rgb(0x9c1f2e), Rgb(0xff8a70), shade * shade);
        c = Mix(c, ball, Cover(d, pixel));
    }
    // A tilted square.
    {
        // Rotates by 0.5 radian about the square's centre (0.66, 0.62), so x and y are the
        // square's own axes.
        const float s = std::sin(0.5f), k = std::cos(0.5f);
        const float x = (u - 0.66f) * k - (v - 0.62f) * s, y = (u - 0.66f) * s + (v - 0.62f) * k;
        // A square of half-size 0.19 with corners rounded by 0.03, measured in the rotated frame.
        const float d = RoundedBoxDistance(x, y, 0, 0, 0.19f, 0.19f, 0.03f);
        // The fill runs along local x: t = 0.5 − 2x gives light cyan for x ≤ −0.25 and dark blue
        // for x ≥ 0.25. The 0.92 opacity lets a trace of the ball and backdrop through.
        c = Mix(c, Mix(Rgb(0x1d6fa3), Rgb(0x63c2de), Clamp01(0.5f - x * 2.0f)), 0.92f * Cover(d, pixel));
    }
    // A ring.
    {
        // Taking |distance| to the circle of radius 0.14, minus 0.035, gives a band 0.07 wide
        // centred on that circle.
        const float d = std::fabs(CircleDistance(u, v, 0.34f, 0.74f, 0.14f)) - 0.035f;
        c = Mix(c, Rgb(0xf2b632), Cover(d, pixel));
    }
    c.a = 1.0f;
    return c;
}

// Rec. 601 luma weights. The effects below use this value as brightness or as height.
inline float Luminance(const Colour& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Averages the (2·radius+1)² square around each pixel, with edge samples clamped to the border.
// Every average therefore divides by the full count, e.g. 25 for radius 2.
inline Canvas BoxBlur(const Canvas& in, int radius) {
    Canvas out(in.width, in.height);
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            Colour sum = {0, 0, 0, 0};
            int n = 0;
            for (int j = -radius; j <= radius; ++j)
                for (int i = -radius; i <= radius; ++i) {
                    const int xx = std::clamp(x + i, 0, in.width - 1), yy = std::clamp(y + j, 0, in.height - 1);
                    const Colour& p = in.At(xx, yy);
                    sum.r += p.r, sum.g += p.g, sum.b += p.b, sum.a += p.a;
                    ++n;
                }
            // Alpha is averaged like the colour channels; the effects feed this only opaque
            // canvases.
            out.At(x, y) = {sum.r / float(n), sum.g / float(n), sum.b / float(n), sum.a / float(n)};
        }
    return out;
}

// ---- Effects, applied to a drawn source ----

// Glowing outlines on a darkened picture.
inline Canvas ApplyEdges(const Canvas& src) {
    // First pass: an edge map holding the Sobel gradient magnitude, tinted with each pixel's own
    // hue.
    Canvas edges(src.width, src.height);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            auto lum = [&](int i, int j) {
                return Luminance(src.At(std::clamp(x + i, 0, src.width - 1), std::clamp(y + j, 0, src.height - 1)));
            };
            // Sobel kernels: gx is the right column minus the left, gy the bottom row minus the
            // top, each with the middle sample weighted 2.
            const float gx = lum(1, -1) + 2 * lum(1, 0) + lum(1, 1) - lum(-1, -1) - 2 * lum(-1, 0) - lum(-1, 1);
            const float gy = lum(-1, 1) + 2 * lum(0, 1) + lum(1, 1) - lum(-1, -1) - 2 * lum(0, -1) - lum(1, -1);
            // Boosted by 1.6 and clipped: a hard black-to-white step gives gx = 4, which clips to
            // 1.
            const float m = Clamp01(std::hypot(gx, gy) * 1.6f);
            const Colour& p = src.At(x, y);
            // Dividing by the brightest channel raises the hue to full strength. The 0.05 floor
            // keeps black from dividing by zero and caps the boost at 20×.
            const float peak = std::max({p.r, p.g, p.b, 0.05f});
            edges.At(x, y) = {p.r / peak * m, p.g / peak * m, p.b / peak * m, 1.0f};
        }
    // A 5×5 blur of the edge map makes the halo around each outline.
    const Canvas glow = BoxBlur(edges, 2);
    Canvas out(src.width, src.height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const Colour& p = src.pixels[i];
        const Colour& e = edges.pixels[i];
        const Colour& g = glow.pixels[i];
        // The picture is dimmed to 16% over a small bluish floor, then the sharp edges and their
        // glow are added, clipped to 0..1.
        out.pixels[i] = {Clamp01(p.r * 0.16f + 0.03f + e.r * 1.1f + g.r * 0.9f),
                         Clamp01(p.g * 0.16f + 0.04f + e.g * 1.1f + g.g * 0.9f),
                         Clamp01(p.b * 0.16f + 0.07f + e.b * 1.1f + g.b * 0.9f), 1.0f};
    }
    return out;
}

// A bronze relief lit from the upper left.
inline Canvas ApplyEmboss(const Canvas& src) {
    // A slight blur of the source serves as the height field, so single-pixel noise does not make
    // ridges.
    Canvas height = BoxBlur(src, 1);
    Canvas out(src.width, src.height);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            auto h = [&](int i, int j) {
                return Luminance(height.At(std::clamp(x + i, 0, src.width - 1), std::clamp(y + j, 0, src.height - 1)));
            };
            // Central differences of height, steepened 6×.
            const float gx = (h(1, 0) - h(-1, 0)) * 6.0f, gy = (h(0, 1) - h(0, -1)) * 6.0f;
            // The surface normal is (−gx, −gy, 1). It is left unnormalised here; the dot product
            // below divides by len.
            const float nx = -gx, ny = -gy, nz = 1.0f, len = std::sqrt(nx * nx + ny * ny + nz * nz);
            // A light up and to the left on screen, tilted toward the viewer; its length is
            // ≈1.001, so it needs no normalising.
            const float lx = -0.55f, ly = -0.55f, lz = 0.63f;
            // A flat area gives diffuse = 0.63; slopes facing the light rise toward 1.
            const float diffuse = Clamp01((nx * lx + ny * ly + nz * lz) / len);
            // The power of 24 keeps the highlight off flat ground (0.63²⁴ ≈ 1.5e-5), so it shows
            // only on slopes turned to the light.
            const float specular = std::pow(diffuse, 24.0f) * 0.55f;
            const Colour base = Mix(Rgb(0x6b4a24), Rgb(0xd9ae6a), diffuse);
            // The highlight is warm: blue gets 70% of it and green 90%.
            out.At(x, y) = {Clamp01(base.r + specular), Clamp01(base.g + specular * 0.9f),
                            Clamp01(base.b + specular * 0.7f), 1.0f};
        }
    return out;
}

// A five-fold pattern coloured through three sine tables.
inline Colour Pattern(float u, float v, float aspect, float centreU = 0.5f) {
    // Maps v to −1..1 about the picture's middle and u by the aspect so the pattern stays round;
    // centreU moves its centre sideways.
    const float x = (u - centreU) * aspect * 2.0f, y = (v - 0.5f) * 2.0f;
    const float r = std::hypot(x, y), t = std::atan2(y, x);
    // All three waves use angular frequencies that are multiples of 5 (5t, 10t, cos 5t), so the
    // pattern repeats every 72°.
    const float a = std::sin(5.0f * t + 5.0f * r);
    const float b = std::cos(10.0f * t - 9.0f * r + 1.3f);
    const float c = std::sin(14.0f * r + 2.2f * std::cos(5.0f * t));
    // The average of the three waves, rescaled into 0..1.
    const float s = (a + b + c) / 3.0f * 0.5f + 0.5f;
    // Each channel is a cosine of s: mid ± amplitude. Red, for example, spans 0.10..1.00, and the
    // phases 0, 0.12 and 0.25 of a cycle set the channels apart.
    auto table = [&](float cycles, float phase, float mid, float amplitude) {
        return mid + amplitude * std::cos(2.0f * kPi * (s * cycles + phase));
    };
    Colour out = {table(1.0f, 0.0f, 0.55f, 0.45f), table(1.0f, 0.12f, 0.42f, 0.4f), table(1.0f, 0.25f, 0.48f, 0.42f), 1.0f};
    // Darkens by up to 35% between radius 0.6 and 1.6.
    const float vignette = 1.0f - 0.35f * SmoothStep(0.6f, 1.6f, r);
    out.r *= vignette, out.g *= vignette, out.b *= vignette;
    return out;
}

// Each channel mapped through its own sine table.
inline Canvas ApplyColourWave(const Canvas& src) {
    Canvas out(src.width, src.height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const Colour& p = src.pixels[i];
        // Each wave ranges over 0.08..0.92.
        auto wave = [](float value, float cycles, float phase) {
            return 0.5f + 0.42f * std::sin(2.0f * kPi * (value * cycles + phase));
        };
        const float l = Luminance(p);
        // Each channel's input is 60% itself and 40% luminance, so greys still cycle through
        // colours. The differing cycles and phases keep the three channels apart.
        out.pixels[i] = {wave(0.6f * p.r + 0.4f * l, 1.3f, 0.05f), wave(0.6f * p.g + 0.4f * l, 1.1f, 0.3f),
                         wave(0.6f * p.b + 0.4f * l, 1.6f, 0.6f), 1.0f};
    }
    return out;
}

// patternCentreU matters only for Effect::Pattern.
inline Canvas ApplyEffect(Effect effect, const Canvas& src, float patternCentreU = 0.5f) {
    switch (effect) {
        case Effect::Edges: return ApplyEdges(src);
        case Effect::Emboss: return ApplyEmboss(src);
        case Effect::ColourWave: return ApplyColourWave(src);
        case Effect::Pattern: break;
    }
    // Pattern takes only src's size; its colours come from pixel coordinates alone.
    Canvas out(src.width, src.height);
    const float aspect = float(src.width) / float(src.height);
    out.PaintPixels([&](float x, float y) { return Pattern(x / float(src.width), y / float(src.height), aspect, patternCentreU); });
    return out;
}

// ---- The pictures ----

// The about box's product picture: the plug-in's effect on the still life, in a rounded frame.
inline Canvas ProductPicture(Effect effect) {
    // A 120-pixel square; the pixel size passed below is 1/n, so the shapes antialias over one
    // pixel.
    const int n = 120;
    Canvas src(n, n);
    src.PaintPixels([&](float x, float y) { return Shapes(x / n, y / n, 1.0f / n); });
    Canvas done = ApplyEffect(effect, src);
    Canvas out(n, n, Rgb(0xffffff));
    out.BlendPainted([&](float x, float y) {
        // The frame is a rounded square of half-size n/2 − 1, leaving a one-pixel margin, with
        // corners of radius 10.
        const float d = RoundedBoxDistance(x, y, n / 2.0f, n / 2.0f, n / 2.0f - 1.0f, n / 2.0f - 1.0f, 10.0f);
        // The pixel centre is x + 0.5, so int() truncates it back to the pixel's index.
        Colour c = done.At(int(x), int(y));
        // Only the frame's coverage is used as alpha; BlendPainted lays it over the white canvas.
        c.a = Cover(d, 1.0f);
        return c;
    });
    // 1 − |d + 0.5| peaks half a pixel inside the frame's edge and falls to 0 one pixel either
    // side: a soft dark line.
    out.Blend(Rgb(0x0b1a2e, 0.18f), [&](float x, float y) {  // a hairline rim
        return 1.0f - Clamp01(std::fabs(RoundedBoxDistance(x, y, n / 2.0f, n / 2.0f, n / 2.0f - 1.0f,
                                                           n / 2.0f - 1.0f, 10.0f) + 0.5f));
    });
    return out;
}

// The info box's picture: the landscape before (left) and after (right) the effect, with a split handle.
inline Canvas InfoPicture(Effect effect) {
    const int w = 450, h = 130;
    const float aspect = float(w) / float(h);
    Canvas src(w, h);
    src.PaintPixels([&](float x, float y) { return Landscape(x / w, y / h, aspect, 1.0f / h); });
    // A centre of 0.75 puts the Pattern effect's centre in the right half, which shows the effect.
    const Canvas done = ApplyEffect(effect, src, 0.75f);
    const float split = w * 0.5f;
    // A copy of src, so the mix below can overwrite pixels of a canvas that already has the right
    // size.
    Canvas out = src;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The switch ramps over one pixel: with split = 225, pixel 224 gives t = 0 (before),
            // 225 gives 0.5, and 226 gives 1 (after).
            const float t = Clamp01(float(x) + 0.5f - split);
            out.At(x, y) = Mix(src.At(x, y), done.At(x, y), t);
        }
    // A white line about two pixels wide down the split.
    out.Blend(Rgb(0xffffff, 0.95f), [&](float x, float) { return Cover(std::fabs(x - split) - 1.0f, 1.0f); });
    // A soft shadow of radius 13, 1.5 pixels below the handle, spread over 2.5 pixels.
    out.Blend(Rgb(0x000000, 0.25f), [&](float x, float y) { return Cover(CircleDistance(x, y, split, h / 2.0f + 1.5f, 13.0f), 2.5f); });
    out.Blend(Rgb(0xffffff), [&](float x, float y) { return Cover(CircleDistance(x, y, split, h / 2.0f, 12.0f), 1.0f); });
    // Two small arrows in the handle.
    out.Blend(Rgb(0x3a4a60), [&](float x, float y) {
        const float cy = h / 2.0f;
        // Left arrow: a wedge with its tip at split − 8, opening toward the split. The second term
        // cuts off everything left of the tip.
        const float left = std::max(std::fabs(y - cy) - (x - (split - 8.0f)) * 0.9f, split - 8.0f - x);
        const float right = std::max(std::fabs(y - cy) - ((split + 8.0f) - x) * 0.9f, x - (split + 8.0f));
        // Each arrow is cut 2.5 pixels short of the split, and min joins the two, so they point
        // outward from the middle.
        return Cover(std::min(std::max(left, x - (split - 2.5f)), std::max(right, (split + 2.5f) - x)), 1.0f);
    });
    return out;
}

// The maker's banner: a dusk gradient with flowing lines and the quill mark at the left.
inline Canvas Banner() {
    const int w = 450, h = 104;
    Canvas out(w, h);
    out.PaintPixels([&](float x, float y) {
        // A mostly left-to-right gradient: 85% across, 15% down.
        const float t = Clamp01(x / w * 0.85f + y / h * 0.15f);
        Colour c = Mix(Rgb(0x0e1a33), Rgb(0x15596a), SmoothStep(0.0f, 1.0f, t));
        // A glow behind the badge at (52, 52): at 51 pixels away (51² ≈ 2600) it has fallen to
        // e⁻¹.
        const float glow = std::exp(-(std::pow(x - 52.0f, 2.0f) + std::pow(y - 52.0f, 2.0f)) / 2600.0f);
        return Mix(c, Rgb(0x2f7f95), glow * 0.45f);
    });
    for (int k = 0; k < 7; ++k) {
        // Each of the seven lines lies 7 pixels lower, swings 3 pixels wider and is shifted 0.55
        // radian further than the one before; the colour moves from faint cyan to faint violet.
        const float phase = float(k) * 0.55f, amplitude = 10.0f + 3.0f * float(k), base = 30.0f + 7.0f * float(k);
        const Colour colour = Mix(Rgb(0x6fd3e0, 0.22f), Rgb(0xb69cff, 0.16f), float(k) / 6.0f);
        out.Blend(colour, [&](float x, float y) {
            // No lines left of x = 130, which keeps the badge clear; they fade in up to x = 240.
            if (x < 130.0f) return 0.0f;
            const float fade = SmoothStep(130.0f, 240.0f, x);
            const float curve = base + amplitude * std::sin(x / w * 2.0f * kPi * 1.3f + phase) +
                                4.0f * std::sin(x / w * 2.0f * kPi * 3.1f + phase * 2.0f);
            // About 1.2 pixels wide.
            return fade * Cover(std::fabs(y - curve) - 0.6f, 1.0f);
        });
    }
    // The badge.
    const float cx = 52.0f, cy = 52.0f;
    // A faint disc of radius 34 under the badge's outline ring.
    out.Blend(Rgb(0xffffff, 0.08f), [&](float x, float y) { return Cover(CircleDistance(x, y, cx, cy, 34.0f), 1.0f); });
    out.Blend(Rgb(0x9fe3ec, 0.55f), [&](float x, float y) {
        return Cover(std::fabs(CircleDistance(x, y, cx, cy, 34.0f)) - 0.75f, 1.0f);
    });
    // The quill: a vesica leaf along a tilted axis, split by barb gaps, with its shaft and nib.
    const float angle = -0.85f, ca = std::cos(angle), sa = std::sin(angle);
    // Rotates into the feather's frame, turned −0.85 radian about the badge centre.
    auto local = [&](float x, float y, float* a, float* b) {  // a along the feather, b across
        const float dx = x - cx, dy = y - cy;
        *a = dx * ca + dy * sa;
        *b = -dx * sa + dy * ca;
    };
    out.BlendPainted([&](float x, float y) {
        float a, b;
        local(x, y, &a, &b);
        const float a0 = a + 2.0f;  // the vane spans a in about -24..20
        // A vesica is the overlap of two circles of radius 28 whose centres sit 16 either side of
        // the axis. It is 12 wide either side at its middle, and its tips lie where a0² + 16² =
        // 28², i.e. a0 ≈ ±23.
        const float leaf = std::max(CircleDistance(a0, b, 0.0f, 16.0f, 28.0f), CircleDistance(a0, b, 0.0f, -16.0f, 28.0f));
        // Below a = −20 the vane is cut away; max with the negated half-plane keeps only a ≥ −20.
        const float trimmed = std::max(leaf, -(a + 20.0f));  // the lower end of the vane stops above the nib
        // Two splits in the vane, as a well-used quill has.
        auto split = [&](float at, float side) {
            // A gap 1.6 wide along a slanted segment, only on one side of the axis (side·b > 0);
            // elsewhere 100 stands for far away, so that side keeps the vane.
            return side * b > 0.0f ? SegmentDistance(a, b, at, 0.0f, at + 9.0f, side * 14.0f) - 0.8f : 100.0f;
        };
        // max(shape, −gap) subtracts both gaps from the trimmed vane.
        const float vane = std::max(trimmed, -std::min(split(-6.0f, 1.0f), split(3.0f, -1.0f)));
        // The vane shades from gold at its lower end (a = −24) to white at its tip (a = 20).
        const float t = Clamp01((a + 24.0f) / 44.0f);
        Colour c = Mix(Rgb(0xf3d18a), Rgb(0xffffff), t);
        c.a = Cover(vane, 1.0f);
        return c;
    });
    out.Blend(Rgb(0xffffff), [&](float x, float y) {
        float a, b;
        local(x, y, &a, &b);
        // The shaft runs along the axis from a = −34 to 22, 1.8 wide.
        return Cover(SegmentDistance(a, b, -34.0f, 0.0f, 22.0f, 0.0f) - 0.9f, 1.0f);
    });
    out.Blend(Rgb(0xf3d18a), [&](float x, float y) {  // the nib
        float a, b;
        local(x, y, &a, &b);
        // The nib is a wedge widening by 0.35 per unit from a = −38, cut off at a = −26, where it
        // is 4.2 wide either side.
        return Cover(std::max(std::fabs(b) - (a + 38.0f) * 0.35f, a + 26.0f), 1.0f);
    });
    return out;
}

// A hairline that fades out at both ends, under the about box's content.
inline Canvas Divider() {
    Canvas out(450, 2);
    out.PaintPixels([&](float x, float) {
        // t = sin(π·x/450) is 0 at both ends and 1 in the middle, so the line is pure white at its
        // ends and greyest at its centre.
        const float t = std::sin(Clamp01(x / 450.0f) * kPi);
        return Colour{Mix(1.0f, 0.80f, t), Mix(1.0f, 0.84f, t), Mix(1.0f, 0.89f, t), 1.0f};
    });
    return out;
}

// The plug-in's icon at one size: a rounded tile in the plug-in's colours with its sign.
inline Canvas Icon(Effect effect, int size) {
    // The tile is drawn 4× larger and averaged down by Reduce at the end, so shapes get 16 samples
    // per final pixel.
    const int scale = 4, n = size * scale;
    const float s = float(n);
    Colour top, bottom;
    switch (effect) {
        case Effect::Edges: top = Rgb(0x27a3b4), bottom = Rgb(0x0d3f52); break;
        case Effect::Emboss: top = Rgb(0xd9a45e), bottom = Rgb(0x6a4420); break;
        case Effect::Pattern: top = Rgb(0x9a66e0), bottom = Rgb(0x3a1d72); break;
        case Effect::ColourWave: top = Rgb(0xf0744a), bottom = Rgb(0x6d2fb8); break;
    }
    Canvas big(n, n);
    // A half-size of 0.47·s leaves a 3% margin on each side, with corners of 22%; at size 16 (s =
    // 64) that is 30.08 and 14.08.
    const float radius = s * 0.22f, half = s * 0.5f - s * 0.03f;
    big.BlendPainted([&](float x, float y) {
        Colour c = Mix(top, bottom, y / s);
        // Coverage spreads over scale big pixels, which after Reduce is one final pixel.
        c.a = Cover(RoundedBoxDistance(x, y, s / 2, s / 2, half, half, radius), float(scale));
        return c;
    });
    // Only the top 45% gets the sheen, falling from 0.16 at the top to nothing at y = 0.45·s.
    big.Blend(Rgb(0xffffff, 0.16f), [&](float x, float y) {  // a soft sheen on the upper half
        return Cover(RoundedBoxDistance(x, y, s / 2, s / 2, half, half, radius), float(scale)) * (y < s * 0.45f ? 1.0f : 0.0f) *
               (1.0f - y / (s * 0.45f));
    });
    const Colour ink = Rgb(0xffffff);
    // The stroke is 7.5% of the tile but never under 1.2 final pixels; at size 16 both come to 4.8
    // big pixels.
    const float stroke = std::max(s * 0.075f, float(scale) * 1.2f);
    switch (effect) {
        case Effect::Edges:
            big.Blend(ink, [&](float x, float y) {
                // Edges sign: an outlined circle joined (min) with the outline of a square turned
                // about 45° (0.785 radian).
                const float ring = std::fabs(CircleDistance(x, y, s * 0.43f, s * 0.45f, s * 0.2f)) - stroke / 2;
                const float c = std::cos(0.785f), sn = std::sin(0.785f);
                const float u = (x - s * 0.6f) * c - (y - s * 0.58f) * sn, v = (x - s * 0.6f) * sn + (y - s * 0.58f) * c;
                const float box = std::fabs(RoundedBoxDistance(u, v, 0, 0, s * 0.15f, s * 0.15f, s * 0.02f)) - stroke / 2;
                return Cover(std::min(ring, box), float(scale));
            });
            break;
        case Effect::Emboss:
            // Emboss sign: a white disc offset up-left and a dark one offset down-right, then a
            // disc in the tile's mid colour on top. Only a lit rim and a shadowed rim stay
            // visible.
            big.Blend(Rgb(0xffffff, 0.9f), [&](float x, float y) {
                return Cover(CircleDistance(x, y, s * 0.47f, s * 0.47f, s * 0.24f), float(scale));
            });
            big.Blend(Rgb(0x3b2410, 0.85f), [&](float x, float y) {
                return Cover(CircleDistance(x, y, s * 0.53f, s * 0.53f, s * 0.24f), float(scale));
            });
            big.Blend(Mix(top, bottom, 0.45f), [&](float x, float y) {
                return Cover(CircleDistance(x, y, s * 0.5f, s * 0.5f, s * 0.24f), float(scale));
            });
            break;
        case Effect::Pattern:
            big.Blend(ink, [&](float x, float y) {
                const float dx = x - s / 2, dy = y - s / 2, r = std::hypot(dx, dy), t = std::atan2(dy, dx);
                // |cos(2.5t)| repeats every 72°, which gives five lobes, reaching between 45% and
                // 100% of 0.31·s.
                const float edge = s * 0.31f * (0.45f + 0.55f * std::fabs(std::cos(2.5f * t + 0.31f)));
                return Cover(r - edge, float(scale));
            });
            big.Blend(Mix(top, bottom, 0.5f), [&](float x, float y) {
                // A centre dot in the tile's mid colour.
                return Cover(CircleDistance(x, y, s / 2, s / 2, s * 0.07f), float(scale));
            });
            break;
        case Effect::ColourWave:
            // Three waves at 34%, 50% and 66% down the tile, each 0.9 radian further in phase. The
            // lambda reads k by reference, which holds because Blend runs at once.
            for (int k = 0; k < 3; ++k) {
                big.Blend(ink, [&](float x, float y) {
                    const float base = s * (0.34f + 0.16f * float(k));
                    const float curve = base + s * 0.07f * std::sin((x / s) * 2.0f * kPi * 1.2f + float(k) * 0.9f);
                    // Clips each wave to the middle 60% of the tile's width.
                    const float inside = std::max(s * 0.2f - x, x - s * 0.8f);
                    return Cover(std::max(std::fabs(y - curve) - stroke / 2.4f, inside), float(scale));
                });
            }
            break;
    }
    return Reduce(big, scale);
}

// A plug-in's pictures: the look its product and info pictures and its icon take, and its dialog's own art (its
// background, its emblem and any bitmap of its own), which it writes into a folder.
struct PluginArt {
    // Picks the product picture's, info picture's and icon's effect.
    Effect effect;
    // Writes the dialog's own art into the folder it is given; WritePluginArt calls it with out +
    // "/art".
    bool (*writeDialogArt)(const std::string& folder);
};

// The files are written in order, and && stops at the first that fails, so later files are not
// written. out is joined with "/" and needs no trailing slash.
inline bool WritePluginArt(const PluginArt& art, const std::string& out) {
    const Effect effect = art.effect;
    constexpr Colour kWhite = Rgb(0xffffff);
    // The BMPs are flattened over white. The icon holds 48, 32, 24 and 16 pixel images, largest
    // first.
    return WriteBmp24(out + "/banner.bmp", Banner(), kWhite) && WriteBmp24(out + "/divider.bmp", Divider(), kWhite) &&
           WriteBmp24(out + "/product.bmp", ProductPicture(effect), kWhite) &&
           WriteBmp24(out + "/info.bmp", InfoPicture(effect), kWhite) &&
           WriteIconFile(out + "/icon.ico", {Icon(effect, 48), Icon(effect, 32), Icon(effect, 24), Icon(effect, 16)}, 1) &&
           art.writeDialogArt(out + "/art");
}

}  // namespace qf::art
