// The pattern filter's own buttons as arithmetic on its words: the dice that draw a new pattern, new hues,
// colours or density, and the resets of the hues and colours.
#pragma once

#include <cstdint>

namespace qf {

enum PatternButton : uint16_t {
    kButtonColourReset = 7,
    kButtonPhaseDice = 47,
    kButtonPhaseReset = 48,
    kButtonColourDice = 49,
    kButtonDensityDice = 50,
    kButtonPatternDice = 69,
};

// Applies button id to the parameter words; false (nothing changed) for an id that is not one of the
// filter's buttons. Every draw comes from RandomInRange, in a fixed order, and stays inside its word's row.
bool ApplyPatternButton(int32_t* words, uint16_t id);

}  // namespace qf
