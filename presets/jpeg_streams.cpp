// JPEG streams over libjpeg. The library is created through its own create macros, so the version and
// record size always match the linked library; our extra header values live in a record that wraps the
// library's. Every library error leaves through the error manager's jump buffer and never returns into the
// library; the frames that set the jump hold nothing that needs a destructor.
#include "presets/jpeg_streams.h"

#include <array>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>

#include "ground/host_buffers.h"
#include "ground/rects.h"
#include "image/accessors.h"
#include "image/pixel_address.h"
#include "presets/metadata_blocks.h"
#include "util/streams.h"

namespace qf {

namespace {

// --- Quantisation tables ---

using Table = std::array<uint16_t, 64>;

struct StepRows {
    uint16_t luminance[8];
    uint16_t chrominance[8];
};

// The first row of each step's tables; the rest of a table follows from it (below), except at step 8.
constexpr StepRows kFirstRows[kJpegQualitySteps] = {
    {{20, 17, 26, 41, 51, 39, 34, 17}, {21, 26, 33, 34, 20, 20, 17, 17}},
    {{18, 14, 14, 21, 30, 35, 34, 17}, {20, 19, 22, 27, 20, 20, 17, 17}},
    {{16, 11, 11, 16, 23, 27, 31, 17}, {17, 15, 17, 21, 20, 20, 17, 17}},
    {{12, 8, 8, 12, 17, 21, 24, 17}, {10, 11, 10, 16, 20, 20, 17, 17}},
    {{8, 6, 6, 8, 12, 14, 16, 17}, {9, 8, 9, 11, 14, 17, 17, 17}},
    {{13, 7, 7, 13, 15, 18, 20, 17}, {11, 12, 21, 34, 20, 20, 17, 17}},
    {{6, 4, 4, 6, 9, 11, 12, 16}, {7, 7, 10, 24, 20, 20, 17, 17}},
    {{4, 3, 3, 4, 6, 7, 8, 13}, {4, 5, 8, 15, 20, 20, 17, 17}},
    {{2, 2, 2, 2, 3, 4, 5, 6}, {3, 3, 5, 9, 10, 15, 15, 15}},
    {{1, 1, 1, 1, 2, 2, 2, 3}, {1, 1, 2, 4, 7, 8, 8, 8}},
};

// Quality 80 to 89, the step every caller uses, in full.
constexpr Table kStep8Luminance = {
    2, 2, 2, 2, 3,  4,  5,  6,  2, 2, 2, 2, 3,  4,  5,  6,  2, 2, 2, 2,  4,  5,  7,  9,
    2, 2, 2, 4, 5,  7,  9,  12, 3, 3, 4, 5, 8,  13, 12, 12, 4, 4, 5, 7,  13, 12, 12, 12,
    5, 5, 7, 9, 12, 12, 12, 12, 6, 6, 9, 12, 12, 12, 12, 12,
};
constexpr Table kStep8Chrominance = {
    3,  3,  5,  9,  10, 15, 15, 15, 3,  4,  6,  13, 14, 12, 12, 12, 5,  6,  9,  14, 12, 12, 12, 12,
    9,  13, 14, 12, 12, 12, 12, 12, 10, 14, 12, 12, 12, 12, 12, 12, 15, 12, 12, 12, 12, 12, 12, 12,
    15, 12, 12, 12, 12, 12, 12, 12, 15, 12, 12, 12, 12, 12, 12, 12,
};

// Symmetric about the diagonal: each anti-diagonal takes the first row's value at its index, and the
// high frequencies past the last one settle at 12 (8 at the finest step).
constexpr Table TableFromFirstRow(const uint16_t (&row)[8], uint16_t settle) {
    Table t{};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) t[size_t(8 * i + j)] = i + j < 8 ? row[i + j] : settle;
    return t;
}

constexpr std::array<Table, kJpegQualitySteps> MakeTables(bool luminance) {
    std::array<Table, kJpegQualitySteps> tables{};
    for (int s = 0; s < kJpegQualitySteps; ++s) {
        const StepRows& r = kFirstRows[s];
        tables[size_t(s)] = TableFromFirstRow(luminance ? r.luminance : r.chrominance, s == 9 ? 8 : 12);
    }
    tables[8] = luminance ? kStep8Luminance : kStep8Chrominance;
    return tables;
}

constexpr std::array<Table, kJpegQualitySteps> kLuminanceTables = MakeTables(true);
constexpr std::array<Table, kJpegQualitySteps> kChrominanceTables = MakeTables(false);

static_assert(kLuminanceTables[0][1] == 17 && kChrominanceTables[9][7] == 8 && kLuminanceTables[8][63] == 12);

// --- Error manager, destination and source ---

struct JpegErrorManager {
    jpeg_error_mgr pub;  // first, so the library's pointer is ours
    jmp_buf escape;
};

// The library must not continue after an error: leave through the jump buffer.
[[noreturn]] void ErrorExit(j_common_ptr info) {
    JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    std::longjmp(errors->escape, 1);
}

// Warnings report damaged data; a damaged stream is refused rather than shown as garbage. Extraneous bytes
// between markers damage nothing and are let through.
void EmitMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code != JWRN_EXTRANEOUS_DATA) ErrorExit(info);
}

