// Preview and export render plumbing, host-request snapshots, pass-through rows and host image transfer.
#include "shell/render_plumbing.h"

#include <cstring>

#include "blend/glue.h"
#include "image/accessors.h"
#include "shell/host_buffers.h"
#include "shell/lifecycle.h"
#include "shell/rects.h"

namespace qf {

// --- Snapshots ---

void SaveHostRects(HostRectSnapshot* s, FilterGlobals* g) {
    // Records the host's request (its rectangles, the sampling factor, the filter top and the
    // current row) so that a render for another purpose can change them and a restore can put them
    // back.
    const HostFilterRecord* h = g->host;
    s->inputRect = h->inRect;
    s->outputRect = h->outRect;
    s->maskRect = h->maskRect;
    s->samplingFactor = Word(g, kWordSamplingFactor);
    s->filterTop = h->filterRect.top;
    s->currentRow = g->currentRow;
}

// Adds the preview pan offsets and the output target, which RestoreHostRectsAndView puts back.
void SaveHostRectsAndView(HostRectSnapshot* s, FilterGlobals* g) {
    SaveHostRects(s, g);
    s->previewOffsetX = Word(g, kWordPreviewOffsetX);
    s->previewOffsetY = Word(g, kWordPreviewOffsetY);
    s->outputTarget = Word(g, kWordOutputTarget);
}

void RestoreHostRects(const HostRectSnapshot* s, FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    h->inRect = s->inputRect;
    h->outRect = s->outputRect;
    h->maskRect = s->maskRect;
    Word(g, kWordSamplingFactor) = s->samplingFactor;
    g->currentRow = s->currentRow;
    // Putting the rectangles back does not bring the host's data back, so a preview target asks
    // the host again at the saved factor.
    if (Word(g, kWordOutputTarget) == kTargetPreview) RequestPreviewImage(g, s->samplingFactor);
}

void RestoreHostRectsAndView(const HostRectSnapshot* s, FilterGlobals* g) {
    // The view words go back before RestoreHostRects, so its output-target check sees the saved
    // target rather than one a render set, such as kTargetCapture.
    Word(g, kWordPreviewOffsetX) = s->previewOffsetX;
    Word(g, kWordPreviewOffsetY) = s->previewOffsetY;
    Word(g, kWordOutputTarget) = s->outputTarget;
    RestoreHostRects(s, g);
}

void RestoreHostRectsAndClip(const HostRectSnapshot* s, FilterGlobals* g) {
    RestoreHostRects(s, g);
    // For the preview the input and mask rows follow the working rows; any other target has its
    // row bounds recomputed by SetRowBounds.
    if (Word(g, kWordOutputTarget) == kTargetPreview) {
        g->maskTop = g->inputTop = g->workTop;
        g->maskBottom = g->inputBottom = g->workBottom;
    } else {
        SetRowBounds(g);
    }
}

void ResetPreviewOffset(FilterGlobals* g) {
    Word(g, kWordPreviewOffsetX) = 0;
    Word(g, kWordPreviewOffsetY) = 0;
}

// --- Renders ---

void RenderPreview(FilterGlobals* g) {
    // Does nothing when the host cannot preview or the filter has no preview routine.
    if (HostCanPreview(g) && Filter().RenderPreviewImage) Filter().RenderPreviewImage(g);
}

void PreviewRefreshedHook(FilterGlobals*) {}

bool PreviewRedrawDue(FilterGlobals* g, int32_t row) {
    // No redraw is due unless the host can preview and the output goes to the preview.
    if (!HostCanPreview(g) || Word(g, kWordOutputTarget) != kTargetPreview) return false;
    const OSType signature = g->host->hostSig;
    // These two host signatures redraw once per hundred rows (rows 99, 199, 299 and so on); every
    // other host redraws after each row.
    if (signature == FourCC("8BIM") || signature == FourCC("8ELE")) return row % 100 == 99;
    return true;
}

void PreviewPanePixelMap(FilterGlobals* g, PSPixelMap* map) {
    const HostFilterRecord* h = g->host;
    // Zeroing first leaves every field not set below at 0.
    std::memset(map, 0, sizeof *map);
    map->version = 1;
    map->bounds = VRect{h->outRect.top, h->outRect.left, h->outRect.bottom, h->outRect.right};
    map->imageMode = h->imageMode;
    map->rowBytes = h->outRowBytes;
    // The planes are interleaved, one byte apart: planes 0 to 3 give 4 bytes per pixel.
    map->colBytes = int32_t(h->outHiPlane) - h->outLoPlane + 1;
    map->planeBytes = 1;
    map->baseAddr = h->outData;
}

namespace {

// Puts the host's request back; a failure of the render survives the new preview request.
void RestoreKeepingError(const HostRectSnapshot* s, FilterGlobals* g) {
    // Restoring may ask the host for the preview again and overwrite the result; a saved failure
    // is written back over it, and a success lets the restore's own result stand.
    const ResultCode failure = Result(g);
    RestoreHostRectsAndView(s, g);
    if (failure != kResultOk) Result(g) = failure;
}

}  // namespace

void RenderForExportFlat(FilterGlobals* g, ImageBuffer* exportImage, void (*renderWholePass)(FilterGlobals*)) {
    // Without an export image nothing is changed.
    if (exportImage == nullptr) return;
    HostFilterRecord* h = g->host;
    HostRectSnapshot snapshot;
    SaveHostRectsAndView(&snapshot, g);
    const Rect16 keptFilterRect = h->filterRect;
    // Factor 1 and the filter rectangle from the prepare step make the render cover every pixel of
    // the image, whatever the preview's zoom or pan.
    Word(g, kWordSamplingFactor) = 1;
    h->filterRect = g->filterRectAtPrepare;
    SetupWholeRect(g);
    SetWorkingRect(g, &h->filterRect, 1);
    EmptyRectAtFilterOrigin(g, &h->maskRect);
    if (Filter().StartRender) Filter().StartRender(g);
    // A failed StartRender skips the render and FinishRender alike.
    if (Result(g) == kResultOk) {
        g->maskWanted = 1;
        // The capture target makes GetOutputImage hand out the work record's capture image.
        Word(g, kWordOutputTarget) = kTargetCapture;
        BuildGlueTables(g);
        if (renderWholePass) renderWholePass(g);
        if (Filter().FinishRender) Filter().FinishRender(g);
    }
    // Also after a failed start: the request must not be left pointing at the export.
    h->filterRect = keptFilterRect;
    RestoreKeepingError(&snapshot, g);
}

void RenderExportLayer(FilterGlobals* g, ImageBuffer* exportImage, ExportDescriptor* descriptor) {
    if (descriptor == nullptr) return;
    // The export mode is the descriptor's sixth 32-bit word.
    int32_t mode;
    // Copied byte-wise from byte offset 20, so the descriptor needs no particular alignment.
    std::memcpy(&mode, reinterpret_cast<const uint8_t*>(descriptor) + 5 * sizeof(int32_t), sizeof mode);
    // Any other mode renders nothing, as does a filter without RenderForExport.
    if ((mode == 3 || mode == 6) && Filter().RenderForExport) Filter().RenderForExport(g, exportImage, descriptor);
}

// --- Host data ---

namespace {

enum class Samples { Eight, Sixteen, Float };

// The host's data as the transfer routines accept it.
Samples TransferSamples(const HostFilterRecord* h) {
    // Any depth other than 8 or 16 bits is treated as float.
    switch (HostSampleBits(h)) {
        case 8: return Samples::Eight;
        case 16: return Samples::Sixteen;
        default: return Samples::Float;
    }
}

// Bytes per sample: 1, 2 or 4.
int32_t SampleBytes(Samples s) { return s == Samples::Eight ? 1 : (s == Samples::Sixteen ? 2 : 4); }

int32_t KindFor(Samples s) {
    // The copy routines leave an image alone unless its kind matches this.
    return s == Samples::Eight ? kPixelRGBA8 : (s == Samples::Sixteen ? kPixelRGBA16 : kPixelRGBAFloat);
}

// Bytes of a sample as the pass-through sees them: whole samples at every depth.
int32_t PassThroughSampleBytes(const HostFilterRecord* h) { return HostSampleBits(h) / 8; }

struct InputLayout {
    const uint8_t* data;
    int64_t rowBytes;
    // The number of interleaved planes the host delivers, taken from its plane range.
    int32_t step;  // samples per pixel
    int32_t width, height;
    bool colour;
    // The alpha plane's offset within a pixel.
    int32_t alphaIndex;  // -1: full alpha
};

// What the host delivered, its width cut to the whole pixels a row holds.
bool DescribeInput(FilterGlobals* g, Samples samples, InputLayout* in) {
    const HostFilterRecord* h = g->host;
    // No data or a non-positive row length gives nothing to copy.
    if (h->inData == nullptr || h->inRowBytes <= 0) return false;
    in->data = static_cast<const uint8_t*>(h->inData);
    in->rowBytes = h->inRowBytes;
    in->step = int32_t(h->inHiPlane) - h->inLoPlane + 1;
    if (in->step < 1) return false;
    in->width = RectWidth(h->inRect);
    in->height = RectHeight(h->inRect);
    // A row holds only whole pixels: 1000 row bytes at four 2-byte planes fit 125 pixels, so a
    // 130-wide rectangle is cut to 125.
    const int64_t fit = in->rowBytes / (int64_t(in->step) * SampleBytes(samples));
    if (in->width > fit) in->width = int32_t(fit);
    const bool threeChannelMode = h->imageMode == kModeRGB || h->imageMode == kModeRGB48 || h->imageMode == kModeRGB96;
    // Other modes, or fewer than three planes, repeat the first plane into all three colour
    // channels.
    in->colour = threeChannelMode && in->step >= 3;
    // The alpha offset is used only when the host reports alpha and it lies inside a pixel;
    // otherwise alpha reads as full.
    in->alphaIndex = (HostInputHasAlpha(g) && h->inLayerPlanes >= 0 && h->inLayerPlanes < in->step) ? h->inLayerPlanes : -1;
    // An empty rectangle is reported as no input.
    return in->width > 0 && in->height > 0;
}

template <typename Sample>
Sample LoadSample(const uint8_t* p) {
    Sample v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Host rows need not be aligned for their sample type: samples are loaded byte-wise.
template <typename Sample>
void ReadPixel(const InputLayout& in, int32_t row, int32_t column, Sample full, Sample c[4]) {
    const int32_t bytes = int32_t(sizeof(Sample));
    // Offsets are computed in 64 bits, so large rows and columns do not overflow.
    const uint8_t* p = in.data + int64_t(row) * in.rowBytes + int64_t(column) * in.step * bytes;
    c[0] = LoadSample<Sample>(p);
    c[1] = in.colour ? LoadSample<Sample>(p + bytes) : c[0];
    c[2] = in.colour ? LoadSample<Sample>(p + 2 * bytes) : c[0];
    c[3] = in.alphaIndex >= 0 ? LoadSample<Sample>(p + in.alphaIndex * bytes) : full;
}

// Writes one transferred pixel at element index `index` of a block of the image's kind.
void WriteTransferred(void* block, int64_t index, Samples samples, const InputLayout& in, int32_t row, int32_t column) {
    switch (samples) {
        case Samples::Eight: {
            uint8_t c[4];
            ReadPixel<uint8_t>(in, row, column, 255, c);
            // Eight-bit pixels pack into one 32-bit word, the first channel in the top byte and
            // alpha in the lowest; the deeper kinds store their four samples in order.
            static_cast<uint32_t*>(block)[index] =
                (uint32_t(c[0]) << 24) | (uint32_t(c[1]) << 16) | (uint32_t(c[2]) << 8) | c[3];
            break;
        }
        case Samples::Sixteen: {
            uint16_t c[4];
            ReadPixel<uint16_t>(in, row, column, 32768, c);
            std::memcpy(static_cast<uint16_t*>(block) + 4 * index, c, sizeof c);
            break;
        }
        case Samples::Float: {
            float c[4];
            ReadPixel<float>(in, row, column, 1.0f, c);
            std::memcpy(static_cast<float*>(block) + 4 * index, c, sizeof c);
            break;
        }
    }
}

}  // namespace

void PassThroughRow(FilterGlobals* g, int32_t row) {
    const HostFilterRecord* h = g->host;
    // Missing buffers are reported as out of memory; the checks below return quietly and leave the
    // result as it was.
    if (h->inData == nullptr || h->outData == nullptr) {
        Result(g) = kResultOutOfMemory;
        return;
    }
    const int32_t sampleBytes = PassThroughSampleBytes(h);
    const int32_t inStep = int32_t(h->inHiPlane) - h->inLoPlane + 1;
    const int32_t outStep = h->planes;
    // Only the planes both sides have are copied; the output's further planes keep what they held.
    const int32_t copied = inStep < outStep ? inStep : outStep;
    if (inStep < 1 || outStep < 1 || row < 0 || row >= RectHeight(h->inRect) || row >= RectHeight(h->outRect)) return;
    // Both rows stay within their rectangles and row bytes.
    int64_t width = OutputWidth(g);
    if (width > RectWidth(h->inRect)) width = RectWidth(h->inRect);
    if (width > RectWidth(h->outRect)) width = RectWidth(h->outRect);
    // The width is clamped to both rectangles and to both rows' whole pixels, so the copy stays
    // within each row.
    if (width > h->inRowBytes / (int64_t(inStep) * sampleBytes)) width = h->inRowBytes / (int64_t(inStep) * sampleBytes);
    if (width > h->outRowBytes / (int64_t(outStep) * sampleBytes)) width = h->outRowBytes / (int64_t(outStep) * sampleBytes);
    const uint8_t* in = static_cast<const uint8_t*>(h->inData) + int64_t(row) * h->inRowBytes;
    uint8_t* out = static_cast<uint8_t*>(h->outData) + int64_t(row) * h->outRowBytes;
    for (int64_t x = 0; x < width; ++x) {
        std::memcpy(out + x * outStep * sampleBytes, in + x * inStep * sampleBytes, size_t(copied) * sampleBytes);
    }
}

void PassThroughAll(FilterGlobals* g) {
    const int32_t height = OutputHeight(g);
    // Stops at the first row that sets a failure.
    for (int32_t row = 0; row < height && Result(g) == kResultOk; ++row) PassThroughRow(g, row);
}

// Steps the host through each row of the rectangle fixed at the prepare step, calling its advance
// procedure once per row; a host without one counts as success.
void IterateFilterRows(FilterGlobals* g) {
    HostFilterRecord* h = g->host;
    const Rect16 input = h->inRect, output = h->outRect, mask = h->maskRect;
    const int32_t factor = Word(g, kWordSamplingFactor);
    const int32_t height = RectHeight(g->filterRectAtPrepare);
    SetWorkingRect(g, &h->filterRect, 1);
    for (int32_t row = 0; row < height; ++row) {
        g->currentRow = row;
        SetupNextStrip(g);
        Result(g) = h->advanceState ? CallHostProc(h->advanceState) : OSErr(kResultOk);
        // On failure no more rows are asked for, and the request is neither restored nor marked
        // loaded.
        if (Result(g) != kResultOk) {
            g->moreRows = 0;
            return;
        }
        // Progress is reported every 16 rows: rows 0, 16, 32 and so on.
        if (row % 16 == 0) ReportHostProgress(g, 1, 100);
    }
    // After the last row the source is marked loaded, the saved request is put back and the
    // preview is asked for again at the saved factor.
    Parameters(g)->sourceLoaded = 1;
    h->inRect = input;
    h->outRect = output;
    h->maskRect = mask;
    Word(g, kWordSamplingFactor) = factor;
    RequestPreviewImage(g, factor);
}

int32_t HostPixelFormat(FilterGlobals* g) {
    switch (HostSampleBits(g->host)) {
        case 8: return kPixelRGBA8;
        case 16: return kPixelRGBA16;
        default: return kPixelRGBAFloat;
    }
}

ImageBuffer* GetOutputImage(FilterGlobals* g) {
    // Only a capture render with a work record has an output image; otherwise the result is null.
    if (Word(g, kWordOutputTarget) == kTargetCapture && g->work != nullptr) return g->work->captureImage;
    return nullptr;
}

void CopyHostTileToImage(ImageBuffer* image, FilterGlobals* g, int32_t tile) {
    if (image == nullptr) return;
    // Any mismatch below returns without copying and without a result code.
    const Samples samples = TransferSamples(g->host);
    if (image->kind != KindFor(samples)) return;
    if (image->tiles == nullptr || tile < 0 || tile >= image->tileCount || image->tiles[tile].pixels == nullptr) return;
    InputLayout in;
    if (!DescribeInput(g, samples, &in)) return;
    const ImageTile& t = image->tiles[tile];
    // The input's row y, column x goes to the tile's row y, column x, clipped to the smaller of
    // tile and input.
    const int32_t rows = t.height < in.height ? t.height : in.height;
    const int32_t columns = t.width < in.width ? t.width : in.width;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < columns; ++x) WriteTransferred(t.pixels, int64_t(y) * t.width + x, samples, in, y, x);
}

void CopyHostRowToImage(ImageBuffer* image, int32_t y, FilterGlobals* g) {
    if (image == nullptr) return;
    const Samples samples = TransferSamples(g->host);
    if (image->kind != KindFor(samples)) return;
    // Only the host's first delivered row is read, and it goes to image row y.
    if (y < 0 || y >= image->levelHeight[0]) return;
    InputLayout in;
    if (!DescribeInput(g, samples, &in)) return;
    const int32_t columns = in.width < image->rowLength[0] ? in.width : image->rowLength[0];
    if (image->pixels != nullptr) {
        if (image->bytesPerPixel != BytesPerPixel(image->kind)) return;  // bordered: 4-byte pixels
        // An untiled image is one level-0 block, rowLength pixels per row.
        const int64_t rowStart = int64_t(image->rowLength[0]) * y;
        for (int32_t x = 0; x < columns; ++x) WriteTransferred(image->levelPixels[0], rowStart + x, samples, in, 0, x);
        return;
    }
    // A tiled image: the pixel lies in the level-0 tile that covers it.
    if (image->tiles == nullptr || image->tileCount < 1) return;
    for (int32_t x = 0; x < columns; ++x) {
        // The tile grid starts at level 0's first tile; y and x shifted by kTileShift give the
        // tile's row and column.
        const int32_t index = image->firstTile[0] + image->tilesPerRow[0] * (y >> kTileShift) + (x >> kTileShift);
        if (index < 0 || index >= image->tileCount || image->tiles[index].pixels == nullptr) continue;
        const ImageTile& t = image->tiles[index];
        // Edge tiles can be smaller than kTileSize, and pixels past their size are skipped.
        if ((x & (kTileSize - 1)) >= t.width || (y & (kTileSize - 1)) >= t.height) continue;
        WriteTransferred(t.pixels, int64_t(y & (kTileSize - 1)) * t.width + (x & (kTileSize - 1)), samples, in, 0, x);
    }
}

}  // namespace qf
