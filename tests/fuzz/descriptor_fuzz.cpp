// Fuzz target of the command line's descriptor reader: any bytes either give a descriptor or a
// message that is short and carries no control bytes, with and without the plug-in's terminology;
// and a descriptor that was read, written out again and read back, is the same descriptor.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/cli_support.h"
#include "tests/protocol/fake_terminology.h"

namespace {

using namespace qf::host;

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Same(const DescriptorItem& a, const DescriptorItem& b) {
    return a.key == b.key && a.type == b.type && a.flags == b.flags && a.integer == b.integer &&
           a.enumType == b.enumType && a.enumValue == b.enumValue &&
           std::bit_cast<uint64_t>(a.number) == std::bit_cast<uint64_t>(b.number);
}

const Aete& Terminology() {
    static const Aete aete = [] {
        const std::vector<uint8_t> bytes = BuildAete();
        Aete parsed;
        Check(ParseAete(bytes.data(), bytes.size(), &parsed));
        parsed.recordedBooleans = {qf::FourCC("Boo1")};
        return parsed;
    }();
    return aete;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Aete* aete : {static_cast<const Aete*>(nullptr), &Terminology()}) {
        Descriptor read;
        std::string error;
        if (!ParseDescriptorText(text, aete, &read, &error)) {
            Check(!error.empty() && error.size() < 400);
            for (char c : error) Check(uint8_t(c) >= 0x20 && c != 0x7F);
            continue;
        }
        std::string written;
        for (const DescriptorItem& item : read) written += FormatKeyValue(item) + "\n";
        Descriptor again;
        Check(ParseDescriptorText(written, aete, &again, &error));
        Check(again.size() == read.size());
        for (size_t i = 0; i < read.size(); ++i) Check(Same(read[i], again[i]));
    }
    return 0;
}
