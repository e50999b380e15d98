/*
 * Checks test outputs against a lock file of recorded fingerprints, one table per build. A
 * fingerprint is a 64-bit FNV-1a hash that PictureHash, DescriptorHash and BytesHash feed with
 * their fields and render as 16 hex digits. ExpectRecorded first appends the computed hash to the
 * file named by QF_HASH_LOCK_OUT, if set. It then compares the hash with the table, which
 * RecordedHashes reads once per process.
 */
#include "tests/protocol/regression_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace qf::lock {

namespace {

#ifndef QF_LOCK_FILE
#error "QF_LOCK_FILE names the file of recorded fingerprints"
#endif
#ifndef QF_LOCK_BUILD
#error "QF_LOCK_BUILD names this build: native or win64"
#endif

struct Recorded {
    std::map<std::string, std::string> forThisBuild;  // the build's own line wins over an "all" line
    bool read = false;
};

const Recorded& RecordedHashes() {
    // The lambda runs once per process; a missing file leaves read false, and ExpectRecorded fails
    // on that.
    static Recorded recorded = [] {
        Recorded r;
        FILE* f = std::fopen(QF_LOCK_FILE, "r");
        if (f == nullptr) return r;
        r.read = true;
        std::map<std::string, std::string> all;
        char line[512];
        while (std::fgets(line, sizeof line, f)) {
            if (line[0] == '#') continue;
            std::istringstream in(line);
            std::string name, build, hash;
            // A line with fewer than three words is skipped, and words after the third are
            // ignored.
            if (!(in >> name >> build >> hash)) continue;
            if (build == "all") all[name] = hash;
            else if (build == QF_LOCK_BUILD) r.forThisBuild[name] = hash;
        }
        std::fclose(f);
        // emplace never replaces an existing key, so an "all" hash only fills names that have no
        // line for this build.
        for (const auto& [name, hash] : all) r.forThisBuild.emplace(name, hash);
        return r;
    }();
    return recorded;
}

void WriteComputed(const std::string& name, const std::string& hash) {
    const char* out = std::getenv("QF_HASH_LOCK_OUT");
    // An unset or empty variable turns writing off; append mode collects every test's lines in one
    // file.
    if (out == nullptr || *out == 0) return;
    if (FILE* f = std::fopen(out, "a")) {
        std::fprintf(f, "%s %s %s\n", name.c_str(), QF_LOCK_BUILD, hash.c_str());
        std::fclose(f);
    }
}

}  // namespace

void Fingerprint::Add(const void* bytes, size_t size) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        // FNV-1a: xor the byte, then multiply by the prime, wrapping modulo 2^64.
        value ^= p[i];
        value *= 1099511628211ull;
    }
}

void Fingerprint::AddInt(int64_t v) {
    uint8_t b[8];
    // Bytes go in least significant first whatever the machine's order, so -1 always adds eight
    // 0xFF bytes.
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(uint64_t(v) >> (8 * i));
    Add(b, sizeof b);
}

std::string Fingerprint::Hex() const {
    char text[17];
    // Always 16 zero-padded lowercase digits, so a value of 42 reads 000000000000002a.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string PictureHash(const host::Document& doc) {
    Fingerprint f;
    // The shape fields go in first, so the same samples laid out at another size give another
    // hash.
    for (int64_t v : {int64_t(doc.width), int64_t(doc.height), int64_t(doc.colorPlanes), int64_t(doc.hasAlpha),
                      int64_t(doc.depth)})
        f.AddInt(v);
    f.Add(doc.pixels.data(), doc.pixels.size());
    f.Add(doc.selection.data(), doc.selection.size());
    return f.Hex();
}

std::string DescriptorHash(const std::optional<host::Descriptor>& d) {
    if (!d.has_value()) return "none";
    Fingerprint f;
    for (const host::DescriptorItem& item : *d) {
        for (int64_t v : {int64_t(item.key), int64_t(item.type), int64_t(item.integer), int64_t(item.enumType),
                          int64_t(item.enumValue), int64_t(item.unit)})
            f.AddInt(v);
        // The number is hashed by its raw in-memory bytes.
        f.Add(&item.number, sizeof item.number);
        f.Add(item.text.data(), item.text.size());
    }
    return f.Hex();
}

std::string BytesHash(const std::vector<uint8_t>& bytes) {
    Fingerprint f;
    f.Add(bytes.data(), bytes.size());
    return f.Hex();
}

void ExpectRecorded(const std::string& name, const std::string& hash) {
    // Written before the lookup, so the update file gets every fingerprint even when the lock file
    // is missing or the check fails.
    WriteComputed(name, hash);
    const Recorded& recorded = RecordedHashes();
    ASSERT_TRUE(recorded.read) << QF_LOCK_FILE << " cannot be read";
    auto it = recorded.forThisBuild.find(name);
    if (it == recorded.forThisBuild.end()) {
        ADD_FAILURE() << name << " has no recorded hash for the " << QF_LOCK_BUILD << " build in " << QF_LOCK_FILE
                      << " (now " << hash << ")";
        return;
    }
    EXPECT_EQ(it->second, hash) << name << " changed in the " << QF_LOCK_BUILD << " build: " << QF_LOCK_FILE
                                << " records " << it->second << ", the build now gives " << hash;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    // An unreadable file and an empty one both give an empty vector.
    if (f == nullptr) return bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

}  // namespace qf::lock
