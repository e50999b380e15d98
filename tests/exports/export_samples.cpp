// Writes what Sarnwick's export commands make, for the independent readers of check_exports.py to open:
//   export_samples FOLDER
// Sarnwick runs through the test host with the export commands pressed where its dialog would be (the
// preview zoomed out): a PSD file at 8, 16 and 32 bits and a JPEG picture, each beside the image the run
// rendered with the same settings (NAME.raw: the document's samples, little-endian, 8-bit bytes, 16-bit
// values 0..32768 or floats; NAME.size: "width height depth"); and the pages: presets/Sarnwick presets.html
// of a folder of presets (one of them without a thumbnail, one whose name needs escaping) and dots.html of
// three memory dots.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialog/export_commands.h"
#include "presets/run_files.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"
#include "run/render_plumbing.h"
#include "tests/exports/plugin_run.h"
#include "tests/exports/psd_reading.h"

namespace qf {
namespace {

bool WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool Export(const std::string& folder, const std::string& name, int32_t depth, int32_t kind) {
    test::PluginRun sarnwick;
    sarnwick.host.document = test::EdgePicture(320, 240, depth);
    const std::string target = folder + "/" + name;
    ResultCode exported = -1;
    const host::RunResult run = sarnwick.Run([&](FilterGlobals* g) {
        test::ZoomPreview(g, 2);
        exported = ExportToPath(g, nullptr, target.c_str(), kind);
    });
    if (run.result != 0 || exported != kResultOk) {
        std::fprintf(stderr, "export_samples: %s: run %d, export %d\n", name.c_str(), run.result, exported);
        return false;
    }
    const host::Document& doc = sarnwick.host.document;
    const std::string size = std::to_string(doc.width) + " " + std::to_string(doc.height) + " " + std::to_string(depth);
    return WriteFile(target + ".raw", doc.pixels.data(), doc.pixels.size()) &&
           WriteFile(target + ".size", size.data(), size.size());
}

bool Pages(const std::string& folder) {
    test::PluginRun sarnwick;
    sarnwick.host.document = test::EdgePicture(360, 240, 8);
    const std::string presets = folder + "/presets/";
    ResultCode presetPage = -1, dotPage = -1;
    bool saved = true;
    sarnwick.Run([&](FilterGlobals* g) {
        test::ZoomPreview(g, 2);
        struct Preset {
            int32_t style;
            const char* name;
        } kPresets[] = {{1, "blurry"}, {4, "chrome & <gold>"}, {9, "racetrack"}, {11, "checker"}};
        for (const Preset& p : kPresets) {
            Word(g, 116) = p.style;
            RenderPreview(g);
            BuildThumbnail(g);
            FileSpec spec = {};
            std::snprintf(spec.path, sizeof spec.path, "%s%s.q4t", presets.c_str(), p.name);
            saved = SaveSettingsFile(g, &spec) == kResultOk && saved;
        }
        // A preset whose thumbnail block holds no picture.
        FileSpec bare = {};
        std::snprintf(bare.path, sizeof bare.path, "%sno picture.q4t", presets.c_str());
        const std::vector<uint8_t> whole = test::ReadWholeFile(presets + "blurry.q4t");
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + 60);
        cut.insert(cut.end(), 4, 0);
        saved = WriteFile(bare.path, cut.data(), cut.size()) && saved;
        FileSpec source = {};
        std::snprintf(source.path, sizeof source.path, "%s", presets.c_str());
        presetPage = ExportPageToPath(g, nullptr, (presets + "Sarnwick presets.html").c_str(), &source);

        for (int32_t slot : {0, 4, 12}) {
            Word(g, 116) = 1 + slot % 13;
            saved = SaveMemoryDotFile(g, slot) == kResultOk && saved;
            g->work->memoryDots.states[slot] = 1;
        }
        dotPage = ExportPageToPath(g, nullptr, (folder + "/dots.html").c_str(), nullptr);
    });
    if (!saved || presetPage != kResultOk || dotPage != kResultOk) {
        std::fprintf(stderr, "export_samples: pages: saved %d, presets %d, dots %d\n", saved, presetPage, dotPage);
        return false;
    }
    return true;
}

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The runs' own files (memory dots, cached settings) stay in the samples' folder.
    setenv("TMPDIR", folder.c_str(), 1);
    bool ok = true;
    for (int32_t depth : {8, 16, 32})
        ok = qf::Export(folder, "sarnwick" + std::to_string(depth) + ".psd", depth, qf::kExportPsd) && ok;
    ok = qf::Export(folder, "sarnwick.jpg", 16, qf::kExportJpeg) && ok;
    mkdir((folder + "/presets").c_str(), 0755);
    ok = qf::Pages(folder) && ok;
    return ok ? 0 : 1;
}
