// The glue step: merges an effect colour with its source pixel under the user's GlueMode and stores
// the result where the current render goes (host output, dialog preview or export capture image).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "blend/glue_modes.h"
#include "blend/ramps.h"
#include "ground/records.h"
#include "image/image_buffer.h"

namespace qf {

// Red, green, blue, alpha, nominally 0..1; the glue step scales them in place.
struct EffectColor {
    float red, green, blue, alpha;
};

// How the host image's samples are held.
enum GlueDepth : int32_t { kGlueDepth8 = 0, kGlueDepth16 = 1, kGlueDepthFloat = 2 };

constexpr int32_t kMaximum8 = 255;
constexpr int32_t kMaximum16 = 32768;
constexpr int32_t kMaximumFloat = 65535;

// Checkerboard behind the unselected part of the preview: light and dark per format.
constexpr int32_t kCheckerLight8 = 255, kCheckerDark8 = 204;
constexpr int32_t kCheckerLight16 = 32640, kCheckerDark16 = 26112;
constexpr float kCheckerLightFloat = 1.0f, kCheckerDarkFloat = 0.8f;

// The format queries read the host's image mode and depth.
bool HostDataIsFloat(const HostFilterRecord* host);
GlueDepth HostGlueDepth(const HostFilterRecord* host);
// 255, 32768, or 65535 for float data.
int32_t FormatMaximum(const HostFilterRecord* host);
// Image modes 3, 11 and 16 store red, green and blue; every other mode one channel.
bool HostStoresThreeChannels(const HostFilterRecord* host);
// Filter cases 4 and 5: the layer's transparency may be edited.
bool HostTransparencyEditable(const HostFilterRecord* host);

// True for the light squares: bit 3 of (x XOR y) clear.
inline bool PreviewCheckerIsLight(int32_t x, int32_t y) { return ((x ^ y) & 8) == 0; }
inline int32_t PreviewCheckerboard8(int32_t x, int32_t y) {
    return PreviewCheckerIsLight(x, y) ? kCheckerLight8 : kCheckerDark8;
}
inline int32_t PreviewCheckerboard16(int32_t x, int32_t y) {
    return PreviewCheckerIsLight(x, y) ? kCheckerLight16 : kCheckerDark16;
}
inline float PreviewCheckerboardFloat(int32_t x, int32_t y) {
    return PreviewCheckerIsLight(x, y) ? kCheckerLightFloat : kCheckerDarkFloat;
}

// Everything the step reads once per render pass, row or tile; nothing in it changes within a pass. It holds
// values and the host's buffers as they were when it was made, not the globals or the host's record.
struct GluePlan {
    int32_t depth;           // GlueDepth
    int32_t maximum;         // FormatMaximum
    float scale;             // effect scale: 255, 32768 or 1
    float inverseMaximum;    // single(1.0 / maximum)
    int32_t glueMode;        // word [52]
    int32_t target;          // OutputTarget, word [74]
    bool transparency;       // filter case 4 or 5
    bool threeChannel;       // store red, green and blue
    bool greySource;         // fewer than three planes: the colour collapses to one grey value
    int32_t alphaIndex;      // place of the transparency value in an output pixel
    int32_t inputStride;     // values per input pixel
    int32_t outputStride;    // values per output pixel
    const int32_t* tentTable;  // kGlueTentTable
    ImageBuffer* capture;    // the export capture image of OutputTarget 2
    int32_t outputWidth;     // OutputWidth and OutputHeight: the coordinates are clamped to them
    int32_t outputHeight;
    const uint8_t* input;    // the host's input and output buffers and their row strides
    int64_t inputRowBytes;
    uint8_t* output;
    int64_t outputRowBytes;
    MaskPlan mask;           // the selection, for the preview target
};

// Reads the format, the mode, the target and the host's buffers; never fails.
void PlanGlue(FilterGlobals* globals, GluePlan* plan);

// The whole per-pixel step (x, y relative to the rendered area) with a plan made for the current pass.
void GlueStorePlanned(const GluePlan& plan, int32_t x, int32_t y, EffectColor* effect);

// The per-pixel contract of the renderers: re-reads format, mode and target on every call.
void StoreEffectPixel(int32_t x, int32_t y, EffectColor* effect, FilterGlobals* globals);
void GlueStorePixel(int32_t x, int32_t y, EffectColor* effect, FilterGlobals* globals);

// The step over a run of pixels of one row (x0 .. x0 + count - 1 at row y): the row's glue and store are
// chosen once, not per pixel and channel. The effects are scaled in place, as the per-pixel step scales them.
void GlueStoreSpan(const GluePlan& plan, int32_t x0, int32_t y, EffectColor* effects, int32_t count);

// The source pixels x0 .. x0 + count - 1 of row y (relative to the rendered area) as the step reads them, three
// values a pixel (grey data repeats its one value): the host's input, or the capture image of an export.
void LoadSourceSpan(const GluePlan& plan, int32_t x0, int32_t y, int32_t* s, int32_t count);

// t[i] = 2i below 128, 511 - 2i from 128: the tent some 8-bit glue modes read. It never changes, so every
// render reads the one table.
void FillGlueTentTable(int32_t* table);
constexpr std::array<int32_t, 256> GlueTentTable() {
    std::array<int32_t, 256> t{};
    for (int32_t i = 0; i < 256; ++i) t[size_t(i)] = i < 128 ? 2 * i : 511 - 2 * i;
    return t;
}
inline constexpr std::array<int32_t, 256> kGlueTentTable = GlueTentTable();

// Writes c0 << 24 | c1 << 16 | c2 << 8 | 255 at (x, y) of a 32-bit pixel buffer; no bounds test.
void StorePackedPixel(int32_t x, int32_t y, void* base, int32_t rowStride, int32_t c0, uint8_t c1, uint8_t c2);

// --- Pieces of the step for kernels that carry their own per-pixel tail (the edge styles). ---

// The grey a one-plane host stores for a colour. The weights sum to the full scale (256 for integers, 255
// before the division for floats, summed exactly in double), so a grey colour keeps its value.
inline int32_t GreyOfColour(int32_t r, int32_t g, int32_t b) { return (77 * r + 150 * g + 29 * b) >> 8; }
inline float GreyOfColourFloat(float r, float g, float b) {
    return float((77.0 * double(r) + 150.0 * double(g) + 28.0 * double(b)) / 255.0);
}

// Over-range spill: a channel above maximum hands part of its excess to the channels that are not
// over; then a grey source collapses the colour into red; then every channel is clamped to maximum.
void SpillOverRange(int32_t* r, int32_t* g, int32_t* b, int32_t maximum, bool greySource);

// The glue forms. e holds the effect (read and replaced), s the source; both 0..255 or 0..32768.
// Mode 1 and any value outside 2..62 leave e unchanged.
void ApplyGlueMode8(int32_t mode, int32_t e[3], const int32_t s[3], const int32_t* tentTable);
void ApplyGlueMode16(int32_t mode, int32_t e[3], const int32_t s[3]);

// Where glued pixels go: the output pixel (targets 0 and 1), the mask and checkerboard place (target 1)
// and the capture image's pixel (target 2). For a span, the place of its first pixel; the next pixel's output
// lies outputColumnBytes further on, and the other places one further on.
struct GluePlace {
    void* output;  // first value of the output pixel: uint8_t* at 8 bits, uint16_t* at 16 bits, float* for float
    int32_t maskX, maskY;
    int32_t captureX, captureY;
    int64_t outputColumnBytes = 0;
};

// Stores a glued colour e with integer alpha (0..maximum) at 8 or 16 bits by the plan's target.
void StoreGluedPixel(const GluePlan& plan, const GluePlace& place, const int32_t e[3], int32_t alpha);
// Stores a float colour with float alpha 0..1 by the plan's target.
void StoreFloatPixel(const GluePlan& plan, const GluePlace& place, const float e[3], float alpha);

// --- Spans: the functions of a row, chosen once per tile or row. ---

// The glue of one mode over count pixels: e (three values a pixel, read and replaced) with the sources s.
using GlueSpanFunction = void (*)(int32_t* e, const int32_t* s, int32_t count, const int32_t* tentTable);
// The span function of a mode at a depth (kGlueDepth8 or kGlueDepth16); null where the mode leaves the effect
// as it is (mode 1 and any value outside 2..62).
GlueSpanFunction GlueSpanFor(int32_t depth, int32_t mode);

// The over-range spill of count pixels (e three values a pixel, read and replaced) at one maximum, as
// SpillOverRange spills each; the grey source is part of the choice.
using SpillSpanFunction = void (*)(int32_t* e, int32_t count, int32_t maximum);
SpillSpanFunction SpillSpanFor(bool greySource);

// Stores count glued integer pixels (e three values a pixel, alpha one) from the span's place.
using StoreSpanFunction = void (*)(const GluePlan& plan, const GluePlace& place, const int32_t* e,
                                   const int32_t* alpha, int32_t count);
// Stores count float pixels.
using StoreFloatSpanFunction = void (*)(const GluePlan& plan, const GluePlace& place, const float* e,
                                        const float* alpha, int32_t count);
// The store of the plan's depth, target, channels and transparency.
StoreSpanFunction StoreSpanFor(const GluePlan& plan);
// Whether that store, at these output column bytes, keeps each pixel as the low bytes of its three colour values
// side by side and nothing else (8-bit colour into the host's output, without transparency): a caller that has
// the bytes may copy them instead.
bool StoresPackedColourBytes(const GluePlan& plan, int64_t outputColumnBytes);
StoreFloatSpanFunction StoreFloatSpanFor(const GluePlan& plan);

// Name of a mode for the dialog and the file keywords; "" outside 1..62.
const char* GlueModeName(int32_t mode);

// --- The glue routines of the modes not written in place. ---
void GlueNorth8(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb);
void GlueNorth16(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb);
void GlueSouth8(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb);
void GlueSouth16(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb);
void GlueEast8(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb);
void GlueEast16(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb);
void GlueWest8(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb);
void GlueWest16(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb);
// eightBit: 1 for 8-bit data, 0 for 16-bit data.
void GlueOccipital(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, uint8_t eightBit);
void GlueLimbic(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, uint8_t eightBit);
void GlueTemporal(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, uint8_t eightBit);
void GlueParietal(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, uint8_t eightBit);
void GlueHue(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
             float inverseMaximum);
void GlueSaturation(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                    float inverseMaximum);
void GlueColor(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
               float inverseMaximum);
void GlueLuminance(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                   float inverseMaximum);
void GlueWax(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
             float inverseMaximum);
void GlueWane(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
              float inverseMaximum);
void GlueFrontal(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                 float inverseMaximum);
void GlueSinister(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                  float inverseMaximum);
// anterior: 1 for "anterior", 0 for "posterior".
void GlueAnteriorPosterior(int32_t* er, int32_t* eg, int32_t* eb, const int32_t* sr, const int32_t* sg,
                           const int32_t* sb, int32_t maximum, float inverseMaximum, uint8_t anterior);
float GlueDextrousChannel(float a, float b);
// 1 - (1 - t)^4 with t = 2L folded at 1: full weight at mid-tones, none at black and white.
float MidtoneWeight(float lightness);

}  // namespace qf
