// Files of the system temporary folder that carry state from one run to the next: the memory-dot map, the
// 25 memory dots (and the scratch slot 25), the cached settings of the last dialog closed with OK and the
// two undo steps. Every name begins with the product name, so the plug-ins never share a file. A missing
// temporary folder is an error: nothing is then read or written.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"

namespace qf {

constexpr int32_t kScratchMemoryDot = 25;  // the slot exports and re-saves park the current settings in

ResultCode LoadCachedSettings(FilterGlobals* g);
ResultCode SaveCachedSettings(FilterGlobals* g);
// The map: the version, then the 25 in-use flags. Without a map the flags stay as they are. A map that
// cannot be read whole gives the flags it holds; each slot beyond them is in use when its dot's file exists.
void LoadMemoryDotMap(FilterGlobals* g);
// Written whole or not at all; false when it was not written.
bool SaveMemoryDotMap(FilterGlobals* g);

// "<product> memory dot <n><ext>" for slots 0..25; 99 for any other slot.
ResultCode MemoryDotFileSpec(FileSpec* spec, int32_t slot);
// "<product> undo 0" and "<product> undo 1".
ResultCode UndoFileSpec(FileSpec* spec, int32_t index);
// The current parameters and thumbnail as slot n's settings file.
ResultCode SaveMemoryDotFile(FilterGlobals* g, int32_t slot);
// Slot n's file into the parameters and thumbnail; a missing or unsound file changes nothing.
ResultCode LoadMemoryDotFile(FilterGlobals* g, int32_t slot);
// The thumbnail of a settings file, resampled into image at size x size (RGBA 8-bit); false when the file
// holds none or the image cannot be made. The settings thumbnail itself is left as it was.
bool LoadSettingsThumbnail(const FileSpec* spec, ImageBuffer* image, FilterGlobals* g, int32_t size);

}  // namespace qf
