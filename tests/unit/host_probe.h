// Test code run inside the test host's selector calls, the way a plug-in's own code runs there: the probe
// makes globals and a work record of its own around the host's record, and the test host serves every
// callback (buffers, handles, advance-state, descriptors).
#pragma once

#include <cstring>
#include <functional>
#include <memory>

#include "ground/records.h"
#include "ground/rects.h"
#include "host/host.h"
#include "image/run_images.h"

namespace qf::test {

struct Probe {
    std::function<void(FilterGlobals*)> atStart;   // the host's rectangles are emptied after it
    std::function<void(FilterGlobals*)> atFinish;
};

inline Probe*& ActiveProbe() {
    static Probe* probe = nullptr;
    return probe;
}

inline void ProbeMain(int16_t selector, void* record, intptr_t*, int16_t* result) {
    *result = 0;
    Probe* probe = ActiveProbe();
    if (probe == nullptr || (selector != kSelectorStart && selector != kSelectorFinish)) return;
    const std::function<void(FilterGlobals*)>& code = selector == kSelectorStart ? probe->atStart : probe->atFinish;
    if (!code) return;
    auto work = std::make_unique<WorkRecord>();
    std::memset(work.get(), 0, sizeof(WorkRecord));
    auto images = std::make_unique<RunImages>();
    std::memset(images.get(), 0, sizeof(RunImages));
    work->images = images.get();
    FilterGlobals g{};
    g.host = static_cast<HostFilterRecord*>(record);
    g.result = result;
    g.work = work.get();
    g.filterRectAtPrepare = g.host->filterRect;
    code(&g);
    if (selector == kSelectorStart) ClearImageRects(&g);
}

// The host drives the probe from now on.
inline void UseProbe(host::Host& host, Probe& probe) {
    ActiveProbe() = &probe;
    host::UseEntryPoint(host, ProbeMain);
}

// The globals of the plug-in instance whose data slot the host keeps; null before the first call.
inline FilterGlobals* GlobalsOf(const host::Host& h) {
    const intptr_t slot = host::DataSlot(h);
    return slot ? *reinterpret_cast<FilterGlobals**>(slot) : nullptr;
}

}  // namespace qf::test
