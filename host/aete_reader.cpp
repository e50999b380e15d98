// The plug-in's scripting terminology (read by the shared resource reader), and descriptors as KEY=VALUE
// text typed by it. The text comes from users and files, so every line must be well formed in full.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cli_support.h"

namespace qf::host {
namespace {

// Both bounds are excluded, so a real must lie strictly between them: 2147483647.4 is accepted
// because it rounds to 2147483647, while 2147483647.5 and -2147483648.5 are refused because they
// round out of range.
constexpr double kInt32Low = -2147483648.5;  // reals round to the nearest integer, halves away from zero
constexpr double kInt32High = 2147483647.5;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Counts the run of ASCII digits that starts at at. It returns 0 when at is at or past the end, so
// callers may probe beyond the string.
size_t Digits(std::string_view s, size_t at) {
    size_t n = 0;
    while (at + n < s.size() && IsDigit(s[at + n])) ++n;
    return n;
}

// [+-]digits; *fits is false when the value lies outside 32 bits.
bool IsInteger(std::string_view s, int32_t* value, bool* fits) {
    // A lone sign, an empty string or any non-digit after the sign makes this not an integer at
    // all. Leading zeros are allowed, so "007" is 7.
    const size_t sign = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    if (s.size() == sign || Digits(s, sign) != s.size() - sign) return false;
    int64_t v = 0;
    for (size_t i = sign; i < s.size(); ++i) {
        v = v * 10 + (s[i] - '0');
        // Capping at 2^40 keeps a long digit string from overflowing int64 while leaving it far
        // outside 32 bits, so *fits comes out false; 99999999999999999999 ends as 2^40.
        if (v > (int64_t(1) << 40)) v = int64_t(1) << 40;  // saturates far beyond 32 bits
    }
    // Reading s[0] is sound here because the check above proved that at least one digit follows
    // any sign. Negating after the loop lets "-2147483648" reach INT32_MIN, which fits.
    if (s[0] == '-') v = -v;
    *fits = v >= INT32_MIN && v <= INT32_MAX;
    *value = *fits ? int32_t(v) : 0;
    return true;
}

// [+-](digits[.digits] | .digits)[(e|E)[+-]digits], with a point or an exponent (else it is an integer).
bool IsReal(std::string_view s, double* value) {
    // The whole and fractional digit runs may each be empty but not both, so "1.", ".5" and "1.5"
    // pass while "." and "e5" fail.
    size_t at = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    const size_t whole = Digits(s, at);
    at += whole;
    size_t fraction = 0;
    const bool point = at < s.size() && s[at] == '.';
    if (point) {
        fraction = Digits(s, at + 1);
        at += 1 + fraction;
    }
    if (whole + fraction == 0) return false;
    bool exponent = false;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        size_t e = at + 1;
        if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
        const size_t n = Digits(s, e);
        // An exponent marker needs at least one digit, so "1e" and "1e+" are refused rather than
        // read as 1.
        if (n == 0) return false;
        at = e + n;
        exponent = true;
    }
    // Plain digits are left to IsInteger, so "12" is not a real while "12.", "12e0" and "1.2E-3"
    // are. strtod is given only text already checked in full.
    if (at != s.size() || (!point && !exponent)) return false;
    *value = std::strtod(std::string(s).c_str(), nullptr);
    return true;
}

// Keys and code values must be exactly four bytes from space to tilde, so bytes above 0x7E are
// refused too.
bool IsPrintableCode(std::string_view s) {
    if (s.size() != 4) return false;
    for (char c : s) {
        if (c < 0x20 || c > 0x7E) return false;
    }
    return true;
}

// Packs the characters with the first one in the top byte. It reads s[0] to s[3] unchecked, so
// callers pass only strings that IsPrintableCode accepted.
uint32_t Code(std::string_view s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

}  // namespace

// Control bytes below 0x20 and 0x7F become \xNN escapes so messages stay on one line, while bytes
// 0x80 and up are copied unchanged. At most longest input bytes are shown, and "..." marks that
// more were cut.
std::string Printable(std::string_view text, size_t longest) {
    std::string out;
    const size_t n = std::min(text.size(), longest);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        } else {
            out += char(c);
        }
    }
    if (text.size() > n) out += "...";
    return out;
}

// Only terminology with reserved 1, major version 1 and minor version 0 is accepted. On any
// failure *out stays empty, because it was reset first.
bool ParseAete(const uint8_t* bytes, size_t size, Aete* out) {
    *out = Aete{};
    res::Aete read;
    if (!res::ReadAete(std::span<const uint8_t>(bytes, size), &read)) return false;
    if (read.reserved != 1 || read.majorVersion != 1 || read.minorVersion != 0) return false;
    for (const res::AeteSuite& suite : read.suites) {
        // The first suite with a non-empty name supplies the suite name and id, and the first
        // event with a non-empty name supplies the event fields. Parameters and enumerations from
        // every event and suite are gathered in order, with duplicates kept.
        if (out->suiteName.empty()) {
            out->suiteName = suite.name;
            out->suiteId = suite.id;
        }
        for (const res::AeteEvent& event : suite.events) {
            if (out->eventName.empty()) {
                out->eventName = event.name;
                out->eventClass = event.eventClass;
                out->eventId = event.eventId;
            }
            out->parameters.insert(out->parameters.end(), event.parameters.begin(), event.parameters.end());
        }
        out->enumerations.insert(out->enumerations.end(), suite.enumerations.begin(), suite.enumerations.end());
    }
    return true;
}

