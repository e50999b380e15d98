/*
 * Writes and reads a settings file's 32-bit big-endian words in the slot order of a parameter
 * table, and copies the same words between the parameter block and a snapshot. Writing stops at
 * the first failed word. Reading walks the whole layout, reports the first error, and stores only
 * in mode 0. It sends the legacy-thumbnail group to the supplied reader. Stored values pass
 * through StoredWordValue, after RescaleQuadraticValue for the table's quadratic word in files
 * older than quadraticBefore.
 */
#include "presets/settings_words.h"

#include <cmath>
#include <cstring>

#include "ground/filter_definition.h"
#include "util/streams.h"
#include "util/strings.h"

namespace qf {

namespace {

// Words go out one by one, so the first failure ends the writing.
ResultCode WriteThroughScratch(FilterGlobals* g, int32_t value, FileHandle file) {
    Word(g, kWordSettingsScratch) = value;
    return WriteInt32BE(value, file);
}

}  // namespace

ResultCode WriteSettingsWords(FilterGlobals* g, FileHandle file, const ParameterTable& table) {
    const int32_t* w = Parameters(g)->words;
    ResultCode r = WriteThroughScratch(g, table.settings.version, file);
    for (const SettingsSlot& slot : table.settings.slots) {
        // Checked before each slot, so no slot is written after a failure, including a failed
        // version write.
        if (r != kResultOk) break;
        switch (slot.kind) {
            case SettingsSlotKind::Word: r = WriteInt32BE(w[slot.word], file); break;
            case SettingsSlotKind::Constant: r = WriteThroughScratch(g, slot.value, file); break;
            // Only the flag 0 is written, so the group never carries a picture.
            case SettingsSlotKind::LegacyThumbnail: r = WriteInt32BE(0, file); break;
        }
    }
    return r;
}

int32_t StoredWordValue(const ParameterTable& table, int32_t word, int32_t value) {
    const ParameterRow* row = FindRow(table.rows, word);
    if (row == nullptr) return value;
    if (row->script == ScriptKind::Boolean) return value != 0 ? 1 : 0;
    if (table.readPolicy == ReadPolicy::LimitToRanges) return LimitedToRow(*row, value);
    // Without range limiting, an enumerated value outside minimum..maximum becomes 0; e.g. with
    // 1..4, a value of 7 gives 0.
    if (row->script == ScriptKind::Enumerated && (value < row->minimum || value > row->maximum)) return 0;
    return value;
}

ResultCode ReadSettingsWords(FilterGlobals* g, FileHandle file, const ParameterTable& table, int16_t mode,
                             LegacyThumbnailReader legacy, uint8_t* thumbnailRead, int32_t* version) {
    int32_t* w = Parameters(g)->words;
    int32_t v = 0;
    ResultCode first = ReadInt32BE(&v, file);
    *version = v;
    // Keeps the first non-OK result, so a later error never replaces an earlier one.
    auto note = [&first](ResultCode r) {
        if (first == kResultOk) first = r;
    };
    for (const SettingsSlot& slot : table.settings.slots) {
        if (slot.kind == SettingsSlotKind::LegacyThumbnail && legacy != nullptr) {
            note(legacy(g, file, thumbnailRead, mode));
            continue;
        }
        // Mode 2 reads nothing past the version and any legacy group.
        if (mode == 2) continue;
        // A word slot's value is the first file version holding it; e.g. value 3 in a version-2
        // file is passed over without reading.
        if (slot.kind == SettingsSlotKind::Word && v < slot.value) continue;  // not in files of this version
        int32_t value = 0;
        const ResultCode r = ReadInt32BE(&value, file);
        note(r);
        // Modes other than 0 still consume the word, keeping the file position in step, but leave
        // the parameter unchanged.
        if (r != kResultOk || mode != 0 || slot.kind != SettingsSlotKind::Word) continue;
        // A word of the earlier scale is brought to the present one before any limit of the present one.
        if (slot.word == table.settings.quadraticWord && v < table.settings.quadraticBefore)
            value = RescaleQuadraticValue(value);
        w[slot.word] = StoredWordValue(table, slot.word, value);
    }
    return first;
}

int32_t RescaleQuadraticValue(int32_t value) {
    // The earlier scale starts at t = -50 (v = -25); sqrt of the float value never sees a negative argument.
    float x = float(value) * 0.01f + 0.25f;
    // Any value below -25 gives x below 0 and is held at 0, so it maps to -50.
    if (!(x > 0.0f)) x = 0.0f;
    // For example, 75 gives x = 1.0 and trunc((1 - 0.5) * 100) = 50, and 0 gives x = 0.25 and
    // result 0.
    return int32_t(std::trunc((std::sqrt(x) - 0.5f) * 100.0f));
}

void CopySettingsWords(FilterParameters* snapshot, FilterGlobals* g, int32_t direction, const ParameterTable& table) {
    FilterParameters* p = Parameters(g);
    FilterParameters* from = direction == 0 ? p : snapshot;
    FilterParameters* to = direction == 0 ? snapshot : p;
    // Direction 0 copies into the snapshot and any other value copies back; a snapshot that is the
    // parameter block itself needs nothing.
    if (from == to) return;
    StrCopy(to->settingsName, from->settingsName, kPathCapacity);
    for (const SettingsSlot& slot : table.settings.slots)
        if (slot.kind == SettingsSlotKind::Word) to->words[slot.word] = from->words[slot.word];
}

void CopyFilterSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction) {
    const PluginConfiguration& plugin = ThisPlugin();
    // Without a table the whole block is assigned and no SnapshotCopied hook runs.
    if (plugin.parameters == nullptr) {
        if (direction == 0) *snapshot = *Parameters(g);
        else *Parameters(g) = *snapshot;
        return;
    }
    CopySettingsWords(snapshot, g, direction, *plugin.parameters);
    if (plugin.SnapshotCopied) plugin.SnapshotCopied(Parameters(g));
}

}  // namespace qf
