// The plug-in's scripting terminology (read by the shared resource reader) and KEY=VALUE text typed by it.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/cli_support.h"

namespace qf::host {
namespace {

bool IsNumber(const std::string& s, int64_t* value) {
    if (s.empty()) return false;
    char* stop = nullptr;
    errno = 0;
    const int64_t v = std::strtoll(s.c_str(), &stop, 10);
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
    *out = Aete{};
    res::Aete read;
    if (!res::ReadAete(std::span<const uint8_t>(bytes, size), &read)) return false;
    if (read.reserved != 1 || read.majorVersion != 1 || read.minorVersion != 0) return false;
    for (const res::AeteSuite& suite : read.suites) {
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
