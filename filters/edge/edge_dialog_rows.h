// The edge filter's dialog, one row per control in the template's order: its item, its place in client pixels
// (as the dialog gives it) and its entry of the control table. The framework and the resource generator read
// it, the generator also to draw the dialog's background around these places.
// Self-contained (framework headers that are themselves self-contained) so the native generator can include it.
#pragma once

#include "dialog/dialog_rows.h"
#include "filters/edge/edge_parameters.h"

namespace qf {

namespace edge_dialog {
using namespace item_style;
constexpr int32_t kTrack = 102;  // every slider's track
constexpr int32_t kNoLabel = -1;  // the sliders' label number

inline constexpr DialogRow kEdgeDialogRows[] = {
    // The parameters, each after its label.
    Label(30, 3, {11, 17, 109, 32}, kWordEdgeStyle),
    List(33, kWordEdgeStyle, {118, 13, 253, 29}),
    Label(16, 4, {11, 45, 109, 60}, kWordSmoothing),
    Slider(17, kWordSmoothing, 28, kTrack, kNoLabel, {117, 45, 252, 57}),
    Field(28, {257, 43, 287, 59}),
    Label(18, 5, {11, 71, 109, 86}, kWordTweaker),
    Slider(19, kWordTweaker, 27, kTrack, kNoLabel, {117, 71, 252, 83}),
    Field(27, {257, 69, 287, 85}),
    Label(20, 6, {10, 100, 108, 115}, kWordExtent),
    List(34, kWordExtent, {117, 96, 252, 112}),
    Label(21, 7, {10, 133, 108, 148}, kWordSource),
    List(35, kWordSource, {117, 130, 252, 146}),
    Label(7, 8, {12, 164, 110, 175}, kWordColorize),
    CheckBox(6, kWordColorize, {116, 164, 130, 179}),
    Label(40, 13, {165, 164, 230, 176}, kWordFlip),
    CheckBox(41, kWordFlip, {237, 163, 251, 177}),
    Label(22, 10, {11, 197, 109, 212}, kWordChromeStyle),
    List(36, kWordChromeStyle, {117, 193, 252, 209}),
    Label(38, 11, {12, 241, 110, 256}, kWordAngle),
    AngleDial(29, kWordAngle, {116, 221, 170, 275}),
    Label(23, 12, {10, 294, 108, 307}, kWordRemoveNoise),
    CheckBox(31, kWordRemoveNoise, {117, 291, 131, 305}),
    Label(32, 9, {79, 325, 109, 341}, kWordEdgeGlue),
    List(37, kWordEdgeGlue, {117, 321, 252, 337}),
    IconButton(42, 231, {262, 322, 279, 338}, "N"),  // next glue mode
    // Settings: load, random, save, undo, factory settings, PSD export; the emblem opens the about box.
    IconButton(15, 240, {114, 397, 176, 428}, "&Save"),
    IconButton(24, 237, {217, 397, 279, 428}, "&Randomize"),
    IconButton(9, 241, {114, 448, 176, 479}, "&Save", kNotifyIconButton),
    IconButton(25, 242, {218, 448, 280, 479}, "&Undo", kNotifyIconButton),
    ResetButton({114, 502, 176, 533}, "&Load"),
    PsdExportButton({218, 502, 280, 533}, "&Load"),
    Picture(8, 183, {16, 504, 48, 536}),
    // The memory-dot thumbnail and the 25 dots on an arc around it.
    BigDot({335, 398, 431, 494}),
    MemoryDot(121, 318, 387), MemoryDot(122, 322, 399), MemoryDot(123, 322, 411), MemoryDot(124, 318, 424),
    MemoryDot(125, 314, 437), MemoryDot(126, 310, 450), MemoryDot(127, 310, 463), MemoryDot(128, 314, 475),
    MemoryDot(129, 321, 486), MemoryDot(130, 329, 496), MemoryDot(131, 340, 504), MemoryDot(132, 352, 513),
    MemoryDot(133, 365, 519), MemoryDot(134, 380, 523), MemoryDot(135, 395, 523), MemoryDot(136, 409, 519),
    MemoryDot(137, 422, 513), MemoryDot(138, 434, 504), MemoryDot(139, 443, 492), MemoryDot(140, 449, 479),
    MemoryDot(141, 453, 464), MemoryDot(142, 453, 449), MemoryDot(143, 449, 435), MemoryDot(144, 443, 422),
    MemoryDot(145, 434, 410),
    // The preview well with its zoom out, percentage and zoom in; info, preset pages, the settings name.
    Placeholder(5, {326, 2, 848, 383}),
    IconButton(13, 169, {620, 393, 636, 409}, "-"),
    PlainButton(14, "%", {642, 392, 682, 410}),
    IconButton(12, 5, {685, 393, 701, 409}, "+"),
    IconButton(39, 235, {479, 396, 503, 420}, "&Load"),
    PresetPageButton({832, 393, 848, 409}, "&Load"),
    Label(26, -1, {477, 443, 849, 461}),
    CancelButton({479, 502, 541, 533}),
    OkButton({789, 502, 849, 533}, kDefaultButton),
};
}  // namespace edge_dialog

inline constexpr DialogDesign kEdgeDialog = {
    .parameters = kEdgeParameters,
    .client = {0, 0, 866, 548},
    .frame = {0, 0, 578, 356},
    .rows = edge_dialog::kEdgeDialogRows,
};
static_assert(RowsArePlaced(kEdgeDialog) && RowsMeetTheirWords(kEdgeDialog));

}  // namespace qf
