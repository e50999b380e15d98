// Loading a bitmap file natively: the file is read whole and decoded by the portable reader, then fitted to
// the maximum width the way the Windows loader fits it.
#include "ground/host_buffers.h"
#include "image/accessors.h"
#include "image/bitmap_internal.h"
#include "image/image_files.h"
#include "image/operations.h"
#include "image/pyramid.h"
#include "platform/platform.h"
#include "util/files.h"

namespace qf {

int16_t LoadBitmapFileImage(const FileSpec* fileSpec, ImageBuffer* buffer, int32_t maximumWidth) {
    // Each of the three checks returns its own code before any file is touched. Every failure
    // below returns before the caller's buffer is freed, so a failed load leaves the caller's
    // image in place.
    if (fileSpec == nullptr) return kBitmapNoFileSpec;
    if (fileSpec->path[0] == '\0') return kBitmapEmptyPath;
    if (buffer == nullptr) return kBitmapNoBuffer;

    FileHandle file = platform::kNoFile;
    // The file is opened only to learn its size. ReadFileInto reads it again by its spec, and the
    // size must be positive and fit the int32_t count that call takes.
    if (OpenFileSpec(fileSpec, &file, 0) != kResultOk) return kBitmapNotLoaded;
    const int64_t size = platform::FileSize(file);
    platform::CloseFile(file);
    if (size <= 0 || size > INT32_MAX) return kBitmapNotLoaded;
    BufferID id = nullptr;
    // The file block comes from the buffer's own allocator and goes back through it on both the
    // read failure and the decode path.
    void* block = AllocHostBuffer(size, &id, buffer->allocator);
    if (block == nullptr) return kResultOutOfMemory;
    if (ReadFileInto(fileSpec, block, int32_t(size)) != kResultOk) {
        FreeHostBuffer(&block, &id, buffer->allocator);
        return kBitmapNotLoaded;
    }
    // Decoding goes into a separate record set up like the caller's, so the caller's pixels stay
    // untouched until a complete result exists.
    ImageBuffer full = *buffer;
    InitImageBufferLike(&full, buffer);
    int16_t result = DecodeBitmapFile(static_cast<const uint8_t*>(block), size, &full);
    FreeHostBuffer(&block, &id, buffer->allocator);
    if (result != kBitmapLoaded) {
        FreeImageBuffer(&full);
        return result;
    }
    int32_t width = full.rowLength[0];
    int32_t height = full.levelHeight[0];
    // Fitting runs only when the width exceeds the maximum, and then the larger side becomes the
    // maximum. For example, 1000 x 500 with maximum 400 gives 400 x 200, but 500 x 1000 gives 200
    // x 400.
    if (width > maximumWidth) FitLoadedSize(&width, &height, maximumWidth);
    if (width != full.rowLength[0] || height != full.levelHeight[0]) {
        ImageBuffer fitted = *buffer;
        InitImageBufferLike(&fitted, buffer);
        if (!CreateImageForHostMode(&fitted, width, height, 4, 0)) {
            FreeImageBuffer(&full);
            return kResultOutOfMemory;
        }
        // A nearest-neighbour copy of level 0 fills the fitted buffer; the full-size decode is
        // then released and replaced by it.
        ResampleNearest(&full, 0, &fitted, 0, 0);
        FreeImageBuffer(&full);
        full = fitted;
    }
    // The pyramid is built first; only then are the caller's old pixels freed and its record
    // overwritten with the new one.
    RebuildPyramid(&full);
    FreeImageBuffer(buffer);
    *buffer = full;
    return kBitmapLoaded;
}

}  // namespace qf
