// The metadata blocks exported pictures carry: an EXIF block naming the product as the creating software,
// and an IPTC-NAA block (record version, source, date, caption, keywords) wrapped as a "8BIM" resource.
// Both are built by a byte builder that can also count without writing, so that a file's section sizes
// can be known before the blocks are written.
#pragma once

#include <cstdint>

namespace qf {

struct ExportDescriptor;

// The maker, as the pages and metadata name it, and its web address (the JPEG comment, the IPTC source,
// the PSD's address resource).
extern const char kMakerName[];
extern const char kMakerAddress[];

// A built block: count bytes at start (null until built). The buffer comes from the C heap.
struct ByteStream {
    int32_t count;
    uint8_t* start;
    uint8_t* write;
    int32_t capacity;
};

constexpr int32_t kIptcKeywordSlots = 20;
constexpr int32_t kIptcKeywordBytes = 50;  // text and terminator
constexpr int32_t kIptcKeywordLimit = 19;  // keywords that can be stored

struct IptcWriter {
    ByteStream stream;
    char keywords[kIptcKeywordSlots][kIptcKeywordBytes];
    int32_t keywordCount;
};

// Forgets the buffer without freeing it / frees it and forgets it.
void ClearByteStream(ByteStream* stream);
void ReleaseByteStream(ByteStream* stream);
// Empties every keyword slot (the stream is left alone).
void ClearIptcWriter(IptcWriter* writer);
// Frees the writer's block unless keep is 1; the pointer is cleared so it is never freed twice.
void ReleaseIptcWriter(IptcWriter* writer, uint8_t keep);

// Stores a keyword unless 19 are stored, the text is empty or longer than 49 characters, or a stored
// keyword begins with the text (ASCII case ignored). True when stored.
bool AddKeyword(IptcWriter* writer, const char* text);
// 32-bit float exports add "HDR" and "high dynamic range"; without a descriptor nothing is added.
void AppendImageKeywords(IptcWriter* writer, const ExportDescriptor* descriptor);

// Each build returns the block's size. countOnly counts without writing. Otherwise the block is written
// into a buffer sized by a count first; a stream that already holds a block is not built again and a
// buffer that cannot be had refuses the block (both give 0).
// The EXIF block: "MM" TIFF header, one directory with the Software entry (the product name, its terminator
// and the plug-in's exifNamePadding zero bytes); withHeader puts "Exif" and two zero bytes in front (a JPEG
// APP1 payload).
int32_t BuildExifBlock(ByteStream* stream, bool withHeader, bool countOnly);
// The "8BIM" 0x0404 resource with the IPTC datasets; withPrefix puts "Photoshop 3.0" and a zero byte in
// front (a JPEG APP13 payload).
int32_t WriteIptcResource(IptcWriter* writer, bool withPrefix, bool countOnly);
// The IPTC datasets alone, padded to an even length.
int32_t WriteIptcDatasets(IptcWriter* writer, bool countOnly);

}  // namespace qf
