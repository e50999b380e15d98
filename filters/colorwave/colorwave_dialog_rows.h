// The colour-wave filter's dialog, one row per control in the template's order: its item, its place in client
// pixels (as the dialog gives it) and its entry of the control table. The framework and the resource generator
// read it, the generator also to draw the dialog's background around these places.
// Self-contained (framework headers that are themselves self-contained) so the native generator can include it.
#pragma once

#include "blend/glue_modes.h"
#include "dialog/dialog_rows.h"
#include "filters/colorwave/colorwave_parameters.h"

namespace qf {

namespace colorwave_dialog {
using namespace item_style;

// Each channel's sliders (c: 0 red, 1 green, 2 blue) run over a track of its colour, the density's over a
// track of its own; no slider carries a label number.
constexpr DialogRow ChannelSlider(int16_t id, int16_t word, uint16_t field, int32_t c, Place p) {
    return Slider(id, word, field, 141 + c, 0, p);
}
constexpr DialogRow DensitySlider(int16_t id, uint16_t field, Place p) {
    return Slider(id, kWordWaveDensity, field, 144, 0, p);
}
// The rows "A" to "D" of a channel: cycles, phase, shift, amplitude.
constexpr DialogRow RowLabel(int16_t id, int32_t letter, int16_t word, Place p) {
    return Label(id, 13 + letter, p, word);
}
// The colour axis a channel runs along: its left end aligned left, its right end right.
constexpr DialogRow AxisStart(int16_t id, int32_t number, Place p) { return Label(id, number, p, kNoWord, kAlignLeft); }
constexpr DialogRow AxisEnd(int16_t id, int32_t number, Place p) { return Label(id, number, p); }

inline constexpr DialogRow kColorWaveDialogRows[] = {
    // Red: each row's letter, slider and field; then the axis from cyan to red.
    RowLabel(58, 0, WaveCyclesWord(0), {-3, 14, 42, 30}),
    ChannelSlider(15, WaveCyclesWord(0), 20, 0, {50, 14, 185, 26}),
    Field(20, {194, 11, 224, 27}),
    RowLabel(59, 1, WavePhaseWord(0), {-3, 39, 42, 55}),
    ChannelSlider(17, WavePhaseWord(0), 19, 0, {50, 39, 185, 51}),
    Field(19, {194, 36, 224, 52}),
    RowLabel(60, 2, WaveShiftWord(0), {-3, 84, 42, 100}),
    ChannelSlider(16, WaveShiftWord(0), 18, 0, {50, 85, 185, 97}),
    Field(18, {194, 82, 224, 98}),
    RowLabel(61, 3, WaveAmplitudeWord(0), {-3, 110, 42, 126}),
    ChannelSlider(22, WaveAmplitudeWord(0), 21, 0, {50, 110, 185, 122}),
    Field(21, {194, 107, 224, 123}),
    AxisStart(23, 2, {50, 60, 98, 76}),
    AxisEnd(14, 3, {136, 60, 185, 75}),
    // Green, from magenta.
    RowLabel(62, 0, WaveCyclesWord(1), {-3, 155, 40, 171}),
    ChannelSlider(27, WaveCyclesWord(1), 32, 1, {50, 155, 185, 167}),
    Field(32, {194, 152, 224, 168}),
    RowLabel(63, 1, WavePhaseWord(1), {-3, 180, 40, 196}),
    ChannelSlider(29, WavePhaseWord(1), 31, 1, {50, 180, 185, 192}),
    Field(31, {194, 177, 224, 193}),
    RowLabel(64, 2, WaveShiftWord(1), {-3, 225, 40, 241}),
    ChannelSlider(28, WaveShiftWord(1), 30, 1, {50, 226, 185, 238}),
    Field(30, {194, 223, 224, 239}),
    RowLabel(65, 3, WaveAmplitudeWord(1), {-3, 251, 40, 267}),
    ChannelSlider(34, WaveAmplitudeWord(1), 33, 1, {50, 251, 185, 263}),
    Field(33, {194, 248, 224, 264}),
    AxisStart(35, 4, {50, 201, 98, 217}),
    AxisEnd(26, 5, {136, 201, 185, 216}),
    // Blue, from yellow.
    RowLabel(66, 0, WaveCyclesWord(2), {-3, 297, 40, 313}),
    ChannelSlider(37, WaveCyclesWord(2), 42, 2, {49, 297, 184, 309}),
    Field(42, {193, 294, 223, 310}),
    RowLabel(67, 1, WavePhaseWord(2), {-3, 322, 40, 338}),
    ChannelSlider(39, WavePhaseWord(2), 41, 2, {49, 322, 184, 334}),
    Field(41, {193, 319, 223, 335}),
    RowLabel(68, 2, WaveShiftWord(2), {-3, 367, 40, 383}),
    ChannelSlider(38, WaveShiftWord(2), 40, 2, {49, 368, 184, 380}),
    Field(40, {193, 365, 223, 381}),
    RowLabel(69, 3, WaveAmplitudeWord(2), {-3, 393, 40, 409}),
    ChannelSlider(44, WaveAmplitudeWord(2), 43, 2, {49, 393, 184, 405}),
    Field(43, {193, 390, 223, 406}),
    AxisStart(45, 6, {49, 344, 97, 360}),
    AxisEnd(36, 7, {135, 344, 184, 360}),
    // Density, hues, colours and glue: label, dice, slider or reset, field or next.
    Label(46, 8, {407, 398, 455, 414}, kWordWaveDensity),
    IconButton(50, 237, {461, 392, 523, 423}, "&Randomize"),
    DensitySlider(25, 24, {545, 401, 680, 413}),
    Field(24, {688, 397, 718, 413}),
    Label(51, 11, {407, 443, 455, 459}),
    IconButton(47, 237, {461, 436, 523, 467}, "&Randomize"),
    IconButton(48, 225, {542, 436, 604, 467}, "&Randomize"),
    Label(52, 12, {407, 487, 455, 503}),
    IconButton(49, 237, {461, 480, 523, 511}, "&Randomize"),
    IconButton(7, 225, {542, 480, 604, 511}, "&Randomize"),
    Label(53, 9, {407, 531, 455, 547}, kGlueWord),
    IconButton(4, 237, {461, 524, 523, 551}, "&Randomize"),
    List(9, kGlueWord, {544, 527, 679, 543}),
    IconButton(70, 231, {685, 528, 702, 544}, "N"),
    // Load, save, factory settings, undo, PSD export; the logo opens the about box.
    IconButton(8, 240, {48, 474, 110, 505}, "&Load"),
    IconButton(6, 243, {122, 474, 184, 505}, "&Save"),
    ResetButton({48, 521, 110, 552}, "Factory"),
    IconButton(57, 242, {122, 521, 184, 552}, "&Undo"),
    PsdExportButton({122, 567, 184, 598}, "PSD"),
    Picture(54, 241, {10, 571, 42, 603}),
    // The preview well; info, zoom out, zoom percentage, zoom in, preset pages; the settings name.
    Placeholder(5, {267, 0, 752, 315}),
    IconButton(55, 235, {405, 326, 429, 350}, "-", kTabIconButton),
    IconButton(11, 169, {537, 327, 553, 343}, "-", kTabIconButton),
    PlainButton(12, "%", {559, 326, 599, 344}),
    IconButton(10, 5, {603, 327, 619, 343}, "+", kTabIconButton),
    PresetPageButton({736, 326, 752, 342}, "^"),
    Label(13, -1, {407, 358, 752, 376}),
    // The memory-dot thumbnail and the 25 dots on an arc around it.
    BigDot({267, 328, 363, 424}),
    MemoryDot(121, 249, 317), MemoryDot(122, 253, 329), MemoryDot(123, 253, 341), MemoryDot(124, 249, 354),
    MemoryDot(125, 245, 367), MemoryDot(126, 241, 380), MemoryDot(127, 241, 393), MemoryDot(128, 245, 405),
    MemoryDot(129, 252, 416), MemoryDot(130, 260, 426), MemoryDot(131, 271, 434), MemoryDot(132, 283, 443),
    MemoryDot(133, 296, 449), MemoryDot(134, 311, 453), MemoryDot(135, 326, 453), MemoryDot(136, 340, 449),
    MemoryDot(137, 353, 443), MemoryDot(138, 365, 434), MemoryDot(139, 374, 422), MemoryDot(140, 380, 409),
    MemoryDot(141, 384, 394), MemoryDot(142, 384, 379), MemoryDot(143, 380, 365), MemoryDot(144, 374, 352),
    MemoryDot(145, 365, 340),
    CancelButton({461, 571, 523, 598}),
    // No default button: the Enter key confirms nothing here.
    OkButton({685, 571, 747, 598}, kPushButton),
};
}  // namespace colorwave_dialog

inline constexpr DialogDesign kColorWaveDialog = {
    .parameters = kColorWaveParameters,
    .client = {0, 0, 768, 614},
    .frame = {34, 40, 615, 307},
    .rows = colorwave_dialog::kColorWaveDialogRows,
};
// The row labels reach three pixels past the dialog's left edge.
static_assert(RowsArePlaced(kColorWaveDialog, -3) && RowsMeetTheirWords(kColorWaveDialog));

}  // namespace qf
