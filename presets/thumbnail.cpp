/*
 * Keeps the run's settings thumbnail. It is built from the host's output buffer or a preview image
 * by taking the largest centred square, converting it to RGBA 8-bit and copying it into the slot.
 * It is written as a JPEG block and read back from both the current and the legacy block forms.
 * Each read checks its counts against the bytes left in the file before allocating, and replaces
 * the thumbnail only after a whole picture is in a scratch image. The size pair in FilterGlobals
 * records a picture a file supplied, and KeepThumbnail and RestoreThumbnail set pixels and pair
 * aside around a risky read.
 */
#include "presets/thumbnail.h"

#include <cstring>

#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/accessors.h"
#include "image/copies.h"
#include "image/kernel_table.h"
#include "image/pyramid.h"
#include "image/run_images.h"
#include "presets/export_descriptor.h"
#include "presets/jpeg_streams.h"
#include "util/streams.h"

namespace qf {

namespace {

// The run's thumbnail, with pixels or not; none outside a run.
ImageBuffer* ThumbnailSlot(FilterGlobals* g) {
    RunImages* images = ImagesOf(g);
    // Null outside a run; the slot may still lack pixels, which Thumbnail screens out.
    return images != nullptr ? &images->settingsThumbnail : nullptr;
}

ImageBuffer* Thumbnail(FilterGlobals* g) {
    ImageBuffer* t = ThumbnailSlot(g);
    return HasPixels(t) ? t : nullptr;
}

// A scratch RGBA 8-bit image bound like the thumbnail (its allocator and kernel table).
bool MakeScratch(const ImageBuffer* like, ImageBuffer* scratch, int32_t width, int32_t height) {
    // Zeroed before InitImageBufferLike takes like's allocator and kernel table; periodic mode 0
    // and no border are requested.
    std::memset(scratch, 0, sizeof *scratch);
    InitImageBufferLike(scratch, like);
    return CreateImageBuffer(scratch, width, height, kPixelRGBA8, 0, false);
}

// Bytes between the file's position and its end; -1 when either cannot be had.
int64_t BytesLeft(FileHandle file) {
    // Seeking by 0 from the current position reports the position without moving it.
    const int64_t position = platform::SeekFile(file, 0, platform::SeekFrom::Current);
    const int64_t size = platform::FileSize(file);
    // A negative position, or a size below the position (such as a failed size of -1), gives -1.
    return position < 0 || size < position ? -1 : size - position;
}

// Clamps to 0..128; e.g. 300 becomes 128 and -5 becomes 0.
int32_t LimitSide(int32_t v) { return v < 0 ? 0 : (v > kThumbnailSide ? kThumbnailSide : v); }

// A picture that has been read whole becomes the thumbnail, with its size.
void TakeThumbnail(FilterGlobals* g, ImageBuffer* picture, int32_t width, int32_t height, uint8_t* thumbnailRead) {
    // The pyramid is rebuilt before the copy, which resamples the picture to the slot's size.
    RebuildPyramid(picture);
    CopyImageBuffer(picture, ThumbnailSlot(g));
    g->thumbnailWidth = width;
    g->thumbnailHeight = height;
    if (thumbnailRead != nullptr) *thumbnailRead = 1;
}

// Decodes n JPEG bytes whose frame must be width x height into the thumbnail.
int16_t DecodeBlockStream(FilterGlobals* g, const uint8_t* bytes, int32_t n, int32_t width, int32_t height,
                          uint8_t* thumbnailRead) {
    int32_t frameWidth = 0, frameHeight = 0, components = 0;
    // The frame header is checked before any scratch image is allocated.
    if (ReadJpegStreamDimensions(bytes, n, &frameWidth, &frameHeight, &components) != kResultOk) return kResultReadError;
    if (frameWidth != width || frameHeight != height) return kResultReadError;
    ImageBuffer picture;
    const ImageBuffer* slot = ThumbnailSlot(g);
    // A missing slot is reported as out of memory too.
    if (slot == nullptr || !MakeScratch(slot, &picture, width, height)) return kResultOutOfMemory;
    Rect16 rect;
    RectSet(&rect, 0, 0, width, height);
    int16_t result = ReadJpegImage(&picture, &rect, bytes, n);
    if (result == kResultOk) TakeThumbnail(g, &picture, width, height, thumbnailRead);
    else result = kResultReadError;
    FreeImageBuffer(&picture);
    return result;
}

// Reads n bytes into a buffer from the host's buffer suite and hands them to use.
template <typename Use>
int16_t WithBytes(FilterGlobals* g, FileHandle file, int32_t n, Use use) {
    const ImageBuffer* slot = ThumbnailSlot(g);
    BufferProcs* procs = slot != nullptr ? slot->allocator : nullptr;
    BufferID id = nullptr;
    // At least one byte is requested, so n = 0 still allocates.
    void* block = AllocHostBuffer(n > 0 ? n : 1, &id, procs);
    if (block == nullptr) return kResultOutOfMemory;
    int16_t result = ReadBytes(file, block, n);
    // use runs only when all n bytes were read; the buffer is freed on every path past allocation.
    if (result == kResultOk) result = use(static_cast<const uint8_t*>(block));
    FreeHostBuffer(&block, &id, procs);
    return result;
}

// The host's output pixel at (x, y) of its buffer as an 8-bit value per channel.
struct HostOutput {
    const uint8_t* data;
    int64_t rowBytes;
    int32_t planes;
    int32_t bits;
    int32_t width, height;
};

bool DescribeHostOutput(const HostFilterRecord* h, HostOutput* out) {
    if (h == nullptr || h->outData == nullptr || h->outRowBytes <= 0) return false;
    out->data = static_cast<const uint8_t*>(h->outData);
    out->rowBytes = h->outRowBytes;
    // The plane range is inclusive, so planes 0..3 give 4.
    out->planes = int32_t(h->outHiPlane) - h->outLoPlane + 1;
    out->bits = HostSampleBits(h);
    out->width = RectWidth(h->outRect);
    out->height = RectHeight(h->outRect);
    if (out->planes < 1) return false;
    // Only whole pixels that the row holds are read.
    const int64_t fit = out->rowBytes / (int64_t(out->planes) * (out->bits / 8));
    if (out->width > fit) out->width = int32_t(fit);
    return out->width > 0 && out->height > 0;
}

uint8_t SixteenToByte(uint32_t v) {
    // The +1 rounds before dividing by 128: 16384 gives 128, and 32767 gives 256, which is capped
    // to 255.
    const uint32_t b = (v + 1) >> 7;
    return uint8_t(b > 255 ? 255 : b);
}

void ReadHostPixel(const HostOutput& o, int32_t x, int32_t y, uint8_t rgb[3]) {
    const uint8_t* p = o.data + int64_t(y) * o.rowBytes + int64_t(x) * o.planes * (o.bits / 8);
    for (int32_t c = 0; c < 3; ++c) {
        // With fewer than three planes every channel reads plane 0, so grey repeats into red,
        // green and blue.
        const int32_t plane = o.planes < 3 ? 0 : c;
        if (o.bits == 8) {
            rgb[c] = p[plane];
        } else if (o.bits == 16) {
            uint16_t v;
            // memcpy reads the sample without needing uint16_t alignment in the row.
            std::memcpy(&v, p + 2 * plane, 2);
            rgb[c] = SixteenToByte(v);
        } else {
            float v;
            std::memcpy(&v, p + 4 * plane, 4);
            rgb[c] = uint8_t(FloatToByteSqrt(v));
        }
    }
}

// A preview image's pixel by the same conversions as the host's output.
void ReadImagePixel(const ImageBuffer* image, int32_t x, int32_t y, uint8_t rgb[3]) {
    int32_t c[4] = {0, 0, 0, 0};
    switch (image->kind) {
        case kPixelRGBA8:
        case kPixelGrey8:
            GetPixel(x, y, image, 0, &c[0], &c[1], &c[2], &c[3]);
            for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(c[i]);
            break;
        case kPixelRGBA16:
        case kPixelGrey16:
            GetPixel(x, y, image, 0, &c[0], &c[1], &c[2], &c[3]);
            for (int i = 0; i < 3; ++i) rgb[i] = SixteenToByte(uint32_t(c[i]));
            break;
        // Reached for the float kinds, the only others ConvertibleKind lets through.
        default: {
            float f[4];
            GetPixelFloat(x, y, image, 0, f);
            for (int i = 0; i < 3; ++i) rgb[i] = uint8_t(FloatToByteSqrt(f[i]));
            break;
        }
    }
}

bool ConvertibleKind(int32_t kind) {
    return kind == kPixelRGBA8 || kind == kPixelGrey8 || kind == kPixelRGBA16 || kind == kPixelGrey16 ||
           kind == kPixelRGBAFloat || kind == kPixelGreyFloat;
}

// The square, already grabbed, into the thumbnail, resampled.
void SquareIntoThumbnail(FilterGlobals* g, ImageBuffer* square) {
    RebuildPyramid(square);
    CopyImageBuffer(square, ThumbnailSlot(g));
}

// The largest square centred in a width x height area.
void CentredSquare(int32_t width, int32_t height, Rect16* square) {
    const int32_t side = width < height ? width : height;
    // For example, 300 x 200 gives side 200, left 50, top 0, so the square is 50,0 to 250,200.
    const int32_t left = (width - side) / 2, top = (height - side) / 2;
    RectSet(square, left, top, left + side, top + side);
}

}  // namespace

void PaintThumbnailPlaceholder(FilterGlobals* g) {
    ImageBuffer* t = Thumbnail(g);
    if (t == nullptr) return;
    // Bounds come from level 0's height and row length.
    for (int32_t y = 0; y < t->levelHeight[0]; ++y)
        for (int32_t x = 0; x < t->rowLength[0]; ++x) SetPixelRGBA8(x, y, t, 0, 255 - y, 255 - y, 255 - y, 255);
    RebuildPyramid(t);
}

int16_t WritePreviewThumbnail(FilterGlobals* g, FileHandle file, bool headerWords, int32_t width, int32_t height,
                              int32_t quality, IptcWriter* iptc, ByteStream* exif) {
    ImageBuffer* t = Thumbnail(g);
    ImageBuffer scratch;
    // Zeroed first, so the failure path frees a known state even when MakeScratch is never called.
    std::memset(&scratch, 0, sizeof scratch);
    if (t == nullptr || width < 1 || height < 1 || !MakeScratch(t, &scratch, width, height)) {
        FreeImageBuffer(&scratch);
        // A block gets the single word 0, which reads back as version 0; the bare stream returns
        // 1.
        return headerWords ? WriteInt32BE(0, file) : int16_t(1);
    }
    CopyImageBuffer(t, &scratch);
    HostIccProfile icc{nullptr, 0, nullptr};
    // Only the bare stream carries the ICC profile; the unlock runs either way, with icc still
    // empty for a block.
    if (!headerWords) LockHostIccProfile(g, &icc);
    const int16_t result = WriteJpegStream(&scratch, file, headerWords, quality, icc.length, icc.data, iptc, exif);
    UnlockHostIccProfile(g, &icc);
    FreeImageBuffer(&scratch);
    return result;
}

int16_t ReadThumbnailBlock(FilterGlobals* g, FileHandle file, uint8_t* thumbnailRead, int16_t mode) {
    // Skip mode reads nothing, leaving the file position unchanged.
    if (mode == kThumbnailModeSkip) return kResultOk;
    int32_t version = 0, width = 0, height = 0, n = 0;
    int16_t r = ReadInt32BE(&version, file);
    if (r != kResultOk) return r;
    if (version < 0) return kResultReadError;
    if (version == 0) {
        g->thumbnailWidth = g->thumbnailHeight = 0;
        return kResultOk;
    }
    r = ReadInt32BE(&width, file);
    if (r == kResultOk) r = ReadInt32BE(&height, file);
    if (r == kResultOk) r = ReadInt32BE(&n, file);
    if (r != kResultOk) return r;
    const int64_t left = BytesLeft(file);
    // The count is checked before anything is skipped or allocated; e.g. n = 5000 with 4000 bytes
    // left is refused.
    if (n < 0 || left < 0 || n > left) return kResultReadError;
    // Version 2 and up are skipped by count and clear the size pair. A version-1 block with no
    // thumbnail image is skipped too, but the pair stays.
    if (version >= 2 || Thumbnail(g) == nullptr) {
        r = SkipBytes(n, file);
        if (r == kResultOk && version >= 2) g->thumbnailWidth = g->thumbnailHeight = 0;
        return r;
    }
    width = LimitSide(width);
    height = LimitSide(height);
    // Checked after clamping: a stored width of 300 becomes 128 and passes here, then fails
    // against the 300-wide frame in DecodeBlockStream.
    if (n > kThumbnailByteLimit || n == 0 || width < 1 || height < 1) return kResultReadError;
    return WithBytes(g, file, n, [&](const uint8_t* bytes) {
        return DecodeBlockStream(g, bytes, n, width, height, thumbnailRead);
    });
}

int16_t ReadLegacyThumbnail(FilterGlobals* g, FileHandle file, uint8_t* thumbnailRead, int16_t mode) {
    if (mode == kThumbnailModeSkip) return kResultOk;
    int32_t flag = 0, width = 0, height = 0;
    int16_t r = ReadInt32BE(&flag, file);
    if (r != kResultOk) return r;
    if (flag == 0) {
        g->thumbnailWidth = g->thumbnailHeight = 0;
        return kResultOk;
    }
    r = ReadInt32BE(&width, file);
    if (r == kResultOk) r = ReadInt32BE(&height, file);
    if (r != kResultOk) return r;
    // The pixel count follows from the stored size, so a size the reader does not take cannot be skipped.
    if (width < 1 || height < 1 || width > kThumbnailSide || height > kThumbnailSide) return kResultReadError;
    // At most 128 * 128 * 3 = 49152, so the product cannot overflow.
    const int32_t n = width * height * 3;
    const int64_t left = BytesLeft(file);
    if (left < 0 || n > left) return kResultReadError;
    ImageBuffer* t = Thumbnail(g);
    // Without a thumbnail image the pixels are skipped and the size pair stays.
    if (t == nullptr) return SkipBytes(n, file);
    return WithBytes(g, file, n, [&](const uint8_t* bytes) -> int16_t {
        ImageBuffer picture;
        if (!MakeScratch(t, &picture, width, height)) return kResultOutOfMemory;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // Pixels are packed three bytes each, red, green, blue, with no row padding.
                const uint8_t* p = bytes + 3 * (int64_t(y) * width + x);
                SetPixelRGBA8(x, y, &picture, 0, p[0], p[1], p[2], 255);
            }
        TakeThumbnail(g, &picture, width, height, thumbnailRead);
        FreeImageBuffer(&picture);
        return kResultOk;
    });
}

