// The colour-wave filter's parameters, declared once: the rows of its words, the tracking words the defaults
// also set, the settings-file order and the terminology's event. The framework's defaults, descriptor reader
// and writer, settings-file words and the aete generator read kColorWaveTable.
// Self-contained (framework headers that are themselves self-contained), so the resource generator can include it.
#pragma once

#include <cstdint>

#include "blend/glue_modes.h"
#include "ground/parameter_table.h"

namespace qf {

// Words of ColorWaveParameters: per channel cycles, phase, shift and amplitude from [81] (red), [85] (green)
// and [89] (blue); the common density; the dialog's tracking words from [94].
enum ColorWaveWord : int16_t {
    kWordWaveRedCycles = 81,
    kWordWaveGreenCycles = 85,
    kWordWaveBlueCycles = 89,
    kWordWaveDensity = 93,
    kWordWavePreviousDensity = 94,
    kWordWavePreviousShift = 95,      // red, green, blue: 95, 96, 97
    kWordWavePreviousAmplitude = 98,  // red, green, blue: 98, 99, 100
};

inline constexpr int32_t kWaveChannels = 3;  // red, green, blue

// The four words of channel c (0 red, 1 green, 2 blue) and its two tracking words.
constexpr int16_t WaveCyclesWord(int32_t c) { return int16_t(kWordWaveRedCycles + 4 * c); }
constexpr int16_t WavePhaseWord(int32_t c) { return int16_t(kWordWaveRedCycles + 4 * c + 1); }
constexpr int16_t WaveShiftWord(int32_t c) { return int16_t(kWordWaveRedCycles + 4 * c + 2); }
constexpr int16_t WaveAmplitudeWord(int32_t c) { return int16_t(kWordWaveRedCycles + 4 * c + 3); }
constexpr int16_t WavePreviousShiftWord(int32_t c) { return int16_t(kWordWavePreviousShift + c); }
constexpr int16_t WavePreviousAmplitudeWord(int32_t c) { return int16_t(kWordWavePreviousAmplitude + c); }

// The terminology's enumerations: the glue list alone.
inline constexpr EnumerationList kColorWaveEnumerations[] = {kGlueEnumeration};

namespace colorwave_table {
constexpr ScriptKind kInt = ScriptKind::Integer;

// Row order is the key-list order and the descriptor writer's order. Unlike the other filters' parameters,
// these carry descriptions of their own. The ranges are the dialog sliders'.
inline constexpr ParameterRow kColorWaveParameters[] = {
    // word key           script termType   termName         min  max  def  description
    {81, FourCC("0000"), kInt, kTypeLong, "red cycles",        0,  25,   1, "density for red"},
    {82, FourCC("0001"), kInt, kTypeLong, "red phase",      -100, 100,   0, "hue for red"},
    {83, FourCC("0002"), kInt, kTypeLong, "red shift",       -99,  99,   0, "colors parameter for red"},
    {84, FourCC("0003"), kInt, kTypeLong, "red amplitude",     1, 100, 100, "colors parameter for red"},
    {85, FourCC("0004"), kInt, kTypeLong, "green cycles",      0,  25,   1, "density for green"},
    {86, FourCC("0005"), kInt, kTypeLong, "green phase",    -100, 100,   0, "hue for green"},
    {87, FourCC("0006"), kInt, kTypeLong, "green shift",     -99,  99,   0, "colors parameter for green"},
    {88, FourCC("0007"), kInt, kTypeLong, "green amplitude",   1, 100, 100, "colors parameter for green"},
    {89, FourCC("0008"), kInt, kTypeLong, "blue cycles",       0,  25,   1, "density for blue"},
    {90, FourCC("0009"), kInt, kTypeLong, "blue phase",     -100, 100,   0, "hue for blue"},
    {91, FourCC("0010"), kInt, kTypeLong, "blue shift",      -99,  99,   0, "colors parameter for blue"},
    {92, FourCC("0011"), kInt, kTypeLong, "blue amplitude",    1, 100, 100, "colors parameter for blue"},
    {93, FourCC("0012"), kInt, kTypeLong, "density",           0,  25,   1, "density"},
    GlueRow(1),
};

// The tracking words (previous density, shifts and amplitudes) and the four 16-bit fields behind [100]
// ([101] and [102]), which the defaults clear; no framework word.
inline constexpr WordValue kColorWaveFixedDefaults[] = {
    {94, 1}, {95, 0}, {96, 0}, {97, 0}, {98, 100}, {99, 100}, {100, 100}, {101, 0}, {102, 0},
};

// The settings file after its version word: no constant word 1.
inline constexpr SettingsSlot kColorWaveSettingsOrder[] = {
    StoredWord(81), StoredWord(82), StoredWord(83), StoredWord(84), StoredWord(85), StoredWord(86), StoredWord(87),
    StoredWord(88), StoredWord(89), StoredWord(90), StoredWord(91), StoredWord(92), StoredWord(93), StoredWord(52),
    StoredLegacyThumbnail(),
};
}  // namespace colorwave_table
using colorwave_table::kColorWaveParameters;

// Recorded values are taken as they are: out-of-range words make the sine tables wrap, as intended.
inline constexpr ParameterTable kColorWaveTable = {
    .rows = kColorWaveParameters,
    .enumerations = kColorWaveEnumerations,
    .fixedDefaults = colorwave_table::kColorWaveFixedDefaults,
    .settings = {.version = 200, .thumbnailSince = 200, .slots = colorwave_table::kColorWaveSettingsOrder},
    .terminology = {.productName = "Lussomer", .suiteDescription = "Lussomers of image",
                    .eventDescription = "A filter which modifies the image colors", .eventCode = FourCC("ZKMD")},
    .readPolicy = ReadPolicy::AsRecorded,
};
static_assert(std::size(kColorWaveParameters) == 14 && ScriptedCount(kColorWaveParameters) == 14,
              "thirteen words and the glue");
static_assert(TableIsSound(kColorWaveTable));

}  // namespace qf
