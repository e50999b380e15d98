// The export layers beside their peers on the same pixels, in one process, alternating run by run:
//  - settings thumbnail (128 x 128) JPEG encode and decode against libjpeg called directly with the same
//    work (quality 80, optimised Huffman coding, no chroma subsampling, memory in and out); the cjpeg and djpeg
//    programs are shown beside them without a ratio, as they also pay for process start-up and their files;
//  - a 12-megapixel 8-bit PSD write against ImageMagick's PSD writer (MagickCore, uncompressed), both to a
//    file in the same folder.
// Every buffer is allocated before timing; one warm-up run; min and median of the runs; one thread each.
#include <magick/MagickCore.h>

#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "ground/rects.h"
#include "host/cli_support.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/image_buffer.h"
#include "presets/jpeg_streams.h"
#include "presets/psd_writer.h"
#include "util/files.h"

namespace {

using qf::bench::PairTimings;
using qf::bench::TimeInTurn;

// A ratio only for like work: a peer that also starts a process and reads and writes files gets none.
void Report(const char* what, const char* peer, const PairTimings& t, double scale, const char* unit, bool like = true) {
    // Prints one row: each side's minimum and median times seconds `scale`. Callers pass
    // 1e6/kRepeats when a timed run holds 200 codings, so a 0.02 s run shows as 0.02 * 1e6 / 200 =
    // 100 us per coding.
    const qf::bench::Timings& ours = t.ours;
    const qf::bench::Timings& theirs = t.theirs;
    std::printf("%-34s %-28s ours min %9.3f med %9.3f | peer min %9.3f med %9.3f %s | ", what, peer, ours.Min() * scale,
                ours.Median() * scale, theirs.Min() * scale, theirs.Median() * scale, unit);
    // The ratio is our minimum over the peer's, so a value below 1 means ours was faster. For
    // example, 2 ms against 4 ms prints 0.50.
    if (like) std::printf("ratio (min) %5.2f\n", ours.Min() / theirs.Min());
    else std::printf("no ratio: unlike work\n");
}

// The photograph as RGB bytes at the given size (bilinear), computed before any timing.
std::vector<uint8_t> Photograph(const std::string& path, int32_t width, int32_t height) {
    qf::host::Document photo;
    std::string error;
    // The output is sized before the read, but a failed read still returns an empty vector. Every
    // caller checks for empty and skips its section.
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    if (!qf::host::ReadImageFile(path, &photo, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Maps pixel centres to pixel centres. Downscaling 512 to 128 gives x = 0 → sx = 0.5 *
            // 4 - 0.5 = 1.5, so x0 = 1, x1 = 2, fx = 0.5. Upscaling gives a small negative sx at
            // the left edge; int32_t truncates it to 0, and the fx clamp below makes it 0, so the
            // edge pixel is repeated.
            const double sx = (x + 0.5) * photo.width / width - 0.5, sy = (y + 0.5) * photo.height / height - 0.5;
            const int32_t x0 = std::clamp(int32_t(sx), 0, photo.width - 1), y0 = std::clamp(int32_t(sy), 0, photo.height - 1);
            // The neighbour is clamped to the last row or column, so the right and bottom edges
            // blend with themselves.
            const int32_t x1 = std::min(x0 + 1, photo.width - 1), y1 = std::min(y0 + 1, photo.height - 1);
            const double fx = std::clamp(sx - x0, 0.0, 1.0), fy = std::clamp(sy - y0, 0.0, 1.0);
            for (int32_t c = 0; c < 3; ++c) {
                // A photograph with other than three planes reads plane 0 for every channel, so it
                // comes out as grey RGB.
                const int32_t plane = photo.colorPlanes == 3 ? c : 0;
                auto at = [&](int32_t xx, int32_t yy) { return double(qf::host::GetSample(photo, xx, yy, plane)); };
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                // Adding 0.5 before truncation rounds to the nearest integer. The clamp keeps a
                // rounded 255.x from wrapping when converted to a byte.
                rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(c)] = uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
            }
        }
    return rgb;
}

// Indexes `rgb` with rowLength[0] as the row width, so the vector must be made at the buffer's
// width and height. With varyAlpha, alpha is (x + y) & 255; for example, x = 200, y = 100 gives
// 44, which keeps alpha from being uniform.
void FillImage(qf::ImageBuffer* b, const std::vector<uint8_t>& rgb, bool varyAlpha) {
    for (int32_t y = 0; y < b->levelHeight[0]; ++y)
        for (int32_t x = 0; x < b->rowLength[0]; ++x) {
            const uint8_t* p = &rgb[(size_t(y) * size_t(b->rowLength[0]) + size_t(x)) * 3];
            qf::PutPixelRGBA8(x, y, b, 0, p[0], p[1], p[2], varyAlpha ? (x + y) & 255 : 255);
        }
}

// libjpeg with the same work as ours: quality 80 (its own tables, or ours), optimised coding, 1 x 1
// sampling, memory destination.
size_t PlainEncode(const std::vector<uint8_t>& rgb, int32_t width, int32_t height, std::vector<uint8_t>* out,
                   bool ourTables) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // After jpeg_finish_compress, `size` holds the stream length, and that length is what this
    // function returns.
    unsigned char* target = out->data();
    unsigned long size = (unsigned long)out->size();
    jpeg_mem_dest(&info, &target, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // in_color_space must be set before jpeg_set_defaults. Quality and sampling must come after
    // it, because it resets them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    // Replacing table slots 0 and 1 after jpeg_set_quality overrides its quality-80 tables. This
    // makes libjpeg quantise exactly as ours does, so only the coding work differs.
    if (ourTables) {
        unsigned int luminance[64], chrominance[64];
        for (int i = 0; i < 64; ++i) {
            // Copied into unsigned int arrays because jpeg_add_quant_table takes that type.
            luminance[i] = qf::JpegLuminanceTable(8)[i];
            chrominance[i] = qf::JpegChrominanceTable(8)[i];
        }
        // A scale of 100 percent keeps the table values as given. FALSE lets values above 255
        // stand rather than being capped to baseline.
        jpeg_add_quant_table(&info, 0, luminance, 100, FALSE);
        jpeg_add_quant_table(&info, 1, chrominance, 100, FALSE);
    }
    info.optimize_coding = TRUE;
    // Set after the defaults, which subsample chroma: every component gets 1 x 1 sampling,
    // matching our encoder's full-resolution chroma.
    for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg wants a non-const row but only reads input scanlines.
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(info.next_scanline) * size_t(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return size_t(size);
}

// Writes rows at output_width * 3 bytes. The caller's vector must hold width * height * 3 bytes,
// which it does for the 128 x 128 stream.
void PlainDecode(const std::vector<uint8_t>& stream, size_t n, std::vector<uint8_t>* rgb) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, stream.data(), (unsigned long)n);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &(*rgb)[size_t(info.output_scanline) * info.output_width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void Thumbnails(const std::string& photoPath, const std::string& scratch) {
    constexpr int32_t kSide = 128;
    // Many codings per timed run lift a 128 x 128 coding well above timer resolution. Report
    // divides the run time back down by this count.
    constexpr int kRepeats = 200;  // codings per timed run
    constexpr int kRuns = 9;
    const std::vector<uint8_t> rgb = Photograph(photoPath, kSide, kSide);
    if (rgb.empty()) return;
    qf::ImageBuffer image{};
    qf::InitImageBuffer(&image, nullptr, nullptr);
    qf::CreateImageBuffer(&image, kSide, kSide, qf::kPixelRGBA8, 0, false);
    FillImage(&image, rgb, false);
    // Both encoders get the same capacity, so neither pays for growing its output.
    const int64_t capacity = qf::JpegOutputCapacity(kSide, kSide, nullptr);
    std::vector<uint8_t> ours(static_cast<size_t>(capacity)), plain(static_cast<size_t>(capacity));
    qf::Rect16 rect;
    qf::RectSet(&rect, 0, 0, kSide, kSide);
    int32_t ourBytes = 0;
    size_t plainBytes = 0;
    // Our side does identical work in both passes; only the peer's quantisation tables change
    // between them.
    for (bool ourTables : {true, false}) {
        const PairTimings t = TimeInTurn(kRuns, [&] {
            for (int i = 0; i < kRepeats; ++i)
                qf::WriteJpegImage(&image, &rect, ours.data(), int32_t(ours.size()), 80, false, &ourBytes, 0, nullptr, nullptr, nullptr);
        }, [&] {
            // Overwritten on every repeat; all repeats produce the same length, which is what gets
            // printed.
            for (int i = 0; i < kRepeats; ++i) plainBytes = PlainEncode(rgb, kSide, kSide, &plain, ourTables);
        });
        std::printf("thumbnail 128 x 128: ours %d bytes (our step-8 tables), libjpeg %zu bytes (%s)\n", ourBytes,
                    plainBytes, ourTables ? "the same tables" : "its own quality-80 tables");
        Report("thumbnail encode", ourTables ? "libjpeg in-process, our tables" : "libjpeg in-process, own tables", t,
               1e6 / kRepeats, "us");
    }

    // A separate buffer, so decoding never overwrites the pixels the encoders read.
    qf::ImageBuffer decoded{};
    qf::InitImageBuffer(&decoded, nullptr, nullptr);
    qf::CreateImageBuffer(&decoded, kSide, kSide, qf::kPixelRGBA8, 0, false);
    std::vector<uint8_t> decodedRgb(size_t(kSide) * kSide * 3);
    const PairTimings decode = TimeInTurn(kRuns, [&] {
        // Both decoders read our most recent stream and its length in ourBytes, so they decode the
        // same bytes.
        for (int i = 0; i < kRepeats; ++i) qf::ReadJpegImage(&decoded, &rect, ours.data(), ourBytes);
    }, [&] {
        for (int i = 0; i < kRepeats; ++i) PlainDecode(ours, size_t(ourBytes), &decodedRgb);
    });
    Report("thumbnail decode (same stream)", "libjpeg in-process", decode, 1e6 / kRepeats, "us");

    // The programs, on the same pixels and the same stream, through files.
    const std::string ppm = scratch + "/thumb.ppm", jpg = scratch + "/thumb.jpg", ours_jpg = scratch + "/ours.jpg";
    // A binary P6 PPM (header, then raw RGB rows), which is the input cjpeg reads.
    FILE* f = std::fopen(ppm.c_str(), "wb");
    std::fprintf(f, "P6\n%d %d\n255\n", kSide, kSide);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
    f = std::fopen(ours_jpg.c_str(), "wb");
    std::fwrite(ours.data(), 1, size_t(ourBytes), f);
    std::fclose(f);
    // Paths are single-quoted because the scratch folder's name contains spaces.
    const std::string cjpeg = "cjpeg -quality 80 -optimize -sample 1x1 -outfile '" + jpg + "' '" + ppm + "'";
    // Output goes to /dev/null, so djpeg pays for process start-up, reading and decoding, but not
    // for writing a file.
    const std::string djpeg = "djpeg -ppm -outfile /dev/null '" + ours_jpg + "'";
    // The shell returns non-zero if either program is missing from PATH. Both program peers are
    // then skipped.
    if (std::system("command -v cjpeg >/dev/null && command -v djpeg >/dev/null") != 0) {
        std::printf("cjpeg/djpeg not installed (libjpeg-turbo-progs): program peers skipped\n");
    } else {
        constexpr int kProgramRuns = 7;
        // Here each timed run is a single coding, so Report scales by 1e6 with no repeat count.
        const PairTimings encodeProgram = TimeInTurn(kProgramRuns, [&] {
            qf::WriteJpegImage(&image, &rect, ours.data(), int32_t(ours.size()), 80, false, &ourBytes, 0, nullptr, nullptr, nullptr);
        }, [&] { (void)!std::system(cjpeg.c_str()); });
        // like is false because the peer also pays for start-up and file I/O, so no ratio is
        // printed.
        Report("thumbnail encode", "cjpeg process (start-up+I/O)", encodeProgram, 1e6, "us", false);
        const PairTimings decodeProgram = TimeInTurn(kProgramRuns, [&] { qf::ReadJpegImage(&decoded, &rect, ours.data(), ourBytes); },
                  [&] { (void)!std::system(djpeg.c_str()); });
        Report("thumbnail decode", "djpeg process (start-up+I/O)", decodeProgram, 1e6, "us", false);
    }
    qf::FreeImageBuffer(&decoded);
    qf::FreeImageBuffer(&image);
}

void Psd(const std::string& photoPath, const std::string& scratch, const char* programName) {
    constexpr int32_t kWidth = 4000, kHeight = 3000;
    constexpr int kRuns = 5;
    const std::vector<uint8_t> rgb = Photograph(photoPath, kWidth, kHeight);
    if (rgb.empty()) return;
    qf::ImageBuffer image{};
    qf::InitImageBuffer(&image, nullptr, nullptr);
    // If the 12-megapixel buffer cannot be created, the PSD section is skipped entirely.
    if (!qf::CreateImageBuffer(&image, kWidth, kHeight, qf::kPixelRGBA8, 0, false)) return;
    FillImage(&image, rgb, true);
    // The same pixels for ImageMagick, RGBA bytes, loaded into its pixel cache before timing.
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    // ImageMagick's bytes are read back from our buffer. Both writers therefore get identical
    // RGBA, including the varied alpha.
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            int32_t c[4];
            qf::GetPixelRGBA8(x, y, &image, 0, &c[0], &c[1], &c[2], &c[3]);
            for (int k = 0; k < 4; ++k) rgba[(size_t(y) * kWidth + size_t(x)) * 4 + size_t(k)] = uint8_t(c[k]);
        }
    // MagickCore is started and terminated within this function, which main calls once.
    MagickCoreGenesis(programName, MagickFalse);
    SetMagickResourceLimit(ThreadResource, 1);  // one thread, as ours
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* magick = ConstituteImage(kWidth, kHeight, "RGBA", CharPixel, rgba.data(), exception);
    ImageInfo* info = AcquireImageInfo();
    if (magick == nullptr) {
        std::printf("ImageMagick could not take the pixels\n");
        return;
    }
    // Both the image and the write settings ask for no compression, so the two writers do
    // comparable uncompressed work.
    magick->depth = 8;
    magick->compression = NoCompression;
    info->compression = NoCompression;
    const std::string theirs = scratch + "/magick.psd";
    // WriteImage takes its destination from the image's filename field. snprintf truncates the
    // path to that field's size.
    std::snprintf(magick->filename, sizeof magick->filename, "%s", theirs.c_str());
    qf::FileSpec target{};
    std::snprintf(target.path, sizeof target.path, "%s/ours.psd", scratch.c_str());
    bool ok = true;
    // Once a write fails, ok stays false, and the && skips that side's later writes while their
    // runs are still timed.
    const PairTimings t = TimeInTurn(kRuns, [&] { ok = ok && qf::WritePsdImage(&image, nullptr, &target) == qf::kResultOk; },
              [&] { ok = ok && WriteImage(info, magick) == MagickTrue; });
    // With the error_code overloads, a missing file reports (uintmax_t)-1 as its size instead of
    // throwing.
    std::error_code e1, e2;
    std::printf("PSD 4000 x 3000 8-bit RGBA: ours %llu bytes (layer + composite), ImageMagick %llu bytes%s\n",
                (unsigned long long)std::filesystem::file_size(target.path, e1),
                (unsigned long long)std::filesystem::file_size(theirs, e2), ok ? "" : " (a write FAILED)");
    // One file per run, so a scale of 1e3 gives milliseconds per file.
    Report("PSD write 12 MP 8-bit", "ImageMagick in-process", t, 1e3, "ms");
    DestroyImageInfo(info);
    DestroyImage(magick);
    DestroyExceptionInfo(exception);
    MagickCoreTerminus();
    qf::FreeImageBuffer(&image);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string photo = std::string(QF_TEST_DATA_DIR) + "/astronaut.png";
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder, which both sections
    // share for their scratch files.
    char folder[] = "/tmp/qf formats bench XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    std::printf("one thread each; 8-bit samples; times are per coding (thumbnails) or per file (PSD)\n");
    Thumbnails(photo, folder);
    Psd(photo, folder, argc > 0 ? argv[0] : "formats_bench");
    // The folder is quoted for its spaces, and the shell's exit status is ignored.
    const std::string cleanup = std::string("rm -rf '") + folder + "'";
    (void)!std::system(cleanup.c_str());
    return 0;
}