// A linear search returns the first parameter with this key, so when events share a key the
// earlier one wins. The pointer points into aete.parameters.
const AeteParameter* FindParameter(const Aete& aete, uint32_t key) {
    for (const AeteParameter& p : aete.parameters) {
        if (p.key == key) return &p;
    }
    return nullptr;
}

const AeteEnumeration* FindEnumeration(const Aete& aete, uint32_t id) {
    for (const AeteEnumeration& e : aete.enumerations) {
        if (e.id == id) return &e;
    }
    return nullptr;
}

// Produces one line per parameter, with the codes of its enumeration indented beneath it.
std::string DescribeKeys(const Aete& aete) {
    std::string out = Printable(aete.eventName, 256) + " (event " + FourCCText(aete.eventClass) + " " +
                      FourCCText(aete.eventId) + "), " + std::to_string(aete.parameters.size()) + " keys:\n";
    auto line = [&out](const std::string& indent, const std::string& code, const std::string& name,
                       const std::string& type) {
        // snprintf cuts any line longer than the 512-byte buffer. Names are limited to 120 shown
        // characters to keep typical lines within it.
        char text[512];
        if (type.empty()) {
            std::snprintf(text, sizeof text, "%s%s  %s\n", indent.c_str(), Printable(code).c_str(),
                          Printable(name, 120).c_str());
        } else {
            std::snprintf(text, sizeof text, "%s%s  %-24s %s\n", indent.c_str(), Printable(code).c_str(),
                          Printable(name, 120).c_str(), type.c_str());
        }
        out += text;
    };
    for (const AeteParameter& p : aete.parameters) {
        // A type that names an enumeration is listed as that enumeration even if its code also
        // matches one of the basic types below.
        const AeteEnumeration* enumeration = FindEnumeration(aete, p.type);
        std::string type;
        if (enumeration) type = "enumeration " + FourCCText(p.type);
        else if (p.type == FourCC("long")) type = "integer";
        else if (p.type == FourCC("bool")) type = "boolean";
        else if (p.type == FourCC("doub")) type = "real";
        else if (p.type == FourCC("TEXT")) type = "text";
        else type = "type " + FourCCText(p.type);
        line("", FourCCText(p.key), p.name, type);
        if (!enumeration) continue;
        for (const AeteEnumerator& e : enumeration->items) line("      ", FourCCText(e.code), e.name, "");
    }
    return out;
}

