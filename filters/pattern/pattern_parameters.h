// The pattern filter's parameters, declared once: the rows of its words, the symmetry list, the words the
// defaults also set, the settings-file order and the terminology's event. The framework's defaults, descriptor
// reader and writer, settings-file words and the aete generator read kPatternTable.
// Self-contained (framework headers that are themselves self-contained), so the resource generator can include it.
#pragma once

#include <cstdint>

#include "blend/glue_modes.h"
#include "ground/parameter_table.h"

namespace qf {

// Words of PatternParameters. Mixers 1-3, their sharpness, the amounts ci (11, 21, 31) and di (12, 22, 32)
// and the invert boxes stand in index order from [97]; then the colour words, four per channel.
enum PatternWord : int16_t {
    kWordPatternFirstMixer = 97,
    kWordPatternFirstSharpness = 100,
    kWordPatternFirstAmountC = 103,
    kWordPatternFirstAmountD = 106,
    kWordPatternFirstInvert = 109,
    kWordPatternMirror = 112,
    kWordPatternSharpness = 113,  // of the mixed result
    kWordPatternWeave = 114,
    kWordPatternFirstColour = 115,  // red cycles, phase, shift, amplitude, then green and blue
    kWordPatternDensity = 129,
    kWordPatternZoom = 130,
    kWordPatternAspect = 131,
    kWordPatternSymmetry = 132,
    kWordPatternSmooth = 50,
};

inline constexpr int32_t kPatternMixers = 3;
inline constexpr int32_t kPatternChannels = 3;  // red, green, blue
constexpr int16_t PatternCyclesWord(int32_t c) { return int16_t(kWordPatternFirstColour + 4 * c); }
constexpr int16_t PatternPhaseWord(int32_t c) { return int16_t(kWordPatternFirstColour + 4 * c + 1); }
constexpr int16_t PatternShiftWord(int32_t c) { return int16_t(kWordPatternFirstColour + 4 * c + 2); }
constexpr int16_t PatternAmplitudeWord(int32_t c) { return int16_t(kWordPatternFirstColour + 4 * c + 3); }

inline constexpr uint32_t kSymmetryType = FourCC("SYty");

// The terminology names the items by their fold; the dialog's list shows the digits alone.
inline constexpr EnumerationItem kSymmetryItems[] = {
    {FourCC("SY01"), "2-fold"}, {FourCC("SY02"), "3-fold"}, {FourCC("SY03"), "4-fold"}, {FourCC("SY04"), "5-fold"}};

// The terminology's enumerations, in the order the aete lists them.
inline constexpr EnumerationList kPatternEnumerations[] = {{kSymmetryType, kSymmetryItems}, kGlueEnumeration};

namespace pattern_table {
constexpr ScriptKind kEnum = ScriptKind::Enumerated, kInt = ScriptKind::Integer, kBool = ScriptKind::Boolean;

// Row order is the key-list order and the descriptor writer's order: there is no "0032" or "0035", glue and
// symmetry take those places. The colour words have no control; their ranges are the values the dialog's
// buttons and the density give them (phases in hundredths of pi, shift and amplitude in hundredths; the
// dice draw phases and shifts on both sides of 0).
inline constexpr ParameterRow kPatternParameters[] = {
    // word key           script termType       termName           min  max  def
    {97,  FourCC("0001"), kInt,  kTypeLong,     "mixer 1",           0, 100,  33},
    {98,  FourCC("0002"), kInt,  kTypeLong,     "mixer 2",           0, 100,  71},
    {99,  FourCC("0003"), kInt,  kTypeLong,     "mixer 3",           0, 100,  97},
    {100, FourCC("0004"), kInt,  kTypeLong,     "sharpness 1",       0, 100,  83},
    {101, FourCC("0005"), kInt,  kTypeLong,     "sharpness 2",       0, 100,   6},
    {102, FourCC("0006"), kInt,  kTypeLong,     "sharpness 3",       0, 100,  46},
    {103, FourCC("0007"), kInt,  kTypeLong,     "amount 11",         1, 200, 192},
    {104, FourCC("0008"), kInt,  kTypeLong,     "amount 21",         1, 200,  90},
    {105, FourCC("0009"), kInt,  kTypeLong,     "amount 31",         1, 200, 120},
    {106, FourCC("0010"), kInt,  kTypeLong,     "amount 12",         1, 200, 146},
    {107, FourCC("0011"), kInt,  kTypeLong,     "amount 22",         1, 200, 109},
    {108, FourCC("0012"), kInt,  kTypeLong,     "amount 32",         1, 200,  25},
    {109, FourCC("0013"), kBool, kTypeLong,     "invert 1",          0,   1,   1},
    {110, FourCC("0014"), kBool, kTypeLong,     "invert 2",          0,   1,   0},
    {111, FourCC("0015"), kBool, kTypeLong,     "invert 3",          0,   1,   1},
    {112, FourCC("0016"), kBool, kTypeLong,     "mirror",            0,   1,   0},
    {113, FourCC("0017"), kInt,  kTypeLong,     "sharpness",         0, 100,   0},
    {114, FourCC("0018"), kBool, kTypeLong,     "weave",             0,   1,   0},
    {115, FourCC("0019"), kInt,  kTypeLong,     "red cycles",        0, 100,   1},
    {116, FourCC("0020"), kInt,  kTypeLong,     "red phase",      -100, 100, -58},
    {117, FourCC("0021"), kInt,  kTypeLong,     "red shift",      -100, 100,   0},
    {118, FourCC("0022"), kInt,  kTypeLong,     "red amplitude",     0, 100, 100},
    {119, FourCC("0023"), kInt,  kTypeLong,     "green cycles",      0, 100,   1},
    {120, FourCC("0024"), kInt,  kTypeLong,     "green phase",    -100, 100,  -7},
    {121, FourCC("0025"), kInt,  kTypeLong,     "green shift",    -100, 100,   0},
    {122, FourCC("0026"), kInt,  kTypeLong,     "green amplitude",   0, 100, 100},
    {123, FourCC("0027"), kInt,  kTypeLong,     "blue cycles",       0, 100,   1},
    {124, FourCC("0028"), kInt,  kTypeLong,     "blue phase",     -100, 100, -90},
    {125, FourCC("0029"), kInt,  kTypeLong,     "blue shift",     -100, 100,   0},
    {126, FourCC("0030"), kInt,  kTypeLong,     "blue amplitude",    0, 100, 100},
    {129, FourCC("0031"), kInt,  kTypeLong,     "density",           0, 100,   1},
    GlueRow(1),
    {130, FourCC("0033"), kInt,  kTypeLong,     "zoom",              0, 100,  55},
    {131, FourCC("0034"), kBool, kTypeLong,     "aspect",            0,   1,   1},
    {132, FourCC("SYky"), kEnum, kSymmetryType, "symmetry",          1,   4,   2},
    {50,  FourCC("0036"), kBool, kTypeLong,     "smooth",            0,   1,   1},
};

inline constexpr WordValue kPatternFixedDefaults[] = {{75, 1}};  // the framework's re-save flag

// The settings file after its version word; the smooth word is in files of version 26 and later.
inline constexpr SettingsSlot kPatternSettingsOrder[] = {
    StoredWord(97),  StoredWord(98),  StoredWord(99),  StoredWord(100), StoredWord(101), StoredWord(102),
    StoredWord(103), StoredWord(104), StoredWord(105), StoredWord(106), StoredWord(107), StoredWord(108),
    StoredWord(109), StoredWord(110), StoredWord(111), StoredWord(112), StoredWord(113), StoredWord(114),
    StoredWord(115), StoredWord(116), StoredWord(117), StoredWord(118), StoredWord(119), StoredWord(120),
    StoredWord(121), StoredWord(122), StoredWord(123), StoredWord(124), StoredWord(125), StoredWord(126),
    StoredWord(129), StoredWord(52),  StoredLegacyThumbnail(),         StoredConstant(1),
    StoredWord(130), StoredWord(131), StoredWord(132), StoredWord(50, 26),
};
}  // namespace pattern_table
using pattern_table::kPatternParameters;

// A recorded value outside its row (a script's or a file's) would reach the render's powers and conversions
// unchecked, so every reader keeps the words inside their rows.
inline constexpr ParameterTable kPatternTable = {
    .rows = kPatternParameters,
    .enumerations = kPatternEnumerations,
    .fixedDefaults = pattern_table::kPatternFixedDefaults,
    .settings = {.version = 190, .thumbnailSince = 190, .slots = pattern_table::kPatternSettingsOrder},
    .terminology = {.productName = "Quentrel", .suiteDescription = "Quentrel",
                    .eventDescription = "Creates symmetrical patterns", .eventCode = FourCC("ZKMC")},
    .readPolicy = ReadPolicy::LimitToRanges,
};
// A word inside its row, whatever the parameter block holds: what every render reads.
inline int32_t LimitedPatternWord(const int32_t* words, int16_t word) {
    return LimitedToRow(*FindRow(kPatternParameters, word), words[word]);
}

static_assert(std::size(kPatternParameters) == 36 && ScriptedCount(kPatternParameters) == 36,
              "34 words, the glue and the smooth word");
static_assert(std::size(pattern_table::kPatternSettingsOrder) == 38, "38 words follow the version");
static_assert(TableIsSound(kPatternTable));

}  // namespace qf
