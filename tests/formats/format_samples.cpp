// Writes one of each file the export layers make, for the independent readers of tests/formats to open:
//   format_samples FOLDER
// JPEG files with EXIF, IPTC and a multi-segment ICC profile; a thumbnail block; a settings file of each
// filter's layout; PSD files at 8, 16 and 32 bits with the source pixels beside each as raw little-endian
// samples; HTML pages of presets and dots.
#include <cstdio>
#include <cstring>
#include <vector>

#include "filters/colorwave/colorwave_parameters.h"
#include "filters/edge/edge_parameters.h"
#include "filters/emboss/emboss_parameters.h"
#include "filters/pattern/pattern_parameters.h"
#include "ground/parameters.h"
#include "image/accessors.h"
#include "image/image_buffer.h"
#include "image/kernel_table.h"
#include "image/run_images.h"
#include "presets/html_writer.h"
#include "presets/jpeg_streams.h"
#include "presets/metadata_blocks.h"
#include "presets/psd_writer.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"
#include "tests/unit/test_plugin.h"
#include "util/files.h"
#include "util/strings.h"

namespace qf {
namespace {

// Prints which step failed and hands ok back unchanged, so callers can fold every step into one
// flag with ok &= and still go on to write the remaining samples after a failure.
bool Check(bool ok, const char* what) {
    if (!ok) std::fprintf(stderr, "format_samples: %s failed\n", what);
    return ok;
}

// The spec starts zeroed, and FileSpecInFolder's result is not checked; a failure shows up later,
// when the file is opened.
FileSpec In(const FileSpec& folder, const char* name) {
    FileSpec spec{};
    FileSpecInFolder(&folder, name, &spec);
    return spec;
}

// A picture with every channel moving: red across, green down, blue diagonal, alpha in bands.
void PaintSource(ImageBuffer* b) {
    // Size comes from level 0 only; the other levels are neither painted nor written.
    const int32_t w = b->rowLength[0], h = b->levelHeight[0];
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Red runs from 0 at the left column to 1 at the right, green from 0 at the top row to
            // 1 at the bottom, and blue climbs over 64 steps of x + y and then starts again, e.g.
            // x + y = 70 gives 6 / 63.
            const float r = float(x) / float(w - 1), g = float(y) / float(h - 1), bl = float((x + y) % 64) / 63.0f;
            // Alpha falls in quarters of the width: at width 64, columns 0–15 are opaque, 16–31
            // half, 32–47 clear and 48–63 opaque again.
            const float a = x < w / 4 ? 1.0f : (x < w / 2 ? 0.5f : (x < 3 * w / 4 ? 0.0f : 1.0f));
            // 8-bit samples scale to 255 and 16-bit to 32768, so half alpha is 127 or 16384; the
            // float image has red times 1.5, so its right edge reaches 1.5, above the usual range.
            if (b->kind == kPixelRGBA8)
                SetPixelRGBA8(x, y, b, 0, int32_t(r * 255), int32_t(g * 255), int32_t(bl * 255), int32_t(a * 255));
            else if (b->kind == kPixelRGBA16)
                SetPixelRGBA16(x, y, b, 0, int32_t(r * 32768), int32_t(g * 32768), int32_t(bl * 32768), int32_t(a * 32768));
            else
                SetPixelRGBAFloat(x, y, b, 0, r * 1.5f, g, bl, a);
        }
}

// Level 0 as the bytes it holds (little-endian samples), for the readers to compare against.
bool WriteRaw(const ImageBuffer* b, const FileSpec& spec) {
    FileHandle f;
    if (OpenFileSpec(&spec, &f, 1) != kResultOk) return false;
    // Rows are taken as rowLength pixels with no gap between them; a 64 × 48 image at 4 bytes per
    // pixel gives 12288 bytes.
    const int64_t bytes = int64_t(b->rowLength[0]) * b->levelHeight[0] * b->bytesPerPixel;
    // Success needs every byte written and the truncate to succeed; the file is closed either way.
    const bool ok = platform::WriteFile(f, b->levelPixels[0], bytes) == bytes && TruncateFile(f) == kResultOk;
    platform::CloseFile(f);
    return ok;
}

bool WriteBytes(const FileSpec& spec, const void* data, int64_t n) {
    FileHandle f;
    if (OpenFileSpec(&spec, &f, 1) != kResultOk) return false;
    const bool ok = platform::WriteFile(f, data, n) == n && TruncateFile(f) == kResultOk;
    platform::CloseFile(f);
    return ok;
}

bool Jpegs(const FileSpec& folder) {
    bool ok = true;
    ImageBuffer photo{};
    InitImageBuffer(&photo, nullptr, nullptr);
    ok &= Check(CreateImageBuffer(&photo, 300, 200, kPixelRGBA8, 0, false), "photo image");
    PaintSource(&photo);
    // A profile of 140000 bytes: three APP2 segments. Its header says what it is, so readers take it as one.
    std::vector<uint8_t> profile(140000);
    // Filler that changes from byte to byte across the whole 140000 bytes.
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = uint8_t(i * 131 + (i >> 9));
    const uint8_t header[40] = {0x00, 0x02, 0x22, 0xE0, 'n', 'o', 'n', 'e', 0x02, 0x10, 0, 0, 'm', 'n', 't', 'r',
                                'R', 'G', 'B', ' ', 'X', 'Y', 'Z', ' ', 0x07, 0xE8, 0, 1, 0, 1, 0, 0,
                                0, 0, 0, 0, 'a', 'c', 's', 'p'};
    // The header table replaces the first 40 filler bytes, and the memset below zeroes bytes 40 to
    // 131, so only bytes from 132 on keep the filler.
    std::memcpy(profile.data(), header, sizeof header);
    std::memset(profile.data() + 40, 0, 92);  // the rest of the header and an empty tag table
    // The same bytes go out on their own as well as inside photo.jpg, so what is read out of the
    // JPEG can be compared with them.
    ok &= Check(WriteBytes(In(folder, "profile.icc"), profile.data(), int64_t(profile.size())), "profile.icc");
    IptcWriter iptc{};
    // The EXIF stream is left empty; only the IPTC block gets content, two keywords.
    ByteStream exif{};
    AddKeyword(&iptc, "edges");
    AddKeyword(&iptc, "glue: overlay");
    FileSpec spec = In(folder, "photo.jpg");
    ok &= Check(WriteJpegImageFile(&photo, &spec, 80, int32_t(profile.size()), profile.data(), &iptc, &exif) == kResultOk,
                "photo.jpg");
    ImageBuffer small{};
    InitImageBuffer(&small, nullptr, nullptr);
    ok &= Check(CreateImageBuffer(&small, 10, 10, kPixelRGBA8, 0, false), "small image");
    PaintSource(&small);
    spec = In(folder, "small.jpg");
    // No profile, IPTC or EXIF: zero length and null pointers, the plain case beside photo.jpg.
    ok &= Check(WriteJpegImageFile(&small, &spec, 80, 0, nullptr, nullptr, nullptr) == kResultOk, "small.jpg");
    // A thumbnail block as the settings files end.
    static WorkRecord work;
    static RunImages images;
    work.images = &images;
    // Only g.work is set, and it points at images, whose settingsThumbnail is the picture
    // WritePreviewThumbnail takes; every other field stays zero.
    FilterGlobals g{};
    g.work = &work;
    InitImageBuffer(&images.settingsThumbnail, nullptr, nullptr);
    ok &= Check(CreateImageBuffer(&images.settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false), "thumbnail");
    PaintSource(&images.settingsThumbnail);
    spec = In(folder, "thumbnail.block");
    FileHandle f;
    ok &= Check(OpenFileSpec(&spec, &f, 1) == kResultOk, "thumbnail.block");
    // The block's write and the truncate share one check and one message.
    ok &= Check(WritePreviewThumbnail(&g, f, true, kThumbnailSide, kThumbnailSide, kThumbnailQuality, nullptr, nullptr) ==
                    kResultOk && TruncateFile(f) == kResultOk,
                "thumbnail block");
    platform::CloseFile(f);
    FreeImageBuffer(&images.settingsThumbnail);
    FreeImageBuffer(&small);
    FreeImageBuffer(&photo);
    return ok;
}

// The settings file of each filter's layout, its words set to their defaults, glue 5.

bool SettingsFiles(const FileSpec& folder) {
    bool ok = true;
    HostFilterRecord host{};
    FilterParameters parameters{};
    // The host's parameters handle points at the local FilterParameters, so the defaults written
    // through g and the glue word set directly below land in the same words.
    char* block = reinterpret_cast<char*>(&parameters);
    host.parameters = &block;
    int16_t result = 0;
    static WorkRecord work;
    static RunImages images;
    work.images = &images;
    FilterGlobals g{};
    g.host = &host;
    g.result = &result;
    g.work = &work;
    // The kernel table is built before the thumbnail buffer is set up with it.
    BuildSincKernel(&images.kernelTable);
    InitImageBuffer(&images.settingsThumbnail, nullptr, &images.kernelTable);
    ok &= Check(CreateImageBuffer(&images.settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false), "thumbnail");
    PaintSource(&images.settingsThumbnail);
    const struct { const ParameterTable* table; const char* name; } files[] = {
        {&kEdgeTable, "edge.qtt"}, {&kEmbossTable, "emboss.qtt"}, {&kPatternTable, "pattern.qtt"},
        {&kColorWaveTable, "colorwave.qtt"},
    };
    for (const auto& f : files) {
        // Each table is made the test plug-in's parameter table before its defaults are written
        // and its file saved; it is cleared after the loop.
        test::MutableTestPlugin().parameters = f.table;
        WriteDefaultParameters(&g, *f.table);
        // Set after the defaults so it overrides whatever glue mode they give.
        parameters.words[kWordGlueMode] = 5;
        const FileSpec spec = In(folder, f.name);
        ok &= Check(SaveSettingsFile(&g, &spec) == kResultOk, f.name);
    }
    test::MutableTestPlugin().parameters = nullptr;
    FreeImageBuffer(&images.settingsThumbnail);
    return ok;
}

bool Psds(const FileSpec& folder) {
    bool ok = true;
    // Each pixel kind is paired with its PSD name and the name of its raw twin.
    const struct {
        int32_t kind;
        const char* psd;
        const char* raw;
    } depths[] = {{kPixelRGBA8, "layer8.psd", "layer8.raw"},
                  {kPixelRGBA16, "layer16.psd", "layer16.raw"},
                  {kPixelRGBAFloat, "layer32.psd", "layer32.raw"}};
    for (const auto& d : depths) {
        ImageBuffer img{};
        InitImageBuffer(&img, nullptr, nullptr);
        ok &= Check(CreateImageBuffer(&img, 64, 48, d.kind, 0, false), d.psd);
        PaintSource(&img);
        IptcWriter iptc{};
        ByteStream exif{};
        AddKeyword(&iptc, "edges");
        // Only the float image gets the two extra keywords.
        if (d.kind == kPixelRGBAFloat) {
            AddKeyword(&iptc, "HDR");
            AddKeyword(&iptc, "high dynamic range");
        }
        // A 16-byte profile with its first eight bytes set and the other eight zero.
        const uint8_t profile[16] = {0, 0, 0, 16, 'n', 'o', 'n', 'e'};
        const PsdMetadata m{profile, int32_t(sizeof profile), &iptc, &exif};
        const FileSpec spec = In(folder, d.psd);
        ok &= Check(WritePsdImage(&img, &m, &spec) == kResultOk, d.psd);
        // The raw file comes from the same buffer the PSD was written from, so the two match pixel
        // for pixel.
        ok &= Check(WriteRaw(&img, In(folder, d.raw)), d.raw);
        FreeImageBuffer(&img);
    }
    return ok;
}

bool Pages(const FileSpec& folder) {
    bool ok = true;
    // One HtmlPage is reused for all three pages, each started with BeginHtmlPage and ended with
    // EndHtmlPage.
    HtmlPage page;
    FileSpec spec = In(folder, "presets.html");
    // Only this page is given the folder, for its heading; the other two pass null.
    ok &= Check(BeginHtmlPage(&spec, &folder, &page, kHtmlPresets, 5) == kResultOk, "presets.html");
    // Names with markup, Latin-1, C1 and control bytes, and the folder in the heading.
    for (const char* name : {"dot 1.jpg", "a<b>&c \"q\".jpg", "caf\xE9 \x80\x93.jpg", "tab\tbell\x07.jpg", "five.jpg",
                             "six.jpg", "seven.jpg"}) {
        // Each picture is named inside page.imagesFolder, which BeginHtmlPage filled in.
        FileSpec picture = In(page.imagesFolder, name);
        WriteImageCell(&picture, &page, 88, 88);
    }
    ok &= Check(EndHtmlPage(&page) == kResultOk, "presets.html end");
    spec = In(folder, "dots.html");
    ok &= Check(BeginHtmlPage(&spec, nullptr, &page, kHtmlMemoryDots, 4) == kResultOk, "dots.html");
    for (const char* name : {"dot 2.jpg", "dot 7.jpg"}) {
        FileSpec picture = In(page.imagesFolder, name);
        WriteImageCell(&picture, &page, 300, 225);
    }
    ok &= Check(EndHtmlPage(&page) == kResultOk, "dots.html end");
    spec = In(folder, "empty.html");
    // Begun and ended with no image cells between.
    ok &= Check(BeginHtmlPage(&spec, nullptr, &page, kHtmlImages, 3) == kResultOk, "empty.html");
    ok &= Check(EndHtmlPage(&page) == kResultOk, "empty.html end");
    return ok;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    // Exit code 2 means bad arguments, 1 that some sample failed, 0 that all were written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: format_samples FOLDER\n");
        return 2;
    }
    qf::FileSpec folder{};
    // A path too long for kPathCapacity and a folder that does not exist get the same message.
    if (!qf::StrCopy(folder.path, argv[1], qf::kPathCapacity) || !qf::platform::FolderExists(folder.path)) {
        std::fprintf(stderr, "format_samples: no folder %s\n", argv[1]);
        return 2;
    }
    // Single & rather than && so all four writers run even when an earlier one fails.
    const bool ok = qf::Jpegs(folder) & qf::SettingsFiles(folder) & qf::Psds(folder) & qf::Pages(folder);
    return ok ? 0 : 1;
}
