// Loading a bitmap file through the system's own bitmap loader and device contexts: GDI code, kept with the
// dialog's other window-system calls; the native build decodes with the portable reader (image/).
#include <windows.h>

#include "image/accessors.h"
#include "image/bitmap_internal.h"
#include "image/image_files.h"
#include "image/pyramid.h"

namespace qf {

// Reads whichever bitmap is selected into the device context and sizes a new four-channel image
// from it. A negative height marks a top-down bitmap, so its absolute value is used. Each pixel is
// copied through GetPixel with alpha 255. A missing context, bitmap or image leaves the buffer as
// it was.
void CopyBitmapToImage(void* deviceContext, ImageBuffer* buffer) {
    if (buffer == nullptr || deviceContext == nullptr) return;
    HDC dc = static_cast<HDC>(deviceContext);
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    BITMAP info{};
    if (bitmap == nullptr || GetObjectA(bitmap, sizeof info, &info) == 0) return;
    const int32_t width = info.bmWidth;
    const int32_t height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    if (height < 1 || !CreateImageForHostMode(buffer, width, height, 4, 0)) return;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const COLORREF c = ::GetPixel(dc, x, y);
            SetPixelRGBA8(x, y, buffer, 0, GetRValue(c), GetGValue(c), GetBValue(c), 255);
        }
    }
}

// Each missing input gets its own result code, checked in order: file spec, path, buffer. The file
// is read by LoadImageA with LR_LOADFROMFILE.
int16_t LoadBitmapFileImage(const FileSpec* fileSpec, ImageBuffer* buffer, int32_t maximumWidth) {
    if (fileSpec == nullptr) return kBitmapNoFileSpec;
    if (fileSpec->path[0] == '\0') return kBitmapEmptyPath;
    if (buffer == nullptr) return kBitmapNoBuffer;
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return kBitmapNoDeviceContext;
    HANDLE loaded = LoadImageA(nullptr, fileSpec->path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    if (loaded == nullptr) {
        DeleteDC(dc);
        return kBitmapNotLoaded;
    }
    BITMAP info{};
    GetObjectA(loaded, sizeof info, &info);
    int32_t width = info.bmWidth;
    int32_t height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
    // The bitmap's own size sizes the image; one that cannot be held is refused before any copy.
    if (width < 1 || height < 1 || width > INT16_MAX || height > INT16_MAX) {
        DeleteObject(loaded);
        DeleteDC(dc);
        // A zero size counts as a failed load; a side over INT16_MAX is reported as lack of
        // memory.
        return width < 1 || height < 1 ? ResultCode(kBitmapNotLoaded) : ResultCode(kResultOutOfMemory);
    }
    if (width > maximumWidth) FitLoadedSize(&width, &height, maximumWidth);
    // LR_COPYDELETEORG deletes the loaded bitmap only when the scaled copy succeeds, so the
    // failure branch below still has to delete it.
    HANDLE copy = CopyImage(loaded, IMAGE_BITMAP, width, height, LR_COPYDELETEORG);
    if (copy == nullptr) {
        DeleteObject(loaded);
        DeleteDC(dc);
        return kBitmapNotLoaded;
    }
    // The copy is selected into the context so CopyBitmapToImage reads it. The previous object is
    // selected back before the copy is deleted, since GDI objects should not be deleted while
    // selected.
    HGDIOBJ previous = SelectObject(dc, copy);
    // Pixels go into a separate ImageBuffer, so the caller's buffer is freed and replaced only
    // once the new image has pixels and a rebuilt pyramid.
    ImageBuffer image = *buffer;
    InitImageBufferLike(&image, buffer);
    CopyBitmapToImage(dc, &image);
    SelectObject(dc, previous);
    DeleteObject(copy);
    DeleteDC(dc);
    if (!HasPixels(&image)) return kResultOutOfMemory;
    RebuildPyramid(&image);
    FreeImageBuffer(buffer);
    *buffer = image;
    return kBitmapLoaded;
}

}  // namespace qf
