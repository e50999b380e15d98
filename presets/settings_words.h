// The words of a settings file in the order a filter's table gives: the version, then each slot (a parameter
// word, a constant, the legacy-thumbnail group), all 32-bit big-endian. The thumbnail block that follows them
// is the thumbnail layer's.
#pragma once

#include <cstdint>

#include "ground/parameter_table.h"
#include "ground/records.h"
#include "util/files.h"

namespace qf {

// The settings scratch word: the version and every constant pass through it on their way to the file.
constexpr int32_t kWordSettingsScratch = 33;

// Reads the legacy-thumbnail group at its place in the file (the flag word and what follows it).
using LegacyThumbnailReader = ResultCode (*)(FilterGlobals* g, FileHandle file, uint8_t* thumbnailRead, int16_t mode);

// The version, then every slot: words from the parameter block, constants, the legacy-thumbnail flag 0.
// The first failed write is the result; nothing after it is written.
ResultCode WriteSettingsWords(FilterGlobals* g, FileHandle file, const ParameterTable& table);

// Reads the version into *version, then every slot in the given mode: 0 stores each word present in a file of
// that version, 1 reads the words and drops them, 2 passes over the slots without reading. A stored word is
// taken as the descriptor reader takes a recorded value (StoredWordValue). A word that cannot be read is left
// as it was, and the reader goes on to the end of its layout. The legacy group goes to `legacy` in the same
// mode (without one, only its flag word is read). The result is the first read error, else 0.
ResultCode ReadSettingsWords(FilterGlobals* g, FileHandle file, const ParameterTable& table, int16_t mode,
                             LegacyThumbnailReader legacy, uint8_t* thumbnailRead, int32_t* version);

// What a word read from a file becomes, as the descriptor reader would have it: a Boolean 0 or 1; under
// LimitToRanges every value inside its row; taken as recorded, an enumeration outside its list 0 (what an
// unknown code gives) and a number as it is. Words without a row are taken as they are.
int32_t StoredWordValue(const ParameterTable& table, int32_t word, int32_t value);

// A file older than the layout's quadraticBefore holds its quadratic word on the earlier scale: ReadSettingsWords
// takes it back to the present one, in single precision, before StoredWordValue limits it. Values below the
// earlier scale's floor count as its floor, so no square root of a negative number is taken.
int32_t RescaleQuadraticValue(int32_t value);

// Copies the settings name and every word the settings file stores between the parameters and a snapshot laid
// out like them: direction 0 into the snapshot, 1 back.
void CopySettingsWords(FilterParameters* snapshot, FilterGlobals* g, int32_t direction, const ParameterTable& table);
// The plug-in's filter: CopySettingsWords with its table, then its rule after a snapshot; the whole parameter
// block for a plug-in without a table.
void CopyFilterSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction);

}  // namespace qf
