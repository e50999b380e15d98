// The edge filter's parameters, declared once: word, scripting key and kind, terminology, range,
// default and dialog control of every parameter, and the enumeration code lists beside them.
// Defaults, the descriptor reader and writer, the dialog sync and the aete generator all read these rows.
// Self-contained (only <cstdint>) so the native resource generator can include it.
#pragma once

#include <cstdint>

namespace qf {

namespace edge_table {
constexpr uint32_t Code(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}
}  // namespace edge_table

// How a value travels in a scripting descriptor.
enum class ScriptKind : uint8_t { NotScripted, Integer, Boolean, Enumerated };

constexpr uint16_t kNoControl = 65535;

struct ParameterRow {
    int16_t word;          // index into FilterParameters::words
    uint32_t key;          // scripting key, 0 when the word is not scripted
    ScriptKind script;     // descriptor form (a Boolean may be declared 'long' by the terminology)
    uint32_t termType;     // terminology type: 'long' or the enumeration type
    const char* termName;  // terminology name and description
    int32_t minimum, maximum, factory;
    uint16_t control, editPartner, labelControl;
    int16_t labelString;   // DialogString number of the label, 0 when none
};

// One enumeration item: its code and the name the lists and the terminology show.
struct EnumerationItem {
    uint32_t code;
    const char* name;
};

// An enumeration of the terminology; the glue list is shared by every plug-in and lives with the glue
// modes (items null and shared set here).
struct EnumerationList {
    uint32_t type;
    const EnumerationItem* items;
    int32_t count;
    bool shared;
};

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

// EdgeRenderSettings: the render copy of the parameters, words [97] to [105] (bytes 412..417 are the four
// bytes of [103] and the first two of [104]).
enum EdgeRenderWord : int16_t {
    kWordRenderSmoothing = 97,
    kWordRenderSource = 98,
    kWordRenderStyle = 99,
    kWordRenderChrome = 100,
    kWordRenderAngle = 101,
    kWordRenderTweaker = 102,
    kWordRenderFlags = 103,   // bytes 412 x wanted, 413 y wanted, 414 colorize, 415 reserved
    kWordRenderFlags2 = 104,  // bytes 416 remove noise, 417 hidden word above 1
    kWordRenderHidden = 105,
};
// The flag bytes of the render copy inside words [103] and [104], as byte offsets into the words.
enum EdgeRenderByte : int32_t {
    kByteRenderWantX = 412,
    kByteRenderWantY = 413,
    kByteRenderColorize = 414,
    kByteRenderRemoveNoise = 416,
    kByteRenderHidden = 417,
};

inline constexpr uint32_t kEdgeStyleType = edge_table::Code("EDty");
inline constexpr uint32_t kEdgeExtentType = edge_table::Code("EEty");
inline constexpr uint32_t kEdgeSourceType = edge_table::Code("Esty");
inline constexpr uint32_t kChromeStyleType = edge_table::Code("ECty");
inline constexpr uint32_t kGlueType = edge_table::Code("GLty");
inline constexpr uint32_t kLegacyIqType = edge_table::Code("IQty");  // known to the code maps, used by no key
inline constexpr uint32_t kLongType = edge_table::Code("long");
inline constexpr uint32_t kNoEnumCode = edge_table::Code("<NO>");

// Row order is the key-list order, the descriptor writer's order and the dialog's sync order.
// Word [122] has no key and no control: settings files and random settings carry it, the render ignores it.
namespace edge_table {
constexpr ScriptKind kEnum = ScriptKind::Enumerated, kInt = ScriptKind::Integer, kBool = ScriptKind::Boolean;
constexpr ScriptKind kNone = ScriptKind::NotScripted;
constexpr uint16_t kNo = kNoControl;

inline constexpr ParameterRow kEdgeParameters[] = {
    // word key          script termType          termName        min  max  def  ctl  edit label str
    {116, Code("EDky"), kEnum, kEdgeStyleType,   "edge style",     1,  13,   3,  33, kNo,  30,  3},
    {117, Code("0002"), kInt,  kLongType,        "smoothing",      0, 100,  20,  17,  28,  16,  4},
    {118, Code("0003"), kInt,  kLongType,        "tweaker",        0, 100,  80,  19,  27,  18,  5},
    {119, Code("EEky"), kEnum, kEdgeExtentType,  "edge extent",    1,   3,   3,  34, kNo,  20,  6},
    {120, Code("Esky"), kEnum, kEdgeSourceType,  "source",         1,   4,   1,  35, kNo,  21,  7},
    {121, Code("0006"), kBool, kLongType,        "colorize",       0,   1,   0,   6, kNo,   7,  8},
    {122, 0,            kNone, 0,                nullptr,          1,   6,   4, kNo, kNo, kNo,  0},
    {123, Code("ECky"), kEnum, kChromeStyleType, "chrome style",   1,   6,   1,  36, kNo,  22, 10},
    {124, Code("0008"), kInt,  kLongType,        "angle",          0, 359,  45,  29, kNo,  38, 11},
    {125, Code("0009"), kBool, kLongType,        "remove noise",   0,   1,   1,  31, kNo,  23, 12},
    {52,  Code("GLUE"), kEnum, kGlueType,        "glue",           1,  62,   1,  37, kNo,  32,  9},
    {126, Code("0011"), kBool, kLongType,        "flip",           0,   1,   0,  41, kNo,  40, 13},
};
}  // namespace edge_table
using edge_table::kEdgeParameters;
inline constexpr int32_t kEdgeParameterCount = int32_t(sizeof(kEdgeParameters) / sizeof(kEdgeParameters[0]));
inline constexpr int32_t kEdgeScriptedCount = 11;

inline constexpr EnumerationItem kEdgeStyleItems[] = {
    {edge_table::Code("ED01"), "blurry"},    {edge_table::Code("ED02"), "thin/hard"},
    {edge_table::Code("ED03"), "thin/soft"}, {edge_table::Code("ED04"), "chrome"},
    {edge_table::Code("ED05"), "scribble"},  {edge_table::Code("ED06"), "halo"},
    {edge_table::Code("ED07"), "tangled"},   {edge_table::Code("ED08"), "splotchy"},
    {edge_table::Code("ED09"), "racetrack"}, {edge_table::Code("ED10"), "zero"},
    {edge_table::Code("ED11"), "antitangled"}, {edge_table::Code("ED12"), "checker"},
    {edge_table::Code("ED13"), "thorny"},
};
inline constexpr EnumerationItem kEdgeExtentItems[] = {
    {edge_table::Code("EE01"), "top to bottom"},
    {edge_table::Code("EE02"), "left to right"},
    {edge_table::Code("EE03"), "both"},
};
inline constexpr EnumerationItem kEdgeSourceItems[] = {
    {edge_table::Code("Es01"), "greyscale"},
    {edge_table::Code("Es02"), "red"},
    {edge_table::Code("Es03"), "green"},
    {edge_table::Code("Es04"), "blue"},
};
inline constexpr EnumerationItem kChromeStyleItems[] = {
    {edge_table::Code("EC01"), "Phong"}, {edge_table::Code("EC02"), "sine"},  {edge_table::Code("EC03"), "puddles"},
    {edge_table::Code("EC04"), "bumps"}, {edge_table::Code("EC05"), "spike"}, {edge_table::Code("EC06"), "raw"},
};
inline constexpr EnumerationItem kLegacyIqItems[] = {
    {edge_table::Code("IQr1"), "1"}, {edge_table::Code("IQr2"), "2"}, {edge_table::Code("IQr3"), "3"},
};

// The terminology's enumerations, in the order the aete lists them; the glue list comes from the glue modes.
inline constexpr EnumerationList kEdgeEnumerations[] = {
    {kEdgeStyleType, kEdgeStyleItems, 13, false},
    {kEdgeExtentType, kEdgeExtentItems, 3, false},
    {kEdgeSourceType, kEdgeSourceItems, 4, false},
    {kChromeStyleType, kChromeStyleItems, 6, false},
    {kGlueType, nullptr, 62, true},
};
inline constexpr int32_t kEdgeEnumerationCount = 5;

// What the aete's suite and event say about the plug-in.
struct TerminologyHeader {
    const char* suiteName;         // the maker
    const char* suiteDescription;  // the product
    uint32_t suiteId;
    const char* eventName;
    const char* eventDescription;
    uint32_t eventClass, eventId;
};
inline constexpr TerminologyHeader kEdgeTerminology = {
    "Quillfen", "Sarnwick", edge_table::Code("ZKMA"), "Sarnwick", "Enhances edges",
    edge_table::Code("ZKMA"), edge_table::Code("ZKMA"),
};

// Which words the settings file holds after its version word, and the constants it keeps between them.
struct SettingsSlot {
    int16_t word;      // -1 for a constant
    int32_t constant;
};
inline constexpr SettingsSlot kEdgeSettingsOrder[] = {
    {116, 0}, {117, 0}, {118, 0}, {119, 0}, {120, 0}, {121, 0}, {122, 0}, {123, 0},
    {124, 0}, {125, 0}, {-1, 0}, {-1, 1}, {52, 0},  {126, 0},
};

// Words [106..113] carry no parameter but keep these values.
inline constexpr int32_t kEdgeSpareWordsFirst = 106;
inline constexpr int32_t kEdgeSpareWords[8] = {50, 50, 10, 10, 100, 50, 10, 100};

// --- Compile-time checks of the table. ---
namespace edge_table {
constexpr bool DefaultsInRange() {
    for (const ParameterRow& row : kEdgeParameters)
        if (row.minimum > row.factory || row.factory > row.maximum) return false;
    return true;
}
constexpr bool KeysUnique() {
    int32_t scripted = 0;
    for (int32_t i = 0; i < kEdgeParameterCount; ++i) {
        const ParameterRow& a = kEdgeParameters[i];
        if ((a.key == 0) != (a.script == ScriptKind::NotScripted)) return false;
        if (a.key == 0) continue;
        ++scripted;
        for (int32_t j = i + 1; j < kEdgeParameterCount; ++j)
            if (kEdgeParameters[j].key == a.key) return false;
    }
    return scripted == kEdgeScriptedCount;
}
constexpr bool EnumerationsMatchRanges() {
    for (const ParameterRow& row : kEdgeParameters) {
        if (row.script != ScriptKind::Enumerated) continue;
        bool found = false;
        for (const EnumerationList& list : kEdgeEnumerations)
            if (list.type == row.termType) found = list.count == row.maximum && row.minimum == 1;
        if (!found) return false;
    }
    return true;
}
constexpr bool ItemCodesCarryTheirValue(const EnumerationList& list) {
    if (list.shared) return true;
    for (int32_t i = 0; i < list.count; ++i) {
        const uint32_t code = list.items[i].code;
        const int32_t tens = int32_t((code >> 8) & 0xFF) - '0';
        const int32_t units = int32_t(code & 0xFF) - '0';
        if (tens * 10 + units != i + 1) return false;
        if ((code >> 16) != (list.type >> 16)) return false;  // the type's two letters
    }
    return true;
}
constexpr bool AllItemCodesCarryTheirValue() {
    for (const EnumerationList& list : kEdgeEnumerations)
        if (!ItemCodesCarryTheirValue(list)) return false;
    return true;
}
}  // namespace edge_table

static_assert(kEdgeParameterCount == 12, "eleven scripted words and the hidden word");
static_assert(edge_table::DefaultsInRange(), "every default lies in its range");
static_assert(edge_table::KeysUnique(), "scripting keys are unique and non-zero where scripted");
static_assert(edge_table::EnumerationsMatchRanges(), "an enumerated word ranges over its whole list");
static_assert(edge_table::AllItemCodesCarryTheirValue(), "codes are the type's letters and the value's digits");

// The code maps of the descriptor reader and writer. EnumCodeToValue writes 0 first, then the code's 1-based
// place in the type's list and answers 1; an unknown type or code leaves 0 and answers 0.
uint8_t EnumCodeToValue(uint32_t type, uint32_t code, int32_t* value);
// Writes "<NO>" first, then the code of a value 1..n of the type's list.
void ValueToEnumCode(int32_t value, uint32_t type, uint32_t* code);
// The edge style's name ("blurry" for 1 .. "thorny" for 13), "" for any other value.
const char* EdgeStyleName(int32_t style);
// The name of item n (1-based) of an enumeration of this table, "" when there is none.
const char* EnumerationItemName(uint32_t type, int32_t n);

// The parameter row of a word, or null.
constexpr const ParameterRow* EdgeParameterRow(int32_t word) {
    for (const ParameterRow& row : kEdgeParameters)
        if (row.word == word) return &row;
    return nullptr;
}

}  // namespace qf
