#!/usr/bin/env python3
"""Expected results of the 62 glue modes at 8 and 16 bits, worked out from the written formulas.

Run from the repository root: python3 tests/tools/glue_expected.py
It prints the two C++ tables that tests/unit/glue_modes_test.cpp holds.

Independent of the framework's code: every rule is written here again from the mode descriptions. The only
thing read from the source tree is data: the two lookup-space tables (blend/color_tables.cpp) that modes
54 to 57 interpolate. Single-precision steps are modelled by rounding every float operation to binary32
(struct round trip), which is exact for +, -, x, / and sqrt; double-precision steps use Python floats.
"""

import math
import re
import sys

from model_support import f32, trunc


# ---------------------------------------------------------------- lookup space (data from the tree)

def load_tables():
    text = open("blend/color_tables.cpp").read()

    def table(name):
        body = text.split(name + "[kLookupSpaceTableBytes] = {")[1].split("};")[0]
        return [int(v) for v in re.findall(r"\d+", body)]

    return table("kLookupSpaceForward"), table("kLookupSpaceInverse")


FORWARD, INVERSE = load_tables()
STEP8 = f32(17.0)
STEP16 = f32(2184.5334)


def lookup3d(v, table, step):
    idx, frac = [], []
    for k in range(3):
        q = f32(f32(v[k]) / step)
        i = 15 if q >= 15.0 else (trunc(q) if q > 0 else 0)
        f = f32(f32(v[k]) - f32(i * step))
        idx.append(i)
        frac.append(trunc(f) if f > 0 else 0)
    axes = sorted(range(3), key=lambda k: -frac[k])
    fa, fb, fc = frac[axes[0]], frac[axes[1]], frac[axes[2]]
    weights = [trunc(f32(step - fa)), fa - fb, fb - fc, fc]
    corner = idx[:]
    sums = [0, 0, 0]
    for n in range(4):
        if n > 0 and corner[axes[n - 1]] < 15:
            corner[axes[n - 1]] += 1
        if weights[n] == 0:
            continue
        at = 3 * corner[0] + 48 * corner[1] + 768 * corner[2]
        for k in range(3):
            sums[k] += table[at + k] * weights[n]
    return [trunc(s / 17) for s in sums]


def to_lookup(c, eight):
    return lookup3d(c, FORWARD, STEP8 if eight else STEP16)


def from_lookup(c, eight):
    return lookup3d(c, INVERSE, STEP8 if eight else STEP16)


# ---------------------------------------------------------------- HSL family (binary32)

