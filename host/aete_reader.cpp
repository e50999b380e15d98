// Reads a plug-in's scripting terminology the way a host does, and turns KEY=VALUE text into
// descriptor items typed by it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cli_support.h"

namespace qf::host {
namespace {

// A bounds-checked cursor over the resource bytes.
struct Cursor {
    const uint8_t* p;
    const uint8_t* end;
    bool ok = true;

    uint16_t Word() {
        if (!ok || end - p < 2) return ok = false, 0;
        const uint16_t v = uint16_t(p[0] | (p[1] << 8));
        p += 2;
        return v;
    }
    uint32_t Code() {
        if (!ok || end - p < 4) return ok = false, 0;
        const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        p += 4;
        return v;
    }
    std::string PString() {
        if (!ok || end - p < 1) return ok = false, std::string();
        const size_t n = *p++;
        if (size_t(end - p) < n) return ok = false, std::string();
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
};

bool IsNumber(const std::string& s, int64_t* value) {
    if (s.empty()) return false;
    char* stop = nullptr;
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &stop, 10);
    if (*stop != '\0' || errno != 0) return false;
    *value = v;
    return true;
}

bool IsReal(const std::string& s, double* value) {
    if (s.find('.') == std::string::npos) return false;
    char* stop = nullptr;
    const double v = std::strtod(s.c_str(), &stop);
    if (*stop != '\0') return false;
    *value = v;
    return true;
}

uint32_t Code(const std::string& s) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

}  // namespace

bool ParseAete(const uint8_t* bytes, size_t size, Aete* out) {
    Cursor c{bytes, bytes + size};
    *out = Aete{};
    if (c.Word() != 1) return false;             // reserved
    if (c.Word() != 0x0001 || !c.ok) return false;  // version 1.0: bytes 01 00
    c.Word();                                    // language
    c.Word();                                    // script
    const uint16_t suites = c.Word();
    for (uint16_t s = 0; s < suites && c.ok; ++s) {
        std::string suiteName = c.PString();
        c.PString();
        const uint32_t suiteId = c.Code();
        c.Word();  // level
        c.Word();  // version
        if (s == 0) {
            out->suiteName = suiteName;
            out->suiteId = suiteId;
        }
        const uint16_t events = c.Word();
        for (uint16_t e = 0; e < events && c.ok; ++e) {
            std::string eventName = c.PString();
            c.PString();
            const uint32_t eventClass = c.Code();
            const uint32_t eventId = c.Code();
            if (s == 0 && e == 0) {
                out->eventName = eventName;
                out->eventClass = eventClass;
                out->eventId = eventId;
            }
            c.Code();  // reply type
            c.PString();
            c.Word();
            c.Code();  // direct parameter type
            c.PString();
            c.Word();
            const uint16_t parameters = c.Word();
            for (uint16_t i = 0; i < parameters && c.ok; ++i) {
                AeteParameter p;
                p.name = c.PString();
                p.key = c.Code();
                p.type = c.Code();
                p.description = c.PString();
                p.flags = c.Word();
                if (c.ok) out->parameters.push_back(std::move(p));
            }
        }
        const uint16_t classes = c.Word();
        for (uint16_t k = 0; k < classes && c.ok; ++k) {
            c.PString();
            c.Code();
            c.PString();
            const uint16_t properties = c.Word();
            for (uint16_t i = 0; i < properties && c.ok; ++i) {
                c.PString();
                c.Code();
                c.Code();
                c.PString();
                c.Word();
            }
            const uint16_t elements = c.Word();
            for (uint16_t i = 0; i < elements && c.ok; ++i) {
                c.Code();
                const uint16_t forms = c.Word();
                for (uint16_t f = 0; f < forms && c.ok; ++f) c.Code();
            }
        }
        const uint16_t comparisons = c.Word();
        for (uint16_t k = 0; k < comparisons && c.ok; ++k) {
            c.PString();
            c.Code();
            c.PString();
        }
        const uint16_t enumerations = c.Word();
        for (uint16_t k = 0; k < enumerations && c.ok; ++k) {
            AeteEnumeration en;
            en.id = c.Code();
            const uint16_t items = c.Word();
            for (uint16_t i = 0; i < items && c.ok; ++i) {
                AeteEnumerator item;
                item.name = c.PString();
                item.code = c.Code();
                item.description = c.PString();
                en.items.push_back(std::move(item));
            }
            if (c.ok) out->enumerations.push_back(std::move(en));
        }
    }
    return c.ok;
}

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

bool ParseKeyValue(const std::string& text, const Aete* aete, DescriptorItem* out, std::string* error) {
    const size_t eq = text.find('=');
    if (eq != 4) {
        *error = "'" + text + "' is not KEY=VALUE with a four-character key";
        return false;
    }
    const std::string keyText = text.substr(0, 4);
    const std::string value = text.substr(5);
    const uint32_t key = Code(keyText);
    const AeteParameter* param = aete ? FindParameter(*aete, key) : nullptr;
    if (aete && !param) {
        *error = "key " + keyText + " is not in the plug-in's terminology";
        return false;
    }
    const AeteEnumeration* enumeration = param ? FindEnumeration(*aete, param->type) : nullptr;
    const bool enumerated = enumeration || (param && (param->flags & 0x2000));
    int64_t integer = 0;
    double real = 0;
    DescriptorItem item;
    if (value == "true" || value == "false") {
        item = BooleanItem(key, value == "true");
    } else if (IsNumber(value, &integer)) {
        if (integer < INT32_MIN || integer > INT32_MAX) {
            *error = keyText + ": " + value + " does not fit 32 bits";
            return false;
        }
        item = IntegerItem(key, int32_t(integer));
    } else if (IsReal(value, &real)) {
        item.key = key;
        item.type = FourCC("doub");
        item.number = real;
    } else if (value.size() == 4) {
        const uint32_t code = Code(value);
        if (param && !enumerated) {
            *error = keyText + " takes a number, not the code " + value;
            return false;
        }
        if (enumeration) {
            bool known = false;
            for (const AeteEnumerator& e : enumeration->items) known = known || e.code == code;
            if (!known) {
                *error = value + " is not one of the codes of " + keyText;
                return false;
            }
        }
        item = EnumeratedItem(key, param ? param->type : 0, code);
    } else {
        *error = keyText + ": '" + value + "' is neither a number, true/false nor a four-character code";
        return false;
    }
    if (enumerated && item.type != FourCC("enum")) {
        *error = keyText + " takes an enumeration code, not " + value;
        return false;
    }
    if (param) item.flags = param->flags;
    *out = item;
    return true;
}

std::string FormatKeyValue(const DescriptorItem& item) {
    std::string line = FourCCText(item.key) + "=";
    if (item.type == FourCC("bool")) return line + (item.integer ? "true" : "false");
    if (item.type == FourCC("enum")) return line + FourCCText(item.enumValue);
    if (item.type == FourCC("doub") || item.type == FourCC("UntF")) {
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", item.number);
        std::string s = number;
        if (s.find_first_of(".en") == std::string::npos) s += ".0";
        return line + s;
    }
    return line + std::to_string(item.integer);
}

bool ReadDescriptorFile(const std::string& path, const Aete* aete, Descriptor* out, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": cannot be opened";
        return false;
    }
    out->clear();
    char buffer[512];
    int line = 0;
    bool ok = true;
    while (ok && std::fgets(buffer, sizeof buffer, f)) {
        ++line;
        std::string text = buffer;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        DescriptorItem item;
        std::string why;
        if (!ParseKeyValue(text, aete, &item, &why)) {
            *error = path + ":" + std::to_string(line) + ": " + why;
            ok = false;
            break;
        }
        out->push_back(item);
    }
    std::fclose(f);
    return ok;
}

bool WriteDescriptorFile(const std::string& path, const Descriptor& d, std::string* error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = path + ": cannot be created";
        return false;
    }
    bool ok = true;
    for (const DescriptorItem& item : d) {
        const std::string line = FormatKeyValue(item) + "\n";
        ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    }
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) *error = path + ": cannot be written";
    return ok;
}

}  // namespace qf::host
