#!/usr/bin/env python3
"""Expected values of the colour-wave filter, worked out from the written rules.

Run from the repository root: python3 tests/tools/colorwave_expected.py
It prints the C++ tables that tests/colorwave/*_test.cpp hold.

Independent of the filter's code: the C runtime's generator, the ranged draw, the dice buttons, the sine
table and the channel mappings are written here again from their descriptions. Single-precision steps are
modelled by rounding to binary32 (struct round trip); double-precision steps use Python floats.
"""

import math

from model_support import Crt, f32, trunc


# ---------------------------------------------------------------- the dice buttons

def random_glue(crt, glue):
    before = glue
    while True:
        glue = crt.in_range(1, 62)
        if crt.in_range(0, 100) > 80:
            glue = 1
        if glue != before:
            return glue


def random_hues(crt):
    return [crt.rand() // 327 for _ in range(3)]


def random_colors(crt):
    """Shift and amplitude per channel; a shift of 100 stays on its slider at 99."""
    out = []
    for _ in range(3):
        shift = min(crt.rand() // 327, 99)
        out.append((shift, 100 - shift))
    return out


def random_density(crt):
    a = crt.in_range(0, 24)
    b = crt.in_range(0, 24)
    return a * b // 25 + 1


def button_cases():
    print("// Buttons: seed, glue from 1 (button 4), glue from 9, phases (47), shifts and amplitudes (49),")
    print("// density (50), and the generator's next value after each button.")
    # Seed 4 forces "normal" from glue 9 and redraws from glue 1; 170 draws a shift of 100; 2180 the
    # largest density.
    seeds = [1, 4, 42, 170, 1234, 2180, 31337]
    for seed in seeds:
        c = Crt(seed); g1 = random_glue(c, 1); n1 = c.rand()
        c = Crt(seed); g9 = random_glue(c, 9); n9 = c.rand()
        c = Crt(seed); hues = random_hues(c); nh = c.rand()
        c = Crt(seed); colors = random_colors(c); nc = c.rand()
        c = Crt(seed); density = random_density(c); nd = c.rand()
        flat = ", ".join(f"{s}, {a}" for s, a in colors)
        print(f"    {{{seed}, {g1}, {n1}, {g9}, {n9}, {{{hues[0]}, {hues[1]}, {hues[2]}}}, {nh}, "
              f"{{{flat}}}, {nc}, {density}, {nd}}},")


# ---------------------------------------------------------------- the sine tables and the lookups

def sine_table(cycles, phase, shift, amplitude):
    """From the four words: phase in hundredths of 3.141592653, shift and amplitude in hundredths."""
    if cycles == 0:
        return list(range(256))
    ph = phase / 100.0 * 3.141592653
    sh = shift / 100.0
    am = amplitude / 100.0
    table = []
    for i in range(256):
        a = f32(i * 0.02463994237647059 - 3.141592653)
        v = f32(math.sin((a - ph) * cycles) * am + sh)
        table.append(trunc(v * 127.5 + 127.5) & 255)
    return table


def deep_lookup(table, v):
    """A 16-bit sample at v x 255 / 32768 in the table, the two entries around it mixed, rounded."""
    v = max(0, min(32768, v))
    position = v * 255
    i, f = position >> 15, position & 32767
    j = min(i + 1, 255)
    return (table[i] * (32768 - f) + table[j] * f + 127) // 255


def float_lookup(table, v):
    position = f32(v) * 255.0
    if not position > 0.0:
        position = 0.0
    position = min(position, 255.0)
    i = int(position)
    j = min(i + 1, 255)
    return f32((table[i] + (table[j] - table[i]) * (position - i)) / 255.0)


SETTINGS = [  # cycles, phase, shift, amplitude
    (0, 37, 20, 50), (1, 0, 0, 100), (5, 25, -30, 60), (25, -100, 10, 90), (1, 50, 99, 100), (3, -73, -45, 55),
]
INDICES = [0, 1, 63, 64, 100, 127, 128, 191, 192, 200, 254, 255]
DEEP = [0, 1, 127, 128, 129, 4000, 16384, 16385, 32639, 32640, 32767, 32768]
FLOATS = [0.0, 0.25, 0.5, 0.731, 0.999, 1.0]


def float_literal(x):
    text = "%.9g" % x
    return (text if "." in text or "e" in text else text + ".0") + "f"


def table_cases():
    print("// Sine tables: cycles, phase, shift, amplitude, then the entries at", INDICES)
    for c in SETTINGS:
        t = sine_table(*c)
        print(f"    {{{{{c[0]}, {c[1]}, {c[2]}, {c[3]}}}, {{{', '.join(str(t[i]) for i in INDICES)}}}}},")
    print("// 16-bit lookups of each table at", DEEP)
    for c in SETTINGS:
        t = sine_table(*c)
        print(f"    {{{', '.join(str(deep_lookup(t, v)) for v in DEEP)}}},")
    print("// Float lookups of each table at", FLOATS)
    for c in SETTINGS:
        t = sine_table(*c)
        print(f"    {{{', '.join(float_literal(float_lookup(t, v)) for v in FLOATS)}}},")


GRID_PHASES = [-100, -50, -1, 0, 1, 33, 50, 100]
GRID_SHIFTS = [-99, -40, 0, 25, 99]
GRID_AMPLITUDES = [1, 50, 100]


def grid_fingerprint():
    """64-bit FNV-1a over the tables of every cycles 0..25 with the grid's phases, shifts and amplitudes."""
    h = 14695981039346656037
    for cycles in range(26):
        for phase in GRID_PHASES:
            for shift in GRID_SHIFTS:
                for amplitude in GRID_AMPLITUDES:
                    for byte in sine_table(cycles, phase, shift, amplitude):
                        h = ((h ^ byte) * 1099511628211) & 0xFFFFFFFFFFFFFFFF
    print(f"// Fingerprint of the grid's tables: 0x{h:016x}ull")


if __name__ == "__main__":
    button_cases()
    table_cases()
    grid_fingerprint()