void GrabThumbnail(FilterGlobals* g, const Rect16* rect, ImageBuffer* image) {
    HostOutput o;
    // Only an RGBA 8-bit target is filled; any failed check leaves it untouched.
    if (rect == nullptr || !HasPixels(image) || image->kind != kPixelRGBA8 || !DescribeHostOutput(g->host, &o)) return;
    for (int32_t y = rect->top; y < rect->bottom; ++y) {
        for (int32_t x = rect->left; x < rect->right; ++x) {
            // Pixels outside the host's described buffer are skipped, so those target pixels keep
            // what they held.
            if (x < 0 || y < 0 || x >= o.width || y >= o.height) continue;
            uint8_t rgb[3];
            ReadHostPixel(o, x, y, rgb);
            SetPixelRGBA8(x - rect->left, y - rect->top, image, 0, rgb[0], rgb[1], rgb[2], 255);
        }
    }
}

void BuildThumbnail(FilterGlobals* g) {
    ImageBuffer* t = Thumbnail(g);
    if (t == nullptr || g->host == nullptr || !HostHasAdvanceState(g)) return;
    BuildSincKernel(&ImagesOf(g)->kernelTable);
    // Painted first, so the placeholder remains when the scratch image below cannot be made.
    PaintThumbnailPlaceholder(g);
    Rect16 square;
    // The square uses coordinates relative to the output rectangle, which is how GrabThumbnail
    // indexes the host buffer.
    CentredSquare(RectWidth(g->host->outRect), RectHeight(g->host->outRect), &square);
    ImageBuffer grabbed;
    if (!MakeScratch(t, &grabbed, RectWidth(square), RectHeight(square))) return;
    GrabThumbnail(g, &square, &grabbed);
    SquareIntoThumbnail(g, &grabbed);
    FreeImageBuffer(&grabbed);
}

