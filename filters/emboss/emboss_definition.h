// The emboss filter's parameter hooks of FilterDefinition: defaults, the scripting descriptor, the settings
// stream, random settings, snapshots and the export keywords.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

// Every word of the filter's table inside its row: numbers to the nearer end, an enumeration outside its list
// to its default, and the angle turned into 0..359 (360 is 0, -90 is 270).
void LimitEmbossParameters(FilterParameters* parameters);

void SetEmbossDefaultParameters(FilterGlobals* g);
// The framework's descriptor reading, then the words kept inside their rows.
uint8_t ReadEmbossParameters(FilterGlobals* g);
// Mode 0 puts every key into the descriptor writer, mode 1 writes the settings stream and its thumbnail to the
// open file. Without a file nothing goes to a stream and the answer is success.
int16_t WriteEmbossParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token);
// The framework's settings stream (mode 0 the words and the thumbnail, 1 the thumbnail only, 2 a pass without
// reads; a file older than version 189 holds the relief on its earlier scale), then the words kept inside their
// rows. 99 when the file cannot be opened; a damaged file changes nothing.
int16_t ReadEmbossSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t spare, int16_t mode,
                               uint8_t* thumbnailRead);
// The random-settings button's draws, in their fixed order; unsparkle is left as it is.
void RandomizeEmbossParameters(FilterGlobals* g, WindowRef dialog);
// Direction 0 copies the settings name and the stored words into the snapshot, 1 back.
void CopyEmbossParameterSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction);
// The glue mode's name when it is not "normal".
void AppendEmbossKeywords(IptcWriter* keywords, FilterGlobals* g);
// No emboss control changes another.
bool IsEmbossLinkedControl(uint16_t id);
// The label and message texts by number; "-undef string-" for a number without one.
const char* EmbossDialogString(int32_t number);

}  // namespace qf
