// A filter's parameters declared once, as data: one row per parameter word (word, scripting key and kind,
// terminology, range, default), the enumeration code lists beside them, the words that take a fixed value with
// the defaults, the settings-file word order and the terminology's event. The framework's defaults, descriptor
// reader and writer, range limiting, settings-file words, the dialog's controls and the aete generator all read
// a filter's ParameterTable; nothing restates its numbers.
// Self-contained (the standard library and four_cc.h), so the native resource generator can include it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ground/four_cc.h"

namespace qf {

// How a value travels in a scripting descriptor. The terminology declares Booleans as 'long': that is the
// row's termType, a column of its own.
enum class ScriptKind : uint8_t { NotScripted, Integer, Boolean, Enumerated };

inline constexpr uint16_t kNoControl = 65535;
inline constexpr uint32_t kTypeLong = FourCC("long");
inline constexpr uint32_t kNoEnumCode = FourCC("<NO>");
// The most keys a filter may hand the host's reader (the key list is made on the stack of each read).
inline constexpr int32_t kMaxScriptedKeys = 48;

struct ParameterRow {
    int16_t word;                // index into FilterParameters::words
    uint32_t key;                // scripting key, 0 when the word is not scripted
    ScriptKind script;           // descriptor form
    uint32_t termType;           // terminology type: 'long' or an enumeration's type; 0 when not scripted
    const char* termName;        // terminology name
    int32_t minimum, maximum, factory;
    const char* termDescription = nullptr;  // null: described by its name
};

// One enumeration item: its code and the name the terminology lists. Values are 1-based places in the list.
struct EnumerationItem {
    uint32_t code;
    const char* name;
};

struct EnumerationList {
    uint32_t type;
    std::span<const EnumerationItem> items;
};

// A word that is no parameter but takes a value whenever the defaults are written.
struct WordValue {
    int16_t word;
    int32_t value;
};

// The settings file after its version word: stored words, constants, and the place of the legacy-thumbnail
// group (written as the flag 0).
enum class SettingsSlotKind : uint8_t { Word, Constant, LegacyThumbnail };
struct SettingsSlot {
    SettingsSlotKind kind;
    int16_t word;
    int32_t value;  // a constant's value; for a word, the first file version that holds it
};
constexpr SettingsSlot StoredWord(int16_t word, int32_t sinceVersion = 0) {
    return {SettingsSlotKind::Word, word, sinceVersion};
}
constexpr SettingsSlot StoredConstant(int32_t value) { return {SettingsSlotKind::Constant, -1, value}; }
constexpr SettingsSlot StoredLegacyThumbnail() { return {SettingsSlotKind::LegacyThumbnail, -1, 0}; }

struct SettingsLayout {
    int32_t version;         // the version a file is written with
    int32_t thumbnailSince;  // files of this version and later end with a thumbnail block
    std::span<const SettingsSlot> slots;
    // A word that files older than quadraticBefore hold on the earlier scale t + t x t / 100; reading such a
    // file takes it back to trunc((sqrt(v x 0.01 + 0.25) - 0.5) x 100). -1: no such word.
    int16_t quadraticWord = -1;
    int32_t quadraticBefore = 0;
};

// The terminology's one suite and event: the event is named for the product; one code serves as suite id,
// event class and event id.
struct TerminologyEvent {
    const char* productName;
    const char* suiteDescription;
    const char* eventDescription;
    uint32_t eventCode;
};

// What a read does with a value from outside (descriptor or settings file): take it as recorded, or keep
// every word inside its row (an integer is limited to the range). Either way a descriptor's unknown
// enumeration code, or an item of another type, leaves the word as it was; a settings file's enumeration
// value outside its list reads as 0 when taken as recorded.
enum class ReadPolicy : uint8_t { AsRecorded, LimitToRanges };

struct ParameterTable {
    std::span<const ParameterRow> rows;  // row order: key list, descriptor writer and dialog sync order
    std::span<const EnumerationList> enumerations;  // the terminology's lists, in its order
    std::span<const WordValue> fixedDefaults;
    SettingsLayout settings;
    TerminologyEvent terminology;
    ReadPolicy readPolicy;
};

// --- The code maps every filter shares. ---

// A list every filter's code maps know, although no key uses it and no terminology lists it.
inline constexpr EnumerationItem kLegacyIqItems[] = {{FourCC("IQr1"), "1"}, {FourCC("IQr2"), "2"}, {FourCC("IQr3"), "3"}};
inline constexpr EnumerationList kLegacyIqList = {FourCC("IQty"), kLegacyIqItems};

constexpr const EnumerationList* FindEnumeration(std::span<const EnumerationList> lists, uint32_t type) {
    for (const EnumerationList& list : lists)
        if (list.type == type) return &list;
    return type == kLegacyIqList.type ? &kLegacyIqList : nullptr;
}

// Writes 0 first, then the code's 1-based place in the type's list; false (leaving 0) for an unknown type or
// code.
constexpr bool EnumCodeToValue(std::span<const EnumerationList> lists, uint32_t type, uint32_t code, int32_t* value) {
    *value = 0;
    const EnumerationList* list = FindEnumeration(lists, type);
    if (list == nullptr) return false;
    for (size_t i = 0; i < list->items.size(); ++i) {
        if (list->items[i].code == code) {
            *value = int32_t(i + 1);
            return true;
        }
    }
    return false;
}

// Writes "<NO>" first, then the code of a value 1..n of the type's list.
constexpr void ValueToEnumCode(std::span<const EnumerationList> lists, int32_t value, uint32_t type, uint32_t* code) {
    *code = kNoEnumCode;
    const EnumerationList* list = FindEnumeration(lists, type);
    if (list == nullptr || value < 1 || size_t(value) > list->items.size()) return;
    *code = list->items[size_t(value) - 1].code;
}

// The name of item n (1-based) of a list, "" when there is none.
constexpr const char* EnumerationItemName(std::span<const EnumerationList> lists, uint32_t type, int32_t n) {
    const EnumerationList* list = FindEnumeration(lists, type);
    if (list == nullptr || n < 1 || size_t(n) > list->items.size()) return "";
    return list->items[size_t(n) - 1].name;
}

constexpr const ParameterRow* FindRow(std::span<const ParameterRow> rows, int32_t word) {
    for (const ParameterRow& row : rows)
        if (row.word == word) return &row;
    return nullptr;
}

constexpr const ParameterRow* RowOfKey(std::span<const ParameterRow> rows, uint32_t key) {
    for (const ParameterRow& row : rows)
        if (row.key != 0 && row.key == key) return &row;
    return nullptr;
}

constexpr int32_t ScriptedCount(std::span<const ParameterRow> rows) {
    int32_t n = 0;
    for (const ParameterRow& row : rows) n += row.key != 0 ? 1 : 0;
    return n;
}

// A value outside its row's range: an enumeration goes back to its default, a number to the nearer end.
constexpr int32_t LimitedToRow(const ParameterRow& row, int32_t v) {
    if (v >= row.minimum && v <= row.maximum) return v;
    if (row.script == ScriptKind::Enumerated) return row.factory;
    return v < row.minimum ? row.minimum : row.maximum;
}

// --- Checks of a table, for static_assert beside it. ---

constexpr bool DefaultsInRange(std::span<const ParameterRow> rows) {
    for (const ParameterRow& row : rows)
        if (row.minimum > row.factory || row.factory > row.maximum) return false;
    return true;
}

// Scripted rows have a non-zero key, a name and a type; keys are unique; unscripted rows carry no key.
constexpr bool ScriptedKeysUnique(std::span<const ParameterRow> rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
        const ParameterRow& a = rows[i];
        if ((a.key == 0) != (a.script == ScriptKind::NotScripted)) return false;
        if (a.key == 0) continue;
        if (a.termName == nullptr || a.termName[0] == 0 || a.termType == 0) return false;
        for (size_t j = i + 1; j < rows.size(); ++j)
            if (rows[j].key == a.key) return false;
    }
    return ScriptedCount(rows) <= kMaxScriptedKeys;
}