bool BuildThumbnailFromImage(FilterGlobals* g, const ImageBuffer* preview) {
    ImageBuffer* t = Thumbnail(g);
    if (t == nullptr || !HasPixels(preview) || !ConvertibleKind(preview->kind)) return false;
    Rect16 square;
    CentredSquare(preview->rowLength[0], preview->levelHeight[0], &square);
    ImageBuffer grabbed;
    if (!MakeScratch(t, &grabbed, RectWidth(square), RectHeight(square))) return false;
    for (int32_t y = square.top; y < square.bottom; ++y)
        for (int32_t x = square.left; x < square.right; ++x) {
            uint8_t rgb[3];
            ReadImagePixel(preview, x, y, rgb);
            SetPixelRGBA8(x - square.left, y - square.top, &grabbed, 0, rgb[0], rgb[1], rgb[2], 255);
        }
    SquareIntoThumbnail(g, &grabbed);
    FreeImageBuffer(&grabbed);
    return true;
}

bool ThumbnailPixels(FilterGlobals* g, int32_t width, int32_t height, uint8_t* rgb, int64_t rowBytes) {
    ImageBuffer* t = Thumbnail(g);
    // A zero size pair means no picture came from a file or a restore, so nothing is drawn; each
    // row must hold width * 3 bytes.
    if (t == nullptr || g->thumbnailWidth == 0 || g->thumbnailHeight == 0 || width < 1 || height < 1 || rgb == nullptr ||
        rowBytes < int64_t(width) * 3)
        return false;
    ImageBuffer drawn;
    if (!MakeScratch(t, &drawn, width, height)) return false;
    // Copying into the width x height scratch resamples the thumbnail to the requested size.
    CopyImageBuffer(t, &drawn);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = rgb + int64_t(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            int32_t c[4];
            GetPixelRGBA8(x, y, &drawn, 0, &c[0], &c[1], &c[2], &c[3]);
            // Alpha is dropped; only red, green and blue bytes are written.
            row[3 * x] = uint8_t(c[0]);
            row[3 * x + 1] = uint8_t(c[1]);
            row[3 * x + 2] = uint8_t(c[2]);
        }
    }
    FreeImageBuffer(&drawn);
    return true;
}

