// The emboss filter's dialog, one row per control in the template's order: its item, its place in client
// pixels (as the dialog gives it) and its entry of the control table. The framework and the resource generator
// read it, the generator also to draw the dialog's background around these places.
// Self-contained (framework headers that are themselves self-contained) so the native generator can include it.
#pragma once

#include "blend/glue_modes.h"
#include "dialog/dialog_rows.h"
#include "filters/emboss/emboss_parameters.h"

namespace qf {

namespace emboss_dialog {
using namespace item_style;
constexpr int32_t kTrack = 102;  // every slider's track
constexpr int32_t kNoLabel = -1;  // the sliders' label number

inline constexpr DialogRow kEmbossDialogRows[] = {
    // The sliders' fields, the source and glue lists, unsparkle and the melt's label come first in tab order.
    Field(27, {231, 146, 261, 162}),
    Field(28, {231, 19, 261, 35}),
    Field(40, {231, 183, 261, 199}),
    Field(41, {230, 247, 260, 263}),
    List(35, kWordEmbossSource, {87, 215, 222, 231}),
    CheckBox(6, kWordEmbossUnsparkle, {87, 284, 101, 298}),
    List(37, kGlueWord, {87, 316, 222, 332}),
    Label(30, 13, {51, 251, 81, 267}, kWordEmbossMelt),
    OkButton({703, 449, 765, 476}, kDefaultButton),
    CancelButton({438, 449, 500, 476}),
    Placeholder(5, {300, 2, 765, 335}),  // the preview well
    IconButton(15, 240, {84, 368, 146, 395}, "&Load"),
    IconButton(13, 169, {552, 347, 568, 363}, "-", kTabIconButton),
    IconButton(12, 5, {617, 347, 633, 363}, "+", kTabIconButton),
    PlainButton(14, "%", {574, 346, 614, 364}),
    IconButton(24, 237, {161, 368, 223, 395}, "&Randomize"),
    IconButton(9, 241, {84, 409, 146, 436}, "&Save"),
    Label(26, -1, {439, 392, 752, 411}),  // the settings name
    Slider(17, kWordEmbossHeight, 28, kTrack, kNoLabel, {89, 22, 224, 34}),
    Label(16, 4, {51, 22, 81, 38}, kWordEmbossHeight),
    Slider(33, kWordEmbossMelt, 41, kTrack, kNoLabel, {87, 250, 222, 262}),
    IconButton(25, 242, {162, 409, 224, 436}, "&Undo", kNotifyIconButton),
    Slider(19, kWordEmbossRelief, 27, kTrack, kNoLabel, {87, 149, 222, 161}),
    Label(18, 5, {51, 149, 81, 165}, kWordEmbossRelief),
    Label(20, 6, {51, 185, 81, 201}, kWordEmbossCreasing),
    Slider(34, kWordEmbossCreasing, 40, kTrack, kNoLabel, {87, 186, 222, 198}),
    Label(21, 7, {51, 219, 81, 235}, kWordEmbossSource),
    Label(7, 8, {16, 285, 81, 298}, kWordEmbossUnsparkle),
    Label(38, 11, {51, 72, 81, 88}, kWordEmbossAngle),
    AngleDial(29, kWordEmbossAngle, {89, 52, 149, 112}),
    Label(32, 9, {51, 320, 81, 336}, kGlueWord),
    IconButton(36, 231, {235, 317, 251, 333}, "N"),  // next glue mode
    // The memory-dot thumbnail and the 25 dots on an arc below and around it.
    BigDot({299, 346, 395, 442}),
    MemoryDot(121, 281, 335), MemoryDot(122, 285, 347), MemoryDot(123, 285, 359), MemoryDot(124, 281, 372),
    MemoryDot(125, 277, 385), MemoryDot(126, 273, 398), MemoryDot(127, 273, 411), MemoryDot(128, 277, 423),
    MemoryDot(129, 284, 434), MemoryDot(130, 292, 444), MemoryDot(131, 303, 452), MemoryDot(132, 315, 461),
    MemoryDot(133, 328, 467), MemoryDot(134, 343, 471), MemoryDot(135, 358, 471), MemoryDot(136, 372, 467),
    MemoryDot(137, 385, 461), MemoryDot(138, 397, 452), MemoryDot(139, 406, 440), MemoryDot(140, 412, 427),
    MemoryDot(141, 416, 412), MemoryDot(142, 416, 397), MemoryDot(143, 412, 383), MemoryDot(144, 406, 370),
    MemoryDot(145, 397, 358),
    IconButton(39, 235, {438, 344, 462, 368}, "", kTabIconButton),  // info
    ResetButton({84, 450, 146, 477}, ""),
    PsdExportButton({162, 450, 224, 477}, ""),
    PresetPageButton({749, 347, 765, 363}, ""),
    Picture(8, 183, {21, 448, 53, 480}),  // the emblem opens the about box
};
}  // namespace emboss_dialog

inline constexpr DialogDesign kEmbossDialog = {
    .parameters = kEmbossParameters,
    .client = {0, 0, 778, 493},
    .frame = {0, 0, 494, 269},
    .rows = emboss_dialog::kEmbossDialogRows,
};
static_assert(RowsArePlaced(kEmbossDialog) && RowsMeetTheirWords(kEmbossDialog));

}  // namespace qf
