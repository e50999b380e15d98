#!/usr/bin/env python3
"""Expected values of the pattern filter, worked out from the written rules.

Run from the repository root: python3 tests/tools/pattern_expected.py
It prints the C++ tables that tests/pattern/*_test.cpp hold.

Independent of the filter's code: the C runtime's generator, the ranged draw, the dice buttons, the zoom,
the polar fold, the mixers and the palette tables are written here again from their descriptions.
Single-precision steps are modelled by rounding to binary32 (struct round trip); a single-precision sine,
arc tangent or power is the binary32 rounding of the double-precision function of the binary32 argument.
"""

import math

from model_support import Crt, f32, trunc


# ---------------------------------------------------------------- the dice buttons

DEFAULTS = {97: 33, 98: 71, 99: 97, 100: 83, 101: 6, 102: 46, 103: 192, 104: 90, 105: 120, 106: 146, 107: 109,
            108: 25, 109: 1, 110: 0, 111: 1, 112: 0, 113: 0, 114: 0, 129: 1, 52: 1, 130: 55, 131: 1, 132: 2, 50: 1}
# The words the pattern dice may change, in the order the test lists them.
DICE_WORDS = [103, 106, 104, 107, 105, 108, 97, 98, 99, 100, 101, 102, 109, 110, 111, 130, 132, 113, 50, 112,
              114, 52]


def pattern_dice(crt, w):
    w = dict(w)
    for word in (103, 106, 104, 107, 105, 108):
        w[word] = crt.in_range(1, 200)
    for word in (97, 98, 99):
        w[word] = crt.in_range(0, 100)
    for word in (100, 101, 102):
        w[word] = crt.in_range(0, 100)
    for word in (109, 110, 111):
        w[word] = crt.in_range(0, 1)
    w[130] = min(100, max(0, w[130] + crt.in_range(0, 8) - 4))
    if crt.in_range(0, 100) > 93:
        w[130] = crt.in_range(40, 80)
    if crt.in_range(0, 100) > 85:
        w[132] = crt.in_range(1, 4)
    if crt.in_range(0, 100) > 93:
        w[113] = crt.in_range(0, 90)
    w[50] = 1
    if crt.in_range(0, 100) > 80:
        w[50] = crt.in_range(0, 1)
    w[132] = crt.in_range(1, 4)
    w[112] = crt.in_range(0, 1)
    w[114] = crt.in_range(0, 1)
    w[52] = crt.in_range(1, 62)
    if crt.in_range(0, 100) > 7:
        w[52] = 1
    return w


def colour_buttons(crt):
    """Phase dice, colour dice, density dice, in that order: phases, then (shift, amplitude) per channel."""
    phases = [crt.in_range(-100, 100) for _ in range(3)]
    colours = []
    for _ in range(3):
        shift = crt.in_range(-100, 100)
        colours += [shift, 100 - abs(shift)]
    density = crt.in_range(0, 25)
    return phases + colours + [density]


SEEDS = [1, 2, 77, 12345, 0xDEADBEEF, 31337]


# ---------------------------------------------------------------- the pattern

PI = 3.141592653
PI_F = f32(3.1415927)


def zoom_scale(zoom):
    q = f32(zoom * 6 * 0.01)
    return f32(2.0 ** (2.0 - q))


def fold(symmetry, weave, angle):
    if symmetry == 2:
        return f32((f32(angle * 2.0) if weave else angle) * 1.5)
    if symmetry == 3:
        return f32(angle * 2.0)
    if symmetry == 4:
        return f32((f32(angle * 2.0) if weave else angle) * 2.5)
    return angle


def atan_full(first, second):
    if second == 0.0:
        return f32(4.712389) if first > 0.0 else f32(1.5707964)
    a = f32(math.atan(f32(first / second)))
    if second < 0.0:
        a = f32(a + (PI_F if first >= 0.0 else -PI_F))
    return f32(a + PI_F)


def sinf(x):
    return f32(math.sin(x))


def powf(x, e):
    return f32(x ** e)


def unit_centre(n, size):
    unit = f32(f32(2 * n + 1) / f32(f32(size) + f32(size)))
    return f32((unit - 0.5) * 2.0)


class Plan:
    def __init__(self, w, width, height, factor=1, ox=0, oy=0):
        self.width, self.height, self.factor, self.ox, self.oy = width, height, factor, ox, oy
        self.zoom = zoom_scale(w[130])
        self.aspect = w[131] != 0
        self.aspect_scale = f32(f32(height) / f32(width))
        self.symmetry = w[132]
        self.mirror = w[112] != 0
        self.weave = w[114] != 0
        self.mixers = []
        for i in range(3):
            weight = f32(w[97 + i] * 0.01)
            if w[109 + i]:
                weight = -weight
            self.mixers.append(dict(active=w[97 + i] > 0, weight=weight, exponent=f32(-w[100 + i] * 0.01),
                                    c=f32(w[103 + i] * 0.1), d=f32(w[106 + i] * 0.1)))
        self.exponent = min(f32(-w[113] * 0.01), f32(0.99))


def mixer(m, weave, third, a, b):
    if not m["active"]:
        return 0.0
    sbd, sac = sinf(f32(b * m["d"])), sinf(f32(a * m["c"]))
    sad, sbc = sinf(f32(a * m["d"])), sinf(f32(b * m["c"]))
    if not weave:
        v = f32(f32(f32(sbd * sac) + f32(sad * sbc)) * 0.5)
    elif not third:
        v = f32(f32(f32(f32(sbd + sac) + sad) + sbc) * 0.25)
    else:
        v = f32(f32(f32(f32(sbd * sac) + sad) + sbc) * 0.25)
    if m["exponent"] != 0.0 and v != 0.0:
        v = f32(v * powf(abs(v), m["exponent"]))
    return v


