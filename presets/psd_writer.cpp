/*
 * Writes a layered, big-endian RGB PSD document from an 8-bit, 16-bit or float image. The file
 * holds a header, colour mode data, image resources, one layer carrying the image and its
 * transparency, and a composite; for 8 and 16 bits the composite is flattened over a checkerboard.
 * Sizes are computed before any metadata is built, and again once the resource list is known, so
 * every length field is written from PsdLayout and never patched afterwards. Bytes pass through a
 * host-allocated staging buffer into a replacement file; the first write error is kept and handed
 * to FinishReplacementFile. The IPTC and EXIF blocks are rebuilt for each file and released
 * afterwards.
 */
#include "presets/psd_writer.h"

#include <bit>
#include <cstring>
#include <initializer_list>

#include "ground/host_buffers.h"
#include "image/pixel_address.h"
#include "presets/metadata_blocks.h"

namespace qf {

namespace {

// The largest value a 32-bit length field holds; ComputePsdLayout refuses any length above it.
constexpr int64_t kLengthFieldLimit = 0xFFFFFFFFll;
// The bytes WriteLayerRecord writes: 16 of bounds, 2 of channel count, 4 × 6 of channel entries, 8
// of signature and blend key, 4 single bytes, 4 of extra length and the 56 bytes it counts.
constexpr int32_t kLayerRecordBytes = 114;
constexpr int32_t kStagingBytes = 1 << 18;  // holds a row of the widest plane (30000 x 4 bytes) twice over

// The colour mode data of 32-bit documents.
constexpr uint8_t kFloatColourModeData[74] = {
    0x68, 0x64, 0x72, 0x74, 0x00, 0x00, 0x00, 0x03, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x44, 0x00, 0x65, 0x00, 0x66, 0x00, 0x61, 0x00, 0x75, 0x00, 0x6C, 0x00, 0x74, 0x00, 0x00, 0x00, 0x02,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x41, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x80, 0x00, 0x00,
};

// Resource 1001: the print record.
constexpr int16_t kPrintRecord[60] = {
    40, 0, 72, 72, 0, 0, 743, 594, -9, -9, 783, 603, 8194, 1320, 1020, 0, 0, 360, 360, 0,
    0, 3715, 2970, 372, 50, 2970, 18600, 75, 1, 257, 0, 1, 9999, 1, 1, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 1, 100, 768, 0, 0, 0, 515, 8369, 1024, 4608, 768, 17664, 0, 13892, 24864,
};

// --- Output: a staging buffer in front of the replacement file; the first failure sticks ---

struct PsdOutput {
    ReplacementFile file;
    uint8_t* buffer;
    int32_t fill;
    // The first failure; once it is set, Flush writes nothing more.
    ResultCode error;
};

// Staged bytes are dropped once an error is set, and fill is cleared either way, so callers keep
// writing without checking each call.
void Flush(PsdOutput* out) {
    if (out->fill > 0 && out->error == kResultOk &&
        platform::WriteFile(out->file.file, out->buffer, out->fill) != out->fill)
        out->error = kResultWriteError;
    out->fill = 0;
}

// Room for n bytes at the end of the staging buffer (n never exceeds its size).
uint8_t* Reserve(PsdOutput* out, int32_t n) {
    if (out->fill + n > kStagingBytes) Flush(out);
    uint8_t* p = out->buffer + out->fill;
    out->fill += n;
    return p;
}

void PutBytes(PsdOutput* out, const void* data, int64_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        // Larger data goes through in pieces of at most the staging size, each reserved whole.
        const int32_t chunk = n > kStagingBytes ? kStagingBytes : int32_t(n);
        std::memcpy(Reserve(out, chunk), p, size_t(chunk));
        p += chunk;
        n -= chunk;
    }
}

void Put8(PsdOutput* out, uint8_t v) { *Reserve(out, 1) = v; }
void Put16(PsdOutput* out, uint16_t v) {
    uint8_t* p = Reserve(out, 2);
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void Put32(PsdOutput* out, uint32_t v) {
    uint8_t* p = Reserve(out, 4);
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
void PutText(PsdOutput* out, const char* s) { PutBytes(out, s, int64_t(std::strlen(s))); }
void PutZeros(PsdOutput* out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) Put8(out, 0);
}

// --- Image resources ---

// One resource's place in the section, and how its data is written.
struct Resource {
    uint16_t id;
    int32_t length;
    const void* data;  // written as it stands when not null
    // Called with the context when data is null; it must write exactly length bytes.
    void (*write)(PsdOutput*, const struct ResourceContext&);
    bool whole;        // data is a complete resource block, header included
};

struct ResourceContext {
    int32_t layers;
};

// Twelve header bytes (4 signature, 2 id, 2 empty name, 4 length), plus the data, plus a pad byte
// when the data is odd. Nine data bytes give 22; a whole block of 27 bytes gives 28.
int64_t ResourceBytes(const Resource& r) { return (r.whole ? 0 : 12) + int64_t(r.length) + (r.length & 1); }

void WritePrintRecord(PsdOutput* out, const ResourceContext&) {
    // 60 two-byte values, the 120 bytes listed for 1001.
    for (int16_t v : kPrintRecord) Put16(out, uint16_t(v));
}
void WriteResolution(PsdOutput* out, const ResourceContext&) {
    // Horizontal, then vertical, 8 bytes each: the 16 bytes listed for 1005.
    for (int i = 0; i < 2; ++i) {
        Put32(out, 72u << 16);  // 72.0 in 16.16 fixed point
        Put16(out, 1);          // pixels per inch
        Put16(out, 1);          // shown in inches
    }
}
void WritePrintFlags(PsdOutput* out, const ResourceContext&) {
    PutZeros(out, 8);
    Put8(out, 1);
}
void WriteTransferFunctions(PsdOutput* out, const ResourceContext&) {
    // Four functions of 28 bytes each (2 + 22 + 2 + 2), the 112 bytes listed for 1016.
    for (int f = 0; f < 4; ++f) {
        Put16(out, 0);
        for (int i = 0; i < 11; ++i) Put16(out, 0xFFFF);
        Put16(out, 1000);
        Put16(out, 0);  // override flag
    }
}
void WriteFloatLayerIds(PsdOutput* out, const ResourceContext&) {
    Put16(out, 1);
    Put32(out, 12);
}
// One byte per layer; the length 1 listed for 1072 matches the single layer that WriteResources
// passes.
void WriteLayerFlags(PsdOutput* out, const ResourceContext& c) {
    for (int32_t i = 0; i < c.layers; ++i) Put8(out, 1);
}
void WriteLayerState(PsdOutput* out, const ResourceContext& c) { Put16(out, uint16_t(c.layers)); }
void WriteLayerGroups(PsdOutput* out, const ResourceContext& c) {
    for (int32_t i = 0; i < c.layers; ++i) Put16(out, 0);
}

// ListResources adds at most 12: five always, up to three metadata blocks, two for float documents
// and the two layer resources.
constexpr int32_t kMaxResources = 12;

struct ResourceList {
    Resource items[kMaxResources];
    int32_t count;
};

void Add(ResourceList* list, uint16_t id, int32_t length, const void* data,
         void (*write)(PsdOutput*, const ResourceContext&), bool whole = false) {
    list->items[list->count++] = Resource{id, length, data, write, whole};
}

// Each length given here must equal what the writer or data supplies, because the section length
// and every header are computed from these numbers before any data is written.
void ListResources(ResourceList* list, int32_t bytesPerChannel, const PsdMetadata* m) {
    list->count = 0;
    Add(list, 1001, 120, nullptr, WritePrintRecord);
    Add(list, 1005, 16, nullptr, WriteResolution);
    Add(list, 1011, 9, nullptr, WritePrintFlags);
    Add(list, 1016, 112, nullptr, WriteTransferFunctions);
    Add(list, 1035, int32_t(std::strlen(kMakerAddress)), kMakerAddress, nullptr);
    if (m != nullptr && m->iccData != nullptr && m->iccLength > 0) Add(list, 1039, m->iccLength, m->iccData, nullptr);
    // The IPTC block is built as a complete 1028 resource block of its own.
    if (m != nullptr && m->iptc != nullptr && m->iptc->stream.start != nullptr && m->iptc->stream.count > 0)
        Add(list, 1028, m->iptc->stream.count, m->iptc->stream.start, nullptr, true);
    if (m != nullptr && m->exif != nullptr && m->exif->start != nullptr && m->exif->count > 0)
        Add(list, 1058, m->exif->count, m->exif->start, nullptr);
    // The two float resources are added only for four-byte channels.
    if (bytesPerChannel == 4) {
        Add(list, 1069, 6, nullptr, WriteFloatLayerIds);
        Add(list, 1072, 1, nullptr, WriteLayerFlags);
    }
    Add(list, 1024, 2, nullptr, WriteLayerState);
    Add(list, 1026, 2, nullptr, WriteLayerGroups);
}

int64_t ResourcesLength(const ResourceList& list) {
    int64_t total = 0;
    for (int32_t i = 0; i < list.count; ++i) total += ResourceBytes(list.items[i]);
    return total;
}

void WriteResource(PsdOutput* out, const Resource& r, const ResourceContext& c) {
    // A whole block is copied as it stands, its own "8BIM" header included, with only the even pad
    // added.
    if (r.whole) {
        PutBytes(out, r.data, r.length);
        if (r.length & 1) Put8(out, 0);
        return;
    }
    PutText(out, "8BIM");
    Put16(out, r.id);
    Put16(out, 0);  // empty name and its pad byte
    Put32(out, uint32_t(r.length));
    if (r.data != nullptr)
        PutBytes(out, r.data, r.length);
    else
        r.write(out, c);
    if (r.length & 1) Put8(out, 0);
}

void WriteResources(PsdOutput* out, const ResourceList& list, int64_t length) {
    // The context always describes one layer, matching the single layer record written.
    const ResourceContext context{1};
    // The length excludes this field itself.
    Put32(out, uint32_t(length));
    for (int32_t i = 0; i < list.count; ++i) WriteResource(out, list.items[i], context);
}

// --- Pixels ---

// Channel order of the layer: transparency first, then red, green, blue.
constexpr int32_t kLayerChannels[4] = {3, 0, 1, 2};

// An 8-pixel checkerboard. For x = 3, y = 10, 3 ^ 10 = 9 has bit 8 set, giving a dark square; for
// x = 3, y = 3 the result is 0, giving a light one.
bool Light(int32_t x, int32_t y) { return ((x ^ y) & 8) == 0; }

// One plane row of the layer (composite false) or of the composite, big-endian, into dst.
// Calls pixel(p, x) for every pixel of row y, p its first value of type T, in either storage form.
template <typename T, int32_t N, typename Pixel>
void EachPixelOfRow(const ImageBuffer* image, int32_t y, Pixel pixel) {
    // ForEachRun hands over contiguous runs of the row, x0 being each run's first column, so
    // pixels are visited by column whatever the storage.
    ForEachRun<const T, N>(image, 0, y, 0, image->rowLength[0], [&](const T* run, int32_t x0, int32_t n) {
        for (int32_t i = 0; i < n; ++i) pixel(run + int64_t(i) * N, x0 + i);
    });
}

void EightBitRow(const ImageBuffer* image, int32_t y, int32_t channel, bool composite, uint8_t* dst) {
    // Channel 0 sits in the top byte of each packed pixel: the shift is 24 for channel 0, then 16,
    // 8, and 0 for channel 3, which the composite uses as alpha.
    const int32_t shift = 24 - 8 * channel;
    EachPixelOfRow<uint32_t, 1>(image, y, [&](const uint32_t* p, int32_t x) {
        const uint32_t w = *p;
        const uint32_t c = (w >> shift) & 255;
        if (!composite) {
            dst[x] = uint8_t(c);
        } else {
            // Blends over 255 or 204: c = 100 and a = 128 on a light square give (255 × 127 + 100
            // × 128) / 255 = 177.
            const uint32_t a = w & 255, k = Light(x, y) ? 255 : 204;
            dst[x] = uint8_t((k * (255 - a) + c * a) / 255);
        }
    });
}

// Widens 0..32768 to 0..65535 by doubling: 16384 gives 32768, and 32768 or more gives 65535.
uint16_t Wide16(uint32_t v) { return v >= 32768 ? 65535 : uint16_t(2 * v); }

void SixteenBitRow(const ImageBuffer* image, int32_t y, int32_t channel, bool composite, uint8_t* dst) {
    EachPixelOfRow<uint16_t, 4>(image, y, [&](const uint16_t* p, int32_t x) {
        const uint32_t c = p[channel];
        uint16_t v;
        if (!composite) {
            v = Wide16(c);
        } else {
            // Values above full scale are taken as full, so the backdrop's weight never goes negative.
            const uint32_t a = p[3] > 32768 ? 32768 : p[3];
            const uint32_t cc = c > 32768 ? 32768 : c;
            // The backdrop levels are 255 and 204 times 128 on the 32768 scale. With cc = 32768
            // and a = 16384 on a light square, (32768 × 16384 + 32640 × 16384) >> 15 = 32704,
            // widened to 65408.
            const uint32_t k = Light(x, y) ? 32640 : 26112;
            v = Wide16((cc * a + k * (32768 - a)) >> 15);
        }
        dst[2 * x] = uint8_t(v >> 8);
        dst[2 * x + 1] = uint8_t(v);
    });
}

void FloatRow(const ImageBuffer* image, int32_t y, int32_t channel, bool, uint8_t* dst) {
    EachPixelOfRow<float, 4>(image, y, [&](const float* p, int32_t x) {
        // The float's bits are written as they stand, big-endian. The composite flag is ignored,
        // so a float composite holds unblended values.
        const uint32_t bits = std::bit_cast<uint32_t>(p[channel]);
        dst[4 * x] = uint8_t(bits >> 24);
        dst[4 * x + 1] = uint8_t(bits >> 16);
        dst[4 * x + 2] = uint8_t(bits >> 8);
        dst[4 * x + 3] = uint8_t(bits);
    });
}

using RowWriter = void (*)(const ImageBuffer*, int32_t, int32_t, bool, uint8_t*);

RowWriter RowWriterFor(int32_t bytesPerChannel) {
    // Any value other than 1 or 2 selects the float writer; only 1, 2 and 4 reach it.
    return bytesPerChannel == 1 ? EightBitRow : (bytesPerChannel == 2 ? SixteenBitRow : FloatRow);
}

void WritePlane(PsdOutput* out, const ImageBuffer* image, RowWriter rows, int32_t channel, bool composite,
                int32_t bytesPerChannel) {
    // Each row is reserved whole and filled in place, so a row must fit the staging buffer; rows
    // stop once an error is set.
    const int32_t rowBytes = image->rowLength[0] * bytesPerChannel;
    for (int32_t y = 0; y < image->levelHeight[0] && out->error == kResultOk; ++y)
        rows(image, y, channel, composite, Reserve(out, rowBytes));
}

// The full-scale fourth plane of a 16-bit composite.
void WriteOpaquePlane(PsdOutput* out, const PsdLayout& l) {
    const int32_t rowBytes = l.width * 2;
    // 0xFF bytes make every sample 65535.
    for (int32_t y = 0; y < l.height && out->error == kResultOk; ++y) std::memset(Reserve(out, rowBytes), 0xFF, size_t(rowBytes));
}

// --- Sections ---

void WriteHeader(PsdOutput* out, const PsdLayout& l) {
    // Signature, version 1, six reserved zeros, channel count, height, width, depth in bits and
    // mode 3. A 16-bit document declares 4 channels to match its extra composite plane.
    PutText(out, "8BPS");
    Put16(out, 1);
    PutZeros(out, 6);
    Put16(out, l.bytesPerChannel == 2 ? 4 : 3);
    Put32(out, uint32_t(l.height));
    Put32(out, uint32_t(l.width));
    Put16(out, uint16_t(8 * l.bytesPerChannel));
    Put16(out, 3);  // RGB
}

void WriteColourModeData(PsdOutput* out, const PsdLayout& l) {
    // Only float documents carry the 74-byte colour mode data; the others write a zero length.
    if (l.bytesPerChannel != 4) {
        Put32(out, 0);
        return;
    }
    Put32(out, uint32_t(sizeof kFloatColourModeData));
    PutBytes(out, kFloatColourModeData, sizeof kFloatColourModeData);
}

void WriteLayerRecord(PsdOutput* out, const PsdLayout& l) {
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, uint32_t(l.height));
    Put32(out, uint32_t(l.width));
    Put16(out, 4);
    for (int16_t id : {int16_t(-1), int16_t(0), int16_t(1), int16_t(2)}) {
        Put16(out, uint16_t(id));
        // Each channel's length counts its 2-byte compression word plus the plane.
        Put32(out, uint32_t(l.planeBytes + 2));
    }
    PutText(out, "8BIM");
    PutText(out, "norm");
    Put8(out, 255);                               // opacity
    Put8(out, 0);                                 // clipping
    Put8(out, l.bytesPerChannel == 4 ? 8 : 40);   // flags
    Put8(out, 0);                                 // filler
    Put32(out, 56);                               // extra data
    Put32(out, 0);                                // no layer mask
    Put32(out, 40);                               // blending ranges: grey and the three channels
    for (int i = 0; i < 5; ++i) {
        static const uint8_t kRange[8] = {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF};
        PutBytes(out, kRange, 8);
    }
    // The name as a Pascal string of 1 length byte and 7 characters, which brings the extra data
    // to 4 + 44 + 8 = 56 bytes.
    Put8(out, 7);
    PutText(out, "layer 1");
}

// The layer count, the record and the four channels of the layer.
void WriteLayerRecords(PsdOutput* out, const ImageBuffer* image, const PsdLayout& l) {
    // The 2-byte count, the 114-byte record and four channels of 2 + planeBytes add up to the
    // layerRecords total from ComputePsdLayout.
    Put16(out, 1);
    WriteLayerRecord(out, l);
    const RowWriter rows = RowWriterFor(l.bytesPerChannel);
    for (int32_t channel : kLayerChannels) {
        Put16(out, 0);  // raw data
        WritePlane(out, image, rows, channel, false, l.bytesPerChannel);
    }
}

void WriteTaggedHeader(PsdOutput* out, const char* key, uint32_t length) {
    PutText(out, "8BIM");
    PutText(out, key);
    Put32(out, length);
}

void WriteLayerSection(PsdOutput* out, const ImageBuffer* image, const PsdLayout& l) {
    // Excludes itself. The 8-bit form is layerRecords + 8: the layer info length and the empty
    // global mask around the records.
    Put32(out, uint32_t(l.layerSectionLength));
    if (l.bytesPerChannel == 1) {
        Put32(out, uint32_t(l.layerRecords));
        WriteLayerRecords(out, image, l);
        Put32(out, 0);  // global mask
        return;
    }
    const bool isFloat = l.bytesPerChannel == 4;
    // For 16-bit and float the layer info is empty, and the layers follow in a tagged block.
    Put32(out, 0);  // the layers live in the tagged block below
    Put32(out, 0);  // global mask
    WriteTaggedHeader(out, isFloat ? "Mt32" : "Mt16", 0);
    WriteTaggedHeader(out, isFloat ? "Lr32" : "Lr16", uint32_t(l.layerRecords));
    WriteLayerRecords(out, image, l);
    // Pads the records to a multiple of 4: with layerRecords = 20125, three zero bytes follow.
    PutZeros(out, int32_t((4 - (l.layerRecords + 4) % 4) % 4));
    // The float-only tagged blocks are counted in ComputePsdLayout's 48, together with the Lr
    // block's signature and key.
    if (isFloat) {
        WriteTaggedHeader(out, "LMsk", 14);
        Put16(out, 0);  // colour space
        Put16(out, 65535);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 0);
        Put16(out, 50);  // opacity
        Put8(out, 128);
        Put8(out, 0);
        PutZeros(out, 2);
        WriteTaggedHeader(out, "Pat3", 0);
    }
}

