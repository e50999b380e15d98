#!/usr/bin/env python3
"""Expected values of the emboss filter, worked out from the written rules.

Run from the repository root: python3 tests/tools/emboss_expected.py
It prints the C++ tables that tests/emboss/*_test.cpp hold.

Independent of the filter's code: the C runtime's generator, the ranged draw and the random settings are
written here again from their descriptions.
"""

import math

from model_support import Crt, f32, trunc


# ---------------------------------------------------------------- random settings

FAVOURITE_GLUES = [1, 12, 39, 39, 2, 18, 14]


def random_settings(seed):
    """The random-settings draws in their order; an angle of 360 is the light of 0."""
    crt = Crt(seed)
    w = {}
    w["creasing"] = 0
    if crt.in_range(0, 100) > 33:
        w["creasing"] = crt.in_range(30, 100)
    w["angle"] = crt.in_range(0, 360) % 360
    w["height"] = crt.in_range(5, 100)
    w["relief"] = crt.in_range(5, 100)
    p = crt.in_range(10, 100)
    q = crt.in_range(2, 50)
    w["melt"] = p * q // 100
    if crt.in_range(0, 100) > 25:
        w["melt"] = 0
    if w["creasing"] > 0:
        w["melt"] = crt.in_range(4, 12)
    w["melt"] = min(max(w["melt"], 0), 50)
    w["source"] = 1
    if crt.in_range(0, 100) > 50:
        w["source"] = crt.in_range(1, 6)
    w["glue"] = crt.in_range(1, 62)
    if crt.in_range(0, 100) > 16:
        w["glue"] = FAVOURITE_GLUES[crt.in_range(0, 6)]
    w["next"] = crt.rand()
    return w


def random_cases():
    print("// Random settings: seed, creasing, angle, height, relief, melt, source, glue, and the generator's")
    print("// next value.")
    # 4 melts without creasing; 326 draws the angle 360.
    for seed in (1, 2, 4, 7, 42, 326, 1000, 31337, 123456789, 4294967295):
        w = random_settings(seed)
        print("        {%du, %d, %d, %d, %d, %d, %d, %d, %d}," % (
            seed, w["creasing"], w["angle"], w["height"], w["relief"], w["melt"], w["source"], w["glue"],
            w["next"]))


# ---------------------------------------------------------------- derived words and the light

PI = 3.141592653


def derived_words(height, relief, angle):
    azimuth = (angle + 270) % 360
    elevation = height * 90 // 100
    t = f32(relief * 0.01)
    depth = trunc(f32(f32(t * t) + t) * 100.0)
    return azimuth, elevation, min(max(depth, 1), 200)


class Light:
    def __init__(self, height, relief, creasing, angle, level):
        azimuth, elevation, depth = derived_words(height, relief, angle)
        a = float(azimuth) / 180.0 * PI
        e = float(elevation) / 180.0 * PI
        phi = math.atan2(-math.sin(a), math.cos(a))
        lx = math.cos(phi) * math.cos(e) * 255.9
        ly = math.sin(phi) * math.cos(e) * 255.9
        lz = math.sin(e) * 255.9
        k = 1530.0 / float(depth)
        self.lx, self.ly, self.lz = f32(lx), f32(ly), f32(lz)
        self.lzk, self.k2 = f32(lz * k), f32(k * k)
        self.crease = f32(float(creasing) * 0.01 * 5.0 + 1.0)
        self.g = f32(1.0 / float(1 << level))


def fold(h, k):
    t = f32(f32(h * k) * f32(1.0 / 512.0))
    f = f32(2.0 * f32(t - math.floor(t)))
    if f > 1.0:
        f = f32(2.0 - f)
    return f32(256.0 * f)


INV256 = f32(1.0 / 256.0)


def height_of(v):
    return min(f32(v * INV256), 255.0)


def light_of(L, gx, gy):
    if gx == 0.0 and gy == 0.0:
        return L.lz
    n = f32(f32(f32(L.ly * gy) + f32(L.lx * gx)) + L.lzk)
    if n < 0.0:
        return 0.0
    s = f32(f32(f32(gy * gy) + f32(gx * gx)) + L.k2)
    return f32(n * f32(1.0 / f32(math.sqrt(s))))


def add_f32(*values):
    total = values[0]
    for v in values[1:]:
        total = f32(total + v)
    return total


def sub_f32(total, *values):
    for v in values:
        total = f32(total - v)
    return total


class Plane:
    """One level of a height plane, read with clamped coordinates."""

    def __init__(self, width, height, value):
        self.width, self.height = width, height
        self.values = [[value(x, y) for x in range(width)] for y in range(height)]

    def at(self, x, y):
        x = min(max(x, 0), self.width - 1)
        y = min(max(y, 0), self.height - 1)
        return self.values[y][x]


