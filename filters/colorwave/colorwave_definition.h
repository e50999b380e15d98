// The colour-wave filter's hooks: parameters, settings files and keywords.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"

namespace qf {

void SetColorWaveDefaultParameters(FilterGlobals* g);
uint8_t ReadColorWaveParameters(FilterGlobals* g);
// Mode 0 puts every key into the descriptor writer, mode 1 writes the settings stream and its thumbnail to
// the open file. Without a file nothing goes to a stream and the answer is success.
int16_t WriteColorWaveParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token);
// Mode 0 the words and the thumbnail, 1 the thumbnail only, 2 a pass without reads. 99 when the file cannot
// be opened; a damaged file changes nothing (the framework's settings reader).
int16_t ReadColorWaveSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t spare, int16_t mode,
                                  uint8_t* thumbnailRead);
// Direction 0 copies the parameters into the snapshot, 1 back; then the previous density follows the
// density. The shift and amplitude tracking words stay as they are.
void CopyColorWaveSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction);
// The glue mode's name when it is not "normal".
void AppendColorWaveKeywords(IptcWriter* keywords, FilterGlobals* g);

}  // namespace qf
