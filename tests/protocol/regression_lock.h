// The regression lock: fingerprints of what the plug-ins produce (pictures, generated resources, recorded
// descriptors), checked against tests/regression_hashes.txt. A line there reads
//     NAME BUILD HASH
// with BUILD "all", "native" or "win64" (a native line serves the sanitizer build too): the two builds' C
// runtimes may round a transcendental function differently, so a picture can carry one hash per build.
// An intentional change of an output updates its line; QF_HASH_LOCK_OUT=FILE makes the tests write every
// fingerprint they computed to FILE in the same form, for that update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace qf::lock {

// 64-bit FNV-1a: a fingerprint for change detection, not a guard against tampering.
struct Fingerprint {
    uint64_t value = 14695981039346656037ull;
    void Add(const void* bytes, size_t size);
    void AddInt(int64_t v);
    std::string Hex() const;
};

// A document's size, format and samples (selection included).
std::string PictureHash(const host::Document& doc);
// A descriptor's items in order, by key, type and value; "none" for no descriptor.
std::string DescriptorHash(const std::optional<host::Descriptor>& d);
std::string BytesHash(const std::vector<uint8_t>& bytes);

// Checks a fingerprint against the recorded one for this build; the failure names what changed.
void ExpectRecorded(const std::string& name, const std::string& hash);

std::vector<uint8_t> ReadFileBytes(const std::string& path);

}  // namespace qf::lock
