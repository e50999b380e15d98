// Loading a JPEG file into an RGBA 8-bit image buffer. The file's own frame size sizes the image; the whole
// file is read and decoded into a fresh buffer, which replaces the caller's only when everything succeeded.
#include "presets/jpeg_streams.h"

#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/image_files.h"
#include "image/pyramid.h"
#include "platform/platform.h"
#include "util/files.h"

namespace qf {

namespace {

// The byte count of the file, or -1 when it cannot be opened or measured.
int64_t FileByteCount(const FileSpec* fileSpec) {
    FileHandle file = platform::kNoFile;
    if (OpenFileSpec(fileSpec, &file, 0) != kResultOk) return -1;
    int64_t size = platform::FileSize(file);
    platform::CloseFile(file);
    return size;
}

}  // namespace

int16_t LoadJpegFileImage(const FileSpec* fileSpec, ImageBuffer* buffer, int32_t, FilterGlobals* g) {
    if (fileSpec == nullptr || buffer == nullptr) return kBitmapNoBuffer;
    int32_t width = 0, height = 0, components = 0;
    ReadJpegFileDimensions(fileSpec, &width, &height, &components);
    if (width == 0 || height == 0) return 4;
    if (components != 1 && components != 3) return kResultReadError;
    if (width > INT16_MAX || height > INT16_MAX) return kResultOutOfMemory;
    const int64_t fileBytes = FileByteCount(fileSpec);
    if (fileBytes <= 0) return kResultReadError;
    if (fileBytes > INT32_MAX) return kResultOutOfMemory;

    ImageBuffer loaded = *buffer;
    InitImageBufferLike(&loaded, buffer);
    if (!CreateImageForHostMode(&loaded, width, height, 4, 0)) return kResultOutOfMemory;
    BufferProcs* procs = (g != nullptr && g->host != nullptr) ? g->host->bufferProcs : buffer->allocator;
    BufferID id = nullptr;
    void* block = AllocHostBuffer(fileBytes, &id, procs);
    if (block == nullptr) {
        FreeImageBuffer(&loaded);
        return kResultOutOfMemory;
    }
    ResultCode result = ReadFileInto(fileSpec, block, int32_t(fileBytes));
    if (result == kResultOk) {
        Rect16 rect;
        RectSet(&rect, 0, 0, width, height);
        result = ReadJpegImage(&loaded, &rect, block, int32_t(fileBytes));
        if (result == 1) result = kResultOutOfMemory;
    }
    FreeHostBuffer(&block, &id, procs);
    if (result != kResultOk) {
        FreeImageBuffer(&loaded);
        return result;
    }
    RebuildPyramid(&loaded);
    FreeImageBuffer(buffer);
    *buffer = loaded;
    return kResultOk;
}

}  // namespace qf