def supersampled(plane, x, y, L):
    def block(c, r):
        h = add_f32(f32(plane.at(c, r) * INV256), f32(plane.at(c + 1, r) * INV256),
                    f32(plane.at(c, r + 1) * INV256), f32(plane.at(c + 1, r + 1) * INV256))
        return fold(min(f32(h * 0.25), 255.0), L.crease)
    total = 0.0
    for sx in (0, 1):
        for sy in (0, 1):
            cx, cy = x - 2 + sx, y + sy
            la, ca, ra = block(cx, cy - 2), block(cx + 1, cy - 2), block(cx + 2, cy - 2)
            lm, rm = block(cx, cy - 1), block(cx + 2, cy - 1)
            lb, cb, rb = block(cx, cy), block(cx + 1, cy), block(cx + 2, cy)
            gx = f32(sub_f32(add_f32(la, lm, lb), ra, rm, rb) * L.g)
            gy = f32(sub_f32(add_f32(lb, cb, rb), la, ca, ra) * L.g)
            total = f32(total + light_of(L, gx, gy))
    return f32(total * 0.25)


def crease_edge(c, up, down, left, right):
    return (c - max(up, down) > 1.0 or min(up, down) - c > 1.0 or c - max(left, right) > 1.0 or
            min(left, right) - c > 1.0)


def pixel_value(plane, px, py, L, unsparkle, multiplier):
    F = {}
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            F[(dx, dy)] = fold(height_of(plane.at(px + dx, py + dy)), L.crease)
    gx = f32(sub_f32(add_f32(F[(-1, -1)], F[(-1, 0)], F[(-1, 1)]), F[(1, -1)], F[(1, 0)], F[(1, 1)]) * L.g)
    gy = f32(sub_f32(add_f32(F[(-1, 1)], F[(0, 1)], F[(1, 1)]), F[(-1, -1)], F[(0, -1)], F[(1, -1)]) * L.g)
    if unsparkle and crease_edge(F[(0, 0)], F[(0, -1)], F[(0, 1)], F[(-1, 0)], F[(1, 0)]):
        value = supersampled(plane, px, py, L)
    else:
        value = light_of(L, gx, gy)
    return trunc(f32(value * multiplier))


def fixture_value(x, y, level):
    """The test's plane: a ramp with a peak, a wall and a saturated point; its own pattern at level 1."""
    if level == 1:
        return (x * 13000 + y * 9000 + (x * y) % 3 * 7000) % 65536
    v = 4000 * x + 2500 * y
    if (x, y) == (3, 2):
        v += 20000
    if (x, y) == (6, 4):
        v += 40000
    if (x, y) == (1, 4):
        v = 65535
    return min(v, 65535)


# The light cases: height, relief, creasing, unsparkle, angle, 16-bit scale, level, s, offset x, offset y,
# output width and height.
LIGHT_CASES = [
    (33, 25, 50, 0, 45, 0, 0, 1, 0, 0, 8, 6),
    (33, 25, 50, 1, 45, 0, 0, 1, 0, 0, 8, 6),
    (70, 100, 0, 1, 200, 0, 0, 1, 0, 0, 8, 6),
    (0, 0, 100, 1, 359, 0, 0, 1, 0, 0, 8, 6),
    (100, 60, 20, 0, 90, 1, 0, 1, 0, 0, 8, 6),
    (50, 40, 70, 1, 300, 0, 1, 3, 1, 2, 3, 2),
]


def light_cases():
    print("// Lit fixture: per case, the channel values of every output pixel, row by row.")
    level_sizes = {0: (8, 6), 1: (4, 4)}
    for case in LIGHT_CASES:
        height, relief, creasing, unsparkle, angle, sixteen, level, s, ox, oy, w, h = case
        L = Light(height, relief, creasing, angle, level)
        pw, ph = level_sizes[level]
        plane = Plane(pw, ph, lambda x, y: fixture_value(x, y, level))
        values = []
        for y in range(h):
            for x in range(w):
                px = (s * x + ox) >> level
                py = (s * y + oy) >> level
                values.append(pixel_value(plane, px, py, L, unsparkle, 128.0 if sixteen else 1.0))
        print("        {{%s}," % ", ".join(str(v) for v in case))
        rows = [", ".join(str(v) for v in values[i:i + 16]) for i in range(0, len(values), 16)]
        print("         {" + ",\n          ".join(rows) + "}},")


def float_literal(v):
    text = "%.9g" % v
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def derived_cases():
    print("// Derived words: height, relief, angle -> azimuth, elevation, depth; light lx, ly, lz, lzk, k2.")
    for height, relief, angle in [(33, 25, 45), (0, 0, 0), (100, 100, 359), (50, 50, 90), (1, 1, 270),
                                  (99, 3, 180), (66, 75, 10)]:
        az, el, depth = derived_words(height, relief, angle)
        L = Light(height, relief, 0, angle, 0)
        print("        {%d, %d, %d, %d, %d, %d, %s}," % (height, relief, angle, az, el, depth, ", ".join(
            float_literal(v) for v in (L.lx, L.ly, L.lz, L.lzk, L.k2))))


if __name__ == "__main__":
    random_cases()
    derived_cases()
    light_cases()
