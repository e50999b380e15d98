// The 62 glue modes: value, scripting code and name. The one list the dialog, the descriptor maps and the
// resource generator read. Self-contained so a native build tool can include it without the framework.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ground/parameter_table.h"

namespace qf {

constexpr int32_t kGlueModeCount = 62;
constexpr int32_t kGlueModeNormal = 1;

struct GlueModeEntry {
    int32_t value;
    char code[5];          // "GL01" .. "GL62"
    const char* name;      // the dialog's name, and GlueModeName's answer
    const char* termName;  // the name the scripting dictionary lists
};

// Every mode carries its code in every dictionary, so a recorded step replays whatever mode it drew.
// The dictionary keeps its historical "harsh diff" for mode 26.
inline constexpr GlueModeEntry kGlueModes[kGlueModeCount] = {
    {1, "GL01", "normal", "normal"},
    {2, "GL02", "procedural +", "procedural +"},
    {3, "GL03", "procedural -", "procedural -"},
    {4, "GL04", "difference", "difference"},
    {5, "GL05", "lighten", "lighten"},
    {6, "GL06", "darken", "darken"},
    {7, "GL07", "add", "add"},
    {8, "GL08", "subtract", "subtract"},
    {9, "GL09", "multiply", "multiply"},
    {10, "GL10", "screen", "screen"},
    {11, "GL11", "hard light", "hard light"},
    {12, "GL12", "overlay", "overlay"},
    {13, "GL13", "superlay", "superlay"},
    {14, "GL14", "exclusion", "exclusion"},
    {15, "GL15", "color", "color"},
    {16, "GL16", "luminance", "luminance"},
    {17, "GL17", "linear light", "linear light"},
    {18, "GL18", "pin light", "pin light"},
    {19, "GL19", "spin light", "spin light"},
    {20, "GL20", "vivid a", "vivid a"},
    {21, "GL21", "vivid b", "vivid b"},
    {22, "GL22", "saturation", "saturation"},
    {23, "GL23", "hue", "hue"},
    {24, "GL24", "similarity", "similarity"},
    {25, "GL25", "cross", "cross"},
    {26, "GL26", "hard diff", "harsh diff"},
    {27, "GL27", "soft light", "soft light"},
    {28, "GL28", "bright", "bright"},
    {29, "GL29", "dim", "dim"},
    {30, "GL30", "dodge", "dodge"},
    {31, "GL31", "burn", "burn"},
    {32, "GL32", "ace", "ace"},
    {33, "GL33", "king", "king"},
    {34, "GL34", "queen", "queen"},
    {35, "GL35", "jack", "jack"},
    {36, "GL36", "and", "and"},
    {37, "GL37", "or", "or"},
    {38, "GL38", "xor", "xor"},
    {39, "GL39", "multibright", "multibright"},
    {40, "GL40", "hot", "hot"},
    {41, "GL41", "cold", "cold"},
    {42, "GL42", "wet", "wet"},
    {43, "GL43", "dry", "dry"},
    {44, "GL44", "up", "up"},
    {45, "GL45", "down", "down"},
    {46, "GL46", "wax", "wax"},
    {47, "GL47", "wane", "wane"},
    {48, "GL48", "north", "north"},
    {49, "GL49", "south", "south"},
    {50, "GL50", "east", "east"},
    {51, "GL51", "west", "west"},
    {52, "GL52", "hard mix", "hard mix"},
    {53, "GL53", "frontal", "frontal"},
    {54, "GL54", "parietal", "parietal"},
    {55, "GL55", "temporal", "temporal"},
    {56, "GL56", "occipital", "occipital"},
    {57, "GL57", "limbic", "limbic"},
    {58, "GL58", "dextrous", "dextrous"},
    {59, "GL59", "sinister", "sinister"},
    {60, "GL60", "anterior", "anterior"},
    {61, "GL61", "posterior", "posterior"},
    {62, "GL62", "screendim", "screendim"},
};

// The four-character code of a mode ('GL01' for 1), 0 for a value outside 1..62.
constexpr uint32_t GlueModeCode(int32_t mode) {
    return mode >= 1 && mode <= kGlueModeCount ? FourCC(kGlueModes[mode - 1].code) : 0u;
}

// The mode of a code, 0 when the code is no glue code.
constexpr int32_t GlueModeFromCode(uint32_t code) {
    for (const GlueModeEntry& entry : kGlueModes) {
        if (FourCC(entry.code) == code) return entry.value;
    }
    return 0;
}

// The glue list "GLty" as every filter's code maps and terminology have it: one item per mode, in value order,
// named as the terminology names it.
constexpr std::array<EnumerationItem, kGlueModeCount> GlueTermItems() {
    std::array<EnumerationItem, kGlueModeCount> items{};
    for (int32_t i = 0; i < kGlueModeCount; ++i) items[size_t(i)] = {FourCC(kGlueModes[i].code), kGlueModes[i].termName};
    return items;
}
inline constexpr std::array<EnumerationItem, kGlueModeCount> kGlueTermItems = GlueTermItems();
inline constexpr EnumerationList kGlueEnumeration = {FourCC("GLty"), kGlueTermItems};

// Every filter's glue mode is its word [52].
constexpr int16_t kGlueWord = 52;

// The glue word as a row of a filter's parameter table; filters differ in its default.
constexpr ParameterRow GlueRow(int32_t factory) {
    return {kGlueWord, FourCC("GLUE"), ScriptKind::Enumerated, kGlueEnumeration.type, "glue", 1, kGlueModeCount,
            factory};
}

constexpr bool GlueTableIsOrdered() {
    for (int32_t i = 0; i < kGlueModeCount; ++i) {
        const GlueModeEntry& e = kGlueModes[i];
        if (e.value != i + 1 || e.code[0] != 'G' || e.code[1] != 'L' || e.code[2] != char('0' + (i + 1) / 10) ||
            e.code[3] != char('0' + (i + 1) % 10))
            return false;
    }
    return true;
}
static_assert(GlueTableIsOrdered(), "glue modes must run 1..62 with codes GL01..GL62");
static_assert(GlueModeFromCode(GlueModeCode(62)) == 62 && GlueModeCode(0) == 0 && GlueModeCode(63) == 0);

}  // namespace qf
