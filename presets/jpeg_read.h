// Reading JPEG data: the frame size of a JPEG file and the decompression of a JPEG stream held in memory
// into an RGBA 8-bit or grey 8-bit image buffer. Library errors come back to the caller as result codes.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"
#include "shell/records.h"

struct jpeg_decompress_struct;

namespace qf {

// Scans the file's markers up to the first start-of-frame and gives its width, height and component
// count. All three are 0 when the file cannot be opened (the open error, 99, is the result) or holds no
// readable frame header (-19); otherwise the result is 0.
int16_t ReadJpegFileDimensions(const FileSpec* fileSpec, int32_t* width, int32_t* height, int32_t* components);

// Decompresses the stream (size bytes at data) into level 0 of an existing kind 3 or kind 0 buffer from its
// top-left pixel; pixels outside the buffer or outside rect's width are not stored. Three components go
// into RGBA as (r, g, b, 255) and into grey as (77 r + 150 g + 28 b) >> 8; one component into grey as it is
// and into RGBA as (v, v, v, 255). Result 1 when the buffer is null or has no pixels, -19 (read error) when
// the stream is damaged, cut short or of an unsupported kind, else 0.
int16_t ReadJpegImage(ImageBuffer* buffer, const Rect16* rect, const void* data, int32_t size);

// Installs a source manager that serves size bytes at data to the decompressor; running out of data is a
// read error (the stream is cut short), never a read past the end.
void InstallJpegMemorySource(jpeg_decompress_struct* info, const void* data, int32_t size);

}  // namespace qf
