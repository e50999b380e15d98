// Loading bitmap files into RGBA 8-bit image buffers (packed red << 24 | green << 16 | blue << 8 |
// alpha, alpha 255), with their pyramids rebuilt. The files are untrusted: their own sizes size every buffer.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"
#include "util/files.h"

namespace qf {

// Results of LoadBitmapFileImage (its own small codes, which LoadJpegFileImage shares), besides -108 for an image
// too large to hold.
enum : int16_t {
    kBitmapLoaded = 0,
    kBitmapNoFileSpec = 1,
    kBitmapEmptyPath = 3,
    kBitmapNoBuffer = 4,
    kBitmapNoDeviceContext = 5,
    kBitmapNotLoaded = 6,
};

// Loads an uncompressed bitmap file; when its width exceeds maximumWidth both sides are scaled to fit.
int16_t LoadBitmapFileImage(const FileSpec* fileSpec, ImageBuffer* buffer, int32_t maximumWidth);

// The portable bitmap decoder behind the native loader: a Windows bitmap file in memory (BITMAPINFOHEADER
// or later; 1, 4, 8, 16, 24 or 32 bits, uncompressed or bit fields) into a new RGBA 8-bit buffer at full
// size. kBitmapNotLoaded for a damaged or unsupported file, -108 when the image cannot be held.
int16_t DecodeBitmapFile(const uint8_t* data, int64_t size, ImageBuffer* buffer);

// The bitmap currently selected into a device context (an HDC), as a new RGBA 8-bit buffer. Win64 build only.
void CopyBitmapToImage(void* deviceContext, ImageBuffer* buffer);

}  // namespace qf