// No message is ever formatted or shown.
void OutputMessage(j_common_ptr) {}

void ResetErrorManager(j_common_ptr info) {
    info->err->num_warnings = 0;
    info->err->msg_code = 0;
}

void InstallErrorManager(JpegErrorManager* errors) {
    jpeg_std_error(&errors->pub);
    errors->pub.error_exit = ErrorExit;
    errors->pub.emit_message = EmitMessage;
    errors->pub.output_message = OutputMessage;
    errors->pub.reset_error_mgr = ResetErrorManager;
}

struct JpegMemoryDestination {
    jpeg_destination_mgr pub;
    uint8_t* target;
    size_t capacity;
};

void InitDestination(j_compress_ptr info) {
    auto* d = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    d->pub.next_output_byte = d->target;
    d->pub.free_in_buffer = d->capacity;
}

// The whole target is offered from the start, so a request for more means the stream does not fit.
boolean EmptyOutputBuffer(j_compress_ptr info) {
    ERREXIT(info, JERR_BUFFER_SIZE);
    return FALSE;
}

void TermDestination(j_compress_ptr) {}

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

void SkipInputData(j_decompress_ptr info, long count) {  // NOLINT: the library's signature
    if (count <= 0) return;
    jpeg_source_mgr* source = info->src;
    if (size_t(count) > source->bytes_in_buffer) ERREXIT(info, JERR_INPUT_EOF);
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
}

void TermSource(j_decompress_ptr) {}

// --- Compression ---

// The compress object and the values its header writer needs, in one record.
struct JpegCompressRecord {
    jpeg_compress_struct info;
    JpegHeaderExtras extras;
    JpegErrorManager errors;
    JpegMemoryDestination destination;
};

bool HasContent(const ByteStream* s) { return s != nullptr && s->start != nullptr && s->count > 0; }

void WriteMarker(j_compress_ptr info, int code, const uint8_t* data, int32_t length) {
    if (length > kJpegMarkerPayloadLimit) return;  // a marker cannot hold it; the picture goes without
    jpeg_write_marker(info, code, data, unsigned(length));
}

// The ICC profile as APP2 segments: "ICC_PROFILE", a zero byte, the 1-based number and the count.
void WriteIccSegments(j_compress_ptr info, const uint8_t* profile, int32_t length) {
    if (profile == nullptr || length <= 0) return;
    const int32_t segments = (length + kIccChunkBytes - 1) / kIccChunkBytes;
    if (segments > 255) return;  // the numbering cannot name more
    static const char kIdentifier[12] = "ICC_PROFILE";
    for (int32_t n = 0; n < segments; ++n) {
        const int32_t offset = n * kIccChunkBytes;
        const int32_t chunk = length - offset < kIccChunkBytes ? length - offset : kIccChunkBytes;
        jpeg_write_m_header(info, JPEG_APP0 + 2, unsigned(chunk + 14));
        for (char c : kIdentifier) jpeg_write_m_byte(info, uint8_t(c));
        jpeg_write_m_byte(info, n + 1);
        jpeg_write_m_byte(info, segments);
        for (int32_t i = 0; i < chunk; ++i) jpeg_write_m_byte(info, profile[offset + i]);
    }
}