def rgb_to_hsl(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    l = f32(f32(mx + mn) * 0.5)
    if l <= 0 or mx == mn:
        return 0.0, 0.0, l
    d = f32(mx - mn)
    s = f32(d / f32(mx + mn)) if l <= 0.5 else f32(d / f32(f32(2.0 - mx) - mn))
    if r == mx:
        six = f32(5.0 + f32(f32(mx - b) / d)) if g == mn else f32(1.0 - f32(f32(mx - g) / d))
    elif g == mx:
        six = f32(1.0 + f32(f32(mx - r) / d)) if b == mn else f32(3.0 - f32(f32(mx - b) / d))
    else:
        six = f32(3.0 + f32(f32(mx - g) / d)) if r == mn else f32(5.0 - f32(f32(mx - r) / d))
    return f32(six * f32(0.16666667)), s, l


def hsl_to_rgb(h, s, l):
    q = f32(f32(s + 1.0) * l) if l <= 0.5 else f32(f32(s + l) - f32(s * l))
    if q <= 0:
        return 0.0, 0.0, 0.0
    p = f32(f32(2.0 * l) - q)
    h6 = f32(6.0 * h)
    sector = trunc(h6)
    f = f32(h6 - sector)
    if sector > 5 or sector < 0:
        sector = 0
    rise = f32(p + f32(f32(q - p) * f))
    fall = f32(q - f32(f32(q - p) * f))
    return [(q, rise, p), (fall, q, p), (p, q, rise), (p, fall, q), (rise, p, q), (q, p, fall)][sector]


def hue_luma(h, s):
    r, g, b = hsl_to_rgb(h, s, 0.5)
    return f32(0.28 * r + 0.52 * g + 0.2 * b)


def to_perceptual(m, l):
    return f32(2.0 * l * m if l <= 0.5 else (l - 0.5) * 2.0 * (1.0 - m) + m)


def from_perceptual(m, p):
    if p >= 1.0:
        return 1.0
    if p <= 0.0:
        return 0.0
    m = min(max(m, 0.0), 1.0)
    if p > m:
        return f32(f32(f32(f32(p - m) / f32(1.0 - m)) * 0.5) + 0.5)
    return f32(f32(p / m) * 0.5)


def rgb_to_hslp(r, g, b):
    h, s, l = rgb_to_hsl(r, g, b)
    return h, s, to_perceptual(hue_luma(h, s), l)


def hslp_to_rgb(h, s, p):
    return hsl_to_rgb(h, s, from_perceptual(hue_luma(h, s), p))


def midtone(l):
    t = f32(2.0 * l)
    if t > 1.0:
        t = f32(2.0 - t)
    u = f32(1.0 - t)
    return f32(1.0 - f32(f32(f32(u * u) * u) * u))


def dextrous(a, b):
    if b > a:
        v = f32(f32(a * 0.5) / b) if b > 0 else 1.0
    else:
        v = f32(1.0 - f32(f32(b * 0.5) / a)) if a > 0 else 1.0
    return min(v, 1.0)


# ---------------------------------------------------------------- the modes

class Depth:
    def __init__(self, eight):
        self.eight = eight
        self.full = 255 if eight else 32768
        self.one = 256 if eight else 32768
        self.half = 128 if eight else 16384
        self.shift = 8 if eight else 15
        self.hshift = 7 if eight else 14
        self.inv = f32(1.0 / self.full)


def clamp(v, k):
    return max(0, min(k.full, v))


def O(a, c, k):
    if c < k.half:
        return (a * c) >> k.hshift
    return k.full - (((k.full - a) * (k.full - c)) >> k.hshift)


def P(a, c, k):
    if c < k.half:
        return min(a, 2 * c)
    return max(a, 2 * c - k.full)


def luma(c):
    return (77 * c[0] + 150 * c[1] + 28 * c[2]) >> 8


def tdiv(a, b):  # C division, truncating toward zero
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def vivid8(e, s):
    if e < 128:
        return tdiv((s - 255) * 256, 2 * e + 1) + 255
    return tdiv(s * 256, 511 - 2 * e)


def soft_upper8(e, s):
    return 255 - ((((((255 - s) ** 2) >> 8) * (e - 130)) + (258 - e) * (255 - s)) >> 7)


def channel(mode, e, s, k):
    F, H = k.full, k.half
    if mode == 2:
        if k.eight:
            w = 2 * s if s < 128 else 511 - 2 * s
            return (w * e + (255 - w) * s) >> 8
        w = s // 2 if s < 16384 else 16384 - s // 2
        return (w * e + (16384 - w) * s) >> 14
    if mode == 3:
        return min(F, e + ((e * s) >> k.shift))
    if mode == 4:
        return ((F - e) * s + (F - s) * e) >> k.shift
    if mode == 5:
        return max(e, s)
    if mode == 6:
        return min(e, s)
    if mode == 7:
        return min(F, e + s)
    if mode == 8:
        return max(0, e - s)
    if mode == 9:
        return (e * s) >> k.shift
    if mode == 10:
        return e + (((F - e) * s) >> k.shift)
    if mode == 11:
        return O(s, e, k)
    if mode == 12:
        return O(e, s, k)
    if mode == 13:
        a = F - ((e * s) >> k.shift)
        a2 = (a * a) >> k.shift
        b = F - (((F - e) * s) >> k.shift) - e
        b2 = (b * b) >> k.shift
        if F - a2 < H:
            return ((F - b2) * (F - a2)) >> k.hshift
        return F - ((b2 * a2) >> k.hshift)
    if mode == 14:
        if k.eight:
            return ((255 - s) * e + (256 - e) * s) >> 8
        return ((32768 - e) * s + (32768 - s) * e) >> 15
    if mode == 17:
        if e < H:
            return max(0, s + 2 * e - k.one)
        return min(F, s + 2 * e - F)
    if mode == 18:
        return P(s, e, k)
    if mode == 19:
        return P(e, s, k)
    if mode == 20:
        if k.eight:
            return clamp(vivid8(e, s), k)
        e8 = min(((e + 1) >> 7) & 511, 255)
        s8 = min(((s + 1) >> 7) & 511, 255)
        r = vivid8(e8, s8)
        if r < 0:
            return 0
        if r < 255:
            return (r << 7) | (r >> 1)
        return 32768
    if mode == 21:
        return clamp(2 * e - s, k)
    if mode == 24:
        return F - abs(e + s - F)
    if mode == 25:
        sh = 6 if k.eight else 13
        return clamp(F - abs((((e - H) ** 2) >> sh) - (((s - H) ** 2) >> sh)), k)
    if mode == 26:
        return abs(e - s)
    if mode == 27:
        if k.eight:
            if e < 128:
                return (e * s + ((s * s) >> 8) * (128 - e)) >> 7
            return soft_upper8(e, s)
        if e < 16384:
            return (e * s + ((s * s) >> 15) * (16384 - e)) >> 14
        return soft_upper8(e >> 7, s >> 7) * 128
    if mode == 30:
        if k.eight:
            return clamp(tdiv(s * 256, 256 - e), k)
        if e == 32768:
            return e
        return clamp(tdiv(s * 32768, 32768 - e), k)
    if mode == 31:
        return clamp(tdiv((s - F) * k.one, e + 1) + F, k)
    if mode == 32:
        return (e * e + (k.one - e) * s) >> k.shift
    if mode == 33:
        return ((e - s + k.one) * s) >> k.shift
    if mode == 34:
        if k.eight:
            return ((255 - e) * e + (e + 1) * s) >> 8
        return ((s - e + 32768) * e) >> 15
    if mode == 35:
        if k.eight:
            return ((255 - s) * e + (s + 1) * s) >> 8
        return (s * s + (32768 - s) * e) >> 15
    if mode == 36:
        return e & s
    if mode == 37:
        return e | s
    if mode == 38:
        return e ^ s
    if mode == 39:
        if k.eight:
            p = f32(f32(e * s) * f32(1.537870048196055e-05))
            return trunc((2.0 - p) * 255.0 * p)
        p = f32((e * s) * 9.3132257462e-10)
        return trunc((2.0 - p) * 32768.0 * p)
    if mode == 40:
        return P(P(F - e, s, k), P(e, s, k), k)
    if mode == 41:
        return P(P(F - s, e, k), P(s, e, k), k)
    if mode == 42:
        return P(F - O(F - s, e, k), O(e, s, k), k)
    if mode == 43:
        return P(F - O(F - s, F - e, k), O(F - e, s, k), k)
    if mode == 44:
        return P(O(e, s, k), O(s, e, k), k)
    if mode == 45:
        return P(O(s, e, k), O(e, s, k), k)
    if mode == 52:
        return F if e + s > F else 0
    if mode == 58:
        return trunc(f32(dextrous(f32(s * k.inv), f32(e * k.inv)) * F))
    if mode == 62:
        if k.eight:
            f = f32(1.0 - f32(f32((255 - e) * (255 - s)) * f32(1.537870048196055e-05)))
            return trunc(f32(f32(f * f) * 255.0))
        f = f32(1.0 - ((32768 - e) * (32768 - s)) * 9.3132257462e-10)
        return trunc(f32(f32(f * f) * 32768.0))
    raise ValueError(mode)


def unit(c, k):
    return [f32(v * k.inv) for v in c]


def back(rgb, k):
    return [trunc(f32(k.full * v)) for v in rgb]


def pixel(mode, e, s, k):
    F = k.full
    if mode == 1:
        return e[:]
    if mode in (15, 16, 22, 23):
        he = rgb_to_hslp(*unit(e, k))
        hs = rgb_to_hslp(*unit(s, k))
        if mode == 23:
            out = hslp_to_rgb(he[0], hs[1], hs[2])
        elif mode == 22:
            out = hslp_to_rgb(hs[0], he[1], hs[2])
        elif mode == 15:
            out = hslp_to_rgb(he[0], he[1], f32(luma(s) * k.inv))
        else:
            out = hslp_to_rgb(hs[0], hs[1], f32(luma(e) * k.inv))
        return back(out, k)
    if mode in (28, 29):
        ls, le = luma(s), luma(e)
        take = ls > le if mode == 28 else ls < le
        return s[:] if take else e[:]
    if mode in (46, 47):
        h, sat, l = rgb_to_hsl(*unit(e, k))
        w = f32((sat if mode == 46 else f32(1.0 - sat)) * midtone(l))
        keep = f32(1.0 - w)
        return [trunc(f32(f32(s[c] * keep) + f32(e[c] * w))) for c in range(3)]
    if mode in (48, 49, 50, 51):
        # weight channel for red, green, blue: next, previous (effect) or next, previous (source)
        order = {48: (1, 2, 0), 49: (2, 0, 1), 50: (1, 2, 0), 51: (2, 0, 1)}[mode]
        weights = e if mode in (48, 49) else s
        return [((k.one - weights[order[c]]) * e[c] + weights[order[c]] * s[c]) >> k.shift for c in range(3)]
    if mode == 53:
        he, se, le = rgb_to_hsl(*unit(e, k))
        hs, ss, ls = rgb_to_hsl(*unit(s, k))
        ae = f32(he * f32(6.2831855))
        as_ = f32(hs * 6.283185307)
        xe, ye = f32(f32(math.cos(ae)) * se), f32(f32(math.sin(ae)) * se)
        xs, ys = f32(f32(math.cos(as_)) * ss), f32(f32(math.sin(as_)) * ss)
        w = f32(midtone(le) * midtone(ls))
        x = f32(xe + f32(f32(xs - xe) * w))
        y = f32(ye + f32(f32(ys - ye) * w))
        # compass angle: pi/2 - atan2(x, y) folded into [0, 2pi), through the full-circle angle of (x, y)
        if y == 0:
            full = f32(4.712389) if x > 0 else f32(1.5707964)
        else:
            a = f32(math.atan(f32(x / y)))
            if y < 0:
                a = f32(a + (f32(3.1415927) if x >= 0 else -f32(3.1415927)))
            full = f32(a + f32(3.1415927))
        angle = f32(-f32(full - f32(4.712389)))
        if angle < 0:
            angle = f32(angle + f32(6.2831855))
        radius = f32(math.sqrt(f32(f32(x * x) + f32(y * y))))
        return back(hsl_to_rgb(f32(angle / 6.283185307), radius, min(le, ls)), k)
    if mode in (54, 55, 56, 57):
        E, S = to_lookup(e, k.eight), to_lookup(s, k.eight)
        if mode == 54:
            c = [(S[0] * E[0]) >> k.shift, O(E[1], S[1], k), O(E[2], S[2], k)]
        elif mode == 55:
            c = [F - (((F - S[0]) * (F - E[0])) >> k.shift), O(E[1], S[1], k), O(E[2], S[2], k)]
        elif mode == 56:
            c = [P(S[n], E[n], k) for n in range(3)]
        else:
            c = [P(E[n], S[n], k) for n in range(3)]
        return from_lookup(c, k.eight)
    if mode == 59:
        h, sat, l = rgb_to_hsl(*unit(e, k))
        m = hue_luma(h, sat)
        pe = to_perceptual(m, l)
        v = dextrous(f32(luma(s) * k.inv), pe)
        return back(hslp_to_rgb(h, sat, v), k)
    if mode in (60, 61):
        he, se, le = rgb_to_hsl(*unit(e, k))
        hs, ss, ls = rgb_to_hsl(*unit(s, k))
        pe = to_perceptual(hue_luma(he, se), le)
        ps = to_perceptual(hue_luma(hs, ss), ls)
        p = f32(pe * ps)
        v = f32(f32(2.0 - p) * p)
        K = pe if mode == 60 else ps
        if K > f32(0.8):
            v = f32(f32(f32(f32(K - f32(0.8)) * 5.0) * f32(K - v)) + v)
        elif K < f32(0.2):
            v = f32(f32(f32(f32(f32(0.2) - K) * 5.0) * f32(K - v)) + v)
        if mode == 60:
            return back(hslp_to_rgb(he, se, v), k)
        return back(hslp_to_rgb(hs, ss, v), k)
    return [channel(mode, e[c], s[c], k) for c in range(3)]


def glue(mode, e, s, k):
    # A result past the depth's scale is held at its top (and a negative one at 0), as the 8-bit forms do.
    return [clamp(v, k) for v in pixel(mode, e, s, k)]


CASES8 = [
    ((0, 0, 0), (255, 255, 255)),
    ((255, 255, 255), (128, 128, 128)),
    ((128, 128, 128), (60, 140, 220)),
    ((200, 100, 30), (60, 140, 220)),
    ((90, 180, 240), (230, 70, 120)),
]
CASES16 = [
    ((0, 0, 0), (32768, 32768, 32768)),
    ((32768, 32768, 32768), (16384, 16384, 16384)),
    ((16384, 16384, 16384), (7710, 17990, 28270)),
    ((25700, 12850, 3855), (7710, 17990, 28270)),
    ((11565, 23130, 30840), (29555, 8995, 15420)),
]


def emit(name, cases, k):
    print(f"const GlueCase {name}[] = {{")
    for mode in range(1, 63):
        for e, s in cases:
            r = glue(mode, list(e), list(s), k)
            print(f"    {{{mode}, {{{e[0]}, {e[1]}, {e[2]}}}, {{{s[0]}, {s[1]}, {s[2]}}}, "
                  f"{{{r[0]}, {r[1]}, {r[2]}}}}},")
    print("};")


def main():
    emit("kGlueCases8", CASES8, Depth(True))
    print()
    emit("kGlueCases16", CASES16, Depth(False))


if __name__ == "__main__":
    sys.exit(main())
