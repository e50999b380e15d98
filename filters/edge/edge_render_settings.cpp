/*
 * Turns the parameter words into an EdgeRenderSettings record and mirrors it into the block's
 * render words. Commit limits each ranged word to its row, divides smoothing by the sampling
 * factor, makes the 1-based enumerations 0-based and splits the extent into two flags. Write
 * stores six numbers as words 97..102, the flags as single bytes inside words 103 and 104, and the
 * hidden code as word 105.
 */
#include "filters/edge/edge_render_settings.h"

#include <algorithm>

#include "filters/edge/edge_parameters.h"

namespace qf {

namespace {

// The render copy: words [97] to [105]; bytes 412..417 are the four bytes of [103] and the first two of [104].
enum RenderWord : int16_t {
    kRenderSmoothing = 97,
    kRenderSource = 98,
    kRenderStyle = 99,
    kRenderChrome = 100,
    kRenderAngle = 101,
    kRenderTweaker = 102,
    kRenderHidden = 105,
};
enum RenderByte : int32_t {
    kRenderWantX = 412,
    kRenderWantY = 413,
    kRenderColorize = 414,
    kRenderReserved = 415,
    kRenderRemoveNoise = 416,
    kRenderHiddenAbove1 = 417,
};

// With 4-byte words, byte 412 is the first byte of word 103, so the byte offsets above land inside
// words 103 and 104.
uint8_t* Bytes(FilterParameters* p) { return reinterpret_cast<uint8_t*>(p->words); }

// The copy the parameter block keeps before any render.
constexpr EdgeRenderSettings kStartValues = {
    .style = EdgeStyle::Blurry, .smoothing = 10, .tweaker = 50, .source = 0, .chromeStyle = 0, .angle = 45,
    .wantX = true, .wantY = true, .colorize = false, .removeNoise = false, .flip = false,
    .hiddenAbove1 = false, .hiddenCode = 0,
};

}  // namespace

EdgeRenderSettings CommitEdgeRenderSettings(const FilterParameters& parameters) {
    const int32_t* w = parameters.words;
    // Words from a descriptor or a settings file may lie outside their ranges: the render copy never does.
    auto limited = [w](int32_t word) { return LimitedToRow(*FindRow(kEdgeParameters, word), w[word]); };
    EdgeRenderSettings s;
    s.style = EdgeStyle(limited(kWordEdgeStyle));
    // For example, smoothing 20 with sampling factor 4 gives 5. A factor of 0 or below counts as
    // 1, and a quotient of 0, such as 3 / 4, becomes 1 on the next line.
    const int32_t smoothing = limited(kWordSmoothing) / std::max(1, w[kWordSamplingFactor]);
    s.smoothing = smoothing == 0 ? 1 : smoothing;
    s.tweaker = limited(kWordTweaker);
    s.source = limited(kWordSource) - 1;
    s.chromeStyle = limited(kWordChromeStyle) - 1;
    s.angle = limited(kWordAngle);
    const int32_t extent = limited(kWordExtent);
    // Extent 1 sets only wantX, 2 only wantY, and 3 both.
    s.wantX = extent == 1 || extent == 3;
    s.wantY = extent == 2 || extent == 3;
    s.colorize = (limited(kWordColorize) & 0xFF) != 0;
    s.removeNoise = (limited(kWordRemoveNoise) & 0xFF) != 0;
    // Flip and the hidden word are read as stored, without range limiting.
    s.flip = w[kWordFlip] != 0;
    const int32_t hidden = w[kWordHidden];
    s.hiddenAbove1 = hidden > 1;
    // Hidden 3 gives code 1 and 4, its default, gives 2; any other value gives 0.
    s.hiddenCode = hidden == 3 ? 1 : (hidden == 4 ? 2 : 0);
    return s;
}

void WriteEdgeRenderWords(const EdgeRenderSettings& s, FilterParameters* p) {
    p->words[kRenderSmoothing] = s.smoothing;
    p->words[kRenderSource] = s.source;
    // The style is stored 0-based, so Blurry (1) is written as 0.
    p->words[kRenderStyle] = int32_t(s.style) - 1;
    p->words[kRenderChrome] = s.chromeStyle;
    p->words[kRenderAngle] = s.angle;
    p->words[kRenderTweaker] = s.tweaker;
    uint8_t* bytes = Bytes(p);
    bytes[kRenderWantX] = s.wantX ? 1 : 0;
    bytes[kRenderWantY] = s.wantY ? 1 : 0;
    bytes[kRenderColorize] = s.colorize ? 1 : 0;
    bytes[kRenderRemoveNoise] = s.removeNoise ? 1 : 0;
    bytes[kRenderHiddenAbove1] = s.hiddenAbove1 ? 1 : 0;
    p->words[kRenderHidden] = s.hiddenCode;
}

void WriteEdgeRenderStartWords(FilterParameters* p) {
    WriteEdgeRenderWords(kStartValues, p);
    // Only this start write clears byte 415; WriteEdgeRenderWords leaves it as it is.
    Bytes(p)[kRenderReserved] = 0;
}

}  // namespace qf