// After the library's SOI and JFIF: the comment with the maker's address and its terminator, EXIF,
// ICC profile, IPTC.
void WriteHeaderMarkers(JpegCompressRecord* r) {
    j_compress_ptr info = &r->info;
    WriteMarker(info, JPEG_COM, reinterpret_cast<const uint8_t*>(kMakerAddress), int32_t(std::strlen(kMakerAddress) + 1));
    if (HasContent(r->extras.exif)) WriteMarker(info, JPEG_APP0 + 1, r->extras.exif->start, r->extras.exif->count);
    WriteIccSegments(info, r->extras.iccData, r->extras.iccLength);
    if (r->extras.iptc != nullptr && HasContent(&r->extras.iptc->stream))
        WriteMarker(info, JPEG_APP0 + 13, r->extras.iptc->stream.start, r->extras.iptc->stream.count);
}

void ApplyStepTables(j_compress_ptr info, int32_t step) {
    info->optimize_coding = TRUE;
    const int sampling = JpegLuminanceSampling(step);
    for (int c = 0; c < info->num_components; ++c) {
        info->comp_info[c].h_samp_factor = c == 0 ? sampling : 1;
        info->comp_info[c].v_samp_factor = c == 0 ? sampling : 1;
    }
    unsigned int luminance[64], chrominance[64];
    for (int i = 0; i < 64; ++i) {
        luminance[i] = kLuminanceTables[size_t(step)][size_t(i)];
        chrominance[i] = kChrominanceTables[size_t(step)][size_t(i)];
    }
    jpeg_add_quant_table(info, 0, luminance, 100, FALSE);
    jpeg_add_quant_table(info, 1, chrominance, 100, FALSE);
}

// One row of the image as RGB bytes: each channel as a float in 0..1, clamped, times 255, truncated.
// Coordinates beyond the image repeat its edge.
void FillRow(const ImageBuffer* image, int32_t y, int32_t width, const uint8_t* byteTable, JSAMPLE* row) {
    if (byteTable != nullptr) {  // packed RGBA 8-bit: the same arithmetic, looked up
        const int32_t lastX = image->lastX[0];
        const int32_t yy = y < 0 ? 0 : (y > image->lastY[0] ? image->lastY[0] : y);
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t w = *PixelAt<const uint32_t>(image, 0, x < lastX ? x : lastX, yy);
            row[3 * x] = byteTable[w >> 24];
            row[3 * x + 1] = byteTable[(w >> 16) & 255];
            row[3 * x + 2] = byteTable[(w >> 8) & 255];
        }
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        float f[4];
        GetPixelFloat(x, y, image, 0, f);
        for (int c = 0; c < 3; ++c) {
            const float v = f[c] < 0.0f ? 0.0f : (f[c] > 1.0f ? 1.0f : f[c]);
            row[3 * x + c] = JSAMPLE(int32_t(v * 255.0f));
        }
    }
}

bool IsPackedRGBA8(const ImageBuffer* image) { return image->kind == kPixelRGBA8 && image->bytesPerPixel == 4; }

