// The settings thumbnail: a 128 x 128 picture of what the settings do, taken from the preview, kept among the
// run's images (settingsThumbnail, with the size of the one last read from a file in FilterGlobals'
// thumbnailWidth and thumbnailHeight), stored as a JPEG stream in the thumbnail block at the end of every settings file, and
// read back from it. Drawing belongs to the dialog, which asks ThumbnailPixels for the pixels to draw.
//
// Thumbnail block, big-endian 32-bit words then bytes: version (0 no picture and nothing follows; 1 a
// JPEG stream follows; 2 or more a form that is skipped), width, height, byte count n, n bytes.
// The older form in the middle of a settings file: a flag word (0: nothing follows), then width and
// height words and width x height pixels of red, green and blue bytes.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"
#include "util/files.h"

namespace qf {

struct ByteStream;
struct IptcWriter;

constexpr int32_t kThumbnailSide = 128;
constexpr int32_t kThumbnailQuality = 80;
constexpr int32_t kThumbnailByteLimit = 49152;  // the largest JPEG stream a block may hold
constexpr int16_t kThumbnailModeSkip = 3;        // a read mode that returns at once

// Each of the 128 rows y becomes grey 255 - y, alpha 255.
void PaintThumbnailPlaceholder(FilterGlobals* g);

// Writes the thumbnail, resampled to width x height, through WriteJpegStream: with header words as a
// thumbnail block (the settings files use 128 x 128, quality 80, no metadata); without, as a bare JPEG
// stream carrying the host's ICC profile when it offers one. Without a thumbnail, or when the scratch
// image cannot be made, a block is the single word 0.
int16_t WritePreviewThumbnail(FilterGlobals* g, FileHandle file, bool headerWords, int32_t width, int32_t height,
                              int32_t quality, IptcWriter* iptc, ByteStream* exif);

// Reads a thumbnail block from the file's current position. Version 0 clears the size pair. Version 1
// decodes the stream into the thumbnail (resampled when its size is not 128 x 128), sets the size pair to
// the block's width and height (each limited to 0..128) and *thumbnailRead to 1. Version 2 or more skips
// its bytes and clears the size pair. Every count is checked before use: a negative version or count, a
// count past the end of the file or above 49152, a size outside 1..128 after the limit, a stream whose
// frame is not the block's size, a stream that cannot be decoded, or a read that fails gives
// kResultReadError and changes nothing. Without a thumbnail image the block is skipped.
int16_t ReadThumbnailBlock(FilterGlobals* g, FileHandle file, uint8_t* thumbnailRead, int16_t mode);
// Reads the older group: flag 0 clears the size pair; otherwise the pixels go into the thumbnail as
// above. The same checks apply: pixel data that is not all in the file changes nothing.
int16_t ReadLegacyThumbnail(FilterGlobals* g, FileHandle file, uint8_t* thumbnailRead, int16_t mode);

// The thumbnail from the host's output buffer: the largest square centred in the output rectangle,
// resampled to 128 x 128. Nothing without a thumbnail or without the host's advance-state callback.
void BuildThumbnail(FilterGlobals* g);
// Pixels of rect (relative to the output rectangle) of the host's output buffer into an RGBA 8-bit image
// of the rectangle's size: 8-bit bytes as they are (grey repeated), 16-bit (v + 1) >> 7 limited to 255,
// float through FloatToByteSqrt; alpha 255. Parts of the rectangle outside the host's buffer are left.
void GrabThumbnail(FilterGlobals* g, const Rect16* rect, ImageBuffer* image);
// The thumbnail from a preview image held as an image buffer (RGBA or grey at 8 or 16 bits, or float),
// by the same conversions: its largest centred square, resampled. False when there is nothing to build
// from or no scratch image can be made; the thumbnail is then unchanged.
bool BuildThumbnailFromImage(FilterGlobals* g, const ImageBuffer* preview);

// The pixels the dialog draws: the thumbnail resampled to width x height as rows of red, green and blue
// bytes, rowBytes apart. False, with nothing written, when there is no thumbnail, the size pair is 0 or
// the size is not positive.
bool ThumbnailPixels(FilterGlobals* g, int32_t width, int32_t height, uint8_t* rgb, int64_t rowBytes);

void CopyThumbnailOut(FilterGlobals* g, ImageBuffer* image);
void CopyThumbnailIn(FilterGlobals* g, const ImageBuffer* image);

// The thumbnail's pixels and size pair, set aside so that a read which fails part-way can put them back.
struct ThumbnailKeep {
    ImageBuffer pixels;  // no pixels when there was no thumbnail to keep
    int32_t width, height;
};
// False (nothing kept) when the copy cannot be allocated; without a thumbnail only the size pair is kept.
bool KeepThumbnail(FilterGlobals* g, ThumbnailKeep* keep);
// Puts the kept pixels and size pair back.
void RestoreThumbnail(FilterGlobals* g, const ThumbnailKeep* keep);
void ReleaseThumbnailKeep(ThumbnailKeep* keep);

}  // namespace qf
