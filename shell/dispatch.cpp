/*
 * Routes each host call to its lifecycle handler: DispatchSelector finds or makes the instance
 * globals in the host's data slot, makes sure a parameter block exists, runs the selector's
 * handler and unlocks the globals again. The instance-handle routines work instead from module
 * variables that RememberHostPointers sets on each call, so they need no FilterGlobals.
 */
#include "shell/dispatch.h"

#include <cstring>

#include "dialog/dialog_services.h"
#include "platform/platform.h"
#include "shell/lifecycle.h"
#include "shell/sdk_kit.h"

namespace qf {

namespace {
// The host pointers of the latest call, for the few routines that have no FilterGlobals at hand.
HostFilterRecord* gHostRecord = nullptr;
intptr_t* gDataSlot = nullptr;
int16_t* gResult = nullptr;
// Failure codes of the instance-handle routines go here as well as being returned.
char* gLockedParameters = nullptr;
char* gLockedInstance = nullptr;
constexpr int32_t kInstanceHandleSize = 96;
}  // namespace

void InitGlobalsHook(FilterGlobals*) {}

FilterGlobals* AcquireInstanceGlobals(int16_t* result, HostFilterRecord* record, HandleProcs* procs, int32_t size,
                                      intptr_t* data, void (*initHook)(FilterGlobals*)) {
    // A zero data slot means no globals exist yet; only then is a handle made, zeroed and passed
    // to initHook.
    bool isNew = *data == 0;
    Handle h = isNew ? HandleNew(procs, size) : reinterpret_cast<Handle>(*data);
    if (!h) return nullptr;
    auto* g = reinterpret_cast<FilterGlobals*>(HandleLock(procs, h, true));
    if (!g) {
        // Only a handle made by this call is disposed; an existing one stays in the data slot.
        if (isNew) HandleDispose(procs, h);
        return nullptr;
    }
    if (isNew) std::memset(g, 0, size_t(size));
    // The result pointer and host record change from call to call, so they are set again every
    // time.
    g->result = result;
    *result = 0;
    g->host = record;
    if (isNew) {
        initHook(g);
        *data = reinterpret_cast<intptr_t>(h);
    }
    return g;
}

void DispatchSelector(int16_t selector, void* record, intptr_t* data, int16_t* result) {
    platform::SetModuleInstance(platform::ModuleInstance());
    // About needs no host record or globals, so it is handled before they are checked.
    if (selector == kSelectorAbout) {
        ClearAboutBoxOpenFlag();
        ShowAboutBox();
        return;
    }
    if (!record || !data || !result) return;
    auto* host = static_cast<HostFilterRecord*>(record);
    // Read before AcquireInstanceGlobals, which fills the slot on the first call.
    bool firstCall = *data == 0;
    FilterGlobals* g =
        AcquireInstanceGlobals(result, host, host->handleProcs, int32_t(sizeof(FilterGlobals)), data, InitGlobalsHook);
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
    // Unlocks the handle locked by AcquireInstanceGlobals; *data now holds it even on the first
    // call.
    HandleUnlock(host->handleProcs, reinterpret_cast<Handle>(*data));
}

// The instance-handle routines report through the latest call's result pointer, as well as answering.
static ResultCode Report(ResultCode code) {
    // Success leaves the host's result as it was.
    if (code != kResultOk && gResult) *gResult = code;
    return code;
}

ResultCode NewInstanceHandle() {
    if (!gHostRecord || !gDataSlot) return Report(kResultOutOfMemory);
    Handle h = HandleNew(gHostRecord->handleProcs, kInstanceHandleSize);
    if (!h) return Report(kResultOutOfMemory);
    *gDataSlot = reinterpret_cast<intptr_t>(h);
    return kResultOk;
}

ResultCode LockInstanceHandles() {
    if (!gHostRecord || !gDataSlot || !gHostRecord->parameters || !*gDataSlot) return Report(kResultBadSelector);
    gLockedParameters = HandleLock(gHostRecord->handleProcs, gHostRecord->parameters, true);
    gLockedInstance = HandleLock(gHostRecord->handleProcs, reinterpret_cast<Handle>(*gDataSlot), true);
    return Report(gLockedParameters && gLockedInstance ? kResultOk : kResultOutOfMemory);
}

void UnlockInstanceHandles() {
    if (!gHostRecord || !gDataSlot) return;
    if (*gDataSlot) HandleUnlock(gHostRecord->handleProcs, reinterpret_cast<Handle>(*gDataSlot));
    if (gHostRecord->parameters) HandleUnlock(gHostRecord->handleProcs, gHostRecord->parameters);
}

void RememberHostPointers(void* record, intptr_t* data, int16_t* result, bool isAbout) {
    // An About call keeps the earlier call's host record, but its data slot and result pointer
    // replace the earlier ones.
    if (!isAbout) gHostRecord = static_cast<HostFilterRecord*>(record);
    gDataSlot = data;
    gResult = result;
}

}  // namespace qf