int16_t Compress(JpegCompressRecord* r, const ImageBuffer* image, int32_t width, int32_t height, int32_t quality,
                 bool standardTables, const uint8_t* byteTable, int32_t* outCount) {
    j_compress_ptr info = &r->info;
    if (setjmp(r->errors.escape) != 0) {
        jpeg_destroy_compress(info);
        return kResultWriteError;
    }
    jpeg_create_compress(info);
    info->dest = &r->destination.pub;
    info->image_width = JDIMENSION(width);
    info->image_height = JDIMENSION(height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    info->data_precision = 8;
    jpeg_set_defaults(info);
    if (standardTables)
        jpeg_set_quality(info, quality, FALSE);
    else
        ApplyStepTables(info, JpegQualityStep(quality));
    jpeg_start_compress(info, TRUE);
    WriteHeaderMarkers(r);
    JSAMPARRAY rows = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                 JDIMENSION(width) * 3, 1);
    for (int32_t y = 0; y < height; ++y) {
        FillRow(image, y, width, byteTable, rows[0]);
        jpeg_write_scanlines(info, rows, 1);
    }
    jpeg_finish_compress(info);
    JpegBytesWritten(info, outCount);
    jpeg_destroy_compress(info);
    return kResultOk;
}

// --- Marker scan ---

