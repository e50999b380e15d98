// The readable description from which the plug-in resources (PiPL, aete and the filter dialog's template) are
// generated.
// Plain constexpr records: the generator, the unit tests and the win64 tests all include the same
// descriptions, so a value is written once. Host-compilable C++20 with no platform header: the cross
// build compiles the generator with the build machine's compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "dialog/dialog_rows.h"
#include "ground/parameter_table.h"

namespace qf::res {

using qf::FourCC;

// What every plug-in of the family shares.
inline constexpr std::string_view kMakerName = "Quillfen";          // suite name and menu category
inline constexpr std::string_view kEntryPoint = "PluginMain";
inline constexpr std::string_view kEnableRule =
    "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode) ";
inline constexpr int16_t kTerminologyId = 16000;                    // PiPL, aete and the 'hstm' pointer
inline constexpr uint32_t kInterfaceVersion = (4u << 16) | 0u;      // 4.0
inline constexpr uint32_t kVendor = FourCC("8BIM");
inline constexpr uint32_t kFilterKind = FourCC("8BFM");
inline constexpr uint32_t kTypeLong = qf::kTypeLong;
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

// The filter dialog's template "DISSOLVESANSPARAM": what every plug-in's shares beside its rows.
inline constexpr uint32_t kDialogStyle = qf::item_style::kPopup | qf::item_style::kCaption |
                                         qf::item_style::kModalFrame | qf::item_style::kSetFont;
inline constexpr uint32_t kDialogExtendedStyle = qf::item_style::kStaticEdge;
inline constexpr uint16_t kDialogFontPoints = 8;
inline constexpr std::string_view kDialogFont = "MS Sans Serif";

// A plug-in's resources: its PiPL's own filter cases, its filter's parameter table, from which the
// terminology (event, parameters, enumerations) comes, and its filter's dialog rows, from which the template
// comes (captioned with the product name).
struct PluginDescription {
    std::string_view folder;  // "sarnwick": resources/<folder>/, build/resources/<folder>/
    const qf::ParameterTable* table;
    FilterCaseTable filterCases;
    const qf::DialogDesign* dialog;
};

constexpr std::string_view ProductName(const PluginDescription& d) { return d.table->terminology.productName; }

// The terminology's parameters are the table's scripted rows, in row order.
constexpr std::size_t TermParameterCount(const PluginDescription& d) {
    return std::size_t(qf::ScriptedCount(d.table->rows));
}
constexpr const qf::ParameterRow& TermParameter(const PluginDescription& d, std::size_t n) {
    for (const qf::ParameterRow& row : d.table->rows) {
        if (row.key == 0) continue;
        if (n-- == 0) return row;
    }
    return d.table->rows[0];  // unreachable for n < TermParameterCount
}
// A parameter is described by its name unless the row gives a description.
constexpr std::string_view DescriptionOf(const qf::ParameterRow& row) {
    return row.termDescription != nullptr ? row.termDescription : row.termName;
}
constexpr uint16_t FlagsOf(const qf::ParameterRow& row) {
    return row.termType == kTypeLong ? kPlainFlags : kEnumeratedFlags;
}

// Compile-time checks of a description: what a host would refuse or misread.
constexpr bool FitsPascalString(std::string_view s) { return s.size() <= 255; }

constexpr bool IsValid(const PluginDescription& d) {
    const qf::TerminologyEvent& t = d.table->terminology;
    const std::string_view product = t.productName;
    if (product.empty() || !FitsPascalString(t.suiteDescription) || !FitsPascalString(t.eventDescription) ||
        product.size() + 3 > 255)
        return false;
    if (!qf::TableIsSound(*d.table)) return false;
    if (TermParameterCount(d) == 0) return false;  // hosts want at least one parameter
    for (std::size_t i = 0; i < TermParameterCount(d); ++i) {
        const qf::ParameterRow& p = TermParameter(d, i);
        if (!FitsPascalString(p.termName) || !FitsPascalString(DescriptionOf(p))) return false;
    }
    if (d.table->enumerations.size() > 0x7FFF) return false;
    for (const qf::EnumerationList& e : d.table->enumerations) {
        if (e.items.size() > 0x7FFF) return false;
        for (const qf::EnumerationItem& item : e.items)
            if (!FitsPascalString(item.name)) return false;
    }
    return true;
}

}  // namespace qf::res
