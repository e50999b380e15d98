// Sarnwick run through the test host in this process (native build), with test code in the dialog's place:
// the dialog's commands run there as the dialog runs them, and the user at the progress window is stood in
// for too.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "dialog/native_stand_ins.h"
#include "tests/exports/edge_picture.h"
#include "host/host.h"
#include "shell/dispatch.h"
#include "shell/records.h"
#include "shell/rects.h"

namespace qf::test {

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