bool IsStartOfFrame(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Reads the markers up to the first frame header; source gives Read(buffer, n) and Skip(n), each false
// when the bytes are not there.
template <typename Source>
int16_t ScanForFrame(Source& source, int32_t* width, int32_t* height, int32_t* components) {
    uint8_t b[8];
    if (!source.Read(b, 2) || b[0] != 0xFF || b[1] != 0xD8) return kResultReadError;
    for (;;) {
        // A marker: one or more 0xFF fill bytes, then its code.
        if (!source.Read(b, 1) || b[0] != 0xFF) return kResultReadError;
        int marker = 0xFF;
        while (marker == 0xFF) {
            if (!source.Read(b, 1)) return kResultReadError;
            marker = b[0];
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length field
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return kResultReadError;
        if (!source.Read(b, 2)) return kResultReadError;
        const int32_t length = (int32_t(b[0]) << 8) | b[1];
        if (length < 2) return kResultReadError;
        if (IsStartOfFrame(marker)) {
            if (length < 8 || !source.Read(b, 6)) return kResultReadError;
            *height = (int32_t(b[1]) << 8) | b[2];
            *width = (int32_t(b[3]) << 8) | b[4];
            *components = b[5];
            return kResultOk;
        }
        if (!source.Skip(length - 2)) return kResultReadError;
    }
}

struct FileScan {
    platform::FileHandle file;
    bool Read(void* buffer, int32_t n) { return platform::ReadFile(file, buffer, n) == n; }
    bool Skip(int32_t n) { return platform::SeekFile(file, n, platform::SeekFrom::Current) >= 0; }
};

struct MemoryScan {
    const uint8_t* data;
    int32_t size;
    int32_t position;
    bool Read(void* buffer, int32_t n) {
        if (n > size - position) return false;
        std::memcpy(buffer, data + position, size_t(n));
        position += n;
        return true;
    }
    bool Skip(int32_t n) {
        if (n > size - position) return false;
        position += n;
        return true;
    }
};

// --- Decompression ---

// Rows go straight into level 0: the caller has limited the width and row to the level.
void StoreRow(ImageBuffer* buffer, int32_t y, const JSAMPLE* row, int32_t width, int32_t components) {
    if (buffer->kind == kPixelRGBA8) {
        ForEachRun<uint32_t>(buffer, 0, y, 0, width, [&](uint32_t* out, int32_t x0, int32_t n) {
            for (int32_t i = 0; i < n; ++i) {
                const JSAMPLE* p = row + int64_t(x0 + i) * components;
                out[i] = components == 3 ? detail::PackRGBA8(p[0], p[1], p[2], 255)
                                         : detail::PackRGBA8(p[0], p[0], p[0], 255);
            }
        });
        return;
    }
    ForEachRun<uint8_t>(buffer, 0, y, 0, width, [&](uint8_t* out, int32_t x0, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            const JSAMPLE* p = row + int64_t(x0 + i) * components;
            out[i] = uint8_t(components == 3 ? (77 * p[0] + 150 * p[1] + 28 * p[2]) >> 8 : p[0]);
        }
    });
}

struct JpegDecompressRecord {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
};

// The decompression proper. The rows that will be stored are kept in the library's memory until the
// stream has been read to its end, and only then go into the buffer.
int16_t Decompress(JpegDecompressRecord* r, ImageBuffer* buffer, int32_t rectWidth, const void* data, int32_t size) {
    j_decompress_ptr info = &r->info;
    if (setjmp(r->errors.escape) != 0) {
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
    int32_t width = int32_t(info->output_width);
    if (width > rectWidth) width = rectWidth;
    if (width > buffer->rowLength[0]) width = buffer->rowLength[0];
    int32_t kept = int32_t(info->output_height);
    if (kept > buffer->levelHeight[0]) kept = buffer->levelHeight[0];
    // The row is sized by the stream's own width; only the part inside the rectangle and the image is kept.
    const JDIMENSION stride = info->output_width * JDIMENSION(components);
    j_common_ptr common = reinterpret_cast<j_common_ptr>(info);
    JSAMPARRAY row = (*info->mem->alloc_sarray)(common, JPOOL_IMAGE, stride, 1);
    JSAMPARRAY keptRows = nullptr;
    if (width > 0 && kept > 0)
        // The permanent pool lasts until the object is destroyed; finishing frees the image pool.
        keptRows = (*info->mem->alloc_sarray)(common, JPOOL_PERMANENT, JDIMENSION(width * components), JDIMENSION(kept));
    while (info->output_scanline < info->output_height) {
        jpeg_read_scanlines(info, row, 1);
        const int32_t y = int32_t(info->output_scanline) - 1;
        if (keptRows != nullptr && y < kept) std::memcpy(keptRows[y], row[0], size_t(width) * size_t(components));
    }
    jpeg_finish_decompress(info);
    for (int32_t y = 0; keptRows != nullptr && y < kept; ++y) StoreRow(buffer, y, keptRows[y], width, components);
    jpeg_destroy_decompress(info);
    return kResultOk;
}

bool StreamFits(int64_t bytes) { return bytes >= 0 && bytes < int64_t(INT32_MAX); }

// The built blocks for a stream, on request.
void BuildBlocks(IptcWriter* iptc, ByteStream* exif) {
    if (iptc != nullptr) {
        ReleaseIptcWriter(iptc, 0);
        WriteIptcResource(iptc, true, false);
    }
    if (exif != nullptr) {
        ReleaseByteStream(exif);
        BuildExifBlock(exif, true, false);
    }
}

void ReleaseBlocks(IptcWriter* iptc, ByteStream* exif) {
    ReleaseIptcWriter(iptc, 0);
    ReleaseByteStream(exif);
}

}  // namespace

int32_t JpegQualityStep(int32_t quality) {
    if (quality < 0) quality = 0;
    if (quality > 99) quality = 99;
    return quality / 10;
}

const uint16_t* JpegLuminanceTable(int32_t step) { return kLuminanceTables[size_t(JpegQualityStep(step * 10))].data(); }
const uint16_t* JpegChrominanceTable(int32_t step) {
    return kChrominanceTables[size_t(JpegQualityStep(step * 10))].data();
}
int32_t JpegLuminanceSampling(int32_t step) { return step < 5 ? 2 : 1; }

int64_t JpegOutputCapacity(int32_t width, int32_t height, const JpegHeaderExtras* extras) {
    if (width < 16) width = 16;
    if (height < 16) height = 16;
    // Whole 16 x 16 units at the coarsest sampling; six bytes a pixel hold the worst case of the coder.
    const int64_t paddedWidth = (int64_t(width) + 15) / 16 * 16;
    const int64_t paddedHeight = (int64_t(height) + 15) / 16 * 16;
    int64_t bytes = paddedWidth * paddedHeight * 6 + 4096;  // tables, frame and scan headers, JFIF
    bytes += 4 + int64_t(std::strlen(kMakerAddress) + 1);
    if (extras != nullptr) {
        if (HasContent(extras->exif)) bytes += 4 + int64_t(extras->exif->count);
        if (extras->iptc != nullptr && HasContent(&extras->iptc->stream)) bytes += 4 + int64_t(extras->iptc->stream.count);
        if (extras->iccData != nullptr && extras->iccLength > 0) {
            const int64_t segments = (int64_t(extras->iccLength) + kIccChunkBytes - 1) / kIccChunkBytes;
            bytes += int64_t(extras->iccLength) + 18 * segments;
        }
    }
    return StreamFits(bytes) ? bytes : -1;
}

void InstallJpegMemoryDestination(jpeg_compress_struct* info, uint8_t* target, int32_t capacity) {
    JpegMemoryDestination* d;
    if (info->dest == nullptr) {
        info->dest = static_cast<jpeg_destination_mgr*>((*info->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegMemoryDestination)));
    }
    d = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    d->pub.init_destination = InitDestination;
    d->pub.empty_output_buffer = EmptyOutputBuffer;
    d->pub.term_destination = TermDestination;
    d->target = target;
    d->capacity = capacity > 0 ? size_t(capacity) : 0;
    d->pub.next_output_byte = target;
    d->pub.free_in_buffer = d->capacity;
}

