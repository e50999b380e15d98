// JPEG streams over libjpeg: compression of an image buffer into memory with our own quantisation tables
// and the extra header markers (comment, EXIF, ICC profile, IPTC), decompression from memory into RGBA or
// grey 8-bit image buffers, and the frame size of a JPEG file or stream. Our own error manager carries
// every library error back to the caller as a result code; the library never continues after one.
#pragma once

#include <cstdint>

#include "ground/records.h"
#include "image/image_buffer.h"
#include "util/files.h"

struct jpeg_compress_struct;
struct jpeg_decompress_struct;

namespace qf {

struct ByteStream;
struct IptcWriter;

// What the compressor writes after the JFIF marker besides its comment: the ICC profile (iccLength 0
// when none) and the built EXIF and IPTC blocks (null, or empty, when none).
struct JpegHeaderExtras {
    const uint8_t* iccData;
    int32_t iccLength;
    IptcWriter* iptc;
    ByteStream* exif;
};

constexpr int32_t kJpegQualitySteps = 10;
constexpr int32_t kIccChunkBytes = 65519;       // profile bytes per APP2 segment
constexpr int32_t kJpegMarkerPayloadLimit = 65533;

// Quality clamped to 0..99, in steps of ten.
int32_t JpegQualityStep(int32_t quality);
// The step's tables, 64 values in natural (row-major) order, and its luminance sampling factor (2 or 1,
// the same both ways).
const uint16_t* JpegLuminanceTable(int32_t step);
const uint16_t* JpegChrominanceTable(int32_t step);
int32_t JpegLuminanceSampling(int32_t step);

// A capacity that holds any stream of an image of that size with those markers: six bytes per pixel of
// the frame padded to whole blocks, the tables and headers, and every metadata segment. -1 when no
// buffer of that size can be asked for (2 GiB or more).
int64_t JpegOutputCapacity(int32_t width, int32_t height, const JpegHeaderExtras* extras);

// Compresses the rectangle's size of the image (from its top-left pixel; each side raised to at least 16,
// pixels beyond the image repeating its edge) into target. Quality picks our own tables and sampling,
// with optimised Huffman coding; standardTables uses the library's scaled tables instead. 1 when the image
// is missing or has no pixels; kResultWriteError when the library stopped (the stream would not fit, or
// the image cannot be coded), with *outCount 0; else 0 and the byte count in *outCount.
int16_t WriteJpegImage(const ImageBuffer* image, const Rect16* rect, uint8_t* target, int32_t capacity,
                       int32_t quality, bool standardTables, int32_t* outCount, int32_t iccLength,
                       const uint8_t* iccData, IptcWriter* iptc, ByteStream* exif);

// Compresses an image (its whole level 0) and writes it to an open file: with header words as a thumbnail
// block (1, width, height, byte count, the stream; width and height raised to at least 16), otherwise as
// a bare JPEG file. The IPTC block (with its "Photoshop 3.0" prefix) and the EXIF block (with its "Exif"
// header) are built here when a writer or stream is given, and released afterwards. Results: 1 no image,
// 2 image without pixels, else the status of writing. When no output buffer can be had or the image
// cannot be coded, a block gets the single word 0 (no thumbnail) and result 0; a bare file gets nothing
// and -108 or kResultWriteError.
int16_t WriteJpegStream(const ImageBuffer* image, FileHandle file, bool headerWords, int32_t quality,
                        int32_t iccLength, const uint8_t* iccData, IptcWriter* iptc, ByteStream* exif);

// A JPEG image file with its markers, written whole or not at all: an earlier file of that name stays as
// it was when anything fails.
int16_t WriteJpegImageFile(const ImageBuffer* image, const FileSpec* target, int32_t quality, int32_t iccLength,
                           const uint8_t* iccData, IptcWriter* iptc, ByteStream* exif);

// Scans the file's markers up to the first start-of-frame and gives its width, height and component
// count. All three are 0 when the file cannot be opened (the open error, 99, is the result) or holds no
// readable frame header (-19); otherwise the result is 0.
int16_t ReadJpegFileDimensions(const FileSpec* fileSpec, int32_t* width, int32_t* height, int32_t* components);
// The same for a stream of size bytes in memory; the scan never reads past size.
int16_t ReadJpegStreamDimensions(const void* data, int32_t size, int32_t* width, int32_t* height,
                                 int32_t* components);

// Decompresses the stream (size bytes at data) into level 0 of an existing kind 3 or kind 0 buffer from its
// top-left pixel; pixels outside the buffer or outside rect's width are not stored. Three components go
// into RGBA as (r, g, b, 255) and into grey as (77 r + 150 g + 28 b) >> 8; one component into grey as it is
// and into RGBA as (v, v, v, 255). The whole stream is decoded before the first pixel is stored, so a
// stream that fails stores nothing. Result 1 when the buffer is null or has no pixels, -19 (read error)
// when the stream is damaged, cut short or of an unsupported kind, else 0.
int16_t ReadJpegImage(ImageBuffer* buffer, const Rect16* rect, const void* data, int32_t size);

// Loads a baseline JPEG file into an RGBA 8-bit image buffer (packed red << 24 | green << 16 | blue << 8 |
// alpha, alpha 255) with its pyramid rebuilt. 0 on success; 4 when the file has no readable frame size (also
// when it cannot be opened); -108 when the image cannot be held; a read error code when the file cannot be
// read or the data is damaged or of an unsupported kind (nothing is then loaded).
int16_t LoadJpegFileImage(const FileSpec* fileSpec, ImageBuffer* buffer, int32_t unused, FilterGlobals* g);

// Installs a source manager that serves size bytes at data to the decompressor; running out of data is a
// read error (the stream is cut short), never a read past the end.
void InstallJpegMemorySource(jpeg_decompress_struct* info, const void* data, int32_t size);
// Installs a destination manager that writes into target; output beyond capacity is a library error, and
// the target never receives a byte past its capacity.
void InstallJpegMemoryDestination(jpeg_compress_struct* info, uint8_t* target, int32_t capacity);
// Bytes the destination holds so far.
void JpegBytesWritten(jpeg_compress_struct* info, int32_t* count);

}  // namespace qf
