/*
 * Renders and writes the PSD and JPEG exports. Each export describes its size, renders into the
 * run's export image through RenderExportImage, then writes the file with IPTC, EXIF and ICC
 * metadata. The export image is freed whatever the result. RenderExportImage lends the export
 * image to the render by swapping it in as the capture image, and it shields the run's result code
 * from the render's. BuildNumberedFileName and ExportProblemText name the output files and word
 * the failures.
 */
#include "presets/export_files.h"

#include <cstdio>
#include <cstring>

#include "blend/glue.h"
#include "ground/filter_definition.h"
#include "image/run_images.h"
#include "presets/jpeg_streams.h"
#include "presets/metadata_blocks.h"
#include "presets/psd_writer.h"

namespace qf {

namespace {

// Any depth other than 2 or 4 bytes becomes 8-bit RGBA.
int32_t PixelKindOfBytes(int32_t bytesPerChannel) {
    switch (bytesPerChannel) {
        case 2: return kPixelRGBA16;
        case 4: return kPixelRGBAFloat;
        default: return kPixelRGBA8;
    }
}

// The export's size and depth; false when the format cannot hold the document.
bool DescribePsd(FilterGlobals* g, ExportDescriptor* d) {
    DescribeExport(g, d);
    PsdLayout layout;
    // The layout itself is discarded; only whether ComputePsdLayout accepts the size matters.
    return ComputePsdLayout(d->width, d->height, d->bytesPerChannel, 0, &layout);
}

}  // namespace

void AppendFilterKeywords(IptcWriter* keywords, FilterGlobals* g) {
    if (ThisPlugin().EffectKeyword) AddKeyword(keywords, ThisPlugin().EffectKeyword(g));
    const int32_t glue = Word(g, kWordGlueMode);
    if (glue != kGlueModeNormal) AddKeyword(keywords, GlueModeName(glue));
}

ResultCode RenderExportImage(FilterGlobals* g, int32_t kind, ExportDescriptor* d, ExportRender render) {
    WorkRecord* w = g->work;
    RunImages* images = ImagesOf(w);
    ImageBuffer* image = &images->exportImage;
    if (!CreateImageBuffer(image, d->width, d->height, kind, 0, false)) return kResultNoWorkImage;
    // An error the dialog's preview left behind belongs to the run; the export starts clean and gives it back.
    const ResultCode runResult = Result(g);
    Result(g) = kResultOk;
    ImageBuffer* const capture = images->captureImage;
    // The render draws into whatever captureImage points to. The export image is therefore swapped
    // in for the length of the render, and the previous image is restored right after.
    images->captureImage = image;
    if (render != nullptr) render(g, image, d);
    images->captureImage = capture;
    // The render reports through the run's result, which is read here and then restored. A failed
    // render therefore changes only the export's return value.
    const ResultCode rendered = Result(g);
    Result(g) = runResult;
    // A raised stop byte wins even over a render that reported success.
    if (w->exportRequest.stop != 0 || rendered == kResultCancelled) return kResultExportStopped;
    return rendered;
}

ResultCode ExportPsd(FilterGlobals* g, const FileSpec* target, ExportRender render) {
    if (g == nullptr || g->work == nullptr) return kResultNoWorkBuffers;
    ExportDescriptor d;
    // Checked before any memory is taken for rendering.
    if (!DescribePsd(g, &d)) return kResultExportTooLarge;
    // A single-layer export: the count is 1, and the layer is marked done only after the render
    // succeeds.
    g->exportLayerCount = 1;
    g->exportLayersDone = 0;
    ImageBuffer* image = &ImagesOf(g->work)->exportImage;
    ResultCode result = RenderExportImage(g, PixelKindOfBytes(d.bytesPerChannel), &d, render);
    if (result == kResultOk) {
        g->exportLayersDone = 1;
        IptcWriter iptc = {};
        ClearIptcWriter(&iptc);
        AppendImageKeywords(&iptc, &d);
        AppendFilterKeywords(&iptc, g);
        ByteStream exif = {};
        HostIccProfile icc;
        // The ICC profile stays locked only while WritePsdImage reads it.
        LockHostIccProfile(g, &icc);
        const PsdMetadata metadata = {icc.data, icc.length, &iptc, &exif};
        result = WritePsdImage(image, &metadata, target);
        UnlockHostIccProfile(g, &icc);
        ReleaseIptcWriter(&iptc, 0);
        ReleaseByteStream(&exif);
    }
    // Freed on every path, whether the export succeeded or not.
    FreeImageBuffer(image);
    return result;
}

ResultCode ExportJpeg(FilterGlobals* g, const FileSpec* target, ExportRender render) {
    if (g == nullptr || g->work == nullptr) return kResultNoWorkBuffers;
    ExportDescriptor d;
    // No size check here; the JPEG path uses the descriptor exactly as DescribeExport fills it.
    DescribeExport(g, &d);
    g->exportLayerCount = 1;
    g->exportLayersDone = 0;
    ImageBuffer* image = &ImagesOf(g->work)->exportImage;
    ResultCode result = RenderExportImage(g, kPixelRGBA8, &d, render);
    if (result == kResultOk) {
        g->exportLayersDone = 1;
        result = WriteExportJpeg(g, image, target);
    }
    FreeImageBuffer(image);
    return result;
}

ResultCode WriteExportJpeg(FilterGlobals* g, const ImageBuffer* image, const FileSpec* target) {
    IptcWriter iptc = {};
    ClearIptcWriter(&iptc);
    ByteStream exif = {};
    HostIccProfile icc;
    LockHostIccProfile(g, &icc);
    const int16_t written =
        WriteJpegImageFile(image, target, kExportJpegQuality, icc.length, icc.data, &iptc, &exif);
    UnlockHostIccProfile(g, &icc);
    ReleaseIptcWriter(&iptc, 0);
    ReleaseByteStream(&exif);
    // 1 and 2: no image, or one without pixels.
    if (written == 1 || written == 2) return kResultExportNotSupported;
    // Any other value passes through as the result code.
    return written;
}

bool BuildNumberedFileName(const FileSpec* base, char out[kPathCapacity], int32_t number, int32_t count,
                           const char* replacementExtension, bool safeName, const char* suffix, bool spaced) {
    out[0] = 0;
    if (base == nullptr) return false;
    const bool hasSuffix = suffix != nullptr && suffix[0] != 0;
    const bool hasExtension = replacementExtension != nullptr && replacementExtension[0] != 0;
    // Without a suffix, numbering or a new extension, the base path is used as it is.
    if (!hasSuffix && count < 2 && !hasExtension) {
        if (StrCopy(out, base->path, kPathCapacity)) return true;
        out[0] = 0;
        return false;
    }
    char folder[kPathCapacity], name[kPathCapacity], extension[kPathCapacity];
    FolderOfPath(folder, base->path);
    // A folder beginning with '*' is dropped, leaving the name with no folder in front.
    if (folder[0] == '*') folder[0] = 0;
    FileNameOfPath(name, base->path);
    ExtensionOfName(extension, name);
    if (hasExtension && !StrCopy(extension, replacementExtension, kPathCapacity)) return false;
    StripExtension(name);
    if (safeName) MakeSafeFileName(name);
    const char* separator = spaced ? " " : "";
    char numberPart[kPathCapacity] = "";
    if (hasSuffix) std::snprintf(numberPart, sizeof numberPart, "%s%s", separator, suffix);
    else if (count >= 2) std::snprintf(numberPart, sizeof numberPart, "%s%03d", separator, int(number));
    const int n = std::snprintf(out, kPathCapacity, "%s%s%s%s", folder, name, numberPart, extension);
    // snprintf reports the full length it needed, so an n of kPathCapacity or more means the name
    // was cut off.
    if (n < 0 || n >= kPathCapacity) {
        out[0] = 0;
        return false;
    }
    return true;
}

const char* ExportProblemText(ResultCode result) {
    switch (result) {
        case kResultOk: return nullptr;
        case kResultExportStopped:
            return "The export was stopped. Nothing was written; an earlier file of that name is unchanged.";
        case kResultExportTooLarge:
            return "The image is too large for a PSD file, which holds at most 30000 x 30000 pixels, and fewer at 16 "
                   "and 32 bits per channel. Nothing was written.";
        case kResultFileNotOpened:
            return "The file could not be created. Check that the folder exists and that you may write to it.";
        case kResultOutOfMemory:
        case kResultNoWorkImage:
            return "There is not enough memory to export an image of this size. Nothing was written.";
        case kResultWriteError:
            return "The file could not be written completely (is the disk full?). An earlier file of that name is "
                   "unchanged.";
        // Every code not listed above gets this general text.
        default: return "The export failed. Nothing was written; an earlier file of that name is unchanged.";
    }
}

}  // namespace qf
