// The edge filter's random settings and export keywords.
#include "filters/edge/edge_definition.h"

#include "filters/edge/edge_parameters.h"
#include "ground/parameters.h"
#include "util/random.h"

namespace qf {

void RandomizeEdgeParameters(FilterGlobals* g, WindowRef dialog) {
    int32_t* w = Parameters(g)->words;
    int32_t style = RandomInRange(1, 12);
    // Style 8 must come up twice in a row to stay. With uniform draws over 1 to 12 that is 1/144
    // instead of 1/12.
    if (style == 8) style = RandomInRange(1, 12);
    w[kWordEdgeStyle] = style;
    const int32_t a = RandomInRange(20, 90);
    const int32_t b = RandomInRange(0, 90);
    // Integer division keeps this between 10 and 91. For example, a = 50 and b = 40 give 2000 /
    // 100 + 10 = 30.
    w[kWordSmoothing] = a * b / 100 + 10;
    w[kWordTweaker] = RandomInRange(20, 100);
    w[kWordExtent] = RandomInRange(1, 3);
    // Extent is forced to 3 unless this draw is 8 or below.
    if (RandomInRange(0, 100) > 8) w[kWordExtent] = 3;
    w[kWordSource] = RandomInRange(1, 4);
    int32_t colorize = 1;
    // Colorize stays 1 only if all four 0-or-1 draws are 1.
    for (int32_t i = 0; i < 4; ++i) colorize *= RandomInRange(0, 1);
    w[kWordColorize] = colorize;
    w[kWordHidden] = RandomInRange(1, 6);
    w[kWordChromeStyle] = RandomInRange(1, 6);
    w[kWordAngle] = RandomInRange(0, 359);
    w[kWordRemoveNoise] = RandomInRange(0, 1);
    w[kWordFlip] = RandomInRange(0, 1);
    w[kWordEdgeGlue] = RandomInRange(1, 62);
    if (RandomInRange(0, 100) > 12) {
        static constexpr int32_t kFavouriteGlues[4] = {7, 9, 12, 18};
        w[kWordEdgeGlue] = kFavouriteGlues[RandomInRange(0, 3)];
    }
    // Naming happens before the override below, so that override changes words after the name is
    // given.
    NameRandomSettings(g);
    if (RandomInRange(0, 100) > 92) {
        w[kWordEdgeGlue] = 9;
        w[kWordEdgeStyle] = 3;
        w[kWordFlip] = 1;
        w[kWordTweaker] = RandomInRange(35, 100);
    }
}

// An out-of-range style names nothing, which the keyword list refuses.
const char* EdgeEffectKeyword(FilterGlobals* g) { return EdgeStyleName(Word(g, kWordEdgeStyle)); }

}  // namespace qf
