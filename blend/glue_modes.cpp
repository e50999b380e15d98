// The arithmetic of the 62 glue modes at 8 bits (0..255) and 16 bits (0..32768).
#include <array>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "blend/color.h"
#include "blend/geometry.h"
#include "blend/glue.h"
#include "blend/glue_channel_rules.h"
#include "platform/processor.h"
#include "util/pi.h"

namespace qf {

namespace {

// Scales both values to 0..1, hands the source first and the effect second to GlueDextrousChannel,
// then scales back to 0..maximum through TruncToChannel. At 8 bits, e = 200 and s = 100 give a ≈
// 0.392 and b ≈ 0.784, so the channel becomes 0.25 × 255 = 63.75 before TruncToChannel.
inline int32_t Dextrous(int32_t e, int32_t s, int32_t maximum, float inverseMaximum) {
    float v = GlueDextrousChannel(float(s) * inverseMaximum, float(e) * inverseMaximum) * float(maximum);
    return TruncToChannel(double(v), maximum);
}

// Modes that read the whole pixel or call a routine. Returns false for a per-channel mode.
template <typename K>
inline bool WholePixel(int32_t mode, int32_t e[3], const int32_t s[3], float inverseMaximum) {
    // Both values come from the scale type at compile time. Scale8 gives eightBit 1 and m 255, and
    // Scale16 gives 0 and 32768, so the routines below get the maximum of the depth being glued.
    constexpr uint8_t eightBit = K::kFull == 255 ? 1 : 0;
    constexpr int32_t m = K::kFull;
    // Each case writes e in place and returns true, so the caller skips the per-channel rule and
    // its clamp. The cases must match IsWholePixelMode exactly. The span path picks its loop from
    // that list, so a mode missing there would fall to the per-channel default, which leaves the
    // effect as it is apart from the clamp.
    switch (mode) {
        case 15: GlueColor(&e[0], &e[1], &e[2], s[0], s[1], s[2], m, inverseMaximum); return true;
        case 16: GlueLuminance(&e[0], &e[1], &e[2], s[0], s[1], s[2], m, inverseMaximum); return true;
        case 22: GlueSaturation(&e[0], &e[1], &e[2], s[0], s[1], s[2], m, inverseMaximum); return true;
        case 23: GlueHue(&e[0], &e[1], &e[2], s[0], s[1], s[2], m, inverseMaximum); return true;
        case 28:
            // The whole source pixel replaces the effect only when its luma is strictly higher,
            // and a tie keeps the effect. For example, source grey 200 has luma (200 × 255) >> 8 =
            // 199 and beats effect grey 100, whose luma is 99.
            if (Luma(s[0], s[1], s[2]) > Luma(e[0], e[1], e[2])) e[0] = s[0], e[1] = s[1], e[2] = s[2];
            return true;
        case 29:
            // The mirror of mode 28: the source wins only with a strictly lower luma.
            if (Luma(s[0], s[1], s[2]) < Luma(e[0], e[1], e[2])) e[0] = s[0], e[1] = s[1], e[2] = s[2];
            return true;
        case 46: GlueWax(&e[0], &e[1], &e[2], s[0], s[1], s[2], m, inverseMaximum); return true;
        case 47: GlueWane(&e[0], &e[1], &e[2], s[0], s[1], s[2], m, inverseMaximum); return true;
        // eightBit is a constant, so each directional case resolves to the routine of its depth at
        // compile time.
        case 48:
            (eightBit ? GlueNorth8 : GlueNorth16)(&e[0], &e[1], &e[2], s[0], s[1], s[2]);
            return true;
        case 49:
            (eightBit ? GlueSouth8 : GlueSouth16)(&e[0], &e[1], &e[2], s[0], s[1], s[2]);
            return true;
        case 50:
            (eightBit ? GlueEast8 : GlueEast16)(&e[0], &e[1], &e[2], s[0], s[1], s[2]);
            return true;
        case 51:
            (eightBit ? GlueWest8 : GlueWest16)(&e[0], &e[1], &e[2], s[0], s[1], s[2]);
            return true;
        case 53: GlueFrontal(&e[0], &e[1], &e[2], s[0], s[1], s[2], m, inverseMaximum); return true;
        // The lookup-space routines take the depth flag rather than the maximum and its inverse.
        case 54: GlueParietal(&e[0], &e[1], &e[2], s[0], s[1], s[2], eightBit); return true;
        case 55: GlueTemporal(&e[0], &e[1], &e[2], s[0], s[1], s[2], eightBit); return true;
        case 56: GlueOccipital(&e[0], &e[1], &e[2], s[0], s[1], s[2], eightBit); return true;
        case 57: GlueLimbic(&e[0], &e[1], &e[2], s[0], s[1], s[2], eightBit); return true;
        case 58:
            // Each channel is worked alone, but the mode is answered here, so spans run it through
            // the per-pixel loop.
            for (int c = 0; c < 3; ++c) e[c] = Dextrous(e[c], s[c], m, inverseMaximum);
            return true;
        case 59: GlueSinister(&e[0], &e[1], &e[2], s[0], s[1], s[2], m, inverseMaximum); return true;
        // Modes 60 and 61 share one routine. The last argument 1 rebuilds with the effect's hue
        // and saturation, and 0 with the source's.
        case 60: GlueAnteriorPosterior(&e[0], &e[1], &e[2], &s[0], &s[1], &s[2], m, inverseMaximum, 1); return true;
        case 61: GlueAnteriorPosterior(&e[0], &e[1], &e[2], &s[0], &s[1], &s[2], m, inverseMaximum, 0); return true;
        default: return false;
    }
}

// These are the inverseMaximum values handed to the float routines at each depth, each rounded to
// float once here.
constexpr float kInverse8 = float(1.0 / 255.0);
constexpr float kInverse16 = float(1.0 / 32768.0);

// ---- Colour-space helpers of the routines ----

inline void ToUnit(int32_t r, int32_t g, int32_t b, float inverseMaximum, float out[3]) {
    // Unit values are nominally 0..1. A value past the maximum maps past 1, since nothing here
    // clamps it.
    out[0] = float(r) * inverseMaximum;
    out[1] = float(g) * inverseMaximum;
    out[2] = float(b) * inverseMaximum;
}

inline void FromUnit(const float rgb[3], int32_t maximum, int32_t* er, int32_t* eg, int32_t* eb) {
    // Each product is formed and rounded in float and only then widened to double for
    // TruncToChannel.
    float m = float(maximum);
    *er = TruncToChannel(double(m * rgb[0]), maximum);
    *eg = TruncToChannel(double(m * rgb[1]), maximum);
    *eb = TruncToChannel(double(m * rgb[2]), maximum);
}

// The integer luma of a colour times 1/M.
inline float UnitLuma(int32_t r, int32_t g, int32_t b, float inverseMaximum) {
    // The integer luma is truncated before scaling, so white at 8 bits gives 254/255 rather than
    // 1. The weights sum to 255 while the shift divides by 256.
    return float(Luma(r, g, b)) * inverseMaximum;
}

// Both colours through the lookup space; combine(E, S, out) per flag.
template <typename Combine>
inline void ThroughLookupSpace(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb,
                               uint8_t eightBit, Combine combine) {
    // Both colours are converted before combine runs. The combined triple is then converted back
    // straight into the effect's channels, and the source is only read.
    int32_t e[3], s[3], c[3];
    RgbToLookupSpace(*er, *eg, *eb, &e[0], &e[1], &e[2], eightBit);
    RgbToLookupSpace(sr, sg, sb, &s[0], &s[1], &s[2], eightBit);
    combine(e, s, c);
    LookupSpaceToRgb(c[0], c[1], c[2], er, eg, eb, eightBit);
}

// Perceptual lightness of an RGB-to-HSL triple.
inline float PerceptualOf(float h, float s, float l) { return HslToPerceptualLightness(HueLuma(h, s), l); }

}  // namespace

namespace {

// Sources are held to the depth's scale first: a stray value (a host sample past 32768, a 16-bit capture
// pixel under 8-bit data) must not index past the tent table or overflow a product. Inlined with a constant
// mode, each switch folds to the mode's own arithmetic.
[[gnu::always_inline]] inline void GlueOne8(int32_t mode, int32_t e[3], const int32_t source[3],
                                            const int32_t* tentTable) {
    // Any mode outside 2..kGlueModeCount, mode 1 included, returns at once with e untouched, so
    // the effect passes through unclamped.
    if (mode < 2 || mode > kGlueModeCount) return;
    // Only the source is clamped here; the effect enters the rules and routines as given.
    const int32_t s[3] = {Clamp<Scale8>(source[0]), Clamp<Scale8>(source[1]), Clamp<Scale8>(source[2])};
    // A whole-pixel mode returns straight after its routine, without the per-channel clamp below.
    if (WholePixel<Scale8>(mode, e, s, kInverse8)) return;
    // For mode 7 at 8 bits, e = 200 and s = 100 give Min(255, 300) = 255. The outer clamp catches
    // any rule whose result can leave 0..255.
    for (int c = 0; c < 3; ++c) e[c] = Clamp<Scale8>(Channel8(mode, e[c], s[c], tentTable));
}

// The 16-bit step follows GlueOne8 step for step, with the 16-bit rules, no tent table, and
// kInverse16 for the float routines.
[[gnu::always_inline]] inline void GlueOne16(int32_t mode, int32_t e[3], const int32_t source[3]) {
    if (mode < 2 || mode > kGlueModeCount) return;
    const int32_t s[3] = {Clamp<Scale16>(source[0]), Clamp<Scale16>(source[1]), Clamp<Scale16>(source[2])};
    if (WholePixel<Scale16>(mode, e, s, kInverse16)) return;
    // "or" and "xor" can pass 32768; the host's 16-bit scale stops there, as the 8-bit forms stop at 255.
    for (int c = 0; c < 3; ++c) e[c] = Clamp<Scale16>(Channel16(mode, e[c], s[c]));
}

// The mode is a template argument, so if constexpr fixes the loop per mode. Whole-pixel modes walk
// the span three values at a time through GlueOne8, and channel modes take the flat loop over all
// 3 × count samples.
template <int32_t Mode>
void GlueSpan8(int32_t* e, const int32_t* s, int32_t count, const int32_t* tentTable) {
    if constexpr (IsWholePixelMode(Mode)) {
        for (int32_t i = 0; i < count; ++i, e += 3, s += 3) GlueOne8(Mode, e, s, tentTable);
    } else {
        // ChannelSpan8 marks e and s __restrict, so the effect and source arrays passed to a
        // channel mode's span must not overlap.
        ChannelSpan8<Mode>(e, s, count, tentTable);
    }
}

// This makes the same choice as GlueSpan8 at 16 bits. The tent table is accepted only to fit
// GlueSpanFunction and goes unused.
template <int32_t Mode>
void GlueSpan16(int32_t* e, const int32_t* s, int32_t count, const int32_t* tentTable) {
    if constexpr (IsWholePixelMode(Mode)) {
        for (int32_t i = 0; i < count; ++i, e += 3, s += 3) GlueOne16(Mode, e, s);
    } else {
        ChannelSpan16<Mode>(e, s, count, tentTable);
    }
}

// Index: the mode; modes 0 and 1 leave the effect as it is.
template <size_t... Mode>
constexpr std::array<GlueSpanFunction, sizeof...(Mode)> GlueSpans8(std::index_sequence<Mode...>) {
    // There is one entry per mode starting at 0, so the mode indexes the array directly. Entries 0
    // and 1 are null, the same no-op that GlueSpanFor reports for mode 1.
    return {(Mode >= 2 ? GlueSpan8<int32_t(Mode)> : nullptr)...};
}
template <size_t... Mode>
constexpr std::array<GlueSpanFunction, sizeof...(Mode)> GlueSpans16(std::index_sequence<Mode...>) {
    return {(Mode >= 2 ? GlueSpan16<int32_t(Mode)> : nullptr)...};
}
// The table has kGlueModeCount + 1 entries, so kGlueModeCount itself is the last valid index.
constexpr auto kGlueSpans8 = GlueSpans8(std::make_index_sequence<kGlueModeCount + 1>{});
constexpr auto kGlueSpans16 = GlueSpans16(std::make_index_sequence<kGlueModeCount + 1>{});

}  // namespace

// These are the out-of-line per-pixel entries. Both accept any mode and leave e alone outside
// 2..kGlueModeCount.
void ApplyGlueMode8(int32_t mode, int32_t e[3], const int32_t source[3], const int32_t* tentTable) {
    GlueOne8(mode, e, source, tentTable);
}

void ApplyGlueMode16(int32_t mode, int32_t e[3], const int32_t source[3]) { GlueOne16(mode, e, source); }

// The range test comes first, so the tables are never indexed out of bounds. Channel modes go to
// the AVX2 build whenever the processor has it, before depth is looked at, while whole-pixel modes
// always use the baseline tables. On the baseline path, a depth other than kGlueDepth8 or
// kGlueDepth16 yields null.
GlueSpanFunction GlueSpanFor(int32_t depth, int32_t mode) {
    if (mode < 2 || mode > kGlueModeCount) return nullptr;
    if (!IsWholePixelMode(mode) && platform::ProcessorHasAvx2()) return ChannelGlueSpanAvx2(depth, mode);
    if (depth == kGlueDepth8) return kGlueSpans8[size_t(mode)];
    if (depth == kGlueDepth16) return kGlueSpans16[size_t(mode)];
    return nullptr;
}

// kGlueModes starts at mode 1, hence the index mode - 1.
const char* GlueModeName(int32_t mode) {
    if (mode < 1 || mode > kGlueModeCount) return "";
    return kGlueModes[mode - 1].name;
}

// ---- Directional routines ----

void GlueNorth8(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb) {
    // Each effect channel moves toward its source channel, weighted by the next effect channel:
    // red by green, green by blue, blue by red. The old values are saved first because blue's
    // weight is the old red. For example, r = 100, g = 128 and sr = 200 give (128 × 100 + 128 ×
    // 200) >> 8 = 150.
    int32_t r = *er, g = *eg, b = *eb;
    *er = ((256 - g) * r + g * sr) >> 8;
    *eg = ((256 - b) * g + b * sg) >> 8;
    *eb = ((256 - r) * b + r * sb) >> 8;
}
// GlueNorth8 on the 16-bit scale: 32768 replaces 256 and the shift is 15.
void GlueNorth16(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb) {
    int32_t r = *er, g = *eg, b = *eb;
    *er = ((32768 - g) * r + g * sr) >> 15;
    *eg = ((32768 - b) * g + b * sg) >> 15;
    *eb = ((32768 - r) * b + r * sb) >> 15;
}
// Each channel's weight is the previous effect channel (red by blue, green by red, blue by green),
// read from saved copies.
void GlueSouth8(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb) {
    int32_t r = *er, g = *eg, b = *eb;
    *er = ((256 - b) * r + b * sr) >> 8;
    *eg = ((256 - r) * g + r * sg) >> 8;
    *eb = ((256 - g) * b + g * sb) >> 8;
}
// The 16-bit form of GlueSouth8.
void GlueSouth16(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb) {
    int32_t r = *er, g = *eg, b = *eb;
    *er = ((32768 - b) * r + b * sr) >> 15;
    *eg = ((32768 - r) * g + r * sg) >> 15;
    *eb = ((32768 - g) * b + g * sb) >> 15;
}
// The weights come from the source (red by source green, green by source blue, blue by source
// red), so the effect is updated in place without copies.
void GlueEast8(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb) {
    *er = ((256 - sg) * *er + sg * sr) >> 8;
    *eg = ((256 - sb) * *eg + sb * sg) >> 8;
    *eb = ((256 - sr) * *eb + sr * sb) >> 8;
}
// The 16-bit form of GlueEast8.
void GlueEast16(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb) {
    *er = ((32768 - sg) * *er + sg * sr) >> 15;
    *eg = ((32768 - sb) * *eg + sb * sg) >> 15;
    *eb = ((32768 - sr) * *eb + sr * sb) >> 15;
}
// The source weights rotate the other way here: red by source blue, green by source red, blue by
// source green.
void GlueWest8(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb) {
    *er = ((256 - sb) * *er + sb * sr) >> 8;
    *eg = ((256 - sr) * *eg + sr * sg) >> 8;
    *eb = ((256 - sg) * *eb + sg * sb) >> 8;
}
// The 16-bit form of GlueWest8.
void GlueWest16(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb) {
    *er = ((32768 - sb) * *er + sb * sr) >> 15;
    *eg = ((32768 - sr) * *eg + sr * sg) >> 15;
    *eb = ((32768 - sg) * *eb + sg * sb) >> 15;
}

// ---- Lookup-space routines ----

void GlueParietal(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, uint8_t eightBit) {
    // In lookup space the first component is multiplied. The other two are overlaid with the
    // effect as the value and the source choosing the branch.
    ThroughLookupSpace(er, eg, eb, sr, sg, sb, eightBit, [eightBit](const int32_t* e, const int32_t* s, int32_t* c) {
        if (eightBit) {
            c[0] = (s[0] * e[0]) >> 8;
            c[1] = Overlay<Scale8>(e[1], s[1]);
            c[2] = Overlay<Scale8>(e[2], s[2]);
        } else {
            c[0] = (s[0] * e[0]) >> 15;
            c[1] = Overlay<Scale16>(e[1], s[1]);
            c[2] = Overlay<Scale16>(e[2], s[2]);
        }
    });
}

// This works like Parietal, except the first component is screened: full − (full − s)(full − e) on
// the depth's scale.
void GlueTemporal(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, uint8_t eightBit) {
    ThroughLookupSpace(er, eg, eb, sr, sg, sb, eightBit, [eightBit](const int32_t* e, const int32_t* s, int32_t* c) {
        if (eightBit) {
            c[0] = 255 - (((255 - s[0]) * (255 - e[0])) >> 8);
            c[1] = Overlay<Scale8>(e[1], s[1]);
            c[2] = Overlay<Scale8>(e[2], s[2]);
        } else {
            c[0] = 32768 - (((32768 - s[0]) * (32768 - e[0])) >> 15);
            c[1] = Overlay<Scale16>(e[1], s[1]);
            c[2] = Overlay<Scale16>(e[2], s[2]);
        }
    });
}

// Each component is pinned with the source as the value and the effect as the key. An effect below
// half caps the source at twice the effect, and an effect above half lifts it to at least 2e −
// full.
void GlueOccipital(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, uint8_t eightBit) {
    ThroughLookupSpace(er, eg, eb, sr, sg, sb, eightBit, [eightBit](const int32_t* e, const int32_t* s, int32_t* c) {
        for (int k = 0; k < 3; ++k) c[k] = eightBit ? Pin<Scale8>(s[k], e[k]) : Pin<Scale16>(s[k], e[k]);
    });
}

// The same pin with the roles swapped: the effect is the value and the source the key.
void GlueLimbic(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, uint8_t eightBit) {
    ThroughLookupSpace(er, eg, eb, sr, sg, sb, eightBit, [eightBit](const int32_t* e, const int32_t* s, int32_t* c) {
        for (int k = 0; k < 3; ++k) c[k] = eightBit ? Pin<Scale8>(e[k], s[k]) : Pin<Scale16>(e[k], s[k]);
    });
}

// ---- Perceptual-HSL routines ----

namespace {

// The source's lightness with the hue of one colour and the saturation of the other.
void MixHueAndSaturation(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                         float inverseMaximum, bool hueOfEffect) {
    // Lightness always comes from the source (hs[2]). hueOfEffect only picks which colour gives
    // the hue and which gives the saturation.
    float e[3], s[3], he[3], hs[3], out[3];
    ToUnit(*er, *eg, *eb, inverseMaximum, e);
    ToUnit(sr, sg, sb, inverseMaximum, s);
    RgbToHslPerceptualArray(e, he);
    RgbToHslPerceptualArray(s, hs);
    const float* hue = hueOfEffect ? he : hs;
    const float* saturation = hueOfEffect ? hs : he;
    HslPerceptualToRgb(hue[0], saturation[1], hs[2], &out[0], &out[1], &out[2]);
    FromUnit(out, maximum, er, eg, eb);
}

}  // namespace

// Takes the hue from the effect, and the saturation and lightness from the source.
void GlueHue(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
             float inverseMaximum) {
    MixHueAndSaturation(er, eg, eb, sr, sg, sb, maximum, inverseMaximum, true);
}

// Takes the hue and lightness from the source, and the saturation from the effect.
void GlueSaturation(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                    float inverseMaximum) {
    MixHueAndSaturation(er, eg, eb, sr, sg, sb, maximum, inverseMaximum, false);
}

// Keeps the effect's hue and saturation, and takes as lightness the source's integer luma rather
// than its HSL lightness.
void GlueColor(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
               float inverseMaximum) {
    float e[3], he[3], out[3];
    ToUnit(*er, *eg, *eb, inverseMaximum, e);
    RgbToHslPerceptualArray(e, he);
    HslPerceptualToRgb(he[0], he[1], UnitLuma(sr, sg, sb, inverseMaximum), &out[0], &out[1], &out[2]);
    FromUnit(out, maximum, er, eg, eb);
}

// Keeps the source's hue and saturation, with the effect's integer luma as lightness.
void GlueLuminance(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                   float inverseMaximum) {
    float s[3], hs[3], out[3];
    ToUnit(sr, sg, sb, inverseMaximum, s);
    RgbToHslPerceptualArray(s, hs);
    HslPerceptualToRgb(hs[0], hs[1], UnitLuma(*er, *eg, *eb, inverseMaximum), &out[0], &out[1], &out[2]);
    FromUnit(out, maximum, er, eg, eb);
}

// Worked values: L = 0.25 gives t = 0.5, u = 0.5 and weight 1 − 0.0625 = 0.9375. L = 0.75 folds to
// the same t and weight, L = 0.5 gives 1, and L = 0 gives 0.
float MidtoneWeight(float lightness) {
    float t = 2.0f * lightness;
    if (t > 1.0f) t = 2.0f - t;
    float u = 1.0f - t;
    return 1.0f - u * u * u * u;
}

namespace {

// w is the effect's share and 1 − w the source's. w = 1 keeps the effect, w = 0 takes the source,
// and each mixed channel goes through TruncToChannel.
inline void MixBySourceWeight(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb,
                              int32_t maximum, float w) {
    float keep = 1.0f - w;
    *er = TruncToChannel(double(float(sr) * keep + float(*er) * w), maximum);
    *eg = TruncToChannel(double(float(sg) * keep + float(*eg) * w), maximum);
    *eb = TruncToChannel(double(float(sb) * keep + float(*eb) * w), maximum);
}

}  // namespace

// A saturated mid-tone effect keeps its weight. For example, saturation 1 at lightness 0.5 gives w
// = 1 and leaves it unchanged, while any grey effect (saturation 0) is replaced by the source.
void GlueWax(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
             float inverseMaximum) {
    float e[3], h, s, l;
    ToUnit(*er, *eg, *eb, inverseMaximum, e);
    RgbToHsl(e[0], e[1], e[2], &h, &s, &l);
    MixBySourceWeight(er, eg, eb, sr, sg, sb, maximum, s * MidtoneWeight(l));
}

// The reverse of Wax on saturation: a grey mid-tone effect stays, and a fully saturated one gives
// way entirely to the source.
void GlueWane(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
              float inverseMaximum) {
    float e[3], h, s, l;
    ToUnit(*er, *eg, *eb, inverseMaximum, e);
    RgbToHsl(e[0], e[1], e[2], &h, &s, &l);
    MixBySourceWeight(er, eg, eb, sr, sg, sb, maximum, (1.0f - s) * MidtoneWeight(l));
}

// Each colour's hue and saturation become a point, with the angle from the hue and the radius from
// the saturation. The effect's point moves toward the source's by the product of both midtone
// weights, and the result's lightness is the smaller of the two.
void GlueFrontal(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                 float inverseMaximum) {
    float e[3], s[3];
    float he, se, le, hs, ss, ls;
    ToUnit(*er, *eg, *eb, inverseMaximum, e);
    ToUnit(sr, sg, sb, inverseMaximum, s);
    RgbToHsl(e[0], e[1], e[2], &he, &se, &le);
    RgbToHsl(s[0], s[1], s[2], &hs, &ss, &ls);
    float xe, ye, xs, ys;
    // The effect's hue turns by the float nearest two pi, the source's by two pi to nine decimals.
    PolarToCartesian(&xe, &ye, he * (2 * std::numbers::pi_v<float>), se);
    PolarToCartesian(&xs, &ys, float(double(hs) * kTwoPi), ss);
    // Both lightnesses at 0.5 give w = 1, which lands on the source's point. Either colour at
    // black or white gives w = 0, which keeps the effect's point.
    float w = MidtoneWeight(le) * MidtoneWeight(ls);
    float x = xe + (xs - xe) * w;
    float y = ye + (ys - ye) * w;
    float angle, radius;
    CartesianToCompass(x, y, &angle, &radius);
    float out[3];
    HslToRgb(float(double(angle) / kTwoPi), radius, le < ls ? le : ls, &out[0], &out[1], &out[2]);
    FromUnit(out, maximum, er, eg, eb);
}

// Equal inputs give 0.5, and both zero gives 1. For example, a = 0.2 and b = 0.8 give 0.125, while
// a = 0.8 and b = 0.2 give 0.875; the final cap keeps the result at most 1.
float GlueDextrousChannel(float a, float b) {
    float v;
    if (b > a) {
        v = b > 0.0f ? a * 0.5f / b : 1.0f;
    } else {
        v = a > 0.0f ? 1.0f - b * 0.5f / a : 1.0f;
    }
    return v > 1.0f ? 1.0f : v;
}

// The effect's hue and saturation are kept. Its new lightness is GlueDextrousChannel of the
// source's unit luma against the effect's perceptual lightness, rebuilt through the perceptual
// conversion.
void GlueSinister(int32_t* er, int32_t* eg, int32_t* eb, int32_t sr, int32_t sg, int32_t sb, int32_t maximum,
                  float inverseMaximum) {
    float e[3], h, s, l;
    ToUnit(*er, *eg, *eb, inverseMaximum, e);
    RgbToHsl(e[0], e[1], e[2], &h, &s, &l);
    float pe = PerceptualOf(h, s, l);
    float v = GlueDextrousChannel(UnitLuma(sr, sg, sb, inverseMaximum), pe);
    float out[3];
    HslPerceptualToRgb(h, s, v, &out[0], &out[1], &out[2]);
    FromUnit(out, maximum, er, eg, eb);
}

void GlueAnteriorPosterior(int32_t* er, int32_t* eg, int32_t* eb, const int32_t* sr, const int32_t* sg,
                           const int32_t* sb, int32_t maximum, float inverseMaximum, uint8_t anterior) {
    float e[3], s[3];
    float he, se, le, hs, ss, ls;
    ToUnit(*er, *eg, *eb, inverseMaximum, e);
    ToUnit(*sr, *sg, *sb, inverseMaximum, s);
    RgbToHsl(e[0], e[1], e[2], &he, &se, &le);
    RgbToHsl(s[0], s[1], s[2], &hs, &ss, &ls);
    float pe = PerceptualOf(he, se, le);
    float ps = PerceptualOf(hs, ss, ls);
    // p is the product of both perceptual lightnesses, and v = (2 − p)p = 1 − (1 − p)². For
    // example, both at 0.5 give p = 0.25 and v = 0.4375.
    float p = pe * ps;
    float v = (2.0f - p) * p;
    // Near the ends, the chosen colour's lightness k takes over linearly. At k = 0.9 with v = 0.5,
    // v becomes 0.5 × 0.4 + 0.5 = 0.7, and at k = 1 or k = 0 v equals k exactly. Between 0.2 and
    // 0.8, v is left as it is.
    float k = anterior ? pe : ps;
    if (k > 0.8f) {
        v = (k - 0.8f) * 5.0f * (k - v) + v;
    } else if (k < 0.2f) {
        v = (0.2f - k) * 5.0f * (k - v) + v;
    }
    float out[3];
    // Anterior (mode 60) rebuilds with the effect's hue and saturation, and posterior (mode 61)
    // with the source's.
    if (anterior) {
        HslPerceptualToRgb(he, se, v, &out[0], &out[1], &out[2]);
    } else {
        HslPerceptualToRgb(hs, ss, v, &out[0], &out[1], &out[2]);
    }
    FromUnit(out, maximum, er, eg, eb);
}

}  // namespace qf
