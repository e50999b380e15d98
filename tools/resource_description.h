// The readable description from which the plug-in resources (PiPL and aete) are generated.
// Plain constexpr records: the generator, the unit tests and the win64 tests all include the same
// descriptions, so a value is written once. Host-compilable C++20 with no platform header: the cross
// build compiles the generator with the build machine's compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

namespace qf::res {

// First character in the top byte: FourCC("EDky") == 0x45446B79.
constexpr uint32_t FourCC(const char (&code)[5]) {
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) |
           (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
}

// What every plug-in of the family shares.
inline constexpr std::string_view kMakerName = "Quillfen";          // suite name and menu category
inline constexpr std::string_view kEntryPoint = "PluginMain";
inline constexpr std::string_view kEnableRule =
    "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode) ";
inline constexpr int16_t kTerminologyId = 16000;                    // PiPL, aete and the 'hstm' pointer
inline constexpr uint32_t kInterfaceVersion = (4u << 16) | 0u;      // 4.0
inline constexpr uint32_t kVendor = FourCC("8BIM");
inline constexpr uint32_t kFilterKind = FourCC("8BFM");
inline constexpr uint32_t kTypeLong = FourCC("long");
inline constexpr uint32_t kReplyType = FourCC("null");
inline constexpr uint32_t kDirectType = FourCC("#ImR");
inline constexpr uint16_t kDirectFlags = 0xB000;   // optional, enumerated, changes state
inline constexpr uint16_t kPlainFlags = 0x8000;    // optional
inline constexpr uint16_t kEnumeratedFlags = 0xA000;  // optional, enumerated

// Image modes 0..15, most significant bit first: Grey (1) and RGB (3) in the first byte,
// Gray16 (10) and RGB48 (11) in the second.
inline constexpr std::array<uint8_t, 2> kModeFlags = {0x50, 0x30};

// PiPL property keys.
inline constexpr uint32_t kKeyKind = FourCC("kind");
inline constexpr uint32_t kKeyVersion = FourCC("vers");
inline constexpr uint32_t kKeyName = FourCC("name");
inline constexpr uint32_t kKeyCategory = FourCC("catg");
inline constexpr uint32_t kKeyEntry64 = FourCC("8664");
inline constexpr uint32_t kKeyTerminology = FourCC("hstm");
inline constexpr uint32_t kKeyModes = FourCC("mode");
inline constexpr uint32_t kKeyEnable = FourCC("enbl");
inline constexpr uint32_t kKeyFilterCases = FourCC("fici");

// One entry per host filter case 1..7.
struct FilterCaseInfo {
    uint8_t inputHandling;   // 1 straight data
    uint8_t outputHandling;
    uint8_t flags1;          // 0x01 no copy of source to destination, 0x02 works with blank data
    uint8_t flags2;
};
using FilterCaseTable = std::array<FilterCaseInfo, 7>;
inline constexpr FilterCaseInfo kStraightData = {1, 1, 0, 0};

// An enumerator is described by its own name.
struct TermEnumerator {
    uint32_t code;
    std::string_view name;
};

struct TermEnumeration {
    uint32_t id;
    std::span<const TermEnumerator> items;
};

// A scripting parameter as the terminology lists it. An empty description means "described by its
// name". The type is "long" or the id of one of the plug-in's enumerations; the flags follow from it.
struct TermParameter {
    std::string_view name;
    uint32_t key;
    uint32_t type;
    std::string_view description = {};
};

constexpr std::string_view DescriptionOf(const TermParameter& p) {
    return p.description.empty() ? p.name : p.description;
}

constexpr uint16_t FlagsOf(const TermParameter& p) {
    return p.type == kTypeLong ? kPlainFlags : kEnumeratedFlags;
}

struct PluginDescription {
    std::string_view folder;            // "sarnwick": resources/<folder>/, build/resources/<folder>/
    std::string_view productName;       // menu name is this plus "...", event name is this
    uint32_t eventCode;                 // suite id, event class and event id
    std::string_view suiteDescription;
    std::string_view eventDescription;
    FilterCaseTable filterCases;
    std::span<const TermParameter> parameters;
    std::span<const TermEnumeration> enumerations;
};

// A filter's own parameter table feeds the terminology: every row with a scripting key becomes a
// parameter, in row order. Rows need `key`, `termType` and `termName` (and may carry
// `termDescription`); rows without a key are left out.
template <const auto& Rows>
constexpr auto TermParametersFromRows() {
    constexpr std::size_t count = [] {
        std::size_t n = 0;
        for (const auto& row : Rows) n += row.key != 0 ? 1 : 0;
        return n;
    }();
    std::array<TermParameter, count> out{};
    std::size_t i = 0;
    for (const auto& row : Rows) {
        if (row.key == 0) continue;
        out[i].name = row.termName;
        out[i].key = row.key;
        out[i].type = row.termType;
        if constexpr (requires { row.termDescription; }) out[i].description = row.termDescription;
        ++i;
    }
    return out;
}

// A filter's enumeration lists feed the terminology the same way: lists with `type`, `items` (each
// with `code` and `name`) and `count`. The list of `Shared`'s id is the one the plug-ins share (the glue
// list): its items are taken from `Shared`, whose size it must give. (Lists are told apart by id, not by
// a null item pointer, which sanitizer builds cannot compare at compile time.)
template <const auto& Lists, const TermEnumeration& Shared, std::size_t I>
constexpr auto TermEnumeratorsOfList() {
    constexpr std::size_t n = Lists[I].type == Shared.id ? 0 : std::size_t(Lists[I].count);
    std::array<TermEnumerator, n> out{};
    for (std::size_t k = 0; k < n; ++k) out[k] = {Lists[I].items[k].code, Lists[I].items[k].name};
    return out;
}

template <const auto& Lists, const TermEnumeration& Shared, std::size_t I>
inline constexpr auto kTermEnumeratorsOfList = TermEnumeratorsOfList<Lists, Shared, I>();

template <const auto& Lists, const TermEnumeration& Shared, std::size_t I>
constexpr TermEnumeration TermEnumerationOfList() {
    const auto& list = Lists[I];
    if (list.type != Shared.id) return {list.type, std::span<const TermEnumerator>(kTermEnumeratorsOfList<Lists, Shared, I>)};
    if (std::size_t(list.count) == Shared.items.size()) return Shared;
    return {list.type, {}};   // refused by IsValid
}

template <const auto& Lists, const TermEnumeration& Shared, std::size_t... I>
constexpr auto TermEnumerationsFromLists(std::index_sequence<I...>) {
    return std::array<TermEnumeration, sizeof...(I)>{TermEnumerationOfList<Lists, Shared, I>()...};
}

template <const auto& Lists, const TermEnumeration& Shared>
constexpr auto TermEnumerationsFromLists() {
    return TermEnumerationsFromLists<Lists, Shared>(std::make_index_sequence<std::size(Lists)>{});
}

// Compile-time checks of a description: what a host would refuse or misread.
constexpr bool FitsPascalString(std::string_view s) { return s.size() <= 255; }

constexpr bool IsValid(const PluginDescription& d) {
    if (d.productName.empty() || !FitsPascalString(d.suiteDescription) ||
        !FitsPascalString(d.eventDescription) || d.productName.size() + 3 > 255)
        return false;
    if (d.parameters.empty()) return false;   // hosts want at least one parameter
    for (std::size_t i = 0; i < d.parameters.size(); ++i) {
        const TermParameter& p = d.parameters[i];
        if (p.key == 0 || p.name.empty() || !FitsPascalString(p.name) ||
            !FitsPascalString(DescriptionOf(p)))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (d.parameters[j].key == p.key) return false;
        if (p.type == kTypeLong) continue;
        bool known = false;
        for (const TermEnumeration& e : d.enumerations) known = known || e.id == p.type;
        if (!known) return false;
    }
    for (std::size_t i = 0; i < d.enumerations.size(); ++i) {
        const TermEnumeration& e = d.enumerations[i];
        if (e.items.empty() || e.items.size() > 0x7FFF) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (d.enumerations[j].id == e.id) return false;
        for (std::size_t k = 0; k < e.items.size(); ++k) {
            if (e.items[k].name.empty() || !FitsPascalString(e.items[k].name)) return false;
            for (std::size_t m = 0; m < k; ++m)
                if (e.items[m].code == e.items[k].code) return false;
        }
    }
    return true;
}

}  // namespace qf::res
