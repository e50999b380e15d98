// PNG and PFM files for the command line. PNG goes through libpng both ways; PFM is simple enough to
// read and write here. Both stream between the file and the document, one row at a time.
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "host/cli_files.h"
#include "host/cli_support.h"

namespace qf::host {
namespace {

constexpr int32_t kLargestSide = 32767;  // the filter record's sizes are 16-bit
// Larger than any image of the allowed sides needs, in either format.
constexpr uint64_t kImageFileLimit = uint64_t(16) << 30;
// The most bytes deflate makes of one: a run of 258-byte copies, each in two bits.
constexpr uint64_t kDeflateLargestRatio = 1032;
// Written for speed, at deflate's fastest level with the Up filter: on 12-megapixel images this made
// writing several times quicker than the filters' renders take. 16-bit samples use run-length deflate
// as well: the noisy low bytes of a 16-bit photograph make the usual match search three times slower,
// while a sparse 16-bit image grows by two thirds. On 8-bit images run-length deflate gains little
// time and makes a sparse image half as large again, so they keep the usual search.
constexpr int kPngCompressionLevel = Z_BEST_SPEED;

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// ---- PNG through libpng. Its errors long-jump back to the setjmp in DecodePng and EncodePng, so those
// functions keep no object with a destructor of their own: everything lives in the job records.

// libpng reads only the chunks that make the image (header, palette, transparency, data, end) and skips every
// other one unread, so no chunk that declares a length it does not hold is ever given memory. What one chunk may
// allocate is bounded besides.
constexpr png_alloc_size_t kLargestPngChunk = 4 << 20;
// Decoded rows go into room that grows by halves from about a megabyte up to an eighth of the whole image, and
// then to the whole: data that breaks off or turns to junk within the first eighth is refused holding at most
// twice what did decode, never the size a header only declares, while a real picture is copied and its memory
// first touched again for a quarter of its size at most. An image of up to 8 MB is given its room at once.
constexpr size_t kFirstRowRoom = 1 << 20;
constexpr size_t kWholeRoomAfter = 8;

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    InputFile* input = nullptr;
    OutputFile* output = nullptr;
    std::string message;  // libpng's reason, or ours from the I/O callbacks
    std::string warning;  // the last of libpng's warnings
    bool outOfMemory = false;  // an allocation of libpng's or ours failed
    bool interlaced = false;
    const Document* source = nullptr;
    Document* document = nullptr;  // read: the image's shape once its header is read; its pixels at the end
    std::vector<uint8_t> decoded;  // read: the rows as they decode, an interlaced image's pass after pass
    std::vector<uint8_t> row;      // a row as wide as the image: one pass's read, or one 16-bit row's written
};

void PngError(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    job->message = message ? message : "unknown error";
    // libpng names what is wrong with a header in a warning just before this error.
    if (job->message == "Invalid IHDR data" && !job->warning.empty()) job->message += ": " + job->warning;
    png_longjmp(png, 1);
}

// A warning is trouble in an ancillary chunk, which libpng skips (the image is still good), or what is
// wrong with a header, kept for the error that follows.
void PngWarning(png_structp png, png_const_charp message) {
    static_cast<PngJob*>(png_get_error_ptr(png))->warning = message ? message : "";
}

png_voidp PngAllocate(png_structp png, png_alloc_size_t size) {
    void* block = ImageMemoryFaultRefuses(size) ? nullptr : std::malloc(size);
    if (!block) static_cast<PngJob*>(png_get_mem_ptr(png))->outOfMemory = true;
    return block;
}

void PngFree(png_structp, png_voidp block) { std::free(block); }

void PngRead(png_structp png, png_bytep data, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (std::fread(data, 1, count, job->input->stream) == count) return;
    png_error(png, std::ferror(job->input->stream) ? "the file cannot be read" : "the file ends before the image does");
}

void PngWrite(png_structp png, png_bytep data, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (!WriteOutput(job->output, data, count)) png_error(png, job->output->failure.c_str());
}

void PngFlush(png_structp) {}

uint16_t BigEndian16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

// Makes room for `bytes` of decoded rows in all: the smallest of an eighth of the whole, a sixteenth, ... (no
// less than kFirstRowRoom) that holds them, else the whole.
void GrowRoom(std::vector<uint8_t>* room, size_t bytes, size_t whole) {
    if (bytes <= room->capacity()) return;
    size_t next = whole;
    for (size_t part = whole / kWholeRoomAfter; part >= bytes && part >= kFirstRowRoom; part /= 2) next = part;
    BeforeImageAllocation(next);
    room->reserve(next);
}

bool DecodePng(PngJob* job) {
    png_structp png = job->png;
    png_infop info = job->info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // the sides are checked below
    png_set_chunk_malloc_max(png, kLargestPngChunk);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    const png_uint_32 fileWidth = png_get_image_width(png, info), fileHeight = png_get_image_height(png, info);
    if (fileWidth > uint32_t(kLargestSide) || fileHeight > uint32_t(kLargestSide)) {
        job->message = "image sides must be 1.." + std::to_string(kLargestSide) + ", not " +
                       std::to_string(fileWidth) + " x " + std::to_string(fileHeight);
        return false;
    }
    // Deflate packs at most 1032 bytes into one, so a file far smaller than its image cannot hold it: its size
    // is refused before any row is decoded.
    const uint64_t pixelBytes = uint64_t(fileWidth) * fileHeight * png_get_channels(png, info) *
                                png_get_bit_depth(png, info) / 8;
    if (pixelBytes / kDeflateLargestRatio > job->input->size) {
        job->message = "its " + std::to_string(job->input->size) + " bytes cannot hold the " +
                       std::to_string(fileWidth) + " x " + std::to_string(fileHeight) + " pixels it declares";
        return false;
    }
    const int colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_read_update_info(png, info);
    const int32_t width = int32_t(png_get_image_width(png, info));
    const int32_t height = int32_t(png_get_image_height(png, info));
    const int32_t channels = png_get_channels(png, info);
    const int32_t depth = png_get_bit_depth(png, info);
    if ((depth != 8 && depth != 16) || channels < 1 || channels > 4 ||
        png_get_rowbytes(png, info) != size_t(width) * size_t(channels) * size_t(depth / 8)) {
        png_error(png, "a sample layout this host does not read");
    }
    *job->document = DocumentShape(width, height, channels <= 2 ? 1 : 3, depth, channels == 2 || channels == 4);
    // Without libpng's interlace handling an interlaced image comes as its seven passes, each a smaller image
    // whose rows are whole, so its rows too are held only as they decode. libpng writes a row as wide as the
    // image, so a pass's narrower rows come through a row of their own.
    job->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    const size_t samplePixelBytes = size_t(channels) * size_t(depth / 8);
    const size_t whole = size_t(width) * size_t(height) * samplePixelBytes;
    if (job->interlaced) {
        BeforeImageAllocation(size_t(width) * samplePixelBytes);
        job->row.resize(size_t(width) * samplePixelBytes);
    }
    for (int pass = 0; pass < (job->interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1); ++pass) {
        const uint32_t columns = job->interlaced ? PNG_PASS_COLS(uint32_t(width), pass) : uint32_t(width);
        const uint32_t rows = job->interlaced ? PNG_PASS_ROWS(uint32_t(height), pass) : uint32_t(height);
        if (columns == 0) continue;  // libpng skips an empty pass
        const size_t rowBytes = columns * samplePixelBytes;
        for (uint32_t y = 0; y < rows; ++y) {
            const size_t at = job->decoded.size();
            GrowRoom(&job->decoded, at + rowBytes, whole);
            job->decoded.resize(at + rowBytes);
            if (!job->interlaced) {
                png_read_row(png, job->decoded.data() + at, nullptr);
                continue;
            }
            png_read_row(png, job->row.data(), nullptr);
            std::memcpy(job->decoded.data() + at, job->row.data(), rowBytes);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

// Puts the passes of an interlaced image, held one after another, in their places.
void Deinterlace(const std::vector<uint8_t>& passes, Document* doc) {
    const size_t pixelBytes = size_t(DocumentPlanes(*doc)) * size_t(BytesPerSample(doc->depth));
    const size_t rowBytes = size_t(doc->width) * pixelBytes;
    const uint8_t* from = passes.data();
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
        const uint32_t columns = PNG_PASS_COLS(uint32_t(doc->width), pass);
        const uint32_t rows = PNG_PASS_ROWS(uint32_t(doc->height), pass);
        if (columns == 0) continue;
        for (uint32_t y = 0; y < rows; ++y) {
            uint8_t* row = doc->pixels.data() + size_t(PNG_ROW_FROM_PASS_ROW(y, pass)) * rowBytes;
            for (uint32_t x = 0; x < columns; ++x, from += pixelBytes)
                std::memcpy(row + size_t(PNG_COL_FROM_PASS_COL(x, pass)) * pixelBytes, from, pixelBytes);
        }
    }
}

// The decoded rows become the document's pixels: those of an image in rows as they are, an interlaced
// image's put in place in a document of its own.
void HoldDecoded(PngJob* job) {
    Document& doc = *job->document;
    if (!job->interlaced) {
        doc.pixels = std::move(job->decoded);
    } else {
        doc = MakeDocument(doc.width, doc.height, doc.colorPlanes, doc.depth, doc.hasAlpha);
        Deinterlace(job->decoded, &doc);
    }
    job->decoded = std::vector<uint8_t>();
    if (doc.depth != 16) return;
    // libpng hands 16-bit samples over big-endian.
    uint8_t* p = doc.pixels.data();
    for (size_t i = 0; i + 1 < doc.pixels.size(); i += 2) {
        const uint16_t v = PngToHost16(BigEndian16(p + i));
        std::memcpy(p + i, &v, 2);
    }
}

bool ReadPng(const std::string& path, Document* out, std::string* error) {
    InputFile file;
    if (!OpenInputFile(path, kImageFileLimit, &file, error)) return false;
    PngJob job;
    job.input = &file;
    job.document = out;
    *out = Document{};
    job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning, &job, PngAllocate, PngFree);
    job.info = job.png ? png_create_info_struct(job.png) : nullptr;
    bool ok = job.info != nullptr;
    job.outOfMemory = !ok;
    try {
        if (ok) {
            png_set_read_fn(job.png, &job, PngRead);
            ok = DecodePng(&job);
        }
    } catch (const std::bad_alloc&) {
        ok = false;
        job.outOfMemory = true;
    }
    png_destroy_read_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr, nullptr);
    CloseInputFile(&file);
    try {
        if (ok) HoldDecoded(&job);
    } catch (const std::bad_alloc&) {
        ok = false;
        job.outOfMemory = true;
    }
    if (ok) return true;
    const Document shape = std::move(*out);
    *out = Document{};
    if (job.outOfMemory) {
        *error = shape.width > 0 ? NotEnoughMemory(path, shape) : PrintablePath(path) + ": not enough memory";
    } else {
        *error = PrintablePath(path) + ": not a PNG image this host can read: " + Printable(job.message, 400);
    }
    return false;
}

bool EncodePng(PngJob* job) {
    png_structp png = job->png;
    png_infop info = job->info;
    if (setjmp(png_jmpbuf(png))) return false;
    const Document& doc = *job->source;
    static const int kColourType[5] = {0, PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                       PNG_COLOR_TYPE_RGB_ALPHA};
    const int32_t planes = DocumentPlanes(doc);
    png_set_IHDR(png, info, png_uint_32(doc.width), png_uint_32(doc.height), doc.depth, kColourType[planes],
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, kPngCompressionLevel);
    if (doc.depth == 16) png_set_compression_strategy(png, Z_RLE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    const size_t samples = size_t(doc.width) * size_t(planes);
    for (int32_t y = 0; y < doc.height; ++y) {
        if (doc.depth == 8) {
            png_write_row(png, doc.pixels.data() + size_t(y) * samples);
            continue;
        }
        const auto* src = reinterpret_cast<const uint16_t*>(doc.pixels.data()) + size_t(y) * samples;
        uint8_t* dst = job->row.data();
        for (size_t i = 0; i < samples; ++i) {
            const uint16_t v = HostToPng16(src[i]);
            dst[2 * i] = uint8_t(v >> 8);
            dst[2 * i + 1] = uint8_t(v);
        }
        png_write_row(png, dst);
    }
    png_write_end(png, nullptr);
    return true;
}

bool WritePng(const std::string& path, const Document& doc, std::string* error) {
    PngJob job;
    job.source = &doc;
    if (doc.depth == 16) {
        const size_t rowBytes = size_t(doc.width) * size_t(DocumentPlanes(doc)) * 2;
        BeforeImageAllocation(rowBytes);
        job.row.resize(rowBytes);
    }
    OutputFile file;
    if (!CreateOutputFile(path, &file, error)) return false;
    job.output = &file;
    job.png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning, &job, PngAllocate, PngFree);
    job.info = job.png ? png_create_info_struct(job.png) : nullptr;
    bool ok = job.info != nullptr;
    job.outOfMemory = !ok;
    if (ok) {
        png_set_write_fn(job.png, &job, PngWrite, PngFlush);
        ok = EncodePng(&job);
    }
    png_destroy_write_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr);
    if (!ok) {
        AbandonOutputFile(&file);
        if (job.outOfMemory) throw std::bad_alloc();
        *error = PrintablePath(path) + ": cannot be written (" + Printable(job.message, 400) +
                 "); it is left as it was";
        return false;
    }
    return FinishOutputFile(&file, error);
}

