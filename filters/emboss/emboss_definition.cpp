// What the emboss filter adds to its parameter table: the angle kept a direction, and its random settings.
#include "filters/emboss/emboss_definition.h"

#include "blend/glue.h"
#include "filters/emboss/emboss_parameters.h"
#include "util/random.h"

namespace qf {

namespace {

constexpr int32_t kFullTurn = 360;

// The glue modes the random settings favour: normal, overlay, two of the third kind, and three more.
constexpr int32_t kFavouriteGlues[7] = {1, 12, 39, 39, 2, 18, 14};

}  // namespace

void LimitEmbossParameters(FilterParameters* parameters) {
    int32_t* w = parameters->words;
    // An angle is a direction: a full turn more or less is the same light.
    const int64_t angle = int64_t(w[kWordEmbossAngle]) % kFullTurn;
    w[kWordEmbossAngle] = int32_t(angle < 0 ? angle + kFullTurn : angle);
    for (const ParameterRow& row : kEmbossParameters) w[row.word] = LimitedToRow(row, w[row.word]);
}

void RandomizeEmbossParameters(FilterGlobals* g, WindowRef) {
    int32_t* w = Parameters(g)->words;
    w[kWordEmbossCreasing] = 0;
    if (RandomInRange(0, 100) > 33) w[kWordEmbossCreasing] = RandomInRange(30, 100);
    // The draw reaches 360, which is the light of 0.
    w[kWordEmbossAngle] = RandomInRange(0, kFullTurn) % kFullTurn;
    w[kWordEmbossHeight] = RandomInRange(5, 100);
    w[kWordEmbossRelief] = RandomInRange(5, 100);
    const int32_t p = RandomInRange(10, 100);
    const int32_t q = RandomInRange(2, 50);
    w[kWordEmbossMelt] = p * q / 100;
    if (RandomInRange(0, 100) > 25) w[kWordEmbossMelt] = 0;
    if (w[kWordEmbossCreasing] > 0) w[kWordEmbossMelt] = RandomInRange(4, 12);
    if (w[kWordEmbossMelt] > 50) w[kWordEmbossMelt] = 50;
    w[kWordEmbossSource] = kEmbossSourceGrey;
    if (RandomInRange(0, 100) > 50) w[kWordEmbossSource] = RandomInRange(1, 6);
    w[kWordGlueMode] = RandomInRange(1, kGlueModeCount);
    if (RandomInRange(0, 100) > 16) w[kWordGlueMode] = kFavouriteGlues[RandomInRange(0, 6)];
}

bool IsEmbossLinkedControl(uint16_t) { return false; }

}  // namespace qf
