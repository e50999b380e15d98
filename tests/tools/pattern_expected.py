#!/usr/bin/env python3
"""Expected values of the pattern filter, worked out from the written rules.

Run from the repository root: python3 tests/tools/pattern_expected.py
It prints the C++ tables that tests/pattern/*_test.cpp hold.

Independent of the filter's code: the C runtime's generator, the ranged draw and the dice buttons are
written here again from their descriptions.
"""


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
        if n >= 2:
            mask = 3
            while mask < n:
                mask = mask * 2 + 1
        while True:
            candidate = ((self.rand() >> 4) & mask) + a
            if candidate <= b:
                return candidate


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


if __name__ == "__main__":
    main()
