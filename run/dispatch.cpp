#include "run/dispatch.h"

#include <cstring>

#include "dialog/dialog_services.h"
#include "ground/sdk_kit.h"
#include "platform/platform.h"
#include "run/lifecycle.h"

namespace qf {

namespace {

// The host's data slot holds no globals yet: it is 0, or (without a handle suite) a value this module did not
// make since it was loaded.
bool SlotEmpty(HandleProcs* procs, intptr_t data) {
    return data == 0 || !HeldHandleKnown(procs, reinterpret_cast<Handle>(data));
}

}  // namespace

FilterGlobals* AcquireInstanceGlobals(int16_t* result, HostFilterRecord* record, HandleProcs* procs, int32_t size,
                                      intptr_t* data) {
    const bool isNew = SlotEmpty(procs, *data);
    Handle h = isNew ? NewHeldHandle(procs, size) : reinterpret_cast<Handle>(*data);
    if (!h) return nullptr;
    auto* g = reinterpret_cast<FilterGlobals*>(HandleLock(procs, h, true));
    if (!g) {
        if (isNew) DisposeHeldHandle(procs, h);
        return nullptr;
    }
    if (isNew) std::memset(g, 0, size_t(size));
    g->result = result;
    *result = 0;
    g->host = record;
    if (isNew) *data = reinterpret_cast<intptr_t>(h);
    return g;
}

void DispatchSelector(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    platform::SetModuleInstance(platform::ModuleInstance());
    if (selector == kSelectorAbout) {
        ClearAboutBoxOpenFlag();
        ShowAboutBox();
        return;
    }
    if (!record || !data || !result) return;
    auto* host = static_cast<HostFilterRecord*>(record);
    const bool firstCall = SlotEmpty(host->handleProcs, *data);
    FilterGlobals* g =
        AcquireInstanceGlobals(result, host, host->handleProcs, int32_t(sizeof(FilterGlobals)), data);
    if (!g) {
        *result = kResultOutOfMemory;
        return;
    }
    if (selector == kSelectorParameters) g->firstCall = firstCall ? 1 : 0;
    EnsureParameterBlock(g);
    // Without a parameter block no handler can run; the globals stay locked until the next call.
    if (*result != 0) return;
    switch (uint16_t(selector)) {
        case kSelectorParameters: OnParametersSelector(g); break;
        case kSelectorPrepare: OnPrepareSelector(g); break;
        case kSelectorStart: OnStartSelector(g); break;
        case kSelectorContinue: OnContinueSelector(g); break;
        case kSelectorFinish: OnFinishSelector(g); break;
        default: *result = kResultBadSelector; break;
    }
    HandleUnlock(host->handleProcs, reinterpret_cast<Handle>(*data));
}

}  // namespace qf
