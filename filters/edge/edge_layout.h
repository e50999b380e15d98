// Where every item of the edge filter's dialog sits, in client pixels (right and bottom exclusive). The hook
// reads it, and so does the resource generator, which draws the dialog's background around these places.
// Self-contained (the standard library and dialog/layout_rows.h) so the native generator can include it.
#pragma once

#include <cstdint>

#include "dialog/layout_rows.h"

namespace qf {

inline constexpr LayoutRow kEdgeDialogClient = {0, 0, 0, 866, 548};

inline constexpr LayoutRow kEdgeLayout[] = {
    {2, 481, 504, 541, 533},   // Cancel
    {3, 791, 504, 849, 533},   // OK
    {5, 326, 2, 848, 383},     // preview well
    {6, 116, 164, 130, 179},   // colorize
    {7, 12, 164, 110, 175},    // its label
    {8, 16, 504, 48, 536},     // emblem
    {9, 116, 450, 176, 479},   // save settings
    {12, 687, 395, 701, 409},  // zoom in
    {13, 622, 395, 636, 409},  // zoom out
    {14, 642, 394, 682, 410},  // zoom percentage
    {15, 116, 399, 176, 428},  // load settings
    {16, 11, 45, 109, 60},     // label of smoothing
    {17, 117, 45, 252, 57},    // smoothing
    {18, 11, 71, 109, 86},     // label of tweaker
    {19, 117, 71, 252, 83},    // tweaker
    {20, 10, 100, 108, 115},   // label of edge extent
    {21, 10, 133, 108, 148},   // label of source
    {22, 11, 197, 109, 212},   // label of chrome style
    {23, 10, 294, 108, 307},   // label of remove noise
    {24, 219, 399, 279, 428},  // random settings
    {25, 220, 450, 280, 479},  // undo
    {26, 477, 443, 849, 461},  // settings name
    {27, 257, 69, 287, 85},    // tweaker value
    {28, 257, 43, 287, 59},    // smoothing value
    {29, 116, 221, 170, 275},  // angle dial
    {30, 11, 17, 109, 32},     // label of edge style
    {31, 117, 291, 131, 305},  // remove noise
    {32, 79, 325, 109, 341},   // label of glue
    {33, 118, 13, 253, 29},    // edge style
    {34, 117, 96, 252, 112},   // edge extent
    {35, 117, 130, 252, 146},  // source
    {36, 117, 193, 252, 209},  // chrome style
    {37, 117, 321, 252, 337},  // glue
    {38, 12, 241, 110, 256},   // label of angle
    {39, 481, 398, 503, 420},  // info
    {40, 165, 164, 230, 176},  // label of flip
    {41, 237, 163, 251, 177},  // flip
    {42, 264, 324, 279, 338},  // next glue mode
    {115, 116, 504, 176, 533}, // factory settings
    {117, 220, 504, 280, 533}, // PSD export
    {119, 335, 398, 431, 494}, // memory-dot thumbnail
    // The 25 memory dots on an arc around the thumbnail.
    {121, 318, 387, 330, 399}, {122, 322, 399, 334, 411}, {123, 322, 411, 334, 423}, {124, 318, 424, 330, 436},
    {125, 314, 437, 326, 449}, {126, 310, 450, 322, 462}, {127, 310, 463, 322, 475}, {128, 314, 475, 326, 487},
    {129, 321, 486, 333, 498}, {130, 329, 496, 341, 508}, {131, 340, 504, 352, 516}, {132, 352, 513, 364, 525},
    {133, 365, 519, 377, 531}, {134, 380, 523, 392, 535}, {135, 395, 523, 407, 535}, {136, 409, 519, 421, 531},
    {137, 422, 513, 434, 525}, {138, 434, 504, 446, 516}, {139, 443, 492, 455, 504}, {140, 449, 479, 461, 491},
    {141, 453, 464, 465, 476}, {142, 453, 449, 465, 461}, {143, 449, 435, 461, 447}, {144, 443, 422, 455, 434},
    {145, 434, 410, 446, 422},
    {150, 834, 395, 848, 409}, // preset pages
};

// The place of an id in the table, or null.
constexpr const LayoutRow* EdgeLayoutRow(int32_t id) { return FindLayoutRow(kEdgeLayout, id); }

}  // namespace qf
