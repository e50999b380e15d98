/*
 * Keeps the memory-dot table in the WorkRecord and drives it from the dialog's events. Most entry
 * points pass the globals and slot through ValidSlot first, so a bad slot quietly does nothing and
 * answers kResultOk or false. The states (empty, filled, current) describe only this dialog. The
 * separate inUse flags decide what FirstFreeMemoryDot offers and what MarkInUseDotsFilled shows.
 * Clicks lead to StoreMemoryDot or RecallMemoryDot, which both end in MakeDotCurrent. Hovering
 * goes through TrackHoveredDot to ShowMemoryDotThumbnail, and shownSlot stops the same picture
 * from being loaded again.
 */
#include "dialog/memory_dots.h"

#include "dialog/dialog_services.h"
#include "image/run_images.h"
#include "presets/run_files.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"

namespace qf {

namespace {

bool ValidSlot(const FilterGlobals* g, int32_t slot) {
    return g != nullptr && g->work != nullptr && slot >= 0 && slot < kMemoryDotCount;
}

MemoryDotTable& Dots(FilterGlobals* g) { return g->work->memoryDots; }

}  // namespace

// The id is turned into a slot by offset. For example, kFirstMemoryDotControl + 3 gives slot 3,
// while an id below the first control, or at or beyond kMemoryDotCount past it, gives -1.
int32_t MemoryDotSlotOfControl(int32_t id) {
    const int32_t slot = id - kFirstMemoryDotControl;
    return slot >= 0 && slot < kMemoryDotCount ? slot : -1;
}

int32_t FirstFreeMemoryDot(const FilterGlobals* g) {
    if (g == nullptr || g->work == nullptr) return -1;
    for (int32_t n = 0; n < kMemoryDotCount; ++n)
        if (g->work->memoryDots.inUse[n] == 0) return n;
    return -1;
}

void MarkInUseDotsFilled(FilterGlobals* g) {
    if (g == nullptr || g->work == nullptr) return;
    for (int32_t n = 0; n < kMemoryDotCount; ++n)
        if (Dots(g).inUse[n] != 0) Dots(g).states[n] = kDotFilled;
}

void ClearCurrentDots(FilterGlobals* g) {
    if (g == nullptr || g->work == nullptr) return;
    for (uint16_t& state : Dots(g).states)
        if (state == kDotCurrent) state = kDotFilled;
}

void MakeDotCurrent(FilterGlobals* g, int32_t slot) {
    if (!ValidSlot(g, slot)) return;
    // Clearing before setting means a dot made current here is the only current one.
    ClearCurrentDots(g);
    Dots(g).states[slot] = kDotCurrent;
}

ResultCode StoreMemoryDot(FilterGlobals* g, int32_t slot) {
    // An invalid slot answers kResultOk, so the result alone does not tell a caller whether
    // anything was stored.
    if (!ValidSlot(g, slot)) return kResultOk;
    // The thumbnail is rebuilt before the save so that the file carries the present preview
    // picture.
    BuildThumbnail(g);
    const ResultCode r = SaveMemoryDotFile(g, slot);
    // A dot whose file was not written shows nothing new, so no click can read an older file of its name.
    if (r != kResultOk) return r;
    MakeDotCurrent(g, slot);
    // Resetting shownSlot to -1 gets past TrackHoveredDot's already-shown test, so the freshly
    // written picture is loaded into the big dot even when this slot was the one shown.
    Dots(g).shownSlot = -1;
    TrackHoveredDot(g, true, slot);
    return kResultOk;
}

ResultCode RecallMemoryDot(FilterGlobals* g, int32_t slot) {
    if (!ValidSlot(g, slot)) return kResultOk;
    const ResultCode r = LoadMemoryDotFile(g, slot);
    // A missing file (kResultFileNotOpened) is not an error here: no parameter changes, yet the
    // dot still becomes current.
    if (r != kResultOk && r != kResultFileNotOpened) return r;
    MakeDotCurrent(g, slot);
    return kResultOk;
}

bool LoadMemoryDotThumbnail(FilterGlobals* g, int32_t slot) {
    FileSpec spec;
    return ValidSlot(g, slot) && MemoryDotFileSpec(&spec, slot) == kResultOk &&
           LoadSettingsThumbnail(&spec, &ImagesOf(g->work)->memoryDotImage, g, kBigDotSide);
}

void ShowMemoryDotThumbnail(FilterGlobals* g, int32_t slot) {
    if (!ValidSlot(g, slot)) return;
    // The load's answer is ignored, so shown and hovered move to this slot even when no picture
    // was read and the big dot keeps the previous one.
    LoadMemoryDotThumbnail(g, slot);
    Dots(g).shownSlot = slot;
    Dots(g).hoveredSlot = slot;
}

bool TrackHoveredDot(FilterGlobals* g, bool filled, int32_t slot) {
    if (!ValidSlot(g, slot)) return false;
    if (!filled) {
        ClearMemoryDotThumbnail(g, nullptr);
        return true;
    }
    // A slot that is already shown answers false, which spares a reload and a redraw.
    if (slot == Dots(g).shownSlot) return false;
    ShowMemoryDotThumbnail(g, slot);
    return true;
}

ResultCode ClickMemoryDot(FilterGlobals* g, int32_t slot, bool right, bool ctrl, bool* changed) {
    if (!ValidSlot(g, slot)) return kResultOk;
    MemoryDotTable& dots = Dots(g);
    if (dots.states[slot] == kDotEmpty) {
        // The old flag is kept so that a failed store can put it back. With ctrl held, an empty
        // dot is stored but left free for the next automatic store.
        const uint32_t before = dots.inUse[slot];
        dots.inUse[slot] = ctrl ? 0 : 1;
        const ResultCode r = StoreMemoryDot(g, slot);
        // A dot that holds nothing must not be kept in use for the next run, which would read whatever
        // file of that name an earlier run left.
        if (r != kResultOk) dots.inUse[slot] = before;
        return r;
    }
    if (right) {
        // This branch is reached only by a filled or current dot, since empty dots returned above.
        dots.states[slot] = kDotEmpty;
        dots.inUse[slot] = 0;
        ClearMemoryDotThumbnail(g, nullptr);
        return kResultOk;
    }
    if (ctrl) {
        // Only the flag changes; the state stays, so the dot still looks filled in this dialog.
        dots.inUse[slot] = 0;
        return kResultOk;
    }
    const ResultCode r = RecallMemoryDot(g, slot);
    // *changed is only ever set to true here, never cleared, so the caller must start it at false.
    if (r == kResultOk && changed != nullptr) *changed = true;
    return r;
}

ResultCode ClickBigDot(FilterGlobals* g, bool* changed) {
    // -1 is the "nothing hovered" value set by InitMemoryDotTable.
    if (g == nullptr || g->work == nullptr || Dots(g).hoveredSlot == -1) return kResultOk;
    const ResultCode r = RecallMemoryDot(g, Dots(g).hoveredSlot);
    if (r == kResultOk && changed != nullptr) *changed = true;
    return r;
}

ResultCode StoreStartDot(FilterGlobals* g) {
    const int32_t slot = FirstFreeMemoryDot(g);
    // The cast gives both arms of the conditional the same type, ResultCode. When every slot is in
    // use, nothing is stored.
    return slot < 0 ? ResultCode(kResultOk) : StoreMemoryDot(g, slot);
}

void InitMemoryDotTable(FilterGlobals* g, void* dialog) {
    // Only g->work is checked, so g itself must not be null here.
    if (!g->work) return;
    MemoryDotTable& t = g->work->memoryDots;
    for (int i = 0; i < kMemoryDotCount; ++i) {
        t.controlIds[i] = uint16_t(kFirstMemoryDotControl + i);
        // States become 0 (kDotEmpty), but inUse is left alone; MarkInUseDotsFilled is what later
        // shows the slots that are in use as filled.
        t.states[i] = 0;
    }
    t.hoveredSlot = -1;
    t.shownSlot = -1;
    ClearMemoryDotThumbnail(g, dialog);
}

}  // namespace qf
