/*
 * Writes two HTML picture pages. ExportPresetFolderPage lists a folder's preset files, loads each
 * one's thumbnail through the settings reader and saves it as a JPEG cell. ExportMemoryDotsPage
 * loads each filled memory dot, renders it over the image and saves a scaled JPEG cell. Both park
 * the dialog's parameters and thumbnail before loading any others, and restore them before the
 * page is ended or abandoned. Picture names are made unique within a page through a NameList grown
 * in host buffers. A page that fails part way is abandoned through its replacement file.
 */
#include "presets/preset_pages.h"

#include <cstdio>
#include <cstring>

#include "ground/filter_definition.h"
#include "ground/host_buffers.h"
#include "image/copies.h"
#include "image/run_images.h"
#include "presets/export_files.h"
#include "presets/html_writer.h"
#include "presets/run_files.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"

namespace qf {

namespace {

// The NameList's first size in names; each later growth doubles it, giving 64, 128, 256 and so on.
constexpr int32_t kFirstNameCapacity = 64;

// The length test keeps text + (n - m) inside text. The tail is then looked for in the equally
// long end of text, and only a find at position 0 counts.
bool EndsWithIgnoringCase(const char* text, const char* tail) {
    const size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && FindSubstring(tail, text + (n - m), true) == 0;
}

// Ends an unfinished page: nothing of it replaces an earlier page.
ResultCode AbandonPage(HtmlPage* page, ResultCode failure) {
    FinishReplacementFile(&page->file, failure);
    return failure;
}

// The page and its "web_images" folder beside it; a page whose pictures have no folder is not begun.
ResultCode BeginPage(const FileSpec* pageSpec, const FileSpec* sourceFolder, int32_t kind, int32_t columns,
                     HtmlPage* page) {
    const ResultCode r = BeginHtmlPage(pageSpec, sourceFolder, page, kind, columns);
    if (r != kResultOk) return r;
    // A page begun without an images folder is abandoned at once rather than being left half made.
    if (page->imagesFolder.path[0] == 0) return AbandonPage(page, kResultFileNotOpened);
    return kResultOk;
}

ResultCode PictureSpec(HtmlPage* page, const char* name, NameList* used, FileSpec* picture) {
    char file[kPathCapacity];
    // The name is recorded in used as soon as it is chosen, even when the spec below cannot be
    // made.
    if (!UniquePictureName(name, used, file)) return kResultFileNotOpened;
    return FileSpecInFolder(&page->imagesFolder, file, picture);
}

// One preset's cell: its thumbnail as the picture, or the placeholder when it holds none.
ResultCode WritePresetCell(FilterGlobals* g, const FileSpec* folder, const char* presetName, HtmlPage* page,
                           NameList* used) {
    FileSpec preset;
    ResultCode r = FileSpecInFolder(folder, presetName, &preset);
    if (r != kResultOk) return r;
    uint8_t thumbnailRead = 0;
    // Reading with mode 1 loads the preset's settings and thumbnail into the globals over the
    // dialog's own, which is why the callers park and restore them.
    const ResultCode read = ReadSettingsFileMode(g, &preset, 1, &thumbnailRead);
    // The thumbnail is used only when the read succeeded, reported a thumbnail and left a positive
    // size. Anything else falls back to the placeholder at kThumbnailSide square.
    const bool pictured = read == kResultOk && thumbnailRead != 0 && g->thumbnailWidth > 0 && g->thumbnailHeight > 0;
    if (!pictured) {
        PaintThumbnailPlaceholder(g);
        g->thumbnailWidth = g->thumbnailHeight = kThumbnailSide;
    }
    char name[kPathCapacity];
    // The picture is named after the preset, with its extension stripped and the name sanitised,
    // and is then made unique within the page.
    StrCopy(name, presetName, kPathCapacity);
    StripExtension(name);
    SanitizeFileName(name);
    FileSpec picture;
    r = PictureSpec(page, name, used, &picture);
    if (r != kResultOk) return r;
    const ImageBuffer* thumbnail = &ImagesOf(g)->settingsThumbnail;
    ImageBuffer image;
    // The thumbnail is copied into a separately created RGBA8 buffer of its reported size, which
    // is freed once the JPEG is written.
    InitImageBufferLike(&image, thumbnail);
    if (!CreateImageBuffer(&image, g->thumbnailWidth, g->thumbnailHeight, kPixelRGBA8, 0, false))
        return kResultOutOfMemory;
    CopyImageBuffer(thumbnail, &image);
    r = WriteExportJpeg(g, &image, &picture);
    FreeImageBuffer(&image);
    // The cell is added only when the JPEG was written, and is always shown at 88 pixels square
    // whatever the picture's size.
    if (r == kResultOk) WriteImageCell(&picture, page, kPresetPictureSide, kPresetPictureSide);
    return r;
}

// One memory dot's picture: its settings rendered over the whole image, then scaled down.
ResultCode WriteMemoryDotCell(FilterGlobals* g, int32_t slot, HtmlPage* page, NameList* used, ExportRender render) {
    ExportDescriptor d;
    DescribeExport(g, &d);
    // The render fills the shared export image. Each later step runs only while r is still
    // kResultOk, and both buffers are freed on every path.
    ResultCode r = RenderExportImage(g, kPixelRGBA8, &d, render);
    ImageBuffer* rendered = &ImagesOf(g)->exportImage;
    int32_t width = 0, height = 0;
    ImageBuffer picture;
    InitImageBufferLike(&picture, rendered);
    if (r == kResultOk) {
        MemoryDotPictureSize(d.width, d.height, &width, &height);
        if (!CreateImageBuffer(&picture, width, height, kPixelRGBA8, 0, false)) r = kResultNoWorkImage;
    }
    FileSpec spec;
    if (r == kResultOk) {
        CopyImageBuffer(rendered, &picture);
        char name[32];
        // Names count slots from 1, so slot 0 gives "dot 1".
        std::snprintf(name, sizeof name, "dot %d", int(slot + 1));
        r = PictureSpec(page, name, used, &spec);
    }
    if (r == kResultOk) r = WriteExportJpeg(g, &picture, &spec);
    FreeImageBuffer(&picture);
    FreeImageBuffer(rendered);
    if (r == kResultOk) WriteImageCell(&spec, page, width, height);
    return r;
}

}  // namespace

void InitNameList(NameList* list, FilterGlobals* g) {
    *list = NameList{nullptr, 0, 0, nullptr, g != nullptr && g->host != nullptr ? g->host->bufferProcs : nullptr};
}

bool AddName(NameList* list, const char* name) {
    // The name and its terminator must fit in one kPathCapacity slot.
    if (name == nullptr || std::strlen(name) >= size_t(kPathCapacity)) return false;
    if (list->count == list->capacity) {
        const int32_t capacity = list->capacity == 0 ? kFirstNameCapacity : 2 * list->capacity;
        BufferID id = nullptr;
        // Growth allocates the larger buffer, copies the names, and only then frees the old one,
        // so a failed allocation leaves the list unchanged.
        void* grown = AllocHostBuffer(int64_t(capacity) * kPathCapacity, &id, list->procs);
        if (grown == nullptr) return false;
        if (list->count > 0) std::memcpy(grown, list->names, size_t(list->count) * kPathCapacity);
        void* old = list->names;
        FreeHostBuffer(&old, &list->id, list->procs);
        list->names = static_cast<char(*)[kPathCapacity]>(grown);
        list->id = id;
        list->capacity = capacity;
    }
    std::strcpy(list->names[list->count++], name);
    return true;
}

// Requiring equal lengths plus a find at position 0 makes this a whole-name comparison rather than
// a prefix test.
bool HasNameIgnoringCase(const NameList* list, const char* name) {
    const size_t n = std::strlen(name);
    for (int32_t i = 0; i < list->count; ++i)
        if (std::strlen(list->names[i]) == n && FindSubstring(name, list->names[i], true) == 0) return true;
    return false;
}

void FreeNameList(NameList* list) {
    void* names = list->names;
    FreeHostBuffer(&names, &list->id, list->procs);
    list->names = nullptr;
    list->count = list->capacity = 0;
}

ResultCode ListFolder(const FileSpec* folder, bool (*take)(const FolderEntry& entry), NameList* out) {
    struct Listing {
        bool (*take)(const FolderEntry&);
        NameList* out;
        bool full;
    } listing{take, out, false};
    // The callback returns false to end the search as soon as a name cannot be stored. An error
    // from the search itself is returned ahead of kResultOutOfMemory.
    const ResultCode r = SearchFolder(
        folder, nullptr,
        [](const FolderEntry& entry, void* context) {
            auto* l = static_cast<Listing*>(context);
            if (l->take(entry) && !AddName(l->out, entry.name)) l->full = true;
            return !l->full;
        },
        &listing);
    if (r != kResultOk) return r;
    return listing.full ? kResultOutOfMemory : kResultOk;
}

bool IsPresetEntry(const FolderEntry& entry) { return !entry.isFolder && HasSettingsExtension(entry.name); }

bool MakePagePath(char path[kPathCapacity]) {
    // An empty path is refused; "index" becomes "index.html", while "Index.HTML" is kept as it is.
    if (path[0] == 0) return false;
    if (EndsWithIgnoringCase(path, ".html")) return true;
    return StrAppend(path, ".html", kPathCapacity);
}

bool UniquePictureName(const char* name, NameList* used, char out[kPathCapacity]) {
    char candidate[kPathCapacity];
    // Candidates run "name.jpg", "name 2.jpg", "name 3.jpg" up to "name 9999.jpg". A candidate
    // that would be cut short ends the search with false.
    for (int32_t n = 1; n < 10000; ++n) {
        const int written = n == 1 ? std::snprintf(candidate, sizeof candidate, "%s.jpg", name)
                                   : std::snprintf(candidate, sizeof candidate, "%s %d.jpg", name, int(n));
        if (written < 0 || written >= int(sizeof candidate)) return false;
        if (HasNameIgnoringCase(used, candidate)) continue;
        // The chosen name is recorded at once, so the next call with the same name gets the next
        // number.
        if (!AddName(used, candidate)) return false;
        std::strcpy(out, candidate);
        return true;
    }
    return false;
}

void MemoryDotPictureSize(int32_t width, int32_t height, int32_t* pictureWidth, int32_t* pictureHeight) {
    // Sides that are not positive count as 1, and 64-bit arithmetic keeps side × 300 from
    // overflowing. A 1200 × 800 image gives 300 × 200; a 1 × 5000 image gives 0 × 300, and the 0
    // becomes 1.
    const int64_t w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    const int64_t longer = w > h ? w : h;
    const int64_t scaledW = w * kMemoryDotPictureSide / longer, scaledH = h * kMemoryDotPictureSide / longer;
    *pictureWidth = int32_t(scaledW > 0 ? scaledW : 1);
    *pictureHeight = int32_t(scaledH > 0 ? scaledH : 1);
}

void ParkSettings(FilterGlobals* g, ParkedSettings* parked) {
    // Parameters are copied by value. The thumbnail is copied into a new kThumbnailSide square
    // buffer only when that buffer can be created.
    parked->parameters = *Parameters(g);
    parked->thumbnailWidth = g->thumbnailWidth;
    parked->thumbnailHeight = g->thumbnailHeight;
    InitImageBufferLike(&parked->thumbnail, &ImagesOf(g)->settingsThumbnail);
    if (CreateImageBuffer(&parked->thumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false))
        CopyThumbnailOut(g, &parked->thumbnail);
}

void RestoreParkedSettings(FilterGlobals* g, ParkedSettings* parked) {
    *Parameters(g) = parked->parameters;
    g->thumbnailWidth = parked->thumbnailWidth;
    g->thumbnailHeight = parked->thumbnailHeight;
    // The parked buffer is freed after its copy back, so one ParkedSettings serves one restore
    // only.
    CopyThumbnailIn(g, &parked->thumbnail);
    FreeImageBuffer(&parked->thumbnail);
}

ResultCode ExportPresetFolderPage(FilterGlobals* g, const FileSpec* sourceFolder, const FileSpec* pageSpec) {
    if (g == nullptr || g->work == nullptr) return kResultNoWorkBuffers;
    NameList presets, used;
    InitNameList(&presets, g);
    InitNameList(&used, g);
    // The folder is listed in full before the page is begun, so nothing the page writes can enter
    // the list.
    ResultCode r = ListFolder(sourceFolder, IsPresetEntry, &presets);
    HtmlPage page;
    if (r == kResultOk) r = BeginPage(pageSpec, sourceFolder, kHtmlPresets, kPresetPageColumns, &page);
    if (r == kResultOk) {
        page.boldCaptions = 0;
        ParkedSettings parked;
        ParkSettings(g, &parked);
        // The loop stops at the first failing cell, and the remaining presets are skipped.
        for (int32_t i = 0; i < presets.count && r == kResultOk; ++i)
            r = WritePresetCell(g, sourceFolder, presets.names[i], &page, &used);
        // Restored before the page is ended or abandoned, so the dialog gets its settings back on
        // success and failure alike.
        RestoreParkedSettings(g, &parked);
        r = r == kResultOk ? EndHtmlPage(&page) : AbandonPage(&page, r);
    }
    FreeNameList(&used);
    FreeNameList(&presets);
    return r;
}

ResultCode ExportMemoryDotsPage(FilterGlobals* g, const FileSpec* pageSpec, ExportRender render) {
    if (g == nullptr || g->work == nullptr) return kResultNoWorkBuffers;
    const MemoryDotTable& dots = g->work->memoryDots;
    int32_t filled = 0;
    // Filled slots are counted only for the progress total, which is kept at least 1 even when no
    // dot is filled.
    for (int32_t slot = 0; slot < kMemoryDotCount; ++slot) filled += dots.states[slot] != 0;
    HtmlPage page;
    ResultCode r = BeginPage(pageSpec, nullptr, kHtmlMemoryDots, kMemoryDotPageColumns, &page);
    if (r != kResultOk) return r;
    NameList used;
    InitNameList(&used, g);
    ParkedSettings parked;
    ParkSettings(g, &parked);
    g->exportLayerCount = filled > 0 ? filled : 1;
    g->exportLayersDone = 0;
    for (int32_t slot = 0; slot < kMemoryDotCount && r == kResultOk; ++slot) {
        if (dots.states[slot] == 0) continue;
        // The stop request is checked before each filled dot, so a stop ends the page between
        // pictures. Each dot then loads over the parked parameters rather than over the previous
        // dot's.
        if (g->work->exportRequest.stop != 0) {
            r = kResultExportStopped;
            break;
        }
        *Parameters(g) = parked.parameters;
        // A dot whose file is gone or damaged has no settings to picture.
        if (LoadMemoryDotFile(g, slot) == kResultOk) {
            // Set after the load, so this value is the one in place for the render whatever the
            // load did.
            Word(g, ThisPlugin().exportModeWord) = 3;
            r = WriteMemoryDotCell(g, slot, &page, &used, render);
        }
        // Counted whether or not the dot loaded, so progress reaches its total.
        ++g->exportLayersDone;
    }
    RestoreParkedSettings(g, &parked);
    FreeNameList(&used);
    return r == kResultOk ? EndHtmlPage(&page) : AbandonPage(&page, r);
}

}  // namespace qf
