/*
 * Keeps each channel's shift and amplitude so that |shift| + amplitude stays at most 100, ties the
 * three cycles words to the density, and carries out the filter's dice and reset buttons, all on
 * the plain word array. The tracking words [94] to [100] record what ApplyLinkedRules last saw: a
 * slider counts as moved only when its word differs from its tracking word. Every writer here that
 * sets a density, shift or amplitude also sets the matching tracking word, so the next rule run
 * sees no change from it.
 */
#include "filters/colorwave/colorwave_rules.h"

#include <cstdlib>

#include "filters/colorwave/colorwave_dialog_rows.h"
#include "ground/records.h"
#include "util/random.h"

namespace qf {

namespace {

constexpr int32_t kFullSwing = 100;  // |shift| + amplitude at most this keeps a table inside 0..255
constexpr int32_t kHighestShift = 99;

// Looks up a word's control id in the colour-wave dialog design, so the link test follows the
// design rather than fixed ids.
uint16_t ControlOf(int16_t word) { return ControlOfWord(kColorWaveDialog, word); }

void ResetColors(int32_t* w) {
    for (int32_t c = 0; c < kWaveChannels; ++c) {
        w[WaveShiftWord(c)] = w[WavePreviousShiftWord(c)] = 0;
        w[WaveAmplitudeWord(c)] = w[WavePreviousAmplitudeWord(c)] = kFullSwing;
    }
}

// Redraws until the mode differs from the one before, so the button always changes it. A second
// draw above 80 turns the pick into mode 1, which glues nothing.
void RandomGlue(int32_t* w) {
    const int32_t before = w[kWordGlueMode];
    do {
        w[kWordGlueMode] = RandomInRange(1, kGlueModeCount);
        if (RandomInRange(0, 100) > 80) w[kWordGlueMode] = 1;
    } while (w[kWordGlueMode] == before);
}

void RandomColors(int32_t* w) {
    for (int32_t c = 0; c < kWaveChannels; ++c) {
        // A draw of 100 would leave the shift slider and give an amplitude of 0.
        int32_t shift = CrtRand() / 327;
        if (shift > kHighestShift) shift = kHighestShift;
        w[WaveShiftWord(c)] = w[WavePreviousShiftWord(c)] = shift;
        w[WaveAmplitudeWord(c)] = w[WavePreviousAmplitudeWord(c)] = kFullSwing - std::abs(shift);
    }
}

void RandomDensity(int32_t* w) {
    // Small densities are favoured: 1..24.
    const int32_t a = RandomInRange(0, 24);
    const int32_t b = RandomInRange(0, 24);
    // Example: draws of 10 and 5 give 50 / 25 + 1 = 3, and draws of 24 and 24 give 576 / 25 + 1 =
    // 24.
    const int32_t d = a * b / 25 + 1;
    w[kWordWavePreviousDensity] = w[kWordWaveDensity] = d;
    for (int32_t c = kWaveChannels - 1; c >= 0; --c) w[WaveCyclesWord(c)] = d;
}

}  // namespace

bool IsColorWaveLinkedControl(uint16_t id) {
    if (id == ControlOf(kWordWaveDensity)) return true;
    for (int32_t c = 0; c < kWaveChannels; ++c)
        if (id == ControlOf(WaveShiftWord(c)) || id == ControlOf(WaveAmplitudeWord(c))) return true;
    return false;
}

LinkedRuleChanges ApplyLinkedRules(int32_t* w) {
    LinkedRuleChanges changes{};
    if (w[kWordWaveDensity] != w[kWordWavePreviousDensity]) {
        w[kWordWavePreviousDensity] = w[kWordWaveDensity];
        for (int32_t c = kWaveChannels - 1; c >= 0; --c) w[WaveCyclesWord(c)] = w[kWordWavePreviousDensity];
        changes.cycles = true;
    }
    for (int32_t c = 0; c < kWaveChannels; ++c) {
        int32_t& shift = w[WaveShiftWord(c)];
        int32_t& amplitude = w[WaveAmplitudeWord(c)];
        // Example: a shift moved from 0 to 40 with amplitude 100 sums to 140, so the amplitude
        // drops to 60. Both tracking words are updated here, so the amplitude loop below skips
        // this channel.
        if (shift == w[WavePreviousShiftWord(c)]) continue;
        if (std::abs(shift) + amplitude > kFullSwing) {
            amplitude = kFullSwing - std::abs(shift);
            changes.amplitude[c] = true;
        }
        w[WavePreviousShiftWord(c)] = shift;
        w[WavePreviousAmplitudeWord(c)] = amplitude;
    }
    for (int32_t c = 0; c < kWaveChannels; ++c) {
        int32_t& shift = w[WaveShiftWord(c)];
        int32_t& amplitude = w[WaveAmplitudeWord(c)];
        if (amplitude == w[WavePreviousAmplitudeWord(c)]) continue;
        if (amplitude + shift > kFullSwing) {
            shift = kFullSwing - amplitude;
            changes.shift[c] = true;
        }
        // A negative shift is bounded here. For example, shift -30 with a new amplitude of 80
        // gives -110, so the shift becomes -20.
        if (shift - amplitude < -kFullSwing) {
            shift = amplitude - kFullSwing;
            changes.shift[c] = true;
        }
        w[WavePreviousShiftWord(c)] = shift;
        w[WavePreviousAmplitudeWord(c)] = amplitude;
    }
    return changes;
}

bool ApplyColorWaveButton(int32_t* w, uint16_t id) {
    switch (id) {
        case kButtonRandomGlue: RandomGlue(w); return true;
        case kButtonResetColors: ResetColors(w); return true;
        case kButtonRandomHues:
            for (int32_t c = 0; c < kWaveChannels; ++c) w[WavePhaseWord(c)] = CrtRand() / 327;
            return true;
        case kButtonResetHues:
            for (int32_t c = 0; c < kWaveChannels; ++c) w[WavePhaseWord(c)] = 0;
            return true;
        case kButtonRandomColors: RandomColors(w); return true;
        case kButtonRandomDensity: RandomDensity(w); return true;
        default: return false;
    }
}

void FollowWaveDensity(FilterParameters* parameters) {
    parameters->words[kWordWavePreviousDensity] = parameters->words[kWordWaveDensity];
}

}  // namespace qf
