// Sarnwick run through the test host in this process (native build), with test code in the dialog's place:
// the dialog's commands run there as the dialog runs them, and the user at the progress window is stood in
// for too.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "dialog/native_stand_ins.h"
#include "host/host.h"
#include "shell/dispatch.h"
#include "shell/records.h"
#include "shell/rects.h"

namespace qf::test {

// Edges everywhere: rings and bars over a gradient, and a ramp in the third channel; 8, 16 or 32 bits.
inline host::Document EdgePicture(int32_t width, int32_t height, int32_t depth) {
    host::Document doc = host::MakeDocument(width, height, 3, depth);
    const double top = host::SampleMaximum(depth);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t ring = ((x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2)) / 400;
            const double v[3] = {(ring % 2) * 0.7 + 0.15, double(x) / width, ((x / 23 + y / 17) % 2) * 0.8 + 0.1};
            for (int32_t p = 0; p < 3; ++p) {
                const double s = v[p] * top;
                host::SetSample(doc, x, y, p, depth == 32 ? s : double(int32_t(s)));
            }
        }
    return doc;
}

struct SarnwickRun {
    host::Host host;

    SarnwickRun() {
        host::UseEntryPoint(host, DispatchSelector);
        host.options.callParameters = true;
        host.options.playInfo = kPlayDialogDisplay;
        host.inputDescriptor = host::Descriptor{};  // the defaults
    }
    ~SarnwickRun() {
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

}  // namespace qf::test
