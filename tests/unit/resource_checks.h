// Checks of a plug-in's PiPL, aete and dialog template bytes, shared by the native test of the generated files
// and the win64 test of the resources linked into the .8bf files. The expected values are written out here
// rather than taken from the descriptions, so a slip in a description shows.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "resources/common/resource_description.h"
#include "tools/plugin_descriptions.h"
#include "tools/resource_reader.h"

namespace qf::res::checks {

// The hand-written expectations of one plug-in, passed as the parameter of the value-parameterized
// tests; every check compares its fields with the parsed bytes, and the description-backed checks
// also compare counts with the plug-in's description.
struct ExpectedPlugin {
    // Names the plug-in's folder of generated files and must equal the folder of the description
    // at the same place in the description list.
    const char* folder;
    const char* product;
    // A four-character code that the checks expect as the terminology class and event ids in the
    // PiPL and as the suite id, event class and event id in the aete.
    const char* eventCode;
    const char* suiteDescription;
    const char* eventDescription;
    // Compared in order, field by field, with the seven decoded 'fici' entries; failures name the
    // entry as case 1 to 7.
    std::array<FilterCaseEntry, 7> filterCases;
    std::vector<std::string> keys;          // parameter keys in order
    // A key listed here must have an aete parameter whose type is one of the suite's enumerations;
    // every other key must be of type 'long'.
    std::vector<std::string> enumerated;    // the keys whose type is an enumeration
    std::vector<std::string> enumerations;  // enumeration ids in order
    std::array<int16_t, 4> dialogFrame;     // the template's place and size in dialog units
    // Both the number of items in the template and the number of rows in the description's dialog
    // must equal this.
    std::size_t dialogItems;
};

// gtest prints a parameter through a PrintTo found beside its type, so failure messages and traces
// name the product instead of dumping the struct's bytes.
inline void PrintTo(const ExpectedPlugin& e, std::ostream* os) { *os << e.product; }

// Keys for every number from first to last inclusive, each zero-padded to four digits:
// NumberedKeys(0, 2) gives "0000", "0001", "0002", and first above last gives an empty list.
inline std::vector<std::string> NumberedKeys(int first, int last) {
    std::vector<std::string> keys;
    for (int n = first; n <= last; ++n) {
        char text[8];
        std::snprintf(text, sizeof text, "%04d", n);
        keys.push_back(text);
    }
    return keys;
}

// Takes a by value so the caller's list is left alone, and returns it with b's elements appended
// in their order.
inline std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The three filter-case entries differ only in their third value; the plug-ins below use seven
// copies of one, except the third plug-in, which uses three of the first and four of the third.
constexpr FilterCaseEntry kStraight = {1, 1, 0, 0};
constexpr FilterCaseEntry kNoCopy = {1, 1, 1, 0};
constexpr FilterCaseEntry kBlankOk = {1, 1, 2, 0};

// Built once, on the first call, as a function-local static, so the returned reference stays valid
// for the suite's instantiation and every test; the order has to match the description list. Key
// counts follow from the helpers: the third plug-in has NumberedKeys(1, 31), 31 keys, plus five,
// 36 in all; the fourth has 13 numbered keys plus "GLUE", 14 in all.
inline const std::vector<ExpectedPlugin>& ExpectedPlugins() {
    static const std::vector<ExpectedPlugin> plugins = {
        {"sarnwick", "Sarnwick", "ZKMA", "Sarnwick", "Enhances edges",
         {kStraight, kStraight, kStraight, kStraight, kStraight, kStraight, kStraight},
         {"EDky", "0002", "0003", "EEky", "Esky", "0006", "ECky", "0008", "0009", "GLUE", "0011"},
         {"EDky", "EEky", "Esky", "ECky", "GLUE"},
         {"EDty", "EEty", "Esty", "ECty", "GLty"},
         {0, 0, 578, 356},
         67},
        {"drellmoor", "Drellmoor", "ZKMB", "Drellmoor", "Creates deep embossing",
         {kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy, kNoCopy},
         {"0000", "0001", "0002", "BCky", "0004", "0005", "GLUE", "0006"},
         {"BCky", "GLUE"},
         {"BCty", "GLty"},
         {0, 0, 494, 269},
         63},
        {"quentrel", "Quentrel", "ZKMC", "Quentrel", "Creates symmetrical patterns",
         {kStraight, kStraight, kStraight, kBlankOk, kBlankOk, kBlankOk, kBlankOk},
         Concat(NumberedKeys(1, 31), {"GLUE", "0033", "0034", "SYky", "0036"}),
         {"GLUE", "SYky"},
         {"SYty", "GLty"},
         {34, 40, 599, 329},
         108},
        {"lussomer", "Lussomer", "ZKMD", "Lussomers of image", "A filter which modifies the image colors",
         {kStraight, kStraight, kStraight, kStraight, kStraight, kStraight, kStraight},
         Concat(NumberedKeys(0, 12), {"GLUE"}),
         {"GLUE"},
         {"GLty"},
         {34, 40, 615, 307},
         97},
    };
    return plugins;
}

// A linear scan for an exact match; an empty list gives false.
inline bool Contains(const std::vector<std::string>& list, const std::string& s) {
    for (const std::string& x : list)
        if (x == s) return true;
    return false;
}

// Compared whole with the decoded 'enbl' text, so the trailing space is part of what is expected.
inline const char kEnableRuleText[] = "in (PSHOP_ImageMode, RGBMode, GrayScaleMode, RGB48Mode, Gray16Mode) ";

// Reads the property list under both length rules and requires them to agree, then decodes the
// properties and compares each value with the expectations; an ASSERT failure returns from this
// function, so later checks only run on a list both walks read.
inline void CheckPipl(std::span<const uint8_t> bytes, const ExpectedPlugin& e) {
    SCOPED_TRACE(std::string("PiPL of ") + e.product);
    // Both walks hosts use must meet the same nine properties, the last ending at the end.
    PiplList rounded, stored;
    ASSERT_TRUE(ReadPiplList(bytes, PiplStep::RoundedLength, &rounded));
    ASSERT_TRUE(ReadPiplList(bytes, PiplStep::StoredLength, &stored));
    EXPECT_EQ(rounded.reserved, 1);
    EXPECT_EQ(rounded.version, 0u);
    // The header's count must be nine before the properties are indexed below.
    ASSERT_EQ(rounded.count, 9u);
    const char* keys[] = {"kind", "vers", "name", "catg", "8664", "hstm", "mode", "enbl", "fici"};
    ASSERT_EQ(rounded.properties.size(), 9u);
    ASSERT_EQ(stored.properties.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        const PiplProperty& p = rounded.properties[i];
        EXPECT_EQ(CodeText(p.key), keys[i]);
        EXPECT_EQ(CodeText(p.vendor), "8BIM");
        EXPECT_EQ(p.id, 0u);
        // Every stored length is a multiple of four, which is what keeps the rounded and the
        // stored walk on the same offsets.
        EXPECT_EQ(p.length % 4, 0u) << keys[i];
        EXPECT_EQ((p.dataOffset - 2) % 4, 0u) << "aligned to the list, which starts at offset 2";
        // Same offset and key under both walks for each property; an unpadded length would send
        // the stored walk to a different offset.
        EXPECT_EQ(p.dataOffset, stored.properties[i].dataOffset);
        EXPECT_EQ(p.key, stored.properties[i].key);
    }
    const PiplProperty& last = rounded.properties.back();
    // The last property's data ends exactly at the last byte of the resource: no bytes trail it
    // and none are missing.
    EXPECT_EQ(last.dataOffset + last.length, bytes.size());

    PiplInfo info;
    // Decoding follows the rounded walk, which has just been shown to agree with the stored one.
    ASSERT_TRUE(DecodePipl(bytes, rounded, &info));
    // Each decoded value is optional; all nine must be present before any is dereferenced below.
    ASSERT_TRUE(info.kind && info.version && info.name && info.category && info.entryPoint64 &&
                info.terminology && info.modes && info.enableRule && info.filterCases);
    EXPECT_EQ(CodeText(*info.kind), "8BFM");
    EXPECT_EQ(*info.version, 0x00040000u);
    // The menu name is the product followed by three dots, as in "Sarnwick...".
    EXPECT_EQ(*info.name, std::string(e.product) + "...");
    EXPECT_EQ(*info.category, "Quillfen");
    EXPECT_EQ(*info.entryPoint64, "PluginMain");
    EXPECT_EQ(info.terminology->version, 0u);
    EXPECT_EQ(CodeText(info.terminology->classId), e.eventCode);
    EXPECT_EQ(CodeText(info.terminology->eventId), e.eventCode);
    EXPECT_EQ(info.terminology->terminologyId, 16000);
    EXPECT_EQ(info.terminology->scope, std::string("Quillfen ") + e.product);
    EXPECT_EQ(*info.modes, (std::vector<uint8_t>{0x50, 0x30, 0, 0}));
    EXPECT_EQ(*info.enableRule, kEnableRuleText);
    // Exactly seven entries are required, so indexing e.filterCases below stays inside its array.
    ASSERT_EQ(info.filterCases->size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        const FilterCaseEntry& got = (*info.filterCases)[i];
        const FilterCaseEntry& want = e.filterCases[i];
        EXPECT_EQ(got.inputHandling, want.inputHandling) << "case " << i + 1;
        EXPECT_EQ(got.outputHandling, want.outputHandling) << "case " << i + 1;
        EXPECT_EQ(got.flags1, want.flags1) << "case " << i + 1;
        EXPECT_EQ(got.flags2, want.flags2) << "case " << i + 1;
    }
    // Padding bytes are zero, and the scope string starts 14 bytes into 'hstm'.
    for (const PiplProperty& p : rounded.properties) {
        std::span<const uint8_t> data = PropertyData(bytes, p);
        // By default every byte of a property counts as used, so only the properties named below
        // are checked for zero padding.
        std::size_t used = data.size();
        // 'name' and 'catg' hold a length byte and then the text: "Quillfen" has eight characters,
        // so used is 9 and every byte from index 9 to the end must be zero.
        if (CodeText(p.key) == "name" || CodeText(p.key) == "catg") used = 1 + data[0];
        // Only the first two of the four 'mode' bytes carry a value, in line with the four bytes
        // compared above, whose last two are zero.
        if (CodeText(p.key) == "mode") used = 2;
        for (std::size_t i = used; i < data.size(); ++i) EXPECT_EQ(data[i], 0) << CodeText(p.key);
        if (CodeText(p.key) == "hstm") {
            // The text read from offset 14 up to its first zero byte must equal the decoded scope,
            // so the scope sits at that fixed place in 'hstm'.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()) + 14), info.terminology->scope);
        }
    }
}

// Parses the aete and checks its fixed header, the single suite and event, each parameter against
// both the written-out keys and the description, the enumerations against the description, and the
// 'GLty' enumeration against fixed codes and names.
inline void CheckAete(std::span<const uint8_t> bytes, const ExpectedPlugin& e, const PluginDescription& d) {
    SCOPED_TRACE(std::string("aete of ") + e.product);
    Aete aete;
    ASSERT_TRUE(ReadAete(bytes, &aete));
    EXPECT_EQ(aete.reserved, 1);
    EXPECT_EQ(aete.majorVersion, 1);
    EXPECT_EQ(aete.minorVersion, 0);
    EXPECT_EQ(aete.language, 0);
    EXPECT_EQ(aete.script, 0);
    // Nothing may follow the parsed structure.
    EXPECT_EQ(aete.trailingBytes, 0u);
    ASSERT_EQ(aete.suites.size(), 1u);
    const AeteSuite& suite = aete.suites[0];
    EXPECT_EQ(suite.name, "Quillfen");
    EXPECT_EQ(suite.description, e.suiteDescription);
    EXPECT_EQ(CodeText(suite.id), e.eventCode);
    EXPECT_EQ(suite.level, 1);
    EXPECT_EQ(suite.version, 1);
    // The suite carries only its event and enumerations: no classes and no comparisons.
    EXPECT_TRUE(suite.classes.empty());
    EXPECT_TRUE(suite.comparisons.empty());

    ASSERT_EQ(suite.events.size(), 1u);
    const AeteEvent& event = suite.events[0];
    EXPECT_EQ(event.name, e.product);
    EXPECT_EQ(event.description, e.eventDescription);
    EXPECT_EQ(CodeText(event.eventClass), e.eventCode);
    EXPECT_EQ(CodeText(event.eventId), e.eventCode);
    EXPECT_EQ(CodeText(event.replyType), "null");
    EXPECT_EQ(event.replyDescription, "");
    EXPECT_EQ(event.replyFlags, 0);
    EXPECT_EQ(CodeText(event.directType), "#ImR");
    EXPECT_EQ(event.directDescription, "");
    EXPECT_EQ(event.directFlags, 0xB000);

    // Keys and flags against the written-out lists; names, types and descriptions against the
    // description the generator read.
    ASSERT_EQ(event.parameters.size(), e.keys.size());
    // The description's terminology parameter count must match too, so TermParameter(d, i) below
    // stays within range.
    ASSERT_EQ(TermParameterCount(d), e.keys.size());
    for (std::size_t i = 0; i < e.keys.size(); ++i) {
        const AeteParameter& p = event.parameters[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(CodeText(p.key), e.keys[i]);
        // Whether a key is enumerated comes from the written-out list, not from the description,
        // so a wrong type in a description shows as a flag or type mismatch.
        const bool enumerated = Contains(e.enumerated, e.keys[i]);
        EXPECT_EQ(p.flags, enumerated ? 0xA000 : 0x8000);
        if (enumerated) {
            // An enumerated parameter's type must name an enumeration of this same suite.
            EXPECT_NE(FindEnumeration(suite, p.type), nullptr) << CodeText(p.type);
        } else {
            EXPECT_EQ(CodeText(p.type), "long");
        }
        // Names, types and descriptions come from the description entry at the same index, so
        // parameter order must agree between the resource and the description.
        EXPECT_EQ(p.name, TermParameter(d, i).termName);
        EXPECT_EQ(p.type, TermParameter(d, i).termType);
        EXPECT_EQ(p.description, DescriptionOf(TermParameter(d, i)));
        // Every plug-in has a "GLUE" parameter, and it must be named "glue" with type 'GLty'.
        if (e.keys[i] == "GLUE") {
            EXPECT_EQ(p.name, "glue");
            EXPECT_EQ(CodeText(p.type), "GLty");
        }
    }

    ASSERT_EQ(suite.enumerations.size(), e.enumerations.size());
    // The description's table must list as many enumerations as expected, so items can be compared
    // index by index.
    ASSERT_EQ(d.table->enumerations.size(), e.enumerations.size());
    for (std::size_t i = 0; i < e.enumerations.size(); ++i) {
        const AeteEnumeration& got = suite.enumerations[i];
        const qf::EnumerationList& want = d.table->enumerations[i];
        EXPECT_EQ(CodeText(got.id), e.enumerations[i]);
        // An ASSERT here ends the whole check at the first enumeration whose item count differs.
        ASSERT_EQ(got.items.size(), want.items.size()) << e.enumerations[i];
        for (std::size_t k = 0; k < got.items.size(); ++k) {
            EXPECT_EQ(got.items[k].code, want.items[k].code);
            EXPECT_EQ(got.items[k].name, want.items[k].name);
            // Each item's description repeats its name.
            EXPECT_EQ(got.items[k].description, got.items[k].name);
        }
    }

    // Every mode has its code, in value order.
    const AeteEnumeration* glue = FindEnumeration(suite, FourCC("GLty"));
    ASSERT_NE(glue, nullptr);
    // Exactly 62 items, coded "GL01" to "GL62" in order: k = 0 prints "GL01" and k = 61 prints
    // "GL62".
    ASSERT_EQ(glue->items.size(), 62u);
    for (std::size_t k = 0; k < 62; ++k) {
        char code[8];
        std::snprintf(code, sizeof code, "GL%02d", int(k + 1));
        EXPECT_EQ(CodeText(glue->items[k].code), code);
        EXPECT_FALSE(glue->items[k].name.empty());
    }
    // Spot checks of names at fixed places: index 8 carries code "GL09", index 25 "GL26", and the
    // last three "GL60" to "GL62".
    EXPECT_EQ(glue->items[0].name, "normal");
    EXPECT_EQ(glue->items[8].name, "multiply");
    EXPECT_EQ(glue->items[25].name, "harsh diff");
    EXPECT_EQ(glue->items[59].name, "anterior");
    EXPECT_EQ(glue->items[60].name, "posterior");
    EXPECT_EQ(glue->items[61].name, "screendim");
}

// The template "DISSOLVESANSPARAM": the frame and font every plug-in's has, captioned with the product, and one
// item per row of the filter's dialog, in the rows' order, of the row's class, style and text.
inline void CheckDialogTemplate(std::span<const uint8_t> bytes, const ExpectedPlugin& e, const PluginDescription& d) {
    SCOPED_TRACE(std::string("dialog template of ") + e.product);
    DialogTemplate t;
    ASSERT_TRUE(ReadDialogTemplate(bytes, &t));
    // The template's style must be exactly these four bits together, with nothing else set.
    constexpr uint32_t kPopup = 0x80000000, kCaption = 0x00C00000, kModalFrame = 0x80, kSetFont = 0x40;
    EXPECT_EQ(t.style, kPopup | kCaption | kModalFrame | kSetFont);
    EXPECT_EQ(t.extendedStyle, 0x00020000u);  // a static edge
    // Place and size are compared as one array in the order x, y, width, height, matching
    // dialogFrame.
    EXPECT_EQ((std::array<int16_t, 4>{t.x, t.y, t.width, t.height}), e.dialogFrame);
    // A default NameOrOrdinal means the template names neither a menu nor a window class of its
    // own.
    EXPECT_EQ(t.menu, NameOrOrdinal{});
    EXPECT_EQ(t.windowClass, NameOrOrdinal{});
    EXPECT_EQ(t.title, e.product);
    EXPECT_EQ(t.fontPoints, 8);
    EXPECT_EQ(t.font, "MS Sans Serif");
    ASSERT_EQ(t.items.size(), e.dialogItems);
    // The description must have as many rows as the template has items, so row i below pairs with
    // item i.
    ASSERT_EQ(d.dialog->rows.size(), e.dialogItems);
    for (std::size_t i = 0; i < t.items.size(); ++i) {
        const DialogItem& item = t.items[i];
        const qf::DialogRow& row = d.dialog->rows[i];
        SCOPED_TRACE(row.id);
        // Items take their row's id, so both item order and ids follow the rows.
        EXPECT_EQ(item.id, uint32_t(row.id));
        static const char* const kClassNames[] = {"BUTTON", "EDIT", "STATIC", "COMBOBOX"};
        // The row's item class is used as an index into the four names, so class 2, for example,
        // must give a "STATIC" item.
        EXPECT_EQ(item.windowClass.text, kClassNames[std::size_t(row.item.itemClass)]);
        EXPECT_EQ(item.style, row.item.style);
        // A row with a picture gets an empty text and the picture as its ordinal; any other row
        // gets its own text with ordinal 0.
        EXPECT_EQ(item.text, (NameOrOrdinal{row.picture != 0 ? "" : row.text, row.picture}));
        // Every item is a child window; the statics but the picture are hidden placeholders.
        EXPECT_NE(item.style & 0x40000000u, 0u);
        // An item is visible exactly when it is not a static or its text carries an ordinal, so
        // statics without a picture are the only hidden items.
        const bool visible = (item.style & 0x10000000u) != 0;
        EXPECT_EQ(visible, item.windowClass.text != "STATIC" || item.text.ordinal != 0);
        // No item carries creation data.
        EXPECT_TRUE(item.creationData.empty());
    }
}

}  // namespace qf::res::checks
