// The HTML pages of a set of settings: a page of every preset of a folder, pictured by its thumbnail, and
// a page of the memory dots, each pictured by its effect rendered over the whole image. A page and its
// pictures in "web_images" are written whole or not at all; the dialog's settings, thumbnail included, are
// as they were when a page is done.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"
#include "presets/export_files.h"
#include "util/files.h"

namespace qf {

constexpr int32_t kPresetPageColumns = 5;
constexpr int32_t kMemoryDotPageColumns = 4;
constexpr int32_t kPresetPictureSide = 88;
constexpr int32_t kMemoryDotPictureSide = 300;  // the longer side of a memory dot's picture

// Names held in per-run memory from the host's buffers.
struct NameList {
    char (*names)[kPathCapacity];
    int32_t count, capacity;
    BufferID id;
    BufferProcs* procs;
};

void InitNameList(NameList* list, FilterGlobals* g);
// False when no memory can be had for it, or the name does not fit.
bool AddName(NameList* list, const char* name);
bool HasNameIgnoringCase(const NameList* list, const char* name);
void FreeNameList(NameList* list);
// The names of the folder's entries that take accepts, in the order the file system gives them; taken
// whole before the caller changes anything in the folder. kResultFileNotOpened when the folder cannot be
// listed, kResultOutOfMemory when the names do not fit in memory.
ResultCode ListFolder(const FileSpec* folder, bool (*take)(const FolderEntry& entry), NameList* out);

// A file of this plug-in's settings: not a folder, and its name ends with the settings extension (a name
// that only contains it, such as "x.q4t.exe", is not one).
bool IsPresetEntry(const FolderEntry& entry);

// A page's path ends with ".html" (any case), which is added otherwise. False when it would not fit.
bool MakePagePath(char path[kPathCapacity]);

// A picture name of the page that no earlier picture of the page has (case ignored): the name itself, or
// "name 2", "name 3", ... Appends ".jpg". False when none fits.
bool UniquePictureName(const char* name, NameList* used, char out[kPathCapacity]);

// The page of every preset of the folder: five columns of framed pictures of their thumbnails (a preset
// without one is pictured by the thumbnail's placeholder), each captioned by its name.
ResultCode ExportPresetFolderPage(FilterGlobals* g, const FileSpec* sourceFolder, const FileSpec* page);

// The page of every memory dot that holds settings, in slot order under the progress window: each dot's
// settings rendered over the whole image at sampling factor 1, scaled so that the longer side is 300 pixels,
// captioned "dot n". A dot whose file cannot be read is left out. kResultExportStopped, with nothing
// written, when the user stopped it.
ResultCode ExportMemoryDotsPage(FilterGlobals* g, const FileSpec* page, ExportRender render);

// The size of a memory dot's picture: the image's size scaled so that its longer side is 300, each side at
// least 1.
void MemoryDotPictureSize(int32_t width, int32_t height, int32_t* pictureWidth, int32_t* pictureHeight);

// The dialog's settings and thumbnail, kept while the pages and the re-save load others.
struct ParkedSettings {
    FilterParameters parameters;
    ImageBuffer thumbnail;
    int32_t thumbnailWidth, thumbnailHeight;
};
void ParkSettings(FilterGlobals* g, ParkedSettings* parked);
void RestoreParkedSettings(FilterGlobals* g, ParkedSettings* parked);

}  // namespace qf
