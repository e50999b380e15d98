#!/usr/bin/env python3
"""Writes blend/color_tables.cpp: the two lookup-space tables and the hue-warp table.

Run from the repository root: python3 blend/make_color_tables.py > blend/color_tables.cpp

Lookup space, forward table (RGB grid point -> c0, c1, c2):
  - grid index i stands for the sRGB-encoded value i / 15;
  - c0 follows the lightness of the colour: Y (relative luminance, sRGB primaries, D65) is re-encoded as the
    grey value of the same luminance, and that grey's position on the pinned grey curve (0, 17, 48, ... 255,
    piecewise linear between the 16 grid greys) is c0; so every grey (i, i, i) gets its pinned lightness;
  - c1 and c2 are 128 + CIELAB a* and 128 + CIELAB b* (white point = the primaries' white, so greys are exactly
    neutral at 128);
  - the pinned corner colours (red, green, blue, yellow) are reached exactly by a correction that is linear
    in the hexcone coordinates (max - mid) and (mid - min): zero along the grey axis, the full difference at
    the pinned corner, zero at the unpinned secondaries (cyan, magenta);
  - rounded to the nearest integer and clamped to 0..255.
Inverse table (lookup grid point, value i x 17 on each axis -> RGB): the RGB colour whose continuous forward
value is nearest to the grid point (Gauss-Newton on the forward rule above, kept inside the RGB cube), from
the closed-form CIELAB inverse as the starting point; rounded and clamped; then the pinned entries.
Hue warp: a monotone cubic (Fritsch-Carlson) through the pinned values on 0..128, mirrored as
t[256 - i] = 1 - t[i].
"""

import math

GREY = [0, 17, 48, 72, 93, 112, 130, 147, 163, 177, 191, 204, 218, 230, 243, 255]
FORWARD_PINS = {
    (0, 0, 0): (0, 128, 128),
    (15, 15, 15): (255, 128, 128),
    (15, 0, 0): (144, 208, 208),
    (0, 15, 0): (214, 51, 207),
    (0, 0, 15): (104, 158, 33),
    (15, 15, 0): (243, 119, 222),
}
INVERSE_PINS = {
    (0, 8, 8): (15, 0, 1),
    (8, 8, 8): (125, 104, 95),
    (15, 8, 8): (255, 249, 237),
    (0, 0, 0): (0, 0, 181),
    (15, 15, 15): (255, 7, 7),
}
HUE_PINS = {0: 0.0, 1: 0.003847, 16: 0.053373, 32: 0.09934, 64: 0.190985, 96: 0.304895, 128: 0.5}

M = [[0.4124564, 0.3575761, 0.1804375],
     [0.2126729, 0.7151522, 0.0721750],
     [0.0193339, 0.1191920, 0.9503041]]
XN = sum(M[0])
ZN = sum(M[2])


def decode(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def encode(v):
    return v * 12.92 if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055


def lab_f(t):
    d = 6.0 / 29.0
    return t ** (1.0 / 3.0) if t > d ** 3 else t / (3 * d * d) + 4.0 / 29.0


def lab_finv(f):
    d = 6.0 / 29.0
    return f ** 3 if f > d else 3 * d * d * (f - 4.0 / 29.0)


def grey_curve(x):  # x in 0..15
    x = min(max(x, 0.0), 15.0)
    i = min(int(x), 14)
    return GREY[i] + (GREY[i + 1] - GREY[i]) * (x - i)


def grey_curve_inverse(c):  # c in 0..255 -> 0..15
    c = min(max(c, 0.0), 255.0)
    for i in range(15):
        if c <= GREY[i + 1]:
            return i + (c - GREY[i]) / (GREY[i + 1] - GREY[i])
    return 15.0


def base(rgb):
    lin = [decode(v) for v in rgb]
    x, y, z = (sum(M[k][j] * lin[j] for j in range(3)) for k in range(3))
    c0 = grey_curve(15.0 * encode(y))
    fy = lab_f(y)
    return [c0, 128.0 + 500.0 * (lab_f(x / XN) - fy), 128.0 + 200.0 * (fy - lab_f(z / ZN))]


def corner_corrections():
    out = {}
    for key in [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 1, 0), (0, 1, 1), (1, 0, 1)]:
        pin = FORWARD_PINS.get(tuple(15 * k for k in key))
        if pin is None:
            out[key] = [0.0, 0.0, 0.0]
        else:
            b = base([float(k) for k in key])
            out[key] = [pin[c] - b[c] for c in range(3)]
    return out


CORRECTIONS = corner_corrections()


def forward(rgb):
    b = base(rgb)
    order = sorted(range(3), key=lambda k: -rgb[k])
    hi, mid, lo = order
    primary = tuple(1 if k == hi else 0 for k in range(3))
    secondary = tuple(1 if k in (hi, mid) else 0 for k in range(3))
    wp = rgb[hi] - rgb[mid]
    ws = rgb[mid] - rgb[lo]
    return [b[c] + wp * CORRECTIONS[primary][c] + ws * CORRECTIONS[secondary][c] for c in range(3)]


def clamp_byte(v):
    return max(0, min(255, int(math.floor(v + 0.5))))


def forward_table():
    table = [0] * (16 * 16 * 16 * 3)
    for i2 in range(16):
        for i1 in range(16):
            for i0 in range(16):
                if i0 == i1 == i2:
                    value = (GREY[i0], 128, 128)
                else:
                    value = [clamp_byte(v) for v in forward([i0 / 15.0, i1 / 15.0, i2 / 15.0])]
                value = FORWARD_PINS.get((i0, i1, i2), value)
                at = 3 * i0 + 48 * i1 + 768 * i2
                table[at:at + 3] = list(value)
    return table