void JpegBytesWritten(jpeg_compress_struct* info, int32_t* count) {
    auto* d = reinterpret_cast<JpegMemoryDestination*>(info->dest);
    *count = d == nullptr ? 0 : int32_t(d->capacity - d->pub.free_in_buffer);
}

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

int16_t WriteJpegImage(const ImageBuffer* image, const Rect16* rect, uint8_t* target, int32_t capacity,
                       int32_t quality, bool standardTables, int32_t* outCount, int32_t iccLength,
                       const uint8_t* iccData, IptcWriter* iptc, ByteStream* exif) {
    if (outCount != nullptr) *outCount = 0;
    if (image == nullptr || !HasPixels(image)) return 1;
    if (rect == nullptr || target == nullptr || capacity <= 0 || outCount == nullptr) return kResultWriteError;
    if (quality < 0) quality = 0;
    if (quality > 99) quality = 99;
    int32_t width = RectWidth(*rect), height = RectHeight(*rect);
    if (width < 16) width = 16;
    if (height < 16) height = 16;

    uint8_t byteTable[256];
    const uint8_t* table = nullptr;
    if (IsPackedRGBA8(image)) {
        const float k = image->reciprocalMaximum;
        for (int32_t v = 0; v < 256; ++v) {
            const float f = float(v) * k;
            byteTable[v] = uint8_t(int32_t((f > 1.0f ? 1.0f : f) * 255.0f));
        }
        table = byteTable;
    }

    JpegCompressRecord record;
    std::memset(&record, 0, sizeof record);
    InstallErrorManager(&record.errors);
    record.info.err = &record.errors.pub;
    record.extras = JpegHeaderExtras{iccData, iccData != nullptr ? iccLength : 0, iptc, exif};
    record.destination.pub.init_destination = InitDestination;
    record.destination.pub.empty_output_buffer = EmptyOutputBuffer;
    record.destination.pub.term_destination = TermDestination;
    record.destination.target = target;
    record.destination.capacity = size_t(capacity);
    return Compress(&record, image, width, height, quality, standardTables, table, outCount);
}

