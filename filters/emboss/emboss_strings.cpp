// The emboss filter's dialog strings.
#include "filters/emboss/emboss_definition.h"

namespace qf {

namespace {

// Numbers 1..35; the placeholders are texts no control asks for.
constexpr const char* kDialogStrings[36] = {
    nullptr,
    "E",
    "Auto preview",
    "Edge style",
    "Height",
    "Relief",
    "Creasing",
    "Source",
    "Unsparkle",
    "Glue",
    "Chrome style",
    "Angle",
    "Remove noise",
    "Melt",
    "s14", "s15", "s16", "s17", "s18", "s19", "s20", "s21", "s22", "s23", "s24",
    "25",
    "s26", "s27", "s28",
    "Drellmoor",
    "Drellmoor",
    "An error occurred while translating a document on a locked disk.",
    "An error occurred while translating a document.",
    "random settings",
    "s34", "s35",
};

}  // namespace

const char* EmbossDialogString(int32_t number) {
    if (number < 1 || number > 35) return "-undef string-";
    return kDialogStrings[number];
}

}  // namespace qf
