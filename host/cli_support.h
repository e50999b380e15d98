// What the qfhost command line needs beside the host: the plug-in's terminology (aete), descriptors
// as KEY=VALUE text, and image files (PNG 8/16-bit, PFM float).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "tools/resource_reader.h"

namespace qf::host {

// Terminology records as the shared resource reader gives them (a parameter's type: 'long' or an
// enumeration's id).
using AeteParameter = res::AeteParameter;
using AeteEnumerator = res::AeteEnumerator;
using AeteEnumeration = res::AeteEnumeration;

struct Aete {
    std::string suiteName;
    uint32_t suiteId = 0;
    std::string eventName;
    uint32_t eventClass = 0, eventId = 0;
    std::vector<AeteParameter> parameters;  // of every event
    std::vector<AeteEnumeration> enumerations;
    // Keys the terminology types as integers that the plug-in records as true/false (learnt from the plug-in,
    // not from the aete).
    std::vector<uint32_t> recordedBooleans;
};

// Windows aete layout: little-endian, a leading reserved word, no alignment after strings.
bool ParseAete(const uint8_t* bytes, size_t size, Aete* out);
const AeteParameter* FindParameter(const Aete& aete, uint32_t key);
const AeteEnumeration* FindEnumeration(const Aete& aete, uint32_t id);
// The terminology as a person reads it: a line for each key with its code, name and type, and under a key of an
// enumeration a line for each of its codes with the code's name.
std::string DescribeKeys(const Aete& aete);

// KEY=VALUE: KEY four printable characters; VALUE an integer, true/false, a real (with a point or an
// exponent) or a four-character enumeration code, exactly, with no white space around. Numbers must
// fit 32 bits. With an aete (may be null) the key must be one of its parameters and the value must
// suit its type: an integer key takes neither a real nor true/false, unless it is one of recordedBooleans.
bool ParseKeyValue(std::string_view text, const Aete* aete, DescriptorItem* out, std::string* error);
std::string FormatKeyValue(const DescriptorItem& item);
// Lines of KEY=VALUE ending in LF or CR LF; empty lines and lines starting with '#' are skipped. A NUL
// or other control byte, or any malformed line, refuses the whole text ("line N: why").
bool ParseDescriptorText(std::string_view text, const Aete* aete, Descriptor* out, std::string* error);
// A descriptor file: a regular file of at most kDescriptorFileLimit bytes, parsed as above.
constexpr uint64_t kDescriptorFileLimit = 1 << 20;
bool ReadDescriptorFile(const std::string& path, const Aete* aete, Descriptor* out, std::string* error);
bool WriteDescriptorFile(const std::string& path, const Descriptor& d, std::string* error);
// An aete file given with --aete: at most kAeteFileLimit bytes.
constexpr uint64_t kAeteFileLimit = 1 << 20;

// Text from outside for a message: control bytes as \xNN, cut after `longest` bytes.
std::string Printable(std::string_view text, size_t longest = 80);
// A path given by the user is shown whole (but escaped).
inline std::string PrintablePath(std::string_view path) { return Printable(path, 4096); }

// PNG (8 or 16 bits; 16-bit values 0..65535 map to 0..32768) or PFM (32-bit float), grey or RGB,
// with or without alpha. A reader that runs out of memory says so with NotEnoughMemory's message; a writer
// throws std::bad_alloc, the target left as it was.
bool ReadImageFile(const std::string& path, Document* out, std::string* error);
bool WriteImageFile(const std::string& path, const Document& doc, std::string* error);
// "PATH: not enough memory for W x H 16-bit RGBA", of a document's shape (its pixels need not be held).
std::string NotEnoughMemory(const std::string& path, const Document& shape);
uint16_t PngToHost16(uint16_t v);
uint16_t HostToPng16(uint16_t v);

// The whole command line; answers the process exit code (0 done, 1 the plug-in failed, 2 usage or files).
int QfhostMain(int argc, char** argv);

}  // namespace qf::host
