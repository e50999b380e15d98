// Writing an RGBA image buffer as a layered Photoshop document: one RGB layer named "layer 1" with its
// transparency, a composite over an 8-pixel checkerboard, and image resources with resolution, print
// settings, the maker's address, the ICC profile and the IPTC and EXIF blocks. 8-bit images (kind 3),
// 16-bit (kind 4, values 0..32768) and float (kind 9) give documents of 8, 16 and 32 bits per channel.
#pragma once

#include <cstdint>

#include "image/image_buffer.h"
#include "util/files.h"
#include "util/result_codes.h"

namespace qf {

struct ByteStream;
struct IptcWriter;

enum : ResultCode {
    kResultExportTooLarge = 197,  // the image is beyond what the file format can hold
    kResultExportNotSupported = 198,  // an image kind the writer does not take
};

constexpr int32_t kPsdMaxSide = 30000;

// What goes into the resources besides the fixed ones. The IPTC writer's keywords are taken as they
// stand; both blocks are built here and released when the file is done. Any of them may be absent.
struct PsdMetadata {
    const uint8_t* iccData;
    int32_t iccLength;
    IptcWriter* iptc;
    ByteStream* exif;
};

// Sizes of a document, all in 64 bits.
struct PsdLayout {
    int32_t width, height;
    int32_t bytesPerChannel;
    int64_t planeBytes;          // P: one channel of the image
    int64_t layerRecords;        // C: the layer count, the layer record and four channels of data
    int64_t layerSectionLength;  // the length word of the layer and mask section
    int64_t resourcesLength;     // the length word of the image resources
    int64_t fileBytes;
};

// The layout of a document of that size and depth with resources of that length. False when the format
// cannot hold it: a side outside 1..30000, or a length field that would pass 32 bits.
bool ComputePsdLayout(int32_t width, int32_t height, int32_t bytesPerChannel, int64_t resourcesLength,
                      PsdLayout* layout);

// Writes the image's level 0 as a PSD file, whole or not at all (an earlier file of that name stays as it
// was when anything fails). Results: 0 written; kResultExportNotSupported for an image without pixels or
// of another kind; kResultExportTooLarge, before anything is written, for a document the format cannot
// hold; kResultFileNotOpened when the file cannot be made; kResultOutOfMemory; kResultWriteError.
ResultCode WritePsdImage(const ImageBuffer* image, const PsdMetadata* metadata, const FileSpec* target);

}  // namespace qf
