// The framework's work on a filter's ParameterTable: defaults, range limiting, and reading and writing the
// parameters as a scripting descriptor; and the same for the plug-in's own filter, by its definition.
#pragma once

#include <cstdint>

#include "ground/parameter_table.h"
#include "ground/records.h"

namespace qf {

// Every row's default, then the table's fixed words.
void WriteDefaultParameters(FilterGlobals* g, const ParameterTable& table);
// Every row's word into the row's range (an enumeration outside its list takes its default).
void LimitParameters(FilterGlobals* g, const ParameterTable& table);

// The reading of a recorded step: a "PSP8" or "PSP9" host gives 0 and unusable descriptor callbacks 1, both
// reading nothing and leaving word 0; otherwise, when the host hands a descriptor over, the filter's defaults
// (SetFilterDefaults) and then every key of the table the descriptor holds, by the row's kind and the table's
// read policy; the reader's close error other than -1715 becomes the result. Last, word 0 (show the dialog)
// takes the host's play mode, and is returned. The key list lives for this read only.
uint8_t ReadDescriptorParameters(FilterGlobals* g, const ParameterTable& table);
// Puts every scripted row, in row order, into the writer the Finish selector opened.
void WriteDescriptorParameters(FilterGlobals* g, const ParameterTable& table, PIWriteDescriptor token);

// The plug-in's filter: its table's defaults, then its extra defaults; nothing without a table.
void SetFilterDefaults(FilterGlobals* g);
// ReadDescriptorParameters with the filter's table, then the filter's rule for words read; without a table
// nothing is read and the answer is 0.
uint8_t ReadFilterDescriptor(FilterGlobals* g);
// WriteDescriptorParameters with the filter's table.
void WriteFilterDescriptor(FilterGlobals* g, PIWriteDescriptor token);

// The settings name shown after random settings: "random settings" and the plug-in's settings extension.
void NameRandomSettings(FilterGlobals* g);

}  // namespace qf
