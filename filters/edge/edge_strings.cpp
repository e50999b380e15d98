// The edge filter's dialog strings.
#include "filters/edge/edge_definition.h"

namespace qf {

namespace {

// Numbers 1..44; the placeholders are texts no control asks for.
constexpr const char* kDialogStrings[45] = {
    nullptr,
    "E",
    "Auto preview",
    "Edge style",
    "Smoothing",
    "Tweaker",
    "Edge extent",
    "Source",
    "Colorize",
    "Glue",
    "Chrome style",
    "Angle",
    "Remove noise",
    "Flip",
    "String 14", "String 15", "String 16", "String 17", "String 18", "String 19", "String 20",
    "String 21", "String 22", "String 23", "String 24", "String 25", "String 26", "String 27", "String 28",
    "Sarnwick",
    "Sarnwick",
    "An error occurred while translating a document on a locked disk.",
    "An error occurred while translating a document.",
    "random settings",
    "String 34", "String 35", "String 36", "String 37", "String 38", "String 39", "String 40",
    "String 41", "String 42", "String 43", "String 44",
};

}  // namespace

// Maps a dialog string number straight to its table slot, since slot 0 holds null and is never
// returned.
const char* EdgeDialogString(int32_t number) {
    // Any number outside 1..44, including 0 and negatives, gets a fixed marker text instead of a
    // table read; for example, 45 returns "-undef string-".
    if (number < 1 || number > 44) return "-undef string-";
    // For example, number 3 returns "Edge style".
    return kDialogStrings[number];
}

// Only control id 33 counts as linked; every other id returns false.
bool IsEdgeLinkedControl(uint16_t id) { return id == 33; }

}  // namespace qf
