// The edge filter's parameters, declared once: word, scripting key and kind, terminology, range and default of
// every parameter, the enumeration code lists, the words the defaults also set, the settings-file order and
// the terminology's event. The framework's defaults, descriptor reader and writer,
// range limiting, settings-file words and the aete generator all read kEdgeTable.
// Self-contained (framework headers that are themselves self-contained), so the resource generator can include it.
#pragma once

#include <cstdint>

#include "blend/glue_modes.h"
#include "ground/parameter_table.h"

namespace qf {

// Words of EdgeParameters.
enum EdgeWord : int16_t {
    kWordEdgeStyle = 116,
    kWordSmoothing = 117,
    kWordTweaker = 118,
    kWordExtent = 119,
    kWordSource = 120,
    kWordColorize = 121,
    kWordHidden = 122,
    kWordChromeStyle = 123,
    kWordAngle = 124,
    kWordRemoveNoise = 125,
    kWordFlip = 126,
    kWordEdgeGlue = 52,
};

inline constexpr uint32_t kEdgeStyleType = FourCC("EDty");
inline constexpr uint32_t kEdgeExtentType = FourCC("EEty");
inline constexpr uint32_t kEdgeSourceType = FourCC("Esty");
inline constexpr uint32_t kChromeStyleType = FourCC("ECty");

inline constexpr EnumerationItem kEdgeStyleItems[] = {
    {FourCC("ED01"), "blurry"},    {FourCC("ED02"), "thin/hard"}, {FourCC("ED03"), "thin/soft"},
    {FourCC("ED04"), "chrome"},    {FourCC("ED05"), "scribble"},  {FourCC("ED06"), "halo"},
    {FourCC("ED07"), "tangled"},   {FourCC("ED08"), "splotchy"},  {FourCC("ED09"), "racetrack"},
    {FourCC("ED10"), "zero"},      {FourCC("ED11"), "antitangled"}, {FourCC("ED12"), "checker"},
    {FourCC("ED13"), "thorny"},
};
inline constexpr EnumerationItem kEdgeExtentItems[] = {
    {FourCC("EE01"), "top to bottom"}, {FourCC("EE02"), "left to right"}, {FourCC("EE03"), "both"}};
inline constexpr EnumerationItem kEdgeSourceItems[] = {
    {FourCC("Es01"), "greyscale"}, {FourCC("Es02"), "red"}, {FourCC("Es03"), "green"}, {FourCC("Es04"), "blue"}};
inline constexpr EnumerationItem kChromeStyleItems[] = {
    {FourCC("EC01"), "Phong"}, {FourCC("EC02"), "sine"},  {FourCC("EC03"), "puddles"},
    {FourCC("EC04"), "bumps"}, {FourCC("EC05"), "spike"}, {FourCC("EC06"), "raw"},
};

// The terminology's enumerations, in the order the aete lists them.
inline constexpr EnumerationList kEdgeEnumerations[] = {
    {kEdgeStyleType, kEdgeStyleItems}, {kEdgeExtentType, kEdgeExtentItems}, {kEdgeSourceType, kEdgeSourceItems},
    {kChromeStyleType, kChromeStyleItems}, kGlueEnumeration,
};

namespace edge_table {
constexpr ScriptKind kEnum = ScriptKind::Enumerated, kInt = ScriptKind::Integer, kBool = ScriptKind::Boolean;
constexpr ScriptKind kNone = ScriptKind::NotScripted;

// Row order is the key-list order, the descriptor writer's order and the dialog's sync order.
// Word [122] has no key and no control: settings files and random settings carry it, the render ignores it.
inline constexpr ParameterRow kEdgeParameters[] = {
    // word key          script termType          termName        min  max  def
    {116, FourCC("EDky"), kEnum, kEdgeStyleType,   "edge style",   1,  13,   3},
    {117, FourCC("0002"), kInt,  kTypeLong,        "smoothing",    0, 100,  20},
    {118, FourCC("0003"), kInt,  kTypeLong,        "tweaker",      0, 100,  80},
    {119, FourCC("EEky"), kEnum, kEdgeExtentType,  "edge extent",  1,   3,   3},
    {120, FourCC("Esky"), kEnum, kEdgeSourceType,  "source",       1,   4,   1},
    {121, FourCC("0006"), kBool, kTypeLong,        "colorize",     0,   1,   0},
    {122, 0,              kNone, 0,                nullptr,        1,   6,   4},
    {123, FourCC("ECky"), kEnum, kChromeStyleType, "chrome style", 1,   6,   1},
    {124, FourCC("0008"), kInt,  kTypeLong,        "angle",        0, 359,  45},
    {125, FourCC("0009"), kBool, kTypeLong,        "remove noise", 0,   1,   1},
    GlueRow(1),
    {126, FourCC("0011"), kBool, kTypeLong,        "flip",         0,   1,   0},
};

// Words [106..113] carry no parameter but keep these values; [75] is the framework's re-save flag.
inline constexpr WordValue kEdgeFixedDefaults[] = {
    {75, 1}, {106, 50}, {107, 50}, {108, 10}, {109, 10}, {110, 100}, {111, 50}, {112, 10}, {113, 100},
};

// The settings file after its version word: the words, the legacy-thumbnail flag and the constant 1.
inline constexpr SettingsSlot kEdgeSettingsOrder[] = {
    StoredWord(116), StoredWord(117), StoredWord(118), StoredWord(119), StoredWord(120), StoredWord(121),
    StoredWord(122), StoredWord(123), StoredWord(124), StoredWord(125), StoredLegacyThumbnail(),
    StoredConstant(1), StoredWord(52),  StoredWord(126),
};
}  // namespace edge_table
using edge_table::kEdgeParameters;

// Values from outside are kept inside their rows: a render never sees a word it cannot use.
inline constexpr ParameterTable kEdgeTable = {
    .rows = kEdgeParameters,
    .enumerations = kEdgeEnumerations,
    .fixedDefaults = edge_table::kEdgeFixedDefaults,
    .settings = {.version = 190, .thumbnailSince = 190, .slots = edge_table::kEdgeSettingsOrder,
                  .quadraticWord = 118, .quadraticBefore = 189},
    .terminology = {.productName = "Sarnwick", .suiteDescription = "Sarnwick", .eventDescription = "Enhances edges",
                    .eventCode = FourCC("ZKMA")},
    .readPolicy = ReadPolicy::LimitToRanges,
};
static_assert(std::size(kEdgeParameters) == 12 && ScriptedCount(kEdgeParameters) == 11,
              "eleven scripted words and the hidden word");
static_assert(TableIsSound(kEdgeTable));

// The code maps of the descriptor reader and writer (the table's lists and the legacy "IQty" list).
// EnumCodeToValue writes 0 first, then the code's 1-based place and answers 1; unknown type or code: 0.
uint8_t EnumCodeToValue(uint32_t type, uint32_t code, int32_t* value);
// Writes "<NO>" first, then the code of a value 1..n of the type's list.
void ValueToEnumCode(int32_t value, uint32_t type, uint32_t* code);
// The edge style's name ("blurry" for 1 .. "thorny" for 13), "" for any other value.
const char* EdgeStyleName(int32_t style);

}  // namespace qf
