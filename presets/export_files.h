// Exports of the rendered effect: the run's export image rendered over the whole filter area at sampling
// factor 1, whatever the dialog's zoom, and written as a PSD document at the image's own depth or as a JPEG
// picture with its metadata. Every file is written whole or not at all: a stopped or failed export leaves
// an earlier file of the target's name as it was.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"
#include "presets/export_descriptor.h"
#include "util/files.h"

namespace qf {

struct IptcWriter;

// What an ExportRequest asks for.
enum ExportKind : int32_t {
    kExportPsd = 2,
    kExportMemoryDotsPage = 3,
    kExportJpeg = 5,
};

enum : ResultCode {
    kResultExportStopped = 199,  // the user stopped the export (or cancelled the dialog that names its file)
};

constexpr int32_t kExportJpegQuality = 80;

// The render an export asks for: the whole filter area into the export image, which the run's
// RenderExportLayer gives. The dialog hands on the one the run handed it.
using ExportRender = void (*)(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor* descriptor);

// The PSD export: the descriptor's size is checked before anything is rendered (kResultExportTooLarge for a
// document the format cannot hold), the effect is rendered into the export image at the host's depth and
// the document written to target. The render's failure is the export's result and never the run's: the
// run's result code is as it was before. kResultExportStopped when the request's stop byte was raised or
// the host asked to abort; nothing is written then.
ResultCode ExportPsd(FilterGlobals* g, const FileSpec* target, ExportRender render);
// The same as an 8-bit JPEG picture at quality 80 with the metadata of WriteExportJpeg.
ResultCode ExportJpeg(FilterGlobals* g, const FileSpec* target, ExportRender render);

// The keywords of the filter's effect in an exported picture: the filter's own, then the glue mode's name
// unless it is "normal".
void AppendFilterKeywords(IptcWriter* keywords, FilterGlobals* g);

// Renders the effect into the run's export image, created at the descriptor's size as the given pixel kind,
// under the rules of ExportPsd. The image is left holding the pixels (or none on failure); the caller
// frees it.
ResultCode RenderExportImage(FilterGlobals* g, int32_t kind, ExportDescriptor* descriptor, ExportRender render);

// A JPEG picture of the image's level 0 at quality 80 with the EXIF block, an IPTC block without keywords
// and the host's ICC profile when it offers one.
ResultCode WriteExportJpeg(FilterGlobals* g, const ImageBuffer* image, const FileSpec* target);

// The name of one of count output files: the base path itself when there is no suffix, count is below 2
// and no replacement extension is given; otherwise its folder, its name (made safe with safeName) and
// either " 007"-style numbering ("%03d", count 2 or more) or the suffix, each after a space when spaced,
// then the replacement extension (when not empty) or the base's own. False, with out empty, when the
// result would not fit a path.
bool BuildNumberedFileName(const FileSpec* base, char out[kPathCapacity], int32_t number, int32_t count,
                           const char* replacementExtension, bool safeName, const char* suffix, bool spaced);

// What the user is told about an export that did not succeed; null for success.
const char* ExportProblemText(ResultCode result);

}  // namespace qf