def position(plan, x, y):
    u = unit_centre(plan.factor * x + plan.ox, plan.width)
    v = unit_centre(plan.factor * y + plan.oy, plan.height)
    if plan.aspect:
        v = f32(v * plan.aspect_scale)
    u, v = f32(u * plan.zoom), f32(v * plan.zoom)
    if 2 <= plan.symmetry <= 4:
        angle = atan_full(u, v)
        radius = f32(math.sqrt(f32(f32(u * u) + f32(v * v))))
        angle = fold(plan.symmetry, plan.weave, angle)
        u, v = f32(f32(math.cos(angle)) * radius), f32(sinf(angle) * radius)
    if plan.mirror:
        u, v = abs(u), abs(v)
    a = f32(u * PI * 0.5) if plan.weave else f32(u * PI)
    b = f32(v * PI * 0.5) if plan.weave else f32(v * PI)
    m = [mixer(plan.mixers[i], plan.weave, i == 2, a, b) for i in range(3)]
    t = f32(f32(f32(m[1] * plan.mixers[1]["weight"]) + f32(m[0] * plan.mixers[0]["weight"])) +
            f32(m[2] * plan.mixers[2]["weight"]))
    t = f32(t / 3.0)
    if plan.exponent != 0.0 and t != 0.0:
        t = f32(t * powf(abs(t), plan.exponent))
    return f32((t + 1.0) * 0.5)


def palette_index(p):
    return trunc(f32(p * 255.0)) & 0xFF


def sine_table(cycles, phase, shift, amplitude):
    if cycles == 0.0:
        return list(range(256))
    out = []
    for i in range(256):
        a = f32(i * 0.02463994237647059 - 3.141592653)
        s = math.sin((a - phase) * cycles)
        v = f32(s * amplitude + shift)
        out.append(trunc(v * 127.5 + 127.5) & 0xFF)
    return out


def palette(w):
    return [sine_table(float(w[115 + 4 * c]), w[116 + 4 * c] * 0.01 * PI, w[117 + 4 * c] * 0.01,
                       w[118 + 4 * c] * 0.01) for c in range(3)]


FULL_DEFAULTS = dict(DEFAULTS)
FULL_DEFAULTS.update({115: 1, 116: -58, 117: 0, 118: 100, 119: 1, 120: -7, 121: 0, 122: 100, 123: 1, 124: -90,
                      125: 0, 126: 100})

# Each case: a name, the changed words, the rectangle, and the pixels whose palette index is listed.
PIXELS = [(0, 0), (5, 1), (13, 4), (20, 7), (31, 11), (7, 15), (24, 19), (16, 10)]
INDEX_CASES = [
    ("defaults", {}, 32, 20),
    ("two-fold", {132: 1}, 32, 20),
    ("four-fold", {132: 3}, 32, 20),
    ("five-fold", {132: 4}, 32, 20),
    ("three-fold woven", {114: 1}, 32, 20),
    ("four-fold woven", {132: 3, 114: 1}, 32, 20),
    ("five-fold woven mirrored", {132: 4, 114: 1, 112: 1}, 32, 20),
    ("two-fold mirrored, no aspect", {132: 1, 112: 1, 131: 0}, 32, 20),
    ("sharp, zoomed out", {113: 60, 130: 90}, 32, 20),
    ("no sharpening, zoomed in", {100: 0, 101: 0, 102: 0, 130: 10}, 32, 20),
]


def main():
    print("// Pattern dice (69) from the defaults, twice in a row: " + ", ".join(f"[{w}]" for w in DICE_WORDS))
    print("const DiceCase kPatternDice[] = {")
    for seed in SEEDS:
        crt = Crt(seed)
        first = pattern_dice(crt, DEFAULTS)
        second = pattern_dice(crt, first)
        for label, w in (("", first), (" /* again */", second)):
            print(f"    {{{seed:#x}u,{label} {{{', '.join(str(w[k]) for k in DICE_WORDS)}}}}},")
    print("};")
    print("// Phase dice (47), colour dice (49), density dice (50): three phases, three shift and amplitude pairs,")
    print("// the density.")
    print("const ColourDiceCase kColourDice[] = {")
    for seed in SEEDS:
        print(f"    {{{seed:#x}u, {{{', '.join(str(v) for v in colour_buttons(Crt(seed)))}}}}},")
    print("};")
    print("// Zoom scales for the zoom words 0, 50, 55 and 100.")
    print("const float kZoomScales[] = {" + ", ".join(f"{zoom_scale(z).hex()}" for z in (0, 50, 55, 100)) + "};")
    print("// Palette indexes of the pixels " + ", ".join(f"({x}, {y})" for x, y in PIXELS) + ".")
    print("const IndexCase kIndexCases[] = {")
    for name, changes, width, height in INDEX_CASES:
        w = dict(FULL_DEFAULTS)
        w.update(changes)
        plan = Plan(w, width, height)
        words = ", ".join(f"{{{k}, {v}}}" for k, v in changes.items())
        indexes = ", ".join(str(palette_index(position(plan, x, y))) for x, y in PIXELS)
        print(f'    {{"{name}", {{{words}}}, {width}, {height}, {{{indexes}}}}},')
    print("};")
    tables = palette(FULL_DEFAULTS)
    print("// The default palette: red, green and blue at entries 0, 64, 127, 128, 191 and 255.")
    print("const uint8_t kDefaultPalette[3][6] = {" + ", ".join(
        "{" + ", ".join(str(t[i]) for i in (0, 64, 127, 128, 191, 255)) + "}" for t in tables) + "};")


if __name__ == "__main__":
    main()