// ---- PFM: "PF" (RGB) or "Pf" (grey), width, height, scale (negative: little-endian), each followed by
// white space, then rows bottom-up.

constexpr size_t kLongestPfmToken = 32;

bool PfmToken(FILE* f, std::string* token, uint64_t* consumed) {
    token->clear();
    auto next = [&] {
        const int c = std::fgetc(f);
        if (c != EOF) ++*consumed;
        return c;
    };
    int c = next();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = next();
    while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        if (token->size() == kLongestPfmToken) return false;
        *token += char(c);
        c = next();
    }
    // The single white-space byte after the token is consumed with it.
    return c != EOF && !token->empty();
}

// A side of 1..kLargestSide written in decimal digits; anything else, however long, is refused.
bool PfmSide(const std::string& token, int32_t* side) {
    int32_t v = 0;
    for (char c : token) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > kLargestSide) return false;
    }
    *side = v;
    return v >= 1;
}

bool ReadPfm(const std::string& path, Document* out, std::string* error) {
    InputFile file;
    if (!OpenInputFile(path, kImageFileLimit, &file, error)) return false;
    auto fail = [&](const std::string& why) {
        CloseInputFile(&file);
        *error = PrintablePath(path) + ": " + why;
        return false;
    };
    std::string tokens[4];
    uint64_t at = 0;
    for (std::string& token : tokens) {
        if (!PfmToken(file.stream, &token, &at)) return fail("not a PFM image (its header is malformed)");
    }
    if (tokens[0] != "PF" && tokens[0] != "Pf") return fail("not a PFM image");
    int32_t w = 0, h = 0;
    if (!PfmSide(tokens[1], &w) || !PfmSide(tokens[2], &h)) {
        return fail("PFM sides must be 1.." + std::to_string(kLargestSide) + ", not " + Printable(tokens[1]) + " x " +
                    Printable(tokens[2]));
    }
    char* stop = nullptr;
    const double scale = std::strtod(tokens[3].c_str(), &stop);
    if (*stop != '\0' || !std::isfinite(scale) || scale == 0) return fail("bad PFM scale " + Printable(tokens[3]));
    const int32_t planes = tokens[0] == "PF" ? 3 : 1;
    const size_t rowBytes = size_t(w) * size_t(planes) * 4;
    // The file must hold every pixel before memory is taken for them.
    if (at > file.size || file.size - at < uint64_t(rowBytes) * uint64_t(h)) return fail("PFM data is short");
    try {
        *out = MakeDocument(w, h, planes, 32, false);
    } catch (const std::bad_alloc&) {
        CloseInputFile(&file);
        *error = NotEnoughMemory(path, DocumentShape(w, h, planes, 32));
        return false;
    }
    const bool bigEndian = scale > 0;
    for (int32_t y = h - 1; y >= 0; --y) {
        uint8_t* row = out->pixels.data() + size_t(y) * rowBytes;
        if (std::fread(row, 1, rowBytes, file.stream) != rowBytes) {
            *out = Document{};
            return fail("PFM data is short");
        }
        if (!bigEndian) continue;
        for (size_t i = 0; i < rowBytes; i += 4) {
            std::swap(row[i], row[i + 3]);
            std::swap(row[i + 1], row[i + 2]);
        }
    }
    CloseInputFile(&file);
    return true;
}

