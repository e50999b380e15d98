#!/usr/bin/env python3
"""Expected values of the emboss filter, worked out from the written rules.

Run from the repository root: python3 tests/tools/emboss_expected.py
It prints the C++ tables that tests/emboss/*_test.cpp hold.

Independent of the filter's code: the C runtime's generator, the ranged draw and the random settings are
written here again from their descriptions.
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
        """RandomInRange: 11 bits (the 15-bit draw shifted right by 4), masked, redrawn above b."""
        if a > b:
            a, b = b, a
        n, mask = b - a, 1
        if n >= 2:
            mask = 3
            while mask < n:
                mask = mask * 2 + 1
        while True:
            candidate = ((self.rand() >> 4) & mask) + a
            if candidate <= b:
                return candidate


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
        print("    {%du, %d, %d, %d, %d, %d, %d, %d, %d}," % (
            seed, w["creasing"], w["angle"], w["height"], w["relief"], w["melt"], w["source"], w["glue"],
            w["next"]))


if __name__ == "__main__":
    random_cases()
