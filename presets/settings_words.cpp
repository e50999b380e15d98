#include "presets/settings_words.h"

#include "util/streams.h"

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
        if (r != kResultOk) break;
        switch (slot.kind) {
            case SettingsSlotKind::Word: r = WriteInt32BE(w[slot.word], file); break;
            case SettingsSlotKind::Constant: r = WriteThroughScratch(g, slot.value, file); break;
            case SettingsSlotKind::LegacyThumbnail: r = WriteInt32BE(0, file); break;
        }
    }
    return r;
}

ResultCode ReadSettingsWords(FilterGlobals* g, FileHandle file, const ParameterTable& table, int16_t mode,
                             LegacyThumbnailReader legacy, uint8_t* thumbnailRead, int32_t* version) {
    int32_t* w = Parameters(g)->words;
    int32_t v = 0;
    ResultCode first = ReadInt32BE(&v, file);
    *version = v;
    auto note = [&first](ResultCode r) {
        if (first == kResultOk) first = r;
    };
    for (const SettingsSlot& slot : table.settings.slots) {
        if (slot.kind == SettingsSlotKind::LegacyThumbnail && legacy != nullptr) {
            note(legacy(g, file, thumbnailRead, mode));
            continue;
        }
        if (mode == 2) continue;
        if (slot.kind == SettingsSlotKind::Word && v < slot.value) continue;  // not in files of this version
        int32_t value = 0;
        const ResultCode r = ReadInt32BE(&value, file);
        note(r);
        if (r != kResultOk || mode != 0 || slot.kind != SettingsSlotKind::Word) continue;
        const ParameterRow* row = FindRow(table.rows, slot.word);
        w[slot.word] = row != nullptr && table.readPolicy == ReadPolicy::LimitToRanges ? LimitedToRow(*row, value) : value;
    }
    return first;
}

}  // namespace qf
