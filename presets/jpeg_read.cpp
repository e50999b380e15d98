// JPEG reading over libjpeg: a memory source that never reads past its data, an error manager that carries
// every library error (and every warning about damaged data) back to the caller, and the marker scan that
// finds a file's frame size.
#include "presets/jpeg_read.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "image/accessors.h"
#include "shell/rects.h"
#include "util/files.h"

namespace qf {

namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;  // first, so the library's pointer is ours
    jmp_buf escape;
};

// The library must not continue after an error: leave through the jump buffer.
void ErrorExit(j_common_ptr info) {
    JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(errors->escape, 1);
}

// Warnings report damaged data; a damaged stream is refused rather than shown as garbage. Extraneous bytes
// between markers damage nothing and are let through.
void EmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA) ErrorExit(info);
}

void OutputMessage(j_common_ptr) {}

struct JpegMemorySource {
    jpeg_source_mgr pub;
    const JOCTET* data;
    size_t size;
};

void InitSource(j_decompress_ptr) {}

// All data is offered at once, so a request for more means the stream was cut short.
boolean FillInputBuffer(j_decompress_ptr info) {
    ERREXIT(info, JERR_INPUT_EOF);
    return FALSE;
}

void SkipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    if (size_t(count) > source->bytes_in_buffer) ERREXIT(info, JERR_INPUT_EOF);
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

bool IsStartOfFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Reads exactly count bytes.
bool ReadExactly(platform::FileHandle file, void* buffer, int64_t count) {
    return platform::ReadFile(file, buffer, count) == count;
}

int16_t ScanForFrame(platform::FileHandle file, int32_t* width, int32_t* height, int32_t* components) {
    uint8_t b[8];
    if (!ReadExactly(file, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return kResultReadError;
    for (;;) {
        // A marker: one or more 0xFF fill bytes, then its code.
        if (!ReadExactly(file, b, 1)) return kResultReadError;
        if (b[0] != 0xFF) return kResultReadError;
        int marker = 0xFF;
        while (marker == 0xFF) {
            if (!ReadExactly(file, b, 1)) return kResultReadError;
            marker = b[0];
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return kResultReadError;
        if (!ReadExactly(file, b, 2)) return kResultReadError;
        const int32_t length = (int32_t(b[0]) << 8) | b[1];
        if (length < 2) return kResultReadError;
        if (IsStartOfFrame(marker)) {
            if (length < 8 || !ReadExactly(file, b, 6)) return kResultReadError;
            *height = (int32_t(b[1]) << 8) | b[2];
            *width = (int32_t(b[3]) << 8) | b[4];
            *components = b[5];
            return kResultOk;
        }
        if (platform::SeekFile(file, length - 2, platform::SeekFrom::Current) < 0) return kResultReadError;
    }
}

bool StoreRow(ImageBuffer* buffer, int32_t y, const JSAMPLE* row, int32_t width, int32_t components) {
    for (int32_t x = 0; x < width; ++x) {
        const JSAMPLE* p = row + int64_t(x) * components;
        if (buffer->kind == kPixelRGBA8) {
            if (components == 3)
                SetPixelRGBA8(x, y, buffer, 0, p[0], p[1], p[2], 255);
            else
                SetPixelRGBA8(x, y, buffer, 0, p[0], p[0], p[0], 255);
        } else {
            const int32_t grey = components == 3 ? (77 * p[0] + 150 * p[1] + 28 * p[2]) >> 8 : p[0];
            SetPixelGrey8(x, y, buffer, 0, uint8_t(grey));
        }
    }
    return true;
}

// The decompression proper; every library error returns here through the jump buffer. Nothing that
// needs a destructor lives in this frame.
int16_t Decompress(jpeg_decompress_struct* info, JpegErrorManager* errors, ImageBuffer* buffer, int32_t rectWidth,
                   const void* data, int32_t size) {
    if (setjmp(errors->escape) != 0) {
        jpeg_destroy_decompress(info);
        return kResultReadError;
    }
    jpeg_create_decompress(info);
    InstallJpegMemorySource(info, data, size);
    jpeg_read_header(info, TRUE);
    if (info->num_components != 1 && info->num_components != 3) {
        jpeg_destroy_decompress(info);
        return kResultReadError;
    }
    jpeg_start_decompress(info);
    const int32_t components = info->output_components;
    if (components != 1 && components != 3) {
        jpeg_destroy_decompress(info);
        return kResultReadError;
    }
    // The row is sized by the stream's own width; only the part inside the rectangle and the image is stored.
    const JDIMENSION stride = info->output_width * JDIMENSION(components);
    JSAMPARRAY rows = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE, stride, 1);
    int32_t width = int32_t(info->output_width);
    if (width > rectWidth) width = rectWidth;
    if (width > buffer->rowLength[0]) width = buffer->rowLength[0];
    while (info->output_scanline < info->output_height) {
        jpeg_read_scanlines(info, rows, 1);
        const int32_t y = int32_t(info->output_scanline) - 1;
        if (y < buffer->levelHeight[0]) StoreRow(buffer, y, rows[0], width, components);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);
    return kResultOk;
}

}  // namespace

void InstallJpegMemorySource(jpeg_decompress_struct* info, const void* data, int32_t size) {
    if (info->src == nullptr) {
        info->src = static_cast<jpeg_source_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    }
    JpegMemorySource* source = reinterpret_cast<JpegMemorySource*>(info->src);
    source->pub.init_source = InitSource;
    source->pub.fill_input_buffer = FillInputBuffer;
    source->pub.skip_input_data = SkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = TermSource;
    source->data = static_cast<const JOCTET*>(data);
    source->size = size > 0 ? size_t(size) : 0;
    source->pub.next_input_byte = source->data;
    source->pub.bytes_in_buffer = source->size;
}

int16_t ReadJpegFileDimensions(const FileSpec* fileSpec, int32_t* width, int32_t* height, int32_t* components) {
    *width = *height = *components = 0;
    FileHandle file = platform::kNoFile;
    ResultCode opened = OpenFileSpec(fileSpec, &file, 0);
    if (opened != kResultOk) return opened;
    int32_t w = 0, h = 0, c = 0;
    int16_t status = ScanForFrame(file, &w, &h, &c);
    platform::CloseFile(file);
    if (status == kResultOk) {
        *width = w;
        *height = h;
        *components = c;
    }
    return status;
}

int16_t ReadJpegImage(ImageBuffer* buffer, const Rect16* rect, const void* data, int32_t size) {
    if (buffer == nullptr || buffer->pixels == nullptr) return 1;
    if ((buffer->kind != kPixelRGBA8 || buffer->bytesPerPixel != 4) &&
        (buffer->kind != kPixelGrey8 || buffer->bytesPerPixel != 1))
        return 1;
    if (data == nullptr || size <= 0 || rect == nullptr) return kResultReadError;
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.emit_message = EmitMessage;
    errors.pub.output_message = OutputMessage;
    return Decompress(&info, &errors, buffer, RectWidth(*rect), data, size);
}

}  // namespace qf
