/*
 * Runs one settings file through the reader and checks what it promises. StartSettingsReaderTarget
 * must come first. It builds the shared Target behind gTarget: the shell fixture, the sinc kernel,
 * a kThumbnailSide-square RGBA8 thumbnail and a scratch file path in a fresh temporary folder.
 * FuzzSettingsReader and SettingsSeeds both reuse that Target. Each fuzz call writes the input
 * after its first byte to the scratch file, resets the parameters and thumbnail to a known state
 * and reads; it then checks the ranges a successful read left, or that a failed read left
 * everything as it was. StopSettingsReaderTarget frees the image and removes the folder.
 */
#include "settings_reader_target.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "filters/colorwave/colorwave_parameters.h"
#include "filters/edge/edge_parameters.h"
#include "filters/emboss/emboss_parameters.h"
#include "filters/pattern/pattern_parameters.h"
#include "ground/parameters.h"
#include "image/accessors.h"
#include "image/kernel_table.h"
#include "image/run_images.h"
#include "presets/settings_files.h"
#include "presets/thumbnail.h"
#include "tests/unit/shell_test_support.h"
#include "util/files.h"
#include "util/streams.h"
#include "util/strings.h"

namespace qf::fuzz {

namespace {

// Bits 1 and up of an input's first byte, modulo four, index this array. Byte 0x02 or 0x03 picks
// the emboss table, and 0x08 wraps back to edge.
const ParameterTable* const kTables[] = {&kEdgeTable, &kEmbossTable, &kPatternTable, &kColorWaveTable};

// The run's records as the unit tests make them, the scratch file and the picture every read starts from.
struct Target {
    test::ShellFixture shell;
    FilterParameters& parameters = shell.parameters;
    FilterGlobals& g = shell.globals;
    std::filesystem::path folder;
    FileSpec file{};
    // The thumbnail's pixels as Paint leaves them. They are copied on the first fuzz call and
    // restored before every read, so each read starts from the same picture.
    std::vector<uint8_t> picture;
};
// Created by StartSettingsReaderTarget and deleted by StopSettingsReaderTarget. FuzzSettingsReader
// and SettingsSeeds dereference it without a check, so Start must have run.
Target* gTarget = nullptr;

// Aborting instead of returning lets both libFuzzer and the bounded mutator catch the failure. The
// message names the layout by its table's product name.
[[noreturn]] void Broken(const char* what, const ParameterTable& table, int16_t mode, ResultCode r) {
    std::fprintf(stderr, "settings reader: %s (%s layout, mode %d, result %d)\n", what, table.terminology.productName,
                 int(mode), int(r));
    std::abort();
}

// Gives each pixel the values 2x, 2y, (x+y)&255 and 255, so pixel (3, 5) gets 6, 10, 8, 255. The
// size pair 31 by 17 is the one FuzzSettingsReader restores before a read and expects a failed
// read to keep.
void Paint(FilterGlobals* g) {
    for (int32_t y = 0; y < kThumbnailSide; ++y)
        for (int32_t x = 0; x < kThumbnailSide; ++x)
            SetPixelRGBA8(x, y, &ImagesOf(g)->settingsThumbnail, 0, x * 2, y * 2, (x + y) & 255, 255);
    g->thumbnailWidth = 31;
    g->thumbnailHeight = 17;
}

// Truncates after writing so no tail of a longer earlier input survives. An empty input skips the
// write but still truncates, leaving an empty file.
bool WriteFileBytes(const FileSpec& spec, const uint8_t* data, size_t size) {
    FileHandle f;
    if (OpenFileSpec(&spec, &f, 1) != kResultOk) return false;
    const bool written = size == 0 || platform::WriteFile(f, data, int64_t(size)) == int64_t(size);
    const bool ok = written && TruncateFile(f) == kResultOk;
    platform::CloseFile(f);
    return ok;
}

// Returns the whole file, or an empty vector when the file cannot be opened or the read comes up
// short.
std::vector<uint8_t> ReadFileBytes(const FileSpec& spec) {
    FileHandle f;
    std::vector<uint8_t> bytes;
    if (OpenFileSpec(&spec, &f, 0) != kResultOk) return bytes;
    bytes.resize(size_t(platform::FileSize(f)));
    const int64_t n = int64_t(bytes.size());
    if (n > 0 && platform::ReadFile(f, bytes.data(), n) != n) bytes.clear();
    platform::CloseFile(f);
    return bytes;
}

// What a read that succeeded may leave: every row word as the descriptor reader could have left it.
void CheckWords(const Target& t, const ParameterTable& table, int16_t mode, ResultCode r) {
    // The range rule applies only to tables whose read policy limits to ranges. The Boolean and
    // enumeration rules apply to every table.
    for (const ParameterRow& row : table.rows) {
        const int32_t v = t.parameters.words[row.word];
        if (row.script == ScriptKind::Boolean && v != 0 && v != 1) Broken("a Boolean neither 0 nor 1", table, mode, r);
        if (table.readPolicy == ReadPolicy::LimitToRanges && (v < row.minimum || v > row.maximum))
            Broken("a word outside its row", table, mode, r);
        if (row.script == ScriptKind::Enumerated && (v < 0 || v > row.maximum))
            Broken("an enumeration outside its list", table, mode, r);
    }
    // The thumbnail size pair must lie within 0..kThumbnailSide whatever the mode.
    if (t.g.thumbnailWidth < 0 || t.g.thumbnailWidth > kThumbnailSide || t.g.thumbnailHeight < 0 ||
        t.g.thumbnailHeight > kThumbnailSide)
        Broken("a thumbnail size outside 0..128", table, mode, r);
}

}  // namespace

// The kernel table is built first because the thumbnail buffer is initialised with a pointer to
// it. The steady clock count in the folder name keeps separate runs apart. The start fails when
// create_directories returns false or the scratch path does not fit kPathCapacity.
bool StartSettingsReaderTarget() {
    gTarget = new Target;
    Target& t = *gTarget;
    BuildSincKernel(&ImagesOf(t.shell.work.get())->kernelTable);
    InitImageBuffer(&ImagesOf(&t.g)->settingsThumbnail, t.g.host->bufferProcs, &ImagesOf(t.shell.work.get())->kernelTable);
    if (!CreateImageBuffer(&ImagesOf(&t.g)->settingsThumbnail, kThumbnailSide, kThumbnailSide, kPixelRGBA8, 0, false)) return false;
    std::error_code ignored;
    t.folder = std::filesystem::temp_directory_path(ignored) /
               ("qf settings fuzz " + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    if (!std::filesystem::create_directories(t.folder, ignored)) return false;
    return StrCopy(t.file.path, (t.folder / "input.qtt").string().c_str(), kPathCapacity);
}

int16_t FuzzSettingsReader(const uint8_t* data, size_t size) {
    if (size == 0) return kResultOk;
    Target& t = *gTarget;
    // First byte 0x05 gives layout (5 >> 1) % 4 = 2, the pattern table, and mode 5 & 1 = 1.
    const ParameterTable& table = *kTables[(data[0] >> 1) % std::size(kTables)];
    const int16_t mode = int16_t(data[0] & 1);
    // A scratch file that cannot be written is no finding about the reader, so it aborts with its
    // own message.
    if (!WriteFileBytes(t.file, data + 1, size - 1)) {
        std::fprintf(stderr, "settings reader: the scratch file cannot be written\n");
        std::abort();
    }
    ImageBuffer& image = ImagesOf(&t.g)->settingsThumbnail;
    // The picture is taken only once, the first time a non-empty input arrives.
    if (t.picture.empty()) {
        Paint(&t.g);
        const uint8_t* pixels = static_cast<const uint8_t*>(image.pixels);
        t.picture.assign(pixels, pixels + image.totalBytes);
    }
    // Each read starts from the table's defaults, a known name, the painted pixels and the 31 by
    // 17 pair. The snapshot in before and the pixels in picture then describe exactly what a
    // failed read must leave.
    WriteDefaultParameters(&t.g, table);
    std::snprintf(t.parameters.settingsName, kPathCapacity, "before.qtt");
    std::memcpy(image.pixels, t.picture.data(), t.picture.size());
    t.g.thumbnailWidth = 31;
    t.g.thumbnailHeight = 17;
    const FilterParameters before = t.parameters;
    // Starts at 7, which neither path allows: success demands 0 or 1 and failure demands 0. A
    // reader that never sets the flag is therefore caught either way.
    uint8_t took = 7;
    const ResultCode r = ReadSettingsStream(&t.g, &t.file, mode, &took, table);
    if (r == kResultOk) {
        if (took > 1) Broken("the thumbnail flag neither 0 nor 1", table, mode, r);
        // Mode 1 must leave every byte of the parameters, the settings name included, equal to the
        // snapshot.
        if (mode == 1 && std::memcmp(&t.parameters, &before, sizeof before) != 0)
            Broken("a thumbnail-only read changed the parameters", table, mode, r);
        CheckWords(t, table, mode, r);
        return r;
    }
    // Only damaged settings and out of memory are allowed failures. Any other code aborts.
    if (r != kResultDamagedSettings && r != kResultOutOfMemory) Broken("an unexpected result", table, mode, r);
    if (took != 0) Broken("a failed read reports a thumbnail", table, mode, r);
    if (std::memcmp(&t.parameters, &before, sizeof before) != 0)
        Broken("a failed read changed the parameters", table, mode, r);
    if (std::memcmp(image.pixels, t.picture.data(), t.picture.size()) != 0)
        Broken("a failed read changed the thumbnail", table, mode, r);
    if (t.g.thumbnailWidth != 31 || t.g.thumbnailHeight != 17)
        Broken("a failed read changed the size pair", table, mode, r);
    return r;
}

// For each layout, writes the defaults and the painted thumbnail through the writer and keeps the
// file behind the selector byte layout << 1 (mode 0). A layout whose open, write or truncate fails
// is skipped, which leaves fewer than three seeds for it.
std::vector<std::vector<uint8_t>> SettingsSeeds() {
    Target& t = *gTarget;
    std::vector<std::vector<uint8_t>> seeds;
    for (size_t layout = 0; layout < std::size(kTables); ++layout) {
        const ParameterTable* table = kTables[layout];
        const uint8_t pick = uint8_t(layout << 1);
        WriteDefaultParameters(&t.g, *table);
        Paint(&t.g);
        FileHandle f;
        if (OpenFileSpec(&t.file, &f, 1) != kResultOk) continue;
        const bool ok = WriteSettingsStream(&t.g, f, *table) == kResultOk && TruncateFile(f) == kResultOk;
        platform::CloseFile(f);
        if (!ok) continue;
        std::vector<uint8_t> file = ReadFileBytes(t.file);
        seeds.push_back(file);
        seeds.back().insert(seeds.back().begin(), pick);
        // An older version without the block, and one with a small picture in the older group.
        const size_t words = 4 * (1 + table->settings.slots.size());
        if (file.size() < words) continue;
        std::vector<uint8_t> old(file.begin(), file.begin() + long(words));
        // The first word becomes the bytes 0, 0, 0, 100, and everything after the slot words is
        // dropped.
        old[0] = old[1] = old[2] = 0;
        old[3] = 100;
        old.insert(old.begin(), pick);
        seeds.push_back(old);
        // Byte offset of the first LegacyThumbnail slot, counting the header word. A third slot
        // gives 4 + 8 = 12; with no such slot the offset is one word past the last slot.
        size_t legacy = 4;
        for (const SettingsSlot& slot : table->settings.slots) {
            if (slot.kind == SettingsSlotKind::LegacyThumbnail) break;
            legacy += 4;
        }
        // Three big-endian words 1, 4 and 3, then 4 * 3 * 3 = 36 bytes of 0x80.
        std::vector<uint8_t> group = {0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 3};
        group.resize(group.size() + 4 * 3 * 3, 0x80);
        // The group replaces the one word at the legacy offset, and the rest of the written file
        // follows unchanged.
        std::vector<uint8_t> withGroup(file.begin(), file.begin() + long(legacy));
        withGroup.insert(withGroup.end(), group.begin(), group.end());
        withGroup.insert(withGroup.end(), file.begin() + long(legacy) + 4, file.end());
        withGroup.insert(withGroup.begin(), pick);
        seeds.push_back(withGroup);
    }
    return seeds;
}

// Returns at once when no target exists, so a second call does nothing. The thumbnail is freed
// before the Target holding it is deleted.
void StopSettingsReaderTarget() {
    if (gTarget == nullptr) return;
    FreeImageBuffer(&ImagesOf(&gTarget->g)->settingsThumbnail);
    std::error_code ignored;
    std::filesystem::remove_all(gTarget->folder, ignored);
    delete gTarget;
    gTarget = nullptr;
}

}  // namespace qf::fuzz