int16_t WriteJpegStream(const ImageBuffer* image, FileHandle file, bool headerWords, int32_t quality,
                        int32_t iccLength, const uint8_t* iccData, IptcWriter* iptc, ByteStream* exif) {
    if (image == nullptr) return 1;
    if (!HasPixels(image)) return 2;
    BuildBlocks(iptc, exif);
    const int32_t width = image->rowLength[0] < 16 ? 16 : image->rowLength[0];
    const int32_t height = image->levelHeight[0] < 16 ? 16 : image->levelHeight[0];
    const JpegHeaderExtras extras{iccData, iccLength, iptc, exif};
    const int64_t capacity = JpegOutputCapacity(width, height, &extras);
    BufferProcs* procs = image->allocator;
    BufferID id = nullptr;
    void* block = capacity > 0 ? AllocHostBuffer(capacity, &id, procs) : nullptr;
    int32_t count = 0;
    int16_t coded = kResultOutOfMemory;
    if (block != nullptr) {
        Rect16 rect;
        RectSet(&rect, 0, 0, int16_t(width > INT16_MAX ? INT16_MAX : width),
                int16_t(height > INT16_MAX ? INT16_MAX : height));
        coded = WriteJpegImage(image, &rect, static_cast<uint8_t*>(block), int32_t(capacity), quality, false, &count,
                               iccLength, iccData, iptc, exif);
    }
    int16_t result = coded;
    if (coded == kResultOk) {
        if (headerWords) {
            result = WriteInt32BE(1, file);
            if (result == kResultOk) result = WriteInt32BE(width, file);
            if (result == kResultOk) result = WriteInt32BE(height, file);
            if (result == kResultOk) result = WriteInt32BE(count, file);
        }
        int32_t n = count;
        if (result == kResultOk) result = WriteBuffer(file, &n, block);
    } else if (headerWords) {
        result = WriteInt32BE(0, file);  // no picture: the settings keep their place all the same
    }
    if (block != nullptr) FreeHostBuffer(&block, &id, procs);
    ReleaseBlocks(iptc, exif);
    return result;
}

int16_t WriteJpegImageFile(const ImageBuffer* image, const FileSpec* target, int32_t quality, int32_t iccLength,
                           const uint8_t* iccData, IptcWriter* iptc, ByteStream* exif) {
    if (image == nullptr) return 1;
    if (!HasPixels(image)) return 2;
    ReplacementFile file;
    ResultCode result = BeginReplacementFile(target, &file);
    if (result != kResultOk) return result;
    result = WriteJpegStream(image, file.file, false, quality, iccLength, iccData, iptc, exif);
    return FinishReplacementFile(&file, result);
}

int16_t ReadJpegFileDimensions(const FileSpec* fileSpec, int32_t* width, int32_t* height, int32_t* components) {
    *width = *height = *components = 0;
    FileHandle file = platform::kNoFile;
    ResultCode opened = OpenFileSpec(fileSpec, &file, 0);
    if (opened != kResultOk) return opened;
    int32_t w = 0, h = 0, c = 0;
    FileScan scan{file};
    int16_t status = ScanForFrame(scan, &w, &h, &c);
    platform::CloseFile(file);
    if (status == kResultOk) {
        *width = w;
        *height = h;
        *components = c;
    }
    return status;
}

int16_t ReadJpegStreamDimensions(const void* data, int32_t size, int32_t* width, int32_t* height,
                                 int32_t* components) {
    *width = *height = *components = 0;
    if (data == nullptr || size <= 0) return kResultReadError;
    MemoryScan scan{static_cast<const uint8_t*>(data), size, 0};
    int32_t w = 0, h = 0, c = 0;
    int16_t status = ScanForFrame(scan, &w, &h, &c);
    if (status == kResultOk) {
        *width = w;
        *height = h;
        *components = c;
    }
    return status;
}

int16_t ReadJpegImage(ImageBuffer* buffer, const Rect16* rect, const void* data, int32_t size) {
    if (buffer == nullptr || !HasPixels(buffer)) return 1;
    if ((buffer->kind != kPixelRGBA8 || buffer->bytesPerPixel != 4) &&
        (buffer->kind != kPixelGrey8 || buffer->bytesPerPixel != 1))
        return 1;
    if (data == nullptr || size <= 0 || rect == nullptr) return kResultReadError;
    JpegDecompressRecord record;
    std::memset(&record, 0, sizeof record);
    InstallErrorManager(&record.errors);
    record.info.err = &record.errors.pub;
    return Decompress(&record, buffer, RectWidth(*rect), data, size);
}

}  // namespace qf