void WriteComposite(PsdOutput* out, const ImageBuffer* image, const PsdLayout& l) {
    // One compression word for the whole composite, then red, green and blue, each blended over
    // the checkerboard.
    Put16(out, 0);  // raw data
    const RowWriter rows = RowWriterFor(l.bytesPerChannel);
    for (int32_t channel = 0; channel < 3; ++channel) WritePlane(out, image, rows, channel, true, l.bytesPerChannel);
    // The 16-bit composite adds a full-scale fourth plane to match the 4 channels declared in the
    // header.
    if (l.bytesPerChannel == 2) WriteOpaquePlane(out, l);
}

// Returns 0 for any kind whose pixel size does not match, and the writer refuses such images.
int32_t BytesPerChannelOf(const ImageBuffer* image) {
    if (image->kind == kPixelRGBA8 && image->bytesPerPixel == 4) return 1;
    if (image->kind == kPixelRGBA16 && image->bytesPerPixel == 8) return 2;
    if (image->kind == kPixelRGBAFloat && image->bytesPerPixel == 16) return 4;
    return 0;
}

void BuildBlocks(const PsdMetadata* m) {
    if (m == nullptr) return;
    if (m->iptc != nullptr) {
        // An earlier block is released first because the builders refuse a stream that already
        // holds one. Each file is then rebuilt with the current keywords and date: the IPTC block
        // as a resource without prefix, the EXIF block without its "Exif" header.
        ReleaseIptcWriter(m->iptc, 0);
        WriteIptcResource(m->iptc, false, false);
    }
    if (m->exif != nullptr) {
        ReleaseByteStream(m->exif);
        BuildExifBlock(m->exif, false, false);
    }
}

