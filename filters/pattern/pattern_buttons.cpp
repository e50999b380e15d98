/*
 * Applies the pattern filter's dice and reset buttons directly to its array of parameter words.
 * ApplyPatternButton dispatches on the button id and writes fixed values or RandomInRange draws.
 * It reports whether the id was one of its own. RollPattern is the whole-pattern dice; it makes
 * some draws that are later overwritten, so the sequence of draws stays the same.
 */
#include "filters/pattern/pattern_buttons.h"

#include <cstdlib>

#include "blend/glue_modes.h"
#include "filters/pattern/pattern_parameters.h"
#include "ground/records.h"
#include "util/random.h"

namespace qf {

namespace {

constexpr int32_t kFullSwing = 100;  // |shift| + amplitude at most this keeps a palette inside 0..255

// Clamps a value into its word's row of the parameter table; the zoom jitter uses it so a step
// cannot leave the range.
int32_t Limited(int16_t word, int32_t value) { return LimitedToRow(*FindRow(kPatternParameters, word), value); }

void RollPattern(int32_t* w) {
    for (int32_t i = 0; i < kPatternMixers; ++i) {  // the amounts in the order 11, 12, 21, 22, 31, 32
        // The C and D amounts of each mixer are drawn in turn, mixer by mixer.
        w[kWordPatternFirstAmountC + i] = RandomInRange(1, 200);
        w[kWordPatternFirstAmountD + i] = RandomInRange(1, 200);
    }
    for (int32_t i = 0; i < kPatternMixers; ++i) w[kWordPatternFirstMixer + i] = RandomInRange(0, 100);
    for (int32_t i = 0; i < kPatternMixers; ++i) w[kWordPatternFirstSharpness + i] = RandomInRange(0, 100);
    for (int32_t i = 0; i < kPatternMixers; ++i) w[kWordPatternFirstInvert + i] = RandomInRange(0, 1);
    const int32_t zoom = Limited(kWordPatternZoom, w[kWordPatternZoom]);
    // The current zoom is limited first, then moved by -4..+4 and limited again, so a zoom at the
    // end of its row stays there.
    w[kWordPatternZoom] = Limited(kWordPatternZoom, zoom + RandomInRange(0, 8) - 4);
    // Only draws above 93 discard the jittered zoom for a fresh one in 40..80.
    if (RandomInRange(0, 100) > 93) w[kWordPatternZoom] = RandomInRange(40, 80);
    // This symmetry draw is replaced below; it stays for the draws that follow it.
    if (RandomInRange(0, 100) > 85) w[kWordPatternSymmetry] = RandomInRange(1, 4);
    if (RandomInRange(0, 100) > 93) w[kWordPatternSharpness] = RandomInRange(0, 90);
    w[kWordPatternSmooth] = 1;
    // Smooth is on unless a draw above 80 picks 0 or 1.
    if (RandomInRange(0, 100) > 80) w[kWordPatternSmooth] = RandomInRange(0, 1);
    w[kWordPatternSymmetry] = RandomInRange(1, 4);
    w[kWordPatternMirror] = RandomInRange(0, 1);
    w[kWordPatternWeave] = RandomInRange(0, 1);
    w[kWordGlueMode] = RandomInRange(1, kGlueModeCount);
    // Any glue mode drawn above survives only when this draw is 7 or less; otherwise the mode is
    // normal.
    if (RandomInRange(0, 100) > 7) w[kWordGlueMode] = kGlueModeNormal;
}

}  // namespace

bool ApplyPatternButton(int32_t* w, uint16_t id) {
    switch (id) {
        case kButtonColourReset:
            for (int32_t c = 0; c < kPatternChannels; ++c) {
                w[PatternShiftWord(c)] = 0;
                w[PatternAmplitudeWord(c)] = kFullSwing;
            }
            return true;
        case kButtonPhaseDice:
            for (int32_t c = 0; c < kPatternChannels; ++c) w[PatternPhaseWord(c)] = RandomInRange(-100, 100);
            return true;
        case kButtonPhaseReset:
            for (int32_t c = 0; c < kPatternChannels; ++c) w[PatternPhaseWord(c)] = 0;
            return true;
        case kButtonColourDice:
            for (int32_t c = 0; c < kPatternChannels; ++c) {
                w[PatternShiftWord(c)] = RandomInRange(-100, 100);
                // The amplitude fills what the shift leaves of kFullSwing: a shift of -30 gives an
                // amplitude of 70.
                w[PatternAmplitudeWord(c)] = kFullSwing - std::abs(w[PatternShiftWord(c)]);
            }
            return true;
        case kButtonDensityDice: w[kWordPatternDensity] = RandomInRange(0, 25); return true;
        case kButtonPatternDice: RollPattern(w); return true;
        // Other ids leave the words untouched, and the caller then does nothing.
        default: return false;
    }
}

}  // namespace qf
