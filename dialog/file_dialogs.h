// The system's common dialogs: saving and opening a file (the open dialog previews settings files) and
// choosing a colour. The common-dialog library is loaded by name when first needed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"

namespace qf {

// File types of the dialogs' filter lists.
enum FileDialogType : int32_t {
    kFileTypeBitmap = 0,
    kFileTypeSettings = 1,  // this plug-in's settings files
    kFileTypePsd = 2,
    kFileTypeHtml = 3,
    kFileTypeLDraw = 4,
    kFileTypeAny = 5,       // open dialog only
    kFileTypeWavefront = 6, // save dialog only
};

// The filter list of a dialog: one description and its pattern, each zero-terminated, then an empty string;
// a type the dialog does not offer gives the empty list. Answers the bytes written including the final
// zero, or 0 when the list does not fit (out then holds the empty list when it has room for it).
size_t BuildFileFilterList(int32_t type, bool forOpen, const char* productName, const char* settingsExtension,
                           char* out, size_t capacity);
// The default extension of the first pattern of a filter list: the text after "*.", none (empty) when
// that is "*" or the pattern has another form.
void DefaultExtensionOf(const char* filterList, char* out, size_t capacity);
// The folder of a chosen path: its first nameOffset characters (the dialog's offset of the file name),
// or the whole path up to its last separator when the offset does not fall inside it.
void ChosenFolder(const char* path, int32_t nameOffset, char* folder, size_t capacity);

// Fits a picture of width x height inside a box of boxWidth x boxHeight, keeping its proportions, centred;
// answers its left, top, width and height inside the box (an empty size gives an empty rectangle).
struct FitRect {
    int32_t left, top, width, height;
};
FitRect FitPictureInBox(int32_t width, int32_t height, int32_t boxWidth, int32_t boxHeight);

// Level 0 of an RGBA 8-bit image as 32-bit blue-green-red-x pixels, rows top down, for drawing; answers
// false (nothing written) for another kind, no pixels, or more pixels than capacity.
bool ImageToBgrx(const ImageBuffer* image, uint32_t* out, size_t capacity, int32_t* width, int32_t* height);

// The file-dialog busy flag, shared with the preset-folder commands: while set no second dialog opens.
bool FileDialogBusy();
void SetFileDialogBusy(bool busy);

// The save dialog over owner. path (260 bytes) holds the proposed path and receives the chosen one;
// fileName (260 bytes, or null) receives the chosen name; folder (260 bytes, or null) is the initial
// folder and receives the chosen file's folder. True when a file was chosen; on cancel or failure nothing
// changes. A dialog that could not be opened leaves a non-zero code in failure (when given).
bool AskSaveFileName(char* path, char* fileName, char* folder, int32_t type, const char* title, void* owner,
                     ResultCode* failure = nullptr);

// The open dialog over owner; path is emptied first and receives the chosen path. For settings files the
// dialog carries the preview pane of the template "FANCY_OPEN3" (a plain dialog when the plug-in lacks it),
// which shows the thumbnail of the selected file read through the filter's ReadSettingsFile.
bool AskOpenFileName(char* path, char* fileName, char* folder, int32_t type, const char* title, FilterGlobals* g,
                     void* owner, ResultCode* failure = nullptr);

// The host's colour picker, titled by title (zero-terminated, cut at 255 characters), started from the high
// bytes of colour. out is written only when a colour was chosen; an unchanged answer gives colour back whole.
enum class HostColourAnswer { kNoPicker, kCancelled, kChosen };
HostColourAnswer AskHostColor(FilterGlobals* g, const char* title, const RGBColor16& colour, RGBColor16* out);
// A colour: the host's colour picker when the host offers colour services, else the system's colour dialog
// over owner. True when a colour was chosen.
bool AskColor(FilterGlobals* g, const char* title, const RGBColor16& colour, RGBColor16* out, void* owner);

}  // namespace qf
