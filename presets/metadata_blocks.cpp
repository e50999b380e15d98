/*
 * Builds the EXIF block and the IPTC block, either as datasets alone or wrapped in an "8BIM"
 * resource, with every number big-endian. Each build runs its emitter twice through a Sink. The
 * first run has no buffer and only counts bytes. The second writes into a heap buffer of exactly
 * that count, and the ByteStream then owns that buffer until ReleaseByteStream frees it. Keywords
 * are kept in an IptcWriter, whose stream receives the built block. A stream that already holds a
 * block must be released before it can be built again.
 */
#include "presets/metadata_blocks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ground/filter_definition.h"
#include "platform/platform.h"
#include "presets/export_descriptor.h"

namespace qf {

const char kMakerName[] = "Quillfen";
const char kMakerAddress[] = "http://www.quillfen.example";

namespace {

// Counts every byte, and stores it too when it has a buffer; a byte past the capacity is counted but never
// stored, which the caller sees as a count that differs from the one it sized the buffer by.
struct Sink {
    uint8_t* data;
    int32_t capacity;
    int32_t count;

    // A byte is stored only while a buffer is present and the count is below capacity, but the
    // count grows either way, so a sink with a null buffer and capacity 0 measures without
    // writing.
    void Byte(uint8_t b) {
        if (data != nullptr && count < capacity) data[count] = b;
        ++count;
    }
    void Bytes(const void* p, int32_t n) {
        for (int32_t i = 0; i < n; ++i) Byte(static_cast<const uint8_t*>(p)[i]);
    }
    // The most significant byte goes first, so 0x0131 gives 0x01 then 0x31, and Int32 splits its
    // value into two such halves.
    void Int16(uint16_t v) {
        Byte(uint8_t(v >> 8));
        Byte(uint8_t(v));
    }
    void Int32(uint32_t v) {
        Int16(uint16_t(v >> 16));
        Int16(uint16_t(v));
    }
    void Text(const char* s) { Bytes(s, int32_t(std::strlen(s))); }
};

constexpr uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr char kPhotoshopPrefix[] = "Photoshop 3.0";  // written with its terminator
constexpr uint16_t kSoftwareTag = 0x0131;
constexpr uint16_t kAsciiType = 2;
constexpr uint32_t kSoftwareValueOffset = 26;  // from the "MM": header 8, directory 2 + 12 + 4

void EmitExif(Sink& s, bool withHeader) {
    const char* product = ThisPlugin().productName;
    if (withHeader) s.Bytes(kExifHeader, 6);
    s.Bytes("MM", 2);
    s.Int16(42);
    s.Int32(8);
    s.Int16(1);
    s.Int16(kSoftwareTag);
    s.Int16(kAsciiType);
    // The Software entry's count includes the terminator, so a 10-character name gives 11,
    // matching the bytes written below; the padding zeros that follow are not part of this count.
    s.Int32(uint32_t(std::strlen(product) + 1));
    s.Int32(kSoftwareValueOffset);
    s.Int32(0);
    s.Bytes(product, int32_t(std::strlen(product) + 1));
    for (int32_t i = 0; i < ThisPlugin().exifNamePadding; ++i) s.Byte(0);
}

// 0x1C, record, dataset, 16-bit length, data.
void EmitDataset(Sink& s, uint8_t dataset, const void* data, int32_t length) {
    s.Byte(0x1C);
    s.Byte(2);
    s.Byte(dataset);
    s.Int16(uint16_t(length));
    s.Bytes(data, length);
}

// Writes record-2 datasets in a fixed order: version (0), source address (115), date (55), caption
// (120), the product name as the first keyword (25), then the stored keywords.
void EmitDatasets(Sink& s, const IptcWriter* w) {
    const char* product = ThisPlugin().productName;
    const int32_t start = s.count;
    const uint8_t version[2] = {0, 2};
    EmitDataset(s, 0, version, 2);
    EmitDataset(s, 115, kMakerAddress, int32_t(std::strlen(kMakerAddress)));
    const platform::DateTime now = platform::SystemTimeUtc();
    char date[16];
    // Keeps the year to at most four digits, as the YYYYMMDD form written here needs.
    std::snprintf(date, sizeof date, "%04d%02d%02d", int(now.year % 10000), int(now.month), int(now.day));
    EmitDataset(s, 55, date, int32_t(std::strlen(date)));
    char caption[128];
    std::snprintf(caption, sizeof caption, "Made with %s", product);
    EmitDataset(s, 120, caption, int32_t(std::strlen(caption)));
    EmitDataset(s, 25, product, int32_t(std::strlen(product)));
    // Clamps the count to 0..kIptcKeywordLimit, so a negative or oversized count never reads past
    // the stored slots.
    const int32_t stored = w->keywordCount < 0 ? 0 : (w->keywordCount > kIptcKeywordLimit ? kIptcKeywordLimit : w->keywordCount);
    for (int32_t i = 0; i < stored; ++i) {
        // strnlen bounds each keyword at 49 bytes, even for a slot that has no terminator.
        EmitDataset(s, 25, w->keywords[i], int32_t(strnlen(w->keywords[i], kIptcKeywordBytes - 1)));
    }
    // Parity is measured from where the datasets began rather than from the sink's start, so 37
    // bytes of datasets get one zero byte even after a prefix.
    if ((s.count - start) % 2 != 0) s.Byte(0);
}

void EmitResource(Sink& s, const IptcWriter* w, bool withPrefix) {
    if (withPrefix) s.Bytes(kPhotoshopPrefix, int32_t(sizeof kPhotoshopPrefix));
    // The datasets are counted first because the resource's length field comes before them; that
    // length includes their padding byte.
    Sink counter{nullptr, 0, 0};
    EmitDatasets(counter, w);
    s.Bytes("8BIM", 4);
    s.Int16(0x0404);
    s.Byte(0);
    s.Byte(0);
    s.Int32(uint32_t(counter.count));
    EmitDatasets(s, w);
}

// Counts, or builds the block into a buffer of exactly the counted size.
template <typename Emit>
int32_t Build(ByteStream* stream, bool countOnly, Emit emit) {
    Sink counter{nullptr, 0, 0};
    emit(counter);
    if (countOnly) return counter.count;
    // A stream that already holds a buffer is left untouched and 0 is returned, so the caller has
    // to release it first.
    if (stream == nullptr || stream->start != nullptr) return 0;
    auto* buffer = static_cast<uint8_t*>(std::malloc(size_t(counter.count)));
    if (buffer == nullptr) return 0;
    Sink writer{buffer, counter.count, 0};
    emit(writer);
    if (writer.count != counter.count) {  // the block changed between the passes
        std::free(buffer);
        return 0;
    }
    // The stream takes the buffer only here, so every earlier return leaves it unchanged.
    stream->start = buffer;
    stream->capacity = counter.count;
    stream->count = counter.count;
    stream->write = buffer + counter.count;
    return counter.count;
}

// Compares byte by byte, folding only ASCII A–Z to lower case. A text shorter than the prefix
// fails at its terminator, and an empty prefix always matches.
bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; ++text, ++prefix) {
        unsigned char a = static_cast<unsigned char>(*text), b = static_cast<unsigned char>(*prefix);
        if (a >= 'A' && a <= 'Z') a = uint8_t(a + 32);
        if (b >= 'A' && b <= 'Z') b = uint8_t(b + 32);
        if (a != b) return false;
    }
    return true;
}

}  // namespace

