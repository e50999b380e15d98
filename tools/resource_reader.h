// Reads PiPL and aete resources the way hosts do, and extended dialog templates the way the system does.
// Header-only so the unit tests, the win64 resource tests and the test host share one reader. The bytes are
// untrusted: every length is checked against what is left, and a resource that runs short or past its end
// fails as a whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qf::res {

// A read position that fails for good once any read would pass the end.
struct ByteCursor {
    std::span<const uint8_t> bytes;
    std::size_t position = 0;
    bool failed = false;

    bool Has(std::size_t count) const { return !failed && count <= bytes.size() - position; }
    std::size_t Left() const { return failed ? 0 : bytes.size() - position; }
};

inline uint8_t ReadU8(ByteCursor& c) {
    if (!c.Has(1)) { c.failed = true; return 0; }
    return c.bytes[c.position++];
}

inline uint16_t ReadU16(ByteCursor& c) {
    if (!c.Has(2)) { c.failed = true; return 0; }
    const uint16_t v = uint16_t(c.bytes[c.position] | (c.bytes[c.position + 1] << 8));
    c.position += 2;
    return v;
}

inline uint32_t ReadU32(ByteCursor& c) {
    if (!c.Has(4)) { c.failed = true; return 0; }
    const uint32_t v = uint32_t(c.bytes[c.position]) | (uint32_t(c.bytes[c.position + 1]) << 8) |
                       (uint32_t(c.bytes[c.position + 2]) << 16) | (uint32_t(c.bytes[c.position + 3]) << 24);
    c.position += 4;
    return v;
}

// Four-character codes are stored as little-endian words: 'null' is the bytes "llun".
inline uint32_t ReadCode(ByteCursor& c) { return ReadU32(c); }

// A length byte and that many bytes, no terminator, no padding.
inline std::string ReadPascal(ByteCursor& c) {
    const uint8_t length = ReadU8(c);
    if (!c.Has(length)) { c.failed = true; return {}; }
    std::string s(reinterpret_cast<const char*>(c.bytes.data() + c.position), length);
    c.position += length;
    return s;
}

// A signed 16-bit count; negative counts are malformed.
inline int32_t ReadCount(ByteCursor& c) {
    const int16_t n = int16_t(ReadU16(c));
    if (n < 0) c.failed = true;
    return c.failed ? 0 : n;
}

// "EDky" for 0x45446B79; non-printing bytes as '?'.
inline std::string CodeText(uint32_t code) {
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i) {
        const char ch = char((code >> (24 - 8 * i)) & 0xFF);
        if (ch >= 0x20 && ch < 0x7F) s[i] = ch;
    }
    return s;
}

// ---------------------------------------------------------------------------------------------------
// PiPL

struct PiplProperty {
    uint32_t vendor = 0;
    uint32_t key = 0;
    uint32_t id = 0;
    uint32_t length = 0;          // as stored
    std::size_t dataOffset = 0;   // from the start of the resource
};

struct PiplList {
    uint16_t reserved = 0;
    uint32_t version = 0;
    uint32_t count = 0;
    std::vector<PiplProperty> properties;
};

// Hosts disagree on how to reach the next property: some round the stored length up to a multiple of
// four, others add it as it stands. A resource that stores padded lengths reads the same either way.
enum class PiplStep : uint8_t { RoundedLength, StoredLength };

inline bool ReadPiplList(std::span<const uint8_t> bytes, PiplStep step, PiplList* out) {
    *out = PiplList{};
    ByteCursor c{bytes};
    out->reserved = ReadU16(c);
    out->version = ReadU32(c);
    out->count = ReadU32(c);
    if (c.failed || out->count > c.Left() / 16) return false;
    for (uint32_t i = 0; i < out->count; ++i) {
        PiplProperty p;
        p.vendor = ReadU32(c);
        p.key = ReadU32(c);
        p.id = ReadU32(c);
        p.length = ReadU32(c);
        p.dataOffset = c.position;
        if (c.failed || p.length > c.Left()) return false;
        const std::size_t advance = step == PiplStep::RoundedLength ? (std::size_t(p.length) + 3) & ~std::size_t(3)
                                                                    : std::size_t(p.length);
        // The last property's padding may be missing without harm.
        const bool last = i + 1 == out->count;
        c.position += advance <= c.Left() || !last ? advance : c.Left();
        if (c.position > bytes.size()) return false;
        out->properties.push_back(p);
    }
    return true;
}

inline std::span<const uint8_t> PropertyData(std::span<const uint8_t> bytes, const PiplProperty& p) {
    return bytes.subspan(p.dataOffset, p.length);
}