// Enumerated rows name a list of the table and range over all of it; the others are typed 'long'.
constexpr bool EnumeratedRowsRangeOverTheirLists(const ParameterTable& t) {
    for (const ParameterRow& row : t.rows) {
        if (row.script == ScriptKind::NotScripted) continue;
        if (row.script != ScriptKind::Enumerated) {
            if (row.termType != kTypeLong) return false;
            continue;
        }
        bool found = false;
        for (const EnumerationList& list : t.enumerations)
            if (list.type == row.termType)
                found = row.minimum == 1 && size_t(row.maximum) == list.items.size();
        if (!found) return false;
    }
    return true;
}

// Every list has items with unique codes and names; list types are unique.
constexpr bool EnumerationsWellFormed(std::span<const EnumerationList> lists) {
    for (size_t i = 0; i < lists.size(); ++i) {
        if (lists[i].items.empty()) return false;
        for (size_t j = i + 1; j < lists.size(); ++j)
            if (lists[j].type == lists[i].type) return false;
        for (size_t k = 0; k < lists[i].items.size(); ++k) {
            const EnumerationItem& item = lists[i].items[k];
            if (item.name == nullptr || item.name[0] == 0) return false;
            for (size_t m = k + 1; m < lists[i].items.size(); ++m)
                if (lists[i].items[m].code == item.code) return false;
        }
    }
    return true;
}

// The rescaled word, when there is one, is a word the settings file stores.
constexpr bool QuadraticWordIsStored(const SettingsLayout& layout) {
    if (layout.quadraticWord < 0) return true;
    for (const SettingsSlot& slot : layout.slots)
        if (slot.kind == SettingsSlotKind::Word && slot.word == layout.quadraticWord) return true;
    return false;
}

constexpr bool TableIsSound(const ParameterTable& t) {
    return DefaultsInRange(t.rows) && ScriptedKeysUnique(t.rows) && EnumeratedRowsRangeOverTheirLists(t) &&
           EnumerationsWellFormed(t.enumerations) && t.settings.version > 0 && !t.settings.slots.empty() &&
           QuadraticWordIsStored(t.settings);
}

}  // namespace qf