void ClearByteStream(ByteStream* stream) {
    if (stream == nullptr) return;
    stream->count = 0;
    stream->start = nullptr;
    stream->write = nullptr;
    stream->capacity = 0;
}

// free ignores a null start, so releasing a stream that holds no block only clears it.
void ReleaseByteStream(ByteStream* stream) {
    if (stream == nullptr) return;
    std::free(stream->start);
    ClearByteStream(stream);
}

void ClearIptcWriter(IptcWriter* writer) {
    if (writer == nullptr) return;
    std::memset(writer->keywords, 0, sizeof writer->keywords);
    writer->keywordCount = 0;
}

// Only keep == 1 keeps the block; any other value frees it, and a stream with no block is left
// alone.
void ReleaseIptcWriter(IptcWriter* writer, uint8_t keep) {
    if (writer != nullptr && writer->stream.start != nullptr && keep != 1) ReleaseByteStream(&writer->stream);
}

bool AddKeyword(IptcWriter* writer, const char* text) {
    if (writer == nullptr || text == nullptr || text[0] == 0) return false;
    if (writer->keywordCount < 0 || writer->keywordCount >= kIptcKeywordLimit) return false;
    if (std::strlen(text) > size_t(kIptcKeywordBytes - 1)) return false;
    for (int32_t i = 0; i < writer->keywordCount; ++i) {
        // The test is whether a stored keyword begins with the new text. After "HDR images" has
        // been stored, "hdr" is refused, but "HDR" stored first does not stop "HDR images".
        if (StartsWithIgnoringCase(writer->keywords[i], text)) return false;
    }
    // The length check above keeps the copy within one slot's 50 bytes.
    std::strcpy(writer->keywords[writer->keywordCount++], text);
    return true;
}

void AppendImageKeywords(IptcWriter* writer, const ExportDescriptor* descriptor) {
    // Only four-byte channels qualify, and neither result of AddKeyword is checked.
    if (descriptor == nullptr || descriptor->bytesPerChannel != 4) return;
    AddKeyword(writer, "HDR");
    AddKeyword(writer, "high dynamic range");
}

int32_t BuildExifBlock(ByteStream* stream, bool withHeader, bool countOnly) {
    return Build(stream, countOnly, [&](Sink& s) { EmitExif(s, withHeader); });
}

int32_t WriteIptcResource(IptcWriter* writer, bool withPrefix, bool countOnly) {
    if (writer == nullptr) return 0;
    return Build(&writer->stream, countOnly, [&](Sink& s) { EmitResource(s, writer, withPrefix); });
}

int32_t WriteIptcDatasets(IptcWriter* writer, bool countOnly) {
    if (writer == nullptr) return 0;
    return Build(&writer->stream, countOnly, [&](Sink& s) { EmitDatasets(s, writer); });
}

}  // namespace qf
