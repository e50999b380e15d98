// The glue enumeration "GLty" as every plug-in's scripting dictionary lists it: one entry per glue
// mode, in value order. The dictionary names mode 26 "harsh diff"; the dialog and the glue names say
// "hard diff".
#pragma once

#include <iterator>

#include "tools/resource_description.h"

namespace qf::res {

inline constexpr TermEnumerator kGlueTerms[] = {
    {FourCC("GL01"), "normal"},
    {FourCC("GL02"), "procedural +"},
    {FourCC("GL03"), "procedural -"},
    {FourCC("GL04"), "difference"},
    {FourCC("GL05"), "lighten"},
    {FourCC("GL06"), "darken"},
    {FourCC("GL07"), "add"},
    {FourCC("GL08"), "subtract"},
    {FourCC("GL09"), "multiply"},
    {FourCC("GL10"), "screen"},
    {FourCC("GL11"), "hard light"},
    {FourCC("GL12"), "overlay"},
    {FourCC("GL13"), "superlay"},
    {FourCC("GL14"), "exclusion"},
    {FourCC("GL15"), "color"},
    {FourCC("GL16"), "luminance"},
    {FourCC("GL17"), "linear light"},
    {FourCC("GL18"), "pin light"},
    {FourCC("GL19"), "spin light"},
    {FourCC("GL20"), "vivid a"},
    {FourCC("GL21"), "vivid b"},
    {FourCC("GL22"), "saturation"},
    {FourCC("GL23"), "hue"},
    {FourCC("GL24"), "similarity"},
    {FourCC("GL25"), "cross"},
    {FourCC("GL26"), "harsh diff"},
    {FourCC("GL27"), "soft light"},
    {FourCC("GL28"), "bright"},
    {FourCC("GL29"), "dim"},
    {FourCC("GL30"), "dodge"},
    {FourCC("GL31"), "burn"},
    {FourCC("GL32"), "ace"},
    {FourCC("GL33"), "king"},
    {FourCC("GL34"), "queen"},
    {FourCC("GL35"), "jack"},
    {FourCC("GL36"), "and"},
    {FourCC("GL37"), "or"},
    {FourCC("GL38"), "xor"},
    {FourCC("GL39"), "multibright"},
    {FourCC("GL40"), "hot"},
    {FourCC("GL41"), "cold"},
    {FourCC("GL42"), "wet"},
    {FourCC("GL43"), "dry"},
    {FourCC("GL44"), "up"},
    {FourCC("GL45"), "down"},
    {FourCC("GL46"), "wax"},
    {FourCC("GL47"), "wane"},
    {FourCC("GL48"), "north"},
    {FourCC("GL49"), "south"},
    {FourCC("GL50"), "east"},
    {FourCC("GL51"), "west"},
    {FourCC("GL52"), "hard mix"},
    {FourCC("GL53"), "frontal"},
    {FourCC("GL54"), "parietal"},
    {FourCC("GL55"), "temporal"},
    {FourCC("GL56"), "occipital"},
    {FourCC("GL57"), "limbic"},
    {FourCC("GL58"), "dextrous"},
    {FourCC("GL59"), "sinister"},
    {FourCC("GL60"), "anterior"},
    {FourCC("GL61"), "posterior"},
    {FourCC("GL62"), "screendim"},
};
static_assert(std::size(kGlueTerms) == 62);

inline constexpr uint32_t kGlueKey = FourCC("GLUE");
inline constexpr uint32_t kGlueType = FourCC("GLty");
inline constexpr TermEnumeration kGlueEnumeration = {kGlueType, kGlueTerms};

}  // namespace qf::res
