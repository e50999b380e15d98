// The plug-in the test program links (Sarnwick, Lussomer, ...) run through the test host in this process
// (native build), with test code in the dialog's place: the dialog's commands run there as the dialog runs
// them, and the user at the progress window is stood in for too. Also what the tests read back of a JPEG
// picture.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog/export_commands.h"
#include "dialog/native_stand_ins.h"
#include "ground/records.h"
#include "ground/rects.h"
#include "host/host.h"
#include "image/accessors.h"
#include "image/run_images.h"
#include "presets/jpeg_streams.h"
#include "run/dispatch.h"
#include "tests/exports/edge_picture.h"
#include "tests/exports/psd_reading.h"

namespace qf::test {

struct PluginRun {
    host::Host host;

    PluginRun() {
        host::UseEntryPoint(host, DispatchSelector);
        host.options.callParameters = true;
        host.options.playInfo = kPlayDialogDisplay;
        host.inputDescriptor = host::Descriptor{};  // the defaults
    }
    ~PluginRun() {
        SetDialogStandIn(nullptr);
        SetProgressStandIn(nullptr);
        host::ClosePlugin(host);
    }

    // Runs the filter with inDialog in the dialog's place; the dialog ends with OK unless cancel.
    host::RunResult Run(std::function<void(FilterGlobals*)> inDialog, bool cancel = false) {
        SetDialogStandIn([inDialog = std::move(inDialog), cancel](FilterGlobals* g) {
            inDialog(g);
            return !cancel;
        });
        return host::RunFilter(host);
    }
};

// The dialog's preview zoomed out to factor, as its zoom buttons leave the host's request.
inline void ZoomPreview(FilterGlobals* g, int32_t factor) {
    g->previewBox = Rect16{0, 0, 200, 200};
    Word(g, kWordSamplingFactor) = factor;
    RequestPreviewImage(g, factor);
}

// The PSD command's work after the user chose path, as the dialog runs it while its preview is zoomed out to
// factor 3. *viewBack tells whether the dialog's preview request, target and result are as they were and the
// export left no image behind.
inline ResultCode ExportPsdFromZoomedPreview(FilterGlobals* g, const std::string& path, bool* viewBack) {
    ZoomPreview(g, 3);
    const Rect16 input = g->host->inRect;
    const ResultCode exported = ExportToPath(g, nullptr, path.c_str(), kExportPsd);
    *viewBack = Result(g) == kResultOk && Word(g, kWordSamplingFactor) == 3 &&
                Word(g, kWordOutputTarget) == kTargetPreview && std::memcmp(&input, &g->host->inRect, 8) == 0 &&
                ImagesOf(g->work)->captureImage == nullptr && !HasPixels(&ImagesOf(g->work)->exportImage);
    return exported;
}

// A JPEG file's pixels as RGBA 8-bit; false when it does not decode.
inline bool DecodeJpegFile(const std::string& path, ImageBuffer* image) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    int32_t w = 0, h = 0, c = 0;
    if (ReadJpegStreamDimensions(bytes.data(), int32_t(bytes.size()), &w, &h, &c) != kResultOk) return false;
    InitImageBuffer(image, nullptr, nullptr);
    if (!CreateImageBuffer(image, w, h, kPixelRGBA8, 0, false)) return false;
    Rect16 rect{0, 0, int16_t(h), int16_t(w)};
    return ReadJpegImage(image, &rect, bytes.data(), int32_t(bytes.size())) == kResultOk;
}

}  // namespace qf::test