def closed_form_inverse(c):
    y = decode(grey_curve_inverse(c[0]) / 15.0)
    fy = lab_f(y)
    x = XN * lab_finv(fy + (c[1] - 128.0) / 500.0)
    z = ZN * lab_finv(fy - (c[2] - 128.0) / 200.0)
    det = (M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
           M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]))
    inv = [[(M[(r + 1) % 3][(k + 1) % 3] * M[(r + 2) % 3][(k + 2) % 3] -
             M[(r + 1) % 3][(k + 2) % 3] * M[(r + 2) % 3][(k + 1) % 3]) / det for r in range(3)] for k in range(3)]
    lin = [inv[k][0] * x + inv[k][1] * y + inv[k][2] * z for k in range(3)]
    return [encode(min(max(v, 0.0), 1.0)) for v in lin]


def solve3(a, b):
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    if abs(det) < 1e-12:
        return None
    out = []
    for col in range(3):
        m = [row[:] for row in a]
        for r in range(3):
            m[r][col] = b[r]
        out.append((m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])) / det)
    return out


def inverse_point(target):
    p = closed_form_inverse(target)
    h = 1e-4
    for _ in range(40):
        f = forward(p)
        r = [target[c] - f[c] for c in range(3)]
        if sum(v * v for v in r) < 1e-6:
            break
        jac = [[0.0] * 3 for _ in range(3)]
        for k in range(3):
            q = p[:]
            q[k] = q[k] + h if q[k] + h <= 1.0 else q[k] - h
            step = q[k] - p[k]
            fq = forward(q)
            for c in range(3):
                jac[c][k] = (fq[c] - f[c]) / step
        # Gauss-Newton on the normal equations, so unreachable targets settle on the nearest boundary point.
        jt_j = [[sum(jac[c][i] * jac[c][j] for c in range(3)) + (1e-3 if i == j else 0.0) for j in range(3)]
                for i in range(3)]
        jt_r = [sum(jac[c][i] * r[c] for c in range(3)) for i in range(3)]
        d = solve3(jt_j, jt_r)
        if d is None:
            break
        p = [min(max(p[k] + 0.7 * d[k], 0.0), 1.0) for k in range(3)]
    return p


def inverse_table():
    table = [0] * (16 * 16 * 16 * 3)
    for i2 in range(16):
        for i1 in range(16):
            for i0 in range(16):
                pin = INVERSE_PINS.get((i0, i1, i2))
                if pin is None:
                    p = inverse_point([17.0 * i0, 17.0 * i1, 17.0 * i2])
                    pin = [clamp_byte(255.0 * v) for v in p]
                at = 3 * i0 + 48 * i1 + 768 * i2
                table[at:at + 3] = list(pin)
    return table


def hue_warp():
    xs = sorted(HUE_PINS)
    ys = [HUE_PINS[x] for x in xs]
    n = len(xs)
    d = [(ys[k + 1] - ys[k]) / (xs[k + 1] - xs[k]) for k in range(n - 1)]
    m = [d[0]] + [0.0 if d[k - 1] * d[k] <= 0 else (d[k - 1] + d[k]) / 2 for k in range(1, n - 1)] + [d[-1]]
    for k in range(n - 1):
        if d[k] == 0:
            m[k] = m[k + 1] = 0.0
            continue
        a, b = m[k] / d[k], m[k + 1] / d[k]
        s = a * a + b * b
        if s > 9:
            t = 3 / math.sqrt(s)
            m[k], m[k + 1] = t * a * d[k], t * b * d[k]
    t = [0.0] * 256
    for i in range(129):
        k = max(j for j in range(n - 1) if xs[j] <= i) if i < 128 else n - 2
        hseg = xs[k + 1] - xs[k]
        u = (i - xs[k]) / hseg
        h00, h10 = 2 * u ** 3 - 3 * u ** 2 + 1, u ** 3 - 2 * u ** 2 + u
        h01, h11 = -2 * u ** 3 + 3 * u ** 2, u ** 3 - u ** 2
        t[i] = h00 * ys[k] + h10 * hseg * m[k] + h01 * ys[k + 1] + h11 * hseg * m[k + 1]
    for i in HUE_PINS:
        t[i] = HUE_PINS[i]
    for i in range(1, 128):
        t[256 - i] = 1.0 - t[i]
    return t


def float_literal(v):
    text = f"{v:.9g}"
    if "." not in text and "e" not in text:
        text += ".0"
    return text + "f"


def emit_bytes(name, table):
    print(f"const uint8_t {name}[kLookupSpaceTableBytes] = {{")
    for row in range(0, len(table), 48):
        print("    " + ", ".join(str(v) for v in table[row:row + 48]) + ",")
    print("};")


def main():
    print("// Generated by blend/make_color_tables.py; edit the generator, not this file.")
    print('#include "blend/color.h"')
    print()
    print("namespace qf {")
    print()
    print("// Forward lookup-space table: RGB grid point (i0 red fastest) -> lightness and two opponent axes.")
    emit_bytes("kLookupSpaceForward", forward_table())
    print()
    print("// Inverse lookup-space table: lookup-space grid point -> RGB.")
    emit_bytes("kLookupSpaceInverse", inverse_table())
    print()
    print("const float kHueWarpTable[256] = {")
    t = hue_warp()
    for row in range(0, 256, 8):
        print("    " + ", ".join(float_literal(v) for v in t[row:row + 8]) + ",")
    print("};")
    print()
    print("}  // namespace qf")


if __name__ == "__main__":
    main()
