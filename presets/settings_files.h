// Settings files: one filter's parameter words in its table's order, then the thumbnail block, all
// big-endian. The same stream is the form of the memory-dot, cached-settings and undo files. Writing goes
// to a temporary file that replaces the target only when complete; reading checks every count against the
// file and changes nothing unless the whole file is sound.
#pragma once

#include <cstdint>

#include "ground/filter_definition.h"
#include "ground/parameter_table.h"
#include "ground/records.h"

namespace qf {

enum : ResultCode {
    kResultForeignSettings = 97,  // the name does not carry this plug-in's settings extension
    kResultDamagedSettings = 98,  // shorter than its layout, longer without a later version, or a count that
                                  // does not fit the file
};

// Far above the largest layout (the words, an older 128 x 128 thumbnail and a thumbnail block); a larger
// file is no settings file and is not read at all.
constexpr int64_t kSettingsFileLimit = int64_t(1) << 20;

// The words of the table and the thumbnail block (128 x 128, quality 80) to the open file; the first failed
// write is the result.
int16_t WriteSettingsStream(FilterGlobals* g, FileRef file, const ParameterTable& table);
// Mode 0 reads the parameters and the thumbnail, 1 only the thumbnail (the words are read
// and dropped), 2 opens the file and stores nothing. *thumbnailRead becomes 1 when a thumbnail was taken.
// 99 when the file cannot be opened, is not a regular file or is larger than kSettingsFileLimit: all count
// as missing. A file of a later version is read as one of this version, and bytes after its layout are
// ignored. A file that is cut short, runs on past its layout (of this version or an earlier one), holds a
// count that does not fit it or a thumbnail that cannot be decoded gives kResultDamagedSettings, and then the
// parameter block (settings name included), the thumbnail and its size pair are exactly as they were; -108
// likewise when memory runs out. Stored words are taken as the descriptor reader takes recorded values.
int16_t ReadSettingsStream(FilterGlobals* g, const FileSpec* spec, int16_t mode, uint8_t* thumbnailRead,
                           const ParameterTable& table);

// WriteSettingsStream with the filter's table; without a file nothing goes to a stream and the answer is
// success (99 for a plug-in without a table).
ResultCode WriteFilterSettings(FilterGlobals* g, FileRef file);
// The current parameters and thumbnail through WriteFilterSettings into a temporary file
// of the target's folder, which replaces the target only when every byte is written. 99 when it cannot be
// created, a write error when anything fails; an existing file then stays as it was.
ResultCode SaveSettingsFile(FilterGlobals* g, const FileSpec* spec);
// ReadSettingsStream with the filter's table in mode 0, 1 or 2, and after the words of mode 0 the filter's rule
// for words read (no table: 99, nothing read).
ResultCode ReadSettingsFileMode(FilterGlobals* g, const FileSpec* spec, int16_t mode, uint8_t* thumbnailRead);
// Mode 0: parameters and thumbnail.
ResultCode ReadSettingsParameters(FilterGlobals* g, const FileSpec* spec);
ResultCode LoadSettingsFile(FilterGlobals* g, const FileSpec* spec);

// The name ends with the plug-in's settings extension, in any case.
bool HasSettingsExtension(const char* name);
// An empty name becomes the default ("<product> settings<ext>"); then its extension becomes the plug-in's.
void NormalizeSettingsName(char* name);
// "plain settings<ext>".
void NamePlainSettings(FilterGlobals* g);

// The save command's file work, after the user chose a path: the settings are written there; only then
// does the chosen name become the settings name and its folder the remembered settings folder.
ResultCode SaveSettingsAs(FilterGlobals* g, const char* path);
// The load command's file work: a name without this plug-in's extension is refused
// (kResultForeignSettings); otherwise the folder is remembered, the defaults written and the file read.
// Only a sound file changes the parameters, the settings name (its file name) and the thumbnail; on any
// failure they are all as they were before the command.
ResultCode LoadSettingsFrom(FilterGlobals* g, const char* path);
// The name the save dialog proposes: the normalised settings name without its extension.
void ProposedSettingsName(FilterGlobals* g, char* name, int32_t capacity);

}  // namespace qf
