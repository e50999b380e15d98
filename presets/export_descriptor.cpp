/*
 * Fills the export record from the current run and lends out the host's ICC profile.
 * DescribeExport takes the size from the option words when the export mode is 6, and from the
 * filter rectangle saved at Prepare otherwise. LockHostIccProfile and UnlockHostIccProfile must be
 * paired: the first locks the profile's handle and the second unlocks it, and both leave the
 * profile empty when there is nothing to hold.
 */
#include "presets/export_descriptor.h"

#include "ground/filter_definition.h"
#include "ground/rects.h"
#include "ground/sdk_kit.h"
#include "image/import.h"

namespace qf {

void DescribeExport(FilterGlobals* g, ExportDescriptor* d) {
    const PluginConfiguration& plugin = ThisPlugin();
    const int32_t mode = Word(g, plugin.exportModeWord);
    d->channels = 4;
    d->layers = 1;
    if (mode == 6) {
        // The export size options sit fourth and fifth among the plug-in's five export words.
        d->width = Word(g, plugin.exportOptionWord + 3);
        d->height = Word(g, plugin.exportOptionWord + 4);
    } else {
        d->width = RectWidth(g->filterRectAtPrepare);
        d->height = RectHeight(g->filterRectAtPrepare);
    }
    d->firstRenderIndex = 1;
    d->exportMode = mode;
    d->unused = -1;
    d->bytesPerChannel = BytesPerChannel(HostPixelFormat(g->host));
    d->filePerLayer = 0;
    d->currentLayer = -1;
}

void LockHostIccProfile(FilterGlobals* g, HostIccProfile* profile) {
    *profile = HostIccProfile{nullptr, 0, nullptr};
    const HostFilterRecord* h = g != nullptr ? g->host : nullptr;
    // The profile is emptied first, so every early return leaves length 0 and no handle to unlock.
    if (h == nullptr || h->iCCprofileData == nullptr || h->iCCprofileSize <= 0 || h->canUseICCProfiles == 0) return;
    int32_t length = h->iCCprofileSize;
    const int32_t held = HandleGetSize(h->handleProcs, h->iCCprofileData);
    // Clamps to the handle's real size: a stated size of 5000 in a 4096-byte handle gives 4096.
    if (held < length) length = held;
    if (length <= 0) return;
    char* data = HandleLock(h->handleProcs, h->iCCprofileData, false);
    if (data == nullptr) return;
    *profile = HostIccProfile{reinterpret_cast<const uint8_t*>(data), length, h->iCCprofileData};
}

void UnlockHostIccProfile(FilterGlobals* g, HostIccProfile* profile) {
    if (profile->handle != nullptr && g != nullptr && g->host != nullptr) HandleUnlock(g->host->handleProcs, profile->handle);
    *profile = HostIccProfile{nullptr, 0, nullptr};
}

}  // namespace qf
