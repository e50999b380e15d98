// PNG and PFM files for the command line. PNG goes through libpng both ways; PFM is simple enough to
// read and write here. Both stream between the file and the document, one row at a time.
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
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

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    InputFile* input = nullptr;
    OutputFile* output = nullptr;
    std::string message;  // libpng's reason, or ours from the I/O callbacks
    std::string warning;  // the last of libpng's warnings
    const Document* source = nullptr;
    Document* document = nullptr;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> row;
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

bool DecodePng(PngJob* job) {
    png_structp png = job->png;
    png_infop info = job->info;
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);  // the sides are checked below
    png_read_info(png, info);
    const png_uint_32 fileWidth = png_get_image_width(png, info), fileHeight = png_get_image_height(png, info);
    if (fileWidth > uint32_t(kLargestSide) || fileHeight > uint32_t(kLargestSide)) {
        job->message = "image sides must be 1.." + std::to_string(kLargestSide) + ", not " +
                       std::to_string(fileWidth) + " x " + std::to_string(fileHeight);
        return false;
    }
    // Deflate packs at most 1032 bytes into one, so a file far smaller than its image cannot hold it: its size
    // is refused before the document is made for it.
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
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int32_t width = int32_t(png_get_image_width(png, info));
    const int32_t height = int32_t(png_get_image_height(png, info));
    const int32_t channels = png_get_channels(png, info);
    const int32_t depth = png_get_bit_depth(png, info);
    if ((depth != 8 && depth != 16) || channels < 1 || channels > 4 ||
        png_get_rowbytes(png, info) != size_t(width) * size_t(channels) * size_t(depth / 8)) {
        png_error(png, "a sample layout this host does not read");
    }
    *job->document = MakeDocument(width, height, channels <= 2 ? 1 : 3, depth, channels == 2 || channels == 4);
    const size_t rowBytes = size_t(width) * size_t(channels) * size_t(depth / 8);
    job->rows.resize(size_t(height));
    for (int32_t y = 0; y < height; ++y) job->rows[size_t(y)] = job->document->pixels.data() + size_t(y) * rowBytes;
    png_read_image(png, job->rows.data());
    png_read_end(png, nullptr);
    return true;
}

bool ReadPng(const std::string& path, Document* out, std::string* error) {
    InputFile file;
    if (!OpenInputFile(path, kImageFileLimit, &file, error)) return false;
    PngJob job;
    job.input = &file;
    job.document = out;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    job.info = job.png ? png_create_info_struct(job.png) : nullptr;
    bool ok = job.info != nullptr;
    if (ok) {
        png_set_read_fn(job.png, &job, PngRead);
        ok = DecodePng(&job);
    } else {
        job.message = "out of memory";
    }
    png_destroy_read_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr, nullptr);
    CloseInputFile(&file);
    if (!ok) {
        *out = Document{};
        *error = PrintablePath(path) + ": not a PNG image this host can read: " + Printable(job.message, 400);
        return false;
    }
    if (out->depth == 16) {
        // libpng hands 16-bit samples over big-endian.
        uint8_t* p = out->pixels.data();
        for (size_t i = 0; i + 1 < out->pixels.size(); i += 2) {
            const uint16_t v = PngToHost16(BigEndian16(p + i));
            std::memcpy(p + i, &v, 2);
        }
    }
    return true;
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
    if (doc.depth == 16) job.row.resize(size_t(doc.width) * size_t(DocumentPlanes(doc)) * 2);
    OutputFile file;
    if (!CreateOutputFile(path, &file, error)) return false;
    job.output = &file;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, PngError, PngWarning);
    job.info = job.png ? png_create_info_struct(job.png) : nullptr;
    bool ok = job.info != nullptr;
    if (ok) {
        png_set_write_fn(job.png, &job, PngWrite, PngFlush);
        ok = EncodePng(&job);
    } else {
        job.message = "out of memory";
    }
    png_destroy_write_struct(job.png ? &job.png : nullptr, job.info ? &job.info : nullptr);
    if (!ok) {
        AbandonOutputFile(&file);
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
    if (at > file.size || file.size - at < uint64_t(rowBytes) * uint64_t(h)) return fail("PFM data is short");
    *out = MakeDocument(w, h, planes, 32, false);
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
