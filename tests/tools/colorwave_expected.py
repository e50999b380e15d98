#!/usr/bin/env python3
"""Expected values of the colour-wave filter, worked out from the written rules.

Run from the repository root: python3 tests/tools/colorwave_expected.py
It prints the C++ tables that tests/colorwave/*_test.cpp hold.

Independent of the filter's code: the C runtime's generator, the ranged draw, the dice buttons, the sine
table and the channel mappings are written here again from their descriptions. Single-precision steps are
modelled by rounding to binary32 (struct round trip); double-precision steps use Python floats.
"""

import math
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def trunc(x):
    return int(math.trunc(x))


# ---------------------------------------------------------------- the C runtime's generator

class Crt:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def rand(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF

    def in_range(self, a, b):
        """RandomInRange: 11 bits (the 16-bit draw shifted right by 4), masked, redrawn above b."""
        if a > b:
            a, b = b, a
        n, mask = b - a, 1
        while mask < n:
            mask = mask * 2 + 1
        while True:
            candidate = ((self.rand() >> 4) & mask) + a
            if candidate <= b:
                return candidate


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


if __name__ == "__main__":
    button_cases()
