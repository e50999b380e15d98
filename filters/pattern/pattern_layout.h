// Where every item of the pattern filter's dialog sits, in client pixels (right and bottom exclusive); push and
// icon buttons stand two pixels further right and down than they are placed, the zoom percentage two pixels
// lower (LayoutFromRows). The hook reads it, and so does the resource generator, which draws the dialog's
// background around these places. Self-contained (the standard library and dialog/layout_rows.h) so the
// native generator can include it.
#pragma once

#include <cstdint>

#include "dialog/layout_rows.h"

namespace qf {

inline constexpr LayoutRow kPatternDialogClient = {0, 0, 0, 834, 740};

inline constexpr LayoutRow kPatternLayout[] = {
    {1, 256, 14, 274, 33},     // placeholder without a row
    {2, 465, 694, 525, 723},   // Cancel
    {3, 759, 694, 819, 723},   // OK
    {5, 324, 0, 813, 491},     // preview well
    {6, 150, 650, 210, 679},   // save settings
    {7, 150, 474, 210, 503},   // colour reset
    {8, 76, 650, 136, 679},    // load settings
    {9, 76, 561, 211, 577},    // glue
    {10, 660, 502, 674, 516},  // zoom in
    {11, 595, 502, 609, 516},  // zoom out
    {12, 617, 501, 652, 517},  // zoom percentage
    {13, 466, 538, 814, 557},  // settings name
    // Mixer 1: its weight, sharpness and the two amounts, with their fields and labels, and its invert box.
    {14, 19, 53, 68, 68},      {15, 77, 28, 212, 40},     {16, 77, 79, 212, 91},     {17, 77, 53, 212, 65},
    {18, 221, 77, 251, 93},    {19, 221, 51, 251, 67},    {20, 221, 25, 251, 41},    {21, 221, 101, 251, 117},
    {22, 77, 104, 212, 116},   {23, 20, 29, 68, 45},
    // The sharpness of the mixed result, in the right-hand column.
    {24, 712, 617, 736, 629},  {25, 569, 618, 704, 630},
    // Mixer 2.
    {26, 19, 178, 68, 192},    {27, 77, 153, 212, 165},   {28, 77, 206, 212, 218},   {29, 77, 178, 212, 190},
    {30, 221, 204, 251, 220},  {31, 221, 176, 251, 192},  {32, 221, 150, 251, 166},  {33, 221, 228, 251, 244},
    {34, 77, 231, 212, 243},   {35, 20, 154, 68, 169},
    // Mixer 3.
    {36, 19, 302, 68, 317},    {37, 77, 277, 212, 289},   {38, 77, 330, 212, 342},   {39, 77, 302, 212, 314},
    {40, 220, 328, 250, 344},  {41, 220, 300, 250, 316},  {42, 220, 274, 250, 290},  {43, 220, 352, 250, 368},
    {44, 77, 355, 212, 367},   {45, 20, 278, 68, 294},
    {46, 512, 618, 560, 634},  // label of the sharpness
    {47, 76, 416, 136, 445},   // phase dice
    {48, 150, 416, 210, 445},  // phase reset
    {49, 76, 474, 136, 503},   // colour dice
    {50, 759, 583, 819, 612},  // density dice
    {51, 15, 423, 63, 439},    // label of the phase buttons
    {52, 15, 481, 63, 497},    // label of the colour buttons
    {53, 18, 566, 66, 582},    // label of the glue
    {54, 14, 694, 46, 726},    // emblem
    {55, 466, 501, 488, 523},  // info
    {56, 77, 128, 91, 142},    {57, 95, 128, 160, 144},   // invert 1 and its label
    {58, 223, 440, 237, 454},  {59, 242, 441, 296, 454},  // mirror
    {60, 223, 488, 237, 502},  {61, 242, 489, 296, 502},  // weave
    {62, 712, 591, 736, 603},  {63, 569, 592, 704, 604},  {64, 512, 592, 560, 608},  // density
    {65, 78, 253, 92, 267},    {66, 96, 253, 161, 269},   // invert 2
    {67, 77, 379, 91, 393},    {68, 95, 379, 160, 395},   // invert 3
    {69, 76, 602, 136, 631},   // dice: a random pattern
    {70, 150, 602, 210, 631},  // undo
    {71, 512, 644, 560, 660},  {72, 569, 644, 704, 656},  {73, 712, 643, 736, 655},  // zoom
    {74, 223, 464, 237, 478},  {75, 242, 465, 296, 478},  // aspect
    {76, 19, 533, 67, 549},    {77, 76, 529, 146, 545},   // symmetry
    {78, 242, 417, 296, 430},  {79, 223, 416, 237, 430},  // smooth
    {80, 223, 564, 238, 578},  // next glue mode
    {115, 76, 695, 136, 724},  // factory settings
    {117, 150, 695, 210, 724}, // PSD export
    {119, 325, 506, 421, 602}, // memory-dot thumbnail
    // The 25 memory dots on an arc around the thumbnail.
    {121, 307, 495, 319, 507}, {122, 311, 507, 323, 519}, {123, 311, 519, 323, 531}, {124, 307, 532, 319, 544},
    {125, 303, 545, 315, 557}, {126, 299, 558, 311, 570}, {127, 299, 571, 311, 583}, {128, 303, 583, 315, 595},
    {129, 310, 594, 322, 606}, {130, 318, 604, 330, 616}, {131, 329, 612, 341, 624}, {132, 341, 621, 353, 633},
    {133, 354, 627, 366, 639}, {134, 369, 631, 381, 643}, {135, 384, 631, 396, 643}, {136, 398, 627, 410, 639},
    {137, 411, 621, 423, 633}, {138, 423, 612, 435, 624}, {139, 432, 600, 444, 612}, {140, 438, 587, 450, 599},
    {141, 442, 572, 454, 584}, {142, 442, 557, 454, 569}, {143, 438, 543, 450, 555}, {144, 432, 530, 444, 542},
    {145, 423, 518, 435, 530},
    {150, 800, 501, 814, 515}, // preset pages
};

}  // namespace qf
