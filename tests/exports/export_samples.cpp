// Writes what Sarnwick's export commands make, for the independent readers of check_exports.py to open:
//   export_samples FOLDER
// Sarnwick runs through the test host with the export commands pressed where its dialog would be (the
// preview zoomed out): a PSD file at 8, 16 and 32 bits and a JPEG picture, each beside the image the run
// rendered with the same settings (NAME.raw: the document's samples, little-endian, 8-bit bytes, 16-bit
// values 0..32768 or floats; NAME.size: "width height depth").
#include <cstdio>
#include <string>

#include "dialog/export_commands.h"
#include "tests/exports/sarnwick_run.h"

namespace qf {
namespace {

bool WriteFile(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

bool Export(const std::string& folder, const std::string& name, int32_t depth, int32_t kind) {
    test::SarnwickRun sarnwick;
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

}  // namespace
}  // namespace qf

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: export_samples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    for (int32_t depth : {8, 16, 32})
        ok = qf::Export(folder, "sarnwick" + std::to_string(depth) + ".psd", depth, qf::kExportPsd) && ok;
    ok = qf::Export(folder, "sarnwick.jpg", 16, qf::kExportJpeg) && ok;
    return ok ? 0 : 1;
}