void CopyThumbnailOut(FilterGlobals* g, ImageBuffer* image) {
    if (const ImageBuffer* t = Thumbnail(g)) CopyImageBuffer(t, image);
}

void CopyThumbnailIn(FilterGlobals* g, const ImageBuffer* image) {
    ImageBuffer* t = ThumbnailSlot(g);
    if (t != nullptr && HasPixels(image)) CopyImageBuffer(image, t);
}

bool KeepThumbnail(FilterGlobals* g, ThumbnailKeep* keep) {
    // Zeroed so keep->pixels has no pixels when there is no thumbnail, which RestoreThumbnail's
    // HasPixels check relies on.
    std::memset(keep, 0, sizeof *keep);
    keep->width = g->thumbnailWidth;
    keep->height = g->thumbnailHeight;
    const ImageBuffer* t = Thumbnail(g);
    if (t == nullptr) return true;
    // The copy is laid out as the thumbnail is, so its pixel block (every level) is the same size.
    InitImageBufferLike(&keep->pixels, t);
    if (!CreateImageBuffer(&keep->pixels, t->rowLength[0], t->levelHeight[0], t->kind, t->periodicMode, t->bordered != 0) ||
        keep->pixels.totalBytes != t->totalBytes) {
        // A copy that cannot be made, or whose block differs in size, is freed and refused, since
        // CopySameLayout needs equal layouts.
        FreeImageBuffer(&keep->pixels);
        return false;
    }
    // Through the pixel-addressing layer: a tiled plug-in's thumbnail has no single pixel block.
    CopySameLayout(t, &keep->pixels);
    return true;
}

void RestoreThumbnail(FilterGlobals* g, const ThumbnailKeep* keep) {
    g->thumbnailWidth = keep->width;
    g->thumbnailHeight = keep->height;
    ImageBuffer* t = Thumbnail(g);
    // The size pair is always put back; pixels only when the kept block matches the current
    // thumbnail's size.
    if (t != nullptr && HasPixels(&keep->pixels) && keep->pixels.totalBytes == t->totalBytes)
        CopySameLayout(&keep->pixels, t);
}

void ReleaseThumbnailKeep(ThumbnailKeep* keep) { FreeImageBuffer(&keep->pixels); }

}  // namespace qf