bool WritePfm(const std::string& path, const Document& doc, std::string* error) {
    if (doc.hasAlpha) {
        *error = PrintablePath(path) + ": PFM cannot hold a transparency plane";
        return false;
    }
    OutputFile file;
    if (!CreateOutputFile(path, &file, error)) return false;
    const std::string header = std::string(doc.colorPlanes == 3 ? "PF" : "Pf") + "\n" + std::to_string(doc.width) +
                               " " + std::to_string(doc.height) + "\n-1.0\n";
    WriteOutput(&file, header.data(), header.size());
    const size_t rowBytes = size_t(doc.width) * size_t(doc.colorPlanes) * 4;
    for (int32_t y = doc.height - 1; y >= 0; --y) {
        WriteOutput(&file, doc.pixels.data() + size_t(y) * rowBytes, rowBytes);
    }
    return FinishOutputFile(&file, error);
}

}  // namespace

uint16_t PngToHost16(uint16_t v) { return uint16_t((uint32_t(v) * 65536u + 65535u) / 131070u); }

uint16_t HostToPng16(uint16_t v) {
    if (v >= 32768) return 65535;
    return uint16_t((uint32_t(v) * 131070u + 32768u) / 65536u);
}

std::string NotEnoughMemory(const std::string& path, const Document& shape) {
    const char* colour = shape.colorPlanes == 1 ? (shape.hasAlpha ? "grey and alpha" : "grey")
                                                : (shape.hasAlpha ? "RGBA" : "RGB");
    return PrintablePath(path) + ": not enough memory for " + std::to_string(shape.width) + " x " +
           std::to_string(shape.height) + " " + std::to_string(shape.depth) + "-bit " +
           (shape.depth == 32 ? "float " : "") + colour;
}

bool ReadImageFile(const std::string& path, Document* out, std::string* error) {
    if (EndsWith(path, ".pfm")) return ReadPfm(path, out, error);
    return ReadPng(path, out, error);
}

bool WriteImageFile(const std::string& path, const Document& doc, std::string* error) {
    if (EndsWith(path, ".pfm")) {
        if (doc.depth != 32) {
            *error = PrintablePath(path) + ": PFM output needs a 32-bit document (the input was not PFM)";
            return false;
        }
        return WritePfm(path, doc, error);
    }
    if (!EndsWith(path, ".png")) {
        *error = PrintablePath(path) + ": the output must end in .png or .pfm";
        return false;
    }
    if (doc.depth == 32) {
        *error = PrintablePath(path) + ": a 32-bit document is written as PFM";
        return false;
    }
    return WritePng(path, doc, error);
}

}  // namespace qf::host
