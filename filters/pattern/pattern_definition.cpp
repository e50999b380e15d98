// What the pattern filter adds to its parameter table: its random settings and its keywords.
#include "filters/pattern/pattern_definition.h"

#include "filters/pattern/pattern_parameters.h"

namespace qf {

void RandomizePatternParameters(FilterGlobals*, WindowRef) {}

const char* PatternKeyword(FilterGlobals* g) {
    static constexpr const char* kSymmetryKeywords[4] = {"symmetry2", "symmetry3", "symmetry4", "symmetry5"};
    const int32_t symmetry = Word(g, kWordPatternSymmetry);
    return symmetry >= 1 && symmetry <= 4 ? kSymmetryKeywords[symmetry - 1] : nullptr;
}

}  // namespace qf
