// The colour-wave dialog's arithmetic on its words, apart from any window: the linked-slider rules that keep
// every sine table inside the byte range, and the filter's own dice and reset buttons.
#pragma once

#include <cstdint>

#include "filters/colorwave/colorwave_parameters.h"
#include "ground/records.h"

namespace qf {

// The filter's own buttons.
enum ColorWaveButton : uint16_t {
    kButtonRandomGlue = 4,
    kButtonResetColors = 7,  // shifts and amplitudes
    kButtonRandomHues = 47,  // phases
    kButtonResetHues = 48,
    kButtonRandomColors = 49,
    kButtonRandomDensity = 50,
};

// Which words the rules moved, so the dialog moves their sliders.
struct LinkedRuleChanges {
    bool cycles;  // the density was copied into the three cycles words
    bool shift[kWaveChannels];
    bool amplitude[kWaveChannels];
};

// The shift, amplitude and density sliders: a change of one of them runs the rules.
bool IsColorWaveLinkedControl(uint16_t id);

// Applies the rules to words read from the controls (so inside the sliders' ranges), in this order: a new
// density becomes every channel's cycles; per channel, a new shift gives way through the amplitude, then a
// new amplitude through the shift, so that |shift| + amplitude stays at most 100. The tracking words
// remember what the rules last saw; what they leave lies inside every slider's range.
LinkedRuleChanges ApplyLinkedRules(int32_t* words);

// After a parameter snapshot is copied either way, the previous density follows the density (the shift and
// amplitude tracking words stay as they are).
void FollowWaveDensity(FilterParameters* parameters);

// Applies one of the filter's buttons to the words, drawing from the C runtime's generator; false, with
// nothing changed, for any other id. Every value drawn lies inside its slider's range.
bool ApplyColorWaveButton(int32_t* words, uint16_t id);

}  // namespace qf