// With aete null, any well-formed key is accepted and the shape of the value picks the item type.
// With aete given, the key must be one of its parameters and the value must suit that parameter's
// type.
bool ParseKeyValue(std::string_view text, const Aete* aete, DescriptorItem* out, std::string* error) {
    // At least one value character must follow "KEY=", so "abcd=" is refused.
    if (text.size() < 5 || text[4] != '=') {
        *error = "'" + Printable(text) + "' is not KEY=VALUE with a four-character key";
        return false;
    }
    const std::string_view keyText = text.substr(0, 4);
    const std::string_view value = text.substr(5);
    if (!IsPrintableCode(keyText)) {
        *error = "the key '" + Printable(keyText) + "' is not four printable characters";
        return false;
    }
    const std::string keyShown(keyText);
    const uint32_t key = Code(keyText);
    const AeteParameter* param = aete ? FindParameter(*aete, key) : nullptr;
    if (aete && !param) {
        *error = "key " + keyShown + " is not in the plug-in's terminology";
        return false;
    }
    const AeteEnumeration* enumeration = param ? FindEnumeration(*aete, param->type) : nullptr;
    // A key counts as enumerated when its type is a listed enumeration or when its flags have bit
    // 0x2000 set, even with no list to check codes against.
    const bool enumerated = enumeration || (param && (param->flags & 0x2000));
    // An integer key takes integers only; one the plug-in records as true/false takes those as well.
    const bool integerKey = param && !enumerated && param->type == FourCC("long");
    const bool recordedBoolean =
        integerKey && std::find(aete->recordedBooleans.begin(), aete->recordedBooleans.end(), key) !=
                          aete->recordedBooleans.end();
    // real stays 0 and fits stays true unless the matching parser sets them, so the range test
    // below cannot trip on the case it does not apply to.
    int32_t integer = 0;
    bool fits = true;
    double real = 0;
    DescriptorItem item;
    const bool isInteger = IsInteger(value, &integer, &fits);
    // Booleans are tested first, so "true" becomes a Boolean rather than a four-character code.
    if (value == "true" || value == "false") {
        if (integerKey && !recordedBoolean) {
            *error = keyShown + " takes an integer, not the Boolean " + std::string(value);
            return false;
        }
        item = BooleanItem(key, value == "true");
    } else if (isInteger || IsReal(value, &real)) {
        // A real given where no terminology types the key is rounded when read, so it must round into 32 bits.
        if (!fits || !std::isfinite(real) || real <= kInt32Low || real >= kInt32High) {
            *error = keyShown + ": " + Printable(value) + " does not fit 32 bits";
            return false;
        }
        // The range test runs first, so an out-of-range real on an integer key reports its size,
        // not its type. Numbers are tried before codes, so a four-character value such as 1234 or
        // 1e10 is never read as a code.
        if (!isInteger && integerKey) {
            *error = keyShown + " takes an integer, not the real " + Printable(value);
            return false;
        }
        if (isInteger) {
            item = IntegerItem(key, integer);
        } else {
            // A real is built field by field with type doub.
            item.key = key;
            item.type = FourCC("doub");
            item.number = real;
        }
    } else if (IsPrintableCode(value)) {
        const uint32_t code = Code(value);
        // A typed key that is not enumerated takes no codes. An untyped key (aete null) takes any
        // code and stores it with type 0.
        if (param && !enumerated) {
            *error = keyShown + " takes a number, not the code " + std::string(value);
            return false;
        }
        if (enumeration) {
            bool known = false;
            // Every enumerator is scanned, and the code must equal one of them.
            for (const AeteEnumerator& e : enumeration->items) known = known || e.code == code;
            if (!known) {
                *error = std::string(value) + " is not one of the codes of " + keyShown;
                return false;
            }
        }
        item = EnumeratedItem(key, param ? param->type : 0, code);
    } else {
        *error = keyShown + ": '" + Printable(value) + "' is neither a number, true/false nor a four-character code";
        return false;
    }
    // For an enumerated key, any item whose type is not enum is refused here, whichever branch
    // built it, including numbers and Booleans.
    if (enumerated && item.type != FourCC("enum")) {
        *error = keyShown + " takes an enumeration code, not " + Printable(value);
        return false;
    }
    // The parameter's flags travel with the item. Untyped items keep the flags that DescriptorItem
    // starts with.
    if (param) item.flags = param->flags;
    *out = item;
    return true;
}

// Writes one item in the form ParseKeyValue reads back. Types other than bool, enum, doub and UntF
// are written from the integer field.
std::string FormatKeyValue(const DescriptorItem& item) {
    std::string line = FourCCText(item.key) + "=";
    if (item.type == FourCC("bool")) return line + (item.integer ? "true" : "false");
    if (item.type == FourCC("enum")) return line + FourCCText(item.enumValue);
    if (item.type == FourCC("doub") || item.type == FourCC("UntF")) {
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", item.number);
        std::string s = number;
        // A whole real such as 3 prints as "3" and becomes "3.0", so reading it back gives a real,
        // not an integer. Text holding an exponent, or an 'n' as nan and inf do, is left alone.
        if (s.find_first_of(".en") == std::string::npos) s += ".0";
        return line + s;
    }
    return line + std::to_string(item.integer);
}

// *out is cleared first. On failure it keeps the items from the lines before the bad one, and
// *error names that line, counting from 1.
bool ParseDescriptorText(std::string_view text, const Aete* aete, Descriptor* out, std::string* error) {
    out->clear();
    size_t at = 0;
    for (int32_t line = 1; at < text.size(); ++line) {
        size_t end = text.find('\n', at);
        // A text that ends in LF yields no empty final line, because the loop stops once at
        // reaches the end.
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        // CR LF line ends are as good as LF.
        std::string_view content = text.substr(at, end - at);
        // The CR is stripped only when an LF follows it, so a CR that ends the last, unterminated
        // line is refused below as a control byte.
        if (end < text.size() && !content.empty() && content.back() == '\r') content.remove_suffix(1);
        at = next;
        const std::string where = "line " + std::to_string(line) + ": ";
        for (char c : content) {
            if (c == '\0') {
                *error = where + "holds a NUL byte";
                return false;
            }
            // Tabs and DEL are refused as well. NUL is tested first only to give it its own
            // message.
            if (uint8_t(c) < 0x20 || c == 0x7F) {
                *error = where + "holds the control byte " + Printable(std::string_view(&c, 1));
                return false;
            }
        }
        // Blank lines and lines starting with # are skipped only after the byte check, so a
        // comment line may not hold control bytes either.
        if (content.empty() || content[0] == '#') continue;
        DescriptorItem item;
        std::string why;
        if (!ParseKeyValue(content, aete, &item, &why)) {
            *error = where + why;
            return false;
        }
        out->push_back(item);
    }
    return true;
}

}  // namespace qf::host