void ReleaseBlocks(const PsdMetadata* m) {
    if (m == nullptr) return;
    // Both releases return on null, so metadata holding one block, or none, is handled.
    ReleaseIptcWriter(m->iptc, 0);
    ReleaseByteStream(m->exif);
}

}  // namespace

bool ComputePsdLayout(int32_t width, int32_t height, int32_t bytesPerChannel, int64_t resourcesLength,
                      PsdLayout* l) {
    if (width < 1 || height < 1 || width > kPsdMaxSide || height > kPsdMaxSide) return false;
    if (bytesPerChannel != 1 && bytesPerChannel != 2 && bytesPerChannel != 4) return false;
    if (resourcesLength < 0 || resourcesLength > kLengthFieldLimit) return false;
    l->width = width;
    l->height = height;
    l->bytesPerChannel = bytesPerChannel;
    l->planeBytes = int64_t(width) * height * bytesPerChannel;
    // The 2-byte count, the 114-byte record, and four channels each made of a compression word and
    // a plane. At 100 × 50 with one byte per channel, planeBytes is 5000 and layerRecords is 2 +
    // 114 + 4 × 5002 = 20124.
    l->layerRecords = 2 + kLayerRecordBytes + 4 * (2 + l->planeBytes);
    // Rounds the tagged block's 4-byte length plus its records up to a multiple of 4: 20124 + 4
    // gives 20128.
    const int64_t padded = (l->layerRecords + 4 + 3) / 4 * 4;
    // The section length, excluding its own field. For 8-bit, 20124 + 8 = 20132. For 16-bit, 20
    // covers the empty layer info and mask lengths plus the 12-byte Mt16 header, and 8 covers the
    // Lr16 signature and key; float adds its extra tagged blocks to make 48.
    if (bytesPerChannel == 1) l->layerSectionLength = l->layerRecords + 8;
    else if (bytesPerChannel == 2) l->layerSectionLength = 20 + 8 + padded;
    else l->layerSectionLength = 20 + 48 + padded;
    l->resourcesLength = resourcesLength;
    const int64_t colourMode = bytesPerChannel == 4 ? 74 : 0;
    const int64_t compositePlanes = bytesPerChannel == 2 ? 4 : 3;
    // 26 header bytes, then each section with its 4-byte length, then the composite's 2-byte
    // compression word and planes. The 100 × 50 8-bit example gives 40 + 20132 + 15000 = 35172
    // bytes plus the resources.
    l->fileBytes = 26 + 4 + colourMode + 4 + resourcesLength + 4 + l->layerSectionLength + 2 +
                   compositePlanes * l->planeBytes;
    // The layout is filled even when false is returned; only the return says whether every length
    // fits its 32-bit field.
    return l->planeBytes + 2 <= kLengthFieldLimit && l->layerRecords <= kLengthFieldLimit &&
           l->layerSectionLength <= kLengthFieldLimit;
}