struct TerminologyReference {
    uint32_t version = 0;
    uint32_t classId = 0;
    uint32_t eventId = 0;
    int16_t terminologyId = 0;
    std::string scope;
};

struct FilterCaseEntry {
    uint8_t inputHandling = 0;
    uint8_t outputHandling = 0;
    uint8_t flags1 = 0;
    uint8_t flags2 = 0;
};

// The properties a filter plug-in's PiPL carries, each present only when the resource has it.
struct PiplInfo {
    std::optional<uint32_t> kind;
    std::optional<uint32_t> version;
    std::optional<std::string> name;
    std::optional<std::string> category;
    std::optional<std::string> entryPoint64;
    std::optional<TerminologyReference> terminology;
    std::optional<std::vector<uint8_t>> modes;          // the property's bytes, padding included
    std::optional<std::string> enableRule;
    std::optional<std::vector<FilterCaseEntry>> filterCases;
};

namespace detail {

// A zero-terminated string that must end inside the property.
inline bool ReadCString(ByteCursor& c, std::string* out) {
    out->clear();
    while (true) {
        if (!c.Has(1)) { c.failed = true; return false; }
        const uint8_t ch = ReadU8(c);
        if (ch == 0) return true;
        out->push_back(char(ch));
    }
}

constexpr uint32_t Key(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

}  // namespace detail

// Fails when a property of a known key is malformed; unknown keys are passed over.
inline bool DecodePipl(std::span<const uint8_t> bytes, const PiplList& list, PiplInfo* out) {
    *out = PiplInfo{};
    for (const PiplProperty& p : list.properties) {
        ByteCursor c{PropertyData(bytes, p)};
        switch (p.key) {
        case detail::Key("kind"): out->kind = ReadU32(c); break;
        case detail::Key("vers"): out->version = ReadU32(c); break;
        case detail::Key("name"): out->name = ReadPascal(c); break;
        case detail::Key("catg"): out->category = ReadPascal(c); break;
        case detail::Key("8664"): {
            std::string s;
            detail::ReadCString(c, &s);
            out->entryPoint64 = s;
            break;
        }
        case detail::Key("enbl"): {
            std::string s;
            detail::ReadCString(c, &s);
            out->enableRule = s;
            break;
        }
        case detail::Key("hstm"): {
            TerminologyReference t;
            t.version = ReadU32(c);
            t.classId = ReadU32(c);
            t.eventId = ReadU32(c);
            t.terminologyId = int16_t(ReadU16(c));
            detail::ReadCString(c, &t.scope);
            out->terminology = t;
            break;
        }
        case detail::Key("mode"):
            out->modes = std::vector<uint8_t>(c.bytes.begin(), c.bytes.end());
            break;
        case detail::Key("fici"): {
            if (p.length % 4 != 0) return false;
            std::vector<FilterCaseEntry> cases;
            while (c.Left() >= 4) {
                FilterCaseEntry e;
                e.inputHandling = ReadU8(c);
                e.outputHandling = ReadU8(c);
                e.flags1 = ReadU8(c);
                e.flags2 = ReadU8(c);
                cases.push_back(e);
            }
            out->filterCases = cases;
            break;
        }
        default: break;
        }
        if (c.failed) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// aete (the Windows form: a leading reserved word, no alignment after strings)

struct AeteParameter {
    std::string name;
    uint32_t key = 0;
    uint32_t type = 0;
    std::string description;
    uint16_t flags = 0;
};

struct AeteEvent {
    std::string name;
    std::string description;
    uint32_t eventClass = 0;
    uint32_t eventId = 0;
    uint32_t replyType = 0;
    std::string replyDescription;
    uint16_t replyFlags = 0;
    uint32_t directType = 0;
    std::string directDescription;
    uint16_t directFlags = 0;
    std::vector<AeteParameter> parameters;
};

struct AeteClassProperty {
    std::string name;
    uint32_t id = 0;
    uint32_t type = 0;
    std::string description;
    uint16_t flags = 0;
};

struct AeteElement {
    uint32_t type = 0;
    std::vector<uint32_t> keyForms;
};

struct AeteClass {
    std::string name;
    uint32_t id = 0;
    std::string description;
    std::vector<AeteClassProperty> properties;
    std::vector<AeteElement> elements;
};

struct AeteComparison {
    std::string name;
    uint32_t id = 0;
    uint32_t type = 0;
    std::string description;
};

struct AeteEnumerator {
    std::string name;
    uint32_t code = 0;
    std::string description;
};

struct AeteEnumeration {
    uint32_t id = 0;
    std::vector<AeteEnumerator> items;
};

struct AeteSuite {
    std::string name;
    std::string description;
    uint32_t id = 0;
    int16_t level = 0;
    int16_t version = 0;
    std::vector<AeteEvent> events;
    std::vector<AeteClass> classes;
    std::vector<AeteComparison> comparisons;
    std::vector<AeteEnumeration> enumerations;
};

struct Aete {
    uint16_t reserved = 0;
    uint8_t majorVersion = 0;
    uint8_t minorVersion = 0;
    int16_t language = 0;
    int16_t script = 0;
    std::vector<AeteSuite> suites;
    std::size_t trailingBytes = 0;   // after the last suite
};

namespace detail {

inline void ReadAeteEvent(ByteCursor& c, AeteEvent* e) {
    e->name = ReadPascal(c);
    e->description = ReadPascal(c);
    e->eventClass = ReadCode(c);
    e->eventId = ReadCode(c);
    e->replyType = ReadCode(c);
    e->replyDescription = ReadPascal(c);
    e->replyFlags = ReadU16(c);
    e->directType = ReadCode(c);
    e->directDescription = ReadPascal(c);
    e->directFlags = ReadU16(c);
    const int32_t count = ReadCount(c);
    for (int32_t i = 0; i < count && !c.failed; ++i) {
        AeteParameter p;
        p.name = ReadPascal(c);
        p.key = ReadCode(c);
        p.type = ReadCode(c);
        p.description = ReadPascal(c);
        p.flags = ReadU16(c);
        e->parameters.push_back(p);
    }
}

inline void ReadAeteClass(ByteCursor& c, AeteClass* k) {
    k->name = ReadPascal(c);
    k->id = ReadCode(c);
    k->description = ReadPascal(c);
    const int32_t properties = ReadCount(c);
    for (int32_t i = 0; i < properties && !c.failed; ++i) {
        AeteClassProperty p;
        p.name = ReadPascal(c);
        p.id = ReadCode(c);
        p.type = ReadCode(c);
        p.description = ReadPascal(c);
        p.flags = ReadU16(c);
        k->properties.push_back(p);
    }
    const int32_t elements = ReadCount(c);
    for (int32_t i = 0; i < elements && !c.failed; ++i) {
        AeteElement el;
        el.type = ReadCode(c);
        const int32_t forms = ReadCount(c);
        for (int32_t f = 0; f < forms && !c.failed; ++f) el.keyForms.push_back(ReadCode(c));
        k->elements.push_back(el);
    }
}

inline void ReadAeteSuite(ByteCursor& c, AeteSuite* s) {
    s->name = ReadPascal(c);
    s->description = ReadPascal(c);
    s->id = ReadCode(c);
    s->level = int16_t(ReadU16(c));
    s->version = int16_t(ReadU16(c));
    const int32_t events = ReadCount(c);
    for (int32_t i = 0; i < events && !c.failed; ++i) {
        AeteEvent e;
        ReadAeteEvent(c, &e);
        s->events.push_back(e);
    }
    const int32_t classes = ReadCount(c);
    for (int32_t i = 0; i < classes && !c.failed; ++i) {
        AeteClass k;
        ReadAeteClass(c, &k);
        s->classes.push_back(k);
    }
    const int32_t comparisons = ReadCount(c);
    for (int32_t i = 0; i < comparisons && !c.failed; ++i) {
        AeteComparison o;
        o.name = ReadPascal(c);
        o.id = ReadCode(c);
        o.type = ReadCode(c);
        o.description = ReadPascal(c);
        s->comparisons.push_back(o);
    }
    const int32_t enumerations = ReadCount(c);
    for (int32_t i = 0; i < enumerations && !c.failed; ++i) {
        AeteEnumeration en;
        en.id = ReadCode(c);
        const int32_t items = ReadCount(c);
        for (int32_t k = 0; k < items && !c.failed; ++k) {
            AeteEnumerator item;
            item.name = ReadPascal(c);
            item.code = ReadCode(c);
            item.description = ReadPascal(c);
            en.items.push_back(item);
        }
        s->enumerations.push_back(en);
    }
}

}  // namespace detail

inline bool ReadAete(std::span<const uint8_t> bytes, Aete* out) {
    *out = Aete{};
    ByteCursor c{bytes};
    out->reserved = ReadU16(c);
    out->majorVersion = ReadU8(c);
    out->minorVersion = ReadU8(c);
    out->language = int16_t(ReadU16(c));
    out->script = int16_t(ReadU16(c));
    const int32_t suites = ReadCount(c);
    for (int32_t i = 0; i < suites && !c.failed; ++i) {
        AeteSuite s;
        detail::ReadAeteSuite(c, &s);
        out->suites.push_back(s);
    }
    if (c.failed) return false;
    out->trailingBytes = c.Left();
    return true;
}

// Null when the suite has no enumeration of that id.
inline const AeteEnumeration* FindEnumeration(const AeteSuite& suite, uint32_t id) {
    for (const AeteEnumeration& e : suite.enumerations)
        if (e.id == id) return &e;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Extended dialog templates (DLGTEMPLATEEX and its items)

// A name or text that is either a string or a number (0xFFFF and a word); an absent one is the empty string.
struct NameOrOrdinal {
    std::string text;       // ASCII of the UTF-16 string ('?' for other code units)
    uint16_t ordinal = 0;   // 0 when a string
    bool operator==(const NameOrOrdinal&) const = default;
};

struct DialogItem {
    uint32_t helpId = 0;
    uint32_t extendedStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    uint32_t id = 0;
    NameOrOrdinal windowClass;  // the system classes by number: 0x80 Button, 0x81 Edit, 0x82 Static, 0x85 ComboBox
    NameOrOrdinal text;
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    uint16_t version = 0;
    uint16_t signature = 0;
    uint32_t helpId = 0;
    uint32_t extendedStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    NameOrOrdinal menu, windowClass;
    std::string title;
    // With DS_SETFONT (0x40) or DS_SHELLFONT (0x48).
    uint16_t fontPoints = 0, fontWeight = 0;
    uint8_t italic = 0, charset = 0;
    std::string font;
    std::vector<DialogItem> items;
};

namespace detail {

inline std::string ReadWideString(ByteCursor& c) {
    std::string s;
    while (true) {
        const uint16_t unit = ReadU16(c);
        if (c.failed || unit == 0) return s;
        s.push_back(unit < 0x80 ? char(unit) : '?');
    }
}

inline NameOrOrdinal ReadNameOrOrdinal(ByteCursor& c) {
    NameOrOrdinal n;
    const std::size_t start = c.position;
    const uint16_t first = ReadU16(c);
    if (first == 0xFFFF) {
        n.ordinal = ReadU16(c);
    } else if (first != 0) {
        c.position = start;
        n.text = ReadWideString(c);
    }
    return n;
}

inline void AlignTo4(ByteCursor& c) {
    const std::size_t aligned = (c.position + 3) & ~std::size_t(3);
    if (aligned > c.bytes.size()) c.failed = true;
    else c.position = aligned;
}

}  // namespace detail

// Fails for a template that is not of the extended form or that runs short.
inline bool ReadDialogTemplate(std::span<const uint8_t> bytes, DialogTemplate* out) {
    *out = DialogTemplate{};
    ByteCursor c{bytes};
    out->version = ReadU16(c);
    out->signature = ReadU16(c);
    if (c.failed || out->version != 1 || out->signature != 0xFFFF) return false;
    out->helpId = ReadU32(c);
    out->extendedStyle = ReadU32(c);
    out->style = ReadU32(c);
    const uint16_t count = ReadU16(c);
    out->x = int16_t(ReadU16(c));
    out->y = int16_t(ReadU16(c));
    out->width = int16_t(ReadU16(c));
    out->height = int16_t(ReadU16(c));
    out->menu = detail::ReadNameOrOrdinal(c);
    out->windowClass = detail::ReadNameOrOrdinal(c);
    out->title = detail::ReadWideString(c);
    if ((out->style & 0x40) != 0) {
        out->fontPoints = ReadU16(c);
        out->fontWeight = ReadU16(c);
        out->italic = ReadU8(c);
        out->charset = ReadU8(c);
        out->font = detail::ReadWideString(c);
    }
    for (uint16_t i = 0; i < count && !c.failed; ++i) {
        detail::AlignTo4(c);
        DialogItem item;
        item.helpId = ReadU32(c);
        item.extendedStyle = ReadU32(c);
        item.style = ReadU32(c);
        item.x = int16_t(ReadU16(c));
        item.y = int16_t(ReadU16(c));
        item.width = int16_t(ReadU16(c));
        item.height = int16_t(ReadU16(c));
        item.id = ReadU32(c);
        item.windowClass = detail::ReadNameOrOrdinal(c);
        item.text = detail::ReadNameOrOrdinal(c);
        const uint16_t extra = ReadU16(c);
        if (!c.Has(extra)) return false;
        item.creationData.assign(c.bytes.begin() + std::ptrdiff_t(c.position),
                                 c.bytes.begin() + std::ptrdiff_t(c.position + extra));
        c.position += extra;
        out->items.push_back(item);
    }
    return !c.failed;
}

}  // namespace qf::res
