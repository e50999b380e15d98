// The emboss filter's parameters, declared once: the rows of its words, the source list, the words the
// defaults also set, the settings-file order and the terminology's event. The framework's defaults, descriptor
// reader and writer, settings-file words and the aete generator read kEmbossTable.
// Self-contained (framework headers that are themselves self-contained), so the resource generator can include it.
#pragma once

#include <cstdint>

#include "blend/glue_modes.h"
#include "ground/parameter_table.h"

namespace qf {

// Words of EmbossParameters.
enum EmbossWord : int16_t {
    kWordEmbossHeight = 117,
    kWordEmbossRelief = 118,
    kWordEmbossCreasing = 119,
    kWordEmbossSource = 120,
    kWordEmbossUnsparkle = 121,
    kWordEmbossAngle = 124,
    kWordEmbossMelt = 125,
};

// Words the render derives from the angle, the height and the relief when it starts; they travel in no file
// and no descriptor.
enum EmbossRenderWord : int16_t {
    kWordEmbossAzimuth = 101,
    kWordEmbossElevation = 127,
    kWordEmbossDepth = 128,
};

// EmbossSource: the values of the source word.
enum EmbossSource : int32_t {
    kEmbossSourceGrey = 1,
    kEmbossSourceRed = 2,
    kEmbossSourceGreen = 3,
    kEmbossSourceBlue = 4,
    kEmbossSourceColor = 5,
    kEmbossSourceProduct = 6,
};

inline constexpr uint32_t kEmbossSourceType = FourCC("BCty");

inline constexpr EnumerationItem kEmbossSourceItems[] = {
    {FourCC("BC01"), "grayscale"}, {FourCC("BC02"), "red"},   {FourCC("BC03"), "green"},
    {FourCC("BC04"), "blue"},      {FourCC("BC05"), "color"}, {FourCC("BC06"), "3-channel"},
};

// The terminology's enumerations, in the order the aete lists them.
inline constexpr EnumerationList kEmbossEnumerations[] = {{kEmbossSourceType, kEmbossSourceItems}, kGlueEnumeration};

namespace emboss_table {
constexpr ScriptKind kEnum = ScriptKind::Enumerated, kInt = ScriptKind::Integer, kBool = ScriptKind::Boolean;

// Row order is the key-list order and the descriptor writer's order; the glue stands before the melt.
inline constexpr ParameterRow kEmbossParameters[] = {
    // word key           script termType           termName     min  max  def
    {117, FourCC("0000"), kInt,  kTypeLong,         "height",     0, 100,  33},
    {118, FourCC("0001"), kInt,  kTypeLong,         "relief",     0, 100,  25},
    {119, FourCC("0002"), kInt,  kTypeLong,         "creasing",   0, 100,  50},
    {120, FourCC("BCky"), kEnum, kEmbossSourceType, "source",     1,   6,   1},
    {121, FourCC("0004"), kBool, kTypeLong,         "unsparkle",  0,   1,   0},
    {124, FourCC("0005"), kInt,  kTypeLong,         "angle",      0, 359,  45},
    GlueRow(12),
    {125, FourCC("0006"), kInt,  kTypeLong,         "melt",       0, 100,   0},
};

// Words [116], [122], [123] and [126] carry no emboss parameter but travel in settings files; [75] is the
// framework's re-save flag.
inline constexpr WordValue kEmbossFixedDefaults[] = {{116, 3}, {122, 4}, {123, 1}, {126, 1}, {75, 1}};

// The settings file after its version word: against the edge filter's order, [126] stands before the flag
// and the constant 1, and the melt after the glue.
inline constexpr SettingsSlot kEmbossSettingsOrder[] = {
    StoredWord(116), StoredWord(117), StoredWord(118), StoredWord(119), StoredWord(120),
    StoredWord(121), StoredWord(122), StoredWord(123), StoredWord(124), StoredWord(126),
    StoredLegacyThumbnail(), StoredConstant(1), StoredWord(52), StoredWord(125),
};
}  // namespace emboss_table
using emboss_table::kEmbossParameters;

// The readers hand recorded values over as they are; the filter's hooks then keep every word inside its row
// (LimitEmbossParameters), the angle turned into 0..359 rather than held at its end.
inline constexpr ParameterTable kEmbossTable = {
    .rows = kEmbossParameters,
    .enumerations = kEmbossEnumerations,
    .fixedDefaults = emboss_table::kEmbossFixedDefaults,
    .settings = {.version = 190, .thumbnailSince = 190, .slots = emboss_table::kEmbossSettingsOrder,
                  .quadraticWord = 118, .quadraticBefore = 189},
    .terminology = {.productName = "Drellmoor", .suiteDescription = "Drellmoor",
                    .eventDescription = "Creates deep embossing", .eventCode = FourCC("ZKMB")},
    .readPolicy = ReadPolicy::AsRecorded,
};
static_assert(std::size(kEmbossParameters) == 8 && ScriptedCount(kEmbossParameters) == 8, "seven words and the glue");
static_assert(TableIsSound(kEmbossTable));

}  // namespace qf