ResultCode WritePsdImage(const ImageBuffer* image, const PsdMetadata* metadata, const FileSpec* target) {
    if (!HasPixels(image)) return kResultExportNotSupported;
    const int32_t bytesPerChannel = BytesPerChannelOf(image);
    if (bytesPerChannel == 0) return kResultExportNotSupported;
    PsdLayout layout;
    // Sizes before anything else: a document the format cannot hold is refused before a byte is written.
    if (!ComputePsdLayout(image->rowLength[0], image->levelHeight[0], bytesPerChannel, 0, &layout))
        return kResultExportTooLarge;

    // Blocks are built only after the first size check, so a refused document builds none.
    BuildBlocks(metadata);
    ResourceList resources;
    ListResources(&resources, bytesPerChannel, metadata);
    ResultCode result = kResultOk;
    // Recomputed with the real resource length; a too-large result still reaches the release of
    // the blocks below.
    if (!ComputePsdLayout(layout.width, layout.height, bytesPerChannel, ResourcesLength(resources), &layout))
        result = kResultExportTooLarge;

    PsdOutput out{};
    BufferID id = nullptr;
    void* staging = nullptr;
    if (result == kResultOk) {
        // Staging comes from the image's allocator and is returned to it below on every path.
        staging = AllocHostBuffer(kStagingBytes, &id, image->allocator);
        if (staging == nullptr) result = kResultOutOfMemory;
    }
    // A file is finished only if it was begun, and FinishReplacementFile receives the first write
    // error.
    if (result == kResultOk) result = BeginReplacementFile(target, &out.file);
    if (result == kResultOk) {
        out.buffer = static_cast<uint8_t*>(staging);
        WriteHeader(&out, layout);
        WriteColourModeData(&out, layout);
        WriteResources(&out, resources, layout.resourcesLength);
        WriteLayerSection(&out, image, layout);
        WriteComposite(&out, image, layout);
        Flush(&out);
        result = FinishReplacementFile(&out.file, out.error);
    }
    if (staging != nullptr) FreeHostBuffer(&staging, &id, image->allocator);
    // The blocks built for this file are freed whatever the result.
    ReleaseBlocks(metadata);
    return result;
}

}  // namespace qf
