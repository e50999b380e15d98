// The pattern filter's parameter hooks of FilterDefinition: defaults, the scripting descriptor, the settings
// stream, snapshots and the export keywords.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

void SetPatternDefaultParameters(FilterGlobals* g);
uint8_t ReadPatternParameters(FilterGlobals* g);
// Mode 0 puts every key into the descriptor writer, mode 1 writes the settings stream and its thumbnail to
// the open file (the settings layer's WriteSettingsStream).
int16_t WritePatternParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token);
// The settings layer's ReadSettingsStream with the pattern's table: mode 0 the words and the thumbnail, 1 the
// thumbnail only, 2 a pass without reads; a damaged file changes nothing.
int16_t ReadPatternSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t spare, int16_t mode,
                                uint8_t* thumbnailRead);
// The random-settings button draws nothing in this filter: its dice are buttons of their own.
void RandomizePatternParameters(FilterGlobals* g, WindowRef dialog);
// Direction 0 copies the settings name and the stored words into the snapshot, 1 back.
void CopyPatternSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction);
// "symmetry2" to "symmetry5", then the glue mode's name when it is not "normal".
void AppendPatternKeywords(IptcWriter* keywords, FilterGlobals* g);

}  // namespace qf
