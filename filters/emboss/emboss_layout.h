// Where every item of the emboss filter's dialog sits, in client pixels (right and bottom exclusive). The hook
// reads it, and so does the resource generator, which draws the dialog's background around these places.
// Self-contained (the standard library and dialog/layout_rows.h) so the native generator can include it.
#pragma once

#include <cstdint>

#include "dialog/layout_rows.h"

namespace qf {

inline constexpr LayoutRow kEmbossDialogClient = {0, 0, 0, 778, 493};

inline constexpr LayoutRow kEmbossLayout[] = {
    {2, 440, 451, 500, 476},   // Cancel
    {3, 705, 451, 765, 476},   // OK
    {5, 300, 2, 765, 335},     // preview well
    {6, 87, 284, 101, 298},    // unsparkle
    {7, 16, 285, 81, 298},     // its label
    {8, 21, 448, 53, 480},     // emblem
    {9, 86, 411, 146, 436},    // save settings
    {12, 619, 349, 633, 363},  // zoom in
    {13, 554, 349, 568, 363},  // zoom out
    {14, 574, 348, 614, 364},  // zoom percentage
    {15, 86, 370, 146, 395},   // load settings
    {16, 51, 22, 81, 38},      // label of height
    {17, 89, 22, 224, 34},     // height
    {18, 51, 149, 81, 165},    // label of relief
    {19, 87, 149, 222, 161},   // relief
    {20, 51, 185, 81, 201},    // label of creasing
    {21, 51, 219, 81, 235},    // label of source
    {24, 163, 370, 223, 395},  // random settings
    {25, 164, 411, 224, 436},  // undo
    {26, 439, 392, 752, 411},  // settings name
    {27, 231, 146, 261, 162},  // relief value
    {28, 231, 19, 261, 35},    // height value
    {29, 89, 52, 149, 112},    // angle dial
    {30, 51, 251, 81, 267},    // label of melt
    {32, 51, 320, 81, 336},    // label of glue
    {33, 87, 250, 222, 262},   // melt
    {34, 87, 186, 222, 198},   // creasing
    {35, 87, 215, 222, 231},   // source
    {36, 237, 319, 251, 333},  // next glue mode
    {37, 87, 316, 222, 332},   // glue
    {38, 51, 72, 81, 88},      // label of angle
    {39, 440, 346, 462, 368},  // info
    {40, 231, 183, 261, 199},  // creasing value
    {41, 230, 247, 260, 263},  // melt value
    {115, 86, 452, 146, 477},  // factory settings
    {117, 164, 452, 224, 477}, // PSD export
    {119, 299, 346, 395, 442}, // memory-dot thumbnail
    // The 25 memory dots on an arc below and around the thumbnail.
    {121, 281, 335, 293, 347}, {122, 285, 347, 297, 359}, {123, 285, 359, 297, 371}, {124, 281, 372, 293, 384},
    {125, 277, 385, 289, 397}, {126, 273, 398, 285, 410}, {127, 273, 411, 285, 423}, {128, 277, 423, 289, 435},
    {129, 284, 434, 296, 446}, {130, 292, 444, 304, 456}, {131, 303, 452, 315, 464}, {132, 315, 461, 327, 473},
    {133, 328, 467, 340, 479}, {134, 343, 471, 355, 483}, {135, 358, 471, 370, 483}, {136, 372, 467, 384, 479},
    {137, 385, 461, 397, 473}, {138, 397, 452, 409, 464}, {139, 406, 440, 418, 452}, {140, 412, 427, 424, 439},
    {141, 416, 412, 428, 424}, {142, 416, 397, 428, 409}, {143, 412, 383, 424, 395}, {144, 406, 370, 418, 382},
    {145, 397, 358, 409, 370},
    {150, 751, 349, 765, 363}, // preset pages
};

// The place of an id in the table, or null.
constexpr const LayoutRow* EmbossLayoutRow(int32_t id) { return FindLayoutRow(kEmbossLayout, id); }

}  // namespace qf
