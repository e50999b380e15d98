// The pattern filter's dialog, one row per control in the template's order: its item, its place in client
// pixels (as the dialog gives it) and its entry of the control table. The framework and the resource generator
// read it, the generator also to draw the dialog's background around these places.
// Self-contained (framework headers that are themselves self-contained) so the native generator can include it.
#pragma once

#include "blend/glue_modes.h"
#include "dialog/dialog_rows.h"
#include "filters/pattern/pattern_parameters.h"

namespace qf {

namespace pattern_dialog {
using namespace item_style;

// The words of mixer n (1..3): its weight, sharpness, the amounts c and d, its invert box.
constexpr int16_t Mixer(int32_t n) { return int16_t(kWordPatternFirstMixer + n - 1); }
constexpr int16_t Sharpness(int32_t n) { return int16_t(kWordPatternFirstSharpness + n - 1); }
constexpr int16_t AmountC(int32_t n) { return int16_t(kWordPatternFirstAmountC + n - 1); }
constexpr int16_t AmountD(int32_t n) { return int16_t(kWordPatternFirstAmountD + n - 1); }
constexpr int16_t Invert(int32_t n) { return int16_t(kWordPatternFirstInvert + n - 1); }

// The sliders of mixers 1 and 3 run on the first track and carry no label number; those of mixer 2 and the
// right-hand column on the other, with label number 1.
constexpr DialogRow FirstTrackSlider(int16_t id, int16_t word, uint16_t field, Place p) {
    return Slider(id, word, field, 101, -1, p);
}
constexpr DialogRow SecondTrackSlider(int16_t id, int16_t word, uint16_t field, Place p) {
    return Slider(id, word, field, 102, 1, p);
}
// The labels of the check boxes stand to their right.
constexpr DialogRow BoxLabel(int16_t id, int32_t number, Place p, int16_t word) {
    return Label(id, number, p, word, kAlignLeft);
}

inline constexpr DialogRow kPatternDialogRows[] = {
    // The sliders' fields and the two lists come first in tab order.
    Field(43, {220, 352, 250, 368}),
    List(77, kWordPatternSymmetry, {76, 529, 146, 545}),
    Field(62, {712, 591, 736, 603}),
    Field(24, {712, 617, 736, 629}),
    Field(73, {712, 643, 736, 655}),
    List(9, kGlueWord, {76, 561, 211, 577}),
    Field(20, {221, 25, 251, 41}),
    Field(19, {221, 51, 251, 67}),
    Field(18, {221, 77, 251, 93}),
    Field(21, {221, 101, 251, 117}),
    Field(31, {221, 176, 251, 192}),
    Field(32, {221, 150, 251, 166}),
    Field(30, {221, 204, 251, 220}),
    Field(33, {221, 228, 251, 244}),
    Field(42, {220, 274, 250, 290}),
    Field(41, {220, 300, 250, 316}),
    Field(40, {220, 328, 250, 344}),
    OkButton({757, 692, 819, 723}, kDefaultButton),
    CancelButton({463, 692, 525, 723}),
    Placeholder(5, {324, 0, 813, 491}),  // the preview well
    IconButton(8, 240, {74, 648, 136, 679}, "&Load"),
    IconButton(6, 243, {148, 648, 210, 679}, "&Save"),
    IconButton(11, 169, {593, 500, 609, 516}, "-", kTabIconButton),
    IconButton(10, 5, {658, 500, 674, 516}, "+", kTabIconButton),
    Label(13, -1, {466, 538, 814, 557}),  // the settings name
    PlainButton(12, "%", {617, 499, 652, 517}),
    IconButton(69, 237, {74, 600, 136, 631}, "&Dice"),  // a random pattern
    FirstTrackSlider(15, Mixer(1), 20, {77, 28, 212, 40}),
    Label(23, 3, {20, 29, 68, 45}, Mixer(1)),
    IconButton(70, 242, {148, 600, 210, 631}, "&Undo"),
    Label(76, 21, {19, 533, 67, 549}, kWordPatternSymmetry),
    IconButton(49, 237, {74, 472, 136, 503}, "Dice2"),  // colour dice
    IconButton(47, 237, {74, 414, 136, 445}, "Dice1"),  // phase dice
    IconButton(50, 237, {757, 581, 819, 612}, "Dice3"),  // density dice
    Picture(54, 183, {14, 694, 46, 726}),  // the emblem opens the about box
    Placeholder(1, {256, 14, 274, 33}),
    // Mixer 1: sharpness, the amounts, the invert box's label.
    FirstTrackSlider(17, Sharpness(1), 19, {77, 53, 212, 65}),
    Label(14, 4, {19, 53, 68, 68}, Sharpness(1)),
    BoxLabel(57, 5, {95, 128, 160, 144}, Invert(1)),
    FirstTrackSlider(16, AmountC(1), 18, {77, 79, 212, 91}),
    FirstTrackSlider(22, AmountD(1), 21, {77, 104, 212, 116}),
    // Mixer 2.
    SecondTrackSlider(27, Mixer(2), 32, {77, 153, 212, 165}),
    Label(35, 6, {20, 154, 68, 169}, Mixer(2)),
    SecondTrackSlider(29, Sharpness(2), 31, {77, 178, 212, 190}),
    Label(26, 7, {19, 178, 68, 192}, Sharpness(2)),
    BoxLabel(66, 8, {96, 253, 161, 269}, Invert(2)),
    SecondTrackSlider(28, AmountC(2), 30, {77, 206, 212, 218}),
    SecondTrackSlider(34, AmountD(2), 33, {77, 231, 212, 243}),
    // Mixer 3.
    FirstTrackSlider(37, Mixer(3), 42, {77, 277, 212, 289}),
    Label(45, 9, {20, 278, 68, 294}, Mixer(3)),
    FirstTrackSlider(39, Sharpness(3), 41, {77, 302, 212, 314}),
    Label(36, 10, {19, 302, 68, 317}, Sharpness(3)),
    BoxLabel(68, 11, {95, 379, 160, 395}, Invert(3)),
    FirstTrackSlider(38, AmountC(3), 40, {77, 330, 212, 342}),
    FirstTrackSlider(44, AmountD(3), 43, {77, 355, 212, 367}),
    // The right-hand column: density, the sharpness of the mixed result, zoom.
    SecondTrackSlider(63, kWordPatternDensity, 62, {569, 592, 704, 604}),
    Label(64, 12, {512, 592, 560, 608}, kWordPatternDensity),
    SecondTrackSlider(25, kWordPatternSharpness, 24, {569, 618, 704, 630}),
    Label(46, 13, {512, 618, 560, 634}, kWordPatternSharpness),
    SecondTrackSlider(72, kWordPatternZoom, 73, {569, 644, 704, 656}),
    Label(71, 19, {512, 644, 560, 660}, kWordPatternZoom),
    Label(53, 18, {18, 566, 66, 582}, kGlueWord),
    BoxLabel(59, 14, {242, 441, 296, 454}, kWordPatternMirror),
    BoxLabel(75, 20, {242, 465, 296, 478}, kWordPatternAspect),
    BoxLabel(61, 15, {242, 489, 296, 502}, kWordPatternWeave),
    Label(51, 16, {15, 423, 63, 439}),  // "Hues": the phase buttons
    Label(52, 17, {15, 481, 63, 497}),  // "Color": the colour buttons
    IconButton(48, 225, {148, 414, 210, 445}, "Reset1"),  // phase reset
    IconButton(7, 225, {148, 472, 210, 503}, "Reset2"),   // colour reset
    BoxLabel(78, 22, {242, 417, 296, 430}, kWordPatternSmooth),
    IconButton(80, 231, {221, 562, 238, 578}, "N"),  // next glue mode
    // The memory-dot thumbnail and the 25 dots on an arc around it.
    BigDot({325, 506, 421, 602}),
    MemoryDot(121, 307, 495), MemoryDot(122, 311, 507), MemoryDot(123, 311, 519), MemoryDot(124, 307, 532),
    MemoryDot(125, 303, 545), MemoryDot(126, 299, 558), MemoryDot(127, 299, 571), MemoryDot(128, 303, 583),
    MemoryDot(129, 310, 594), MemoryDot(130, 318, 604), MemoryDot(131, 329, 612), MemoryDot(132, 341, 621),
    MemoryDot(133, 354, 627), MemoryDot(134, 369, 631), MemoryDot(135, 384, 631), MemoryDot(136, 398, 627),
    MemoryDot(137, 411, 621), MemoryDot(138, 423, 612), MemoryDot(139, 432, 600), MemoryDot(140, 438, 587),
    MemoryDot(141, 442, 572), MemoryDot(142, 442, 557), MemoryDot(143, 438, 543), MemoryDot(144, 432, 530),
    MemoryDot(145, 423, 518),
    IconButton(55, 235, {464, 499, 488, 523}, "info", kTabIconButton),
    // The check boxes: the three inverts, smooth, mirror, aspect, weave.
    CheckBox(56, Invert(1), {77, 128, 91, 142}),
    CheckBox(65, Invert(2), {78, 253, 92, 267}),
    CheckBox(67, Invert(3), {77, 379, 91, 393}),
    CheckBox(79, kWordPatternSmooth, {223, 416, 237, 430}),
    CheckBox(58, kWordPatternMirror, {223, 440, 237, 454}),
    CheckBox(74, kWordPatternAspect, {223, 464, 237, 478}),
    CheckBox(60, kWordPatternWeave, {223, 488, 237, 502}),
    PresetPageButton({798, 499, 814, 515}, "info", kTabIconButton),
    ResetButton({74, 693, 136, 724}, "Factory"),
    PsdExportButton({148, 693, 210, 724}, "PSD"),
};
}  // namespace pattern_dialog

inline constexpr DialogDesign kPatternDialog = {
    .parameters = kPatternParameters,
    .client = {0, 0, 834, 740},
    .frame = {34, 40, 599, 329},
    .rows = pattern_dialog::kPatternDialogRows,
};
static_assert(RowsArePlaced(kPatternDialog) && RowsMeetTheirWords(kPatternDialog));

}  // namespace qf
