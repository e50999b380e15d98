// Where every item of the colour-wave dialog sits, in client pixels (right and bottom exclusive), as the layout
// hook gives them: buttons already stand two pixels left of and above their design places, the zoom caption
// four pixels above. The resource generator draws the dialog's background around these places.
// Self-contained (the standard library and dialog/layout_rows.h) so the native generator can include it.
#pragma once

#include <cstdint>

#include "dialog/layout_rows.h"

namespace qf {

inline constexpr LayoutRow kColorWaveDialogClient = {0, 0, 0, 768, 614};

inline constexpr int16_t kColorWaveDotSide = 12;
inline constexpr LayoutRow ColorWaveDot(int16_t id, int16_t left, int16_t top) {
    return {id, left, top, int16_t(left + kColorWaveDotSide), int16_t(top + kColorWaveDotSide)};
}

inline constexpr LayoutRow kColorWaveLayout[] = {
    {5, 267, 0, 752, 315},  // preview well
    // Red: cycles, phase, shift and amplitude sliders, their fields, their row labels, the axis's ends.
    {15, 50, 14, 185, 26}, {17, 50, 39, 185, 51}, {16, 50, 85, 185, 97}, {22, 50, 110, 185, 122},
    {20, 194, 11, 224, 27}, {19, 194, 36, 224, 52}, {18, 194, 82, 224, 98}, {21, 194, 107, 224, 123},
    {58, -3, 14, 42, 30}, {59, -3, 39, 42, 55}, {60, -3, 84, 42, 100}, {61, -3, 110, 42, 126},
    {23, 50, 60, 98, 76}, {14, 136, 60, 185, 75},
    // Green.
    {27, 50, 155, 185, 167}, {29, 50, 180, 185, 192}, {28, 50, 226, 185, 238}, {34, 50, 251, 185, 263},
    {32, 194, 152, 224, 168}, {31, 194, 177, 224, 193}, {30, 194, 223, 224, 239}, {33, 194, 248, 224, 264},
    {62, -3, 155, 40, 171}, {63, -3, 180, 40, 196}, {64, -3, 225, 40, 241}, {65, -3, 251, 40, 267},
    {35, 50, 201, 98, 217}, {26, 136, 201, 185, 216},
    // Blue.
    {37, 49, 297, 184, 309}, {39, 49, 322, 184, 334}, {38, 49, 368, 184, 380}, {44, 49, 393, 184, 405},
    {42, 193, 294, 223, 310}, {41, 193, 319, 223, 335}, {40, 193, 365, 223, 381}, {43, 193, 390, 223, 406},
    {66, -3, 297, 40, 313}, {67, -3, 322, 40, 338}, {68, -3, 367, 40, 383}, {69, -3, 393, 40, 409},
    {45, 49, 344, 97, 360}, {36, 135, 344, 184, 360},
    // Density, hues, colours and glue: label, dice, slider or reset, field or next.
    {46, 407, 398, 455, 414}, {50, 461, 392, 523, 423}, {25, 545, 401, 680, 413}, {24, 688, 397, 718, 413},
    {51, 407, 443, 455, 459}, {47, 461, 436, 523, 467}, {48, 542, 436, 604, 467},
    {52, 407, 487, 455, 503}, {49, 461, 480, 523, 511}, {7, 542, 480, 604, 511},
    {53, 407, 531, 455, 547}, {4, 461, 524, 523, 551}, {9, 544, 527, 679, 543}, {70, 685, 528, 702, 544},
    {2, 461, 571, 523, 598}, {3, 685, 571, 747, 598},  // Cancel, OK
    {8, 48, 474, 110, 505}, {6, 122, 474, 184, 505},   // load, save
    {115, 48, 521, 110, 552}, {57, 122, 521, 184, 552}, {117, 122, 567, 184, 598},  // reset, undo, PSD
    {54, 10, 571, 42, 603},                                                         // logo
    // Info, zoom out, zoom caption, zoom in, preset pages; the settings name; the memory-dot thumbnail.
    {55, 405, 326, 429, 350}, {11, 537, 327, 553, 343}, {12, 559, 326, 599, 344}, {10, 603, 327, 619, 343},
    {150, 736, 326, 752, 342}, {13, 407, 358, 752, 376}, {119, 267, 328, 363, 424},
    // The 25 memory dots on an arc around the thumbnail.
    ColorWaveDot(121, 249, 317), ColorWaveDot(122, 253, 329), ColorWaveDot(123, 253, 341), ColorWaveDot(124, 249, 354), ColorWaveDot(125, 245, 367),
    ColorWaveDot(126, 241, 380), ColorWaveDot(127, 241, 393), ColorWaveDot(128, 245, 405), ColorWaveDot(129, 252, 416), ColorWaveDot(130, 260, 426),
    ColorWaveDot(131, 271, 434), ColorWaveDot(132, 283, 443), ColorWaveDot(133, 296, 449), ColorWaveDot(134, 311, 453), ColorWaveDot(135, 326, 453),
    ColorWaveDot(136, 340, 449), ColorWaveDot(137, 353, 443), ColorWaveDot(138, 365, 434), ColorWaveDot(139, 374, 422), ColorWaveDot(140, 380, 409),
    ColorWaveDot(141, 384, 394), ColorWaveDot(142, 384, 379), ColorWaveDot(143, 380, 365), ColorWaveDot(144, 374, 352), ColorWaveDot(145, 365, 340),
};

// The place of an id, or null.
constexpr const LayoutRow* ColorWaveLayoutRow(int32_t id) { return FindLayoutRow(kColorWaveLayout, id); }

}  // namespace qf
