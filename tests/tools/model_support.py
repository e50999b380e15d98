"""What the independent models share: binary32 rounding, truncation toward zero and the C runtime's
generator with the ranged draw, written from their descriptions."""

import math
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def trunc(x):
    return int(math.trunc(x))


class Crt:
    """The C runtime's generator (0..32767) and the ranged draw."""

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
        while mask < n:
            mask = mask * 2 + 1
        while True:
            candidate = ((self.rand() >> 4) & mask) + a
            if candidate <= b:
                return candidate
