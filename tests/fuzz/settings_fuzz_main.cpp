// A bounded, deterministic mutator over sound settings files of every layout, feeding the settings reader
// until the time budget (seconds, the first argument; 3 by default) or the iteration cap runs out.
//   settings_fuzz [SECONDS] [MAX_ITERATIONS]
//   settings_fuzz --seeds FOLDER    writes the seed files into FOLDER (a corpus for libFuzzer)
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "settings_reader_target.h"

namespace {

// Values that sit on the edges of the reader's checks.
constexpr int32_t kInteresting[] = {0, 1, 2, -1, -2, 16, 127, 128, 129, 255, 256, 12288, 49151, 49152, 49153,
                                    65535, 65536, 0x7FFFFFFF, int32_t(0x80000000), 188, 189, 190, 199, 200};

void PutWord(std::vector<uint8_t>& b, size_t at, int32_t v) {
    for (int i = 0; i < 4 && at + size_t(i) < b.size(); ++i) b[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
}

void Mutate(std::vector<uint8_t>& b, std::mt19937& rng) {
    auto pick = [&rng](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    auto interesting = [&] { return kInteresting[pick(std::size(kInteresting))]; };
    const int count = 1 + int(rng() % 6);
    for (int i = 0; i < count; ++i) {
        const size_t at = pick(b.size());
        switch (rng() % 9) {
            case 0: if (!b.empty()) b[at] ^= uint8_t(1u << (rng() % 8)); break;
            case 1: if (!b.empty()) b[at] = uint8_t(rng()); break;
            // A word of the layout or of the block header, on a word boundary among the first 200 bytes.
            case 2: PutWord(b, 4 * pick(std::min<size_t>(b.size(), 200) / 4 + 1), interesting()); break;
            case 3: PutWord(b, at, interesting()); break;
            case 4: b.resize(pick(b.size() + 1)); break;
            case 5: for (size_t n = 1 + pick(64); n > 0; --n) b.push_back(uint8_t(rng())); break;
            case 6:
                if (at + 5 <= b.size()) b.erase(b.begin() + long(at), b.begin() + long(at + 1 + pick(4)));
                break;
            case 7: b.insert(b.begin() + long(at), 1 + pick(8), uint8_t(rng())); break;
            // JPEG markers in the stream: an 0xFF byte where the decoder looks for one.
            default:
                if (at + 1 < b.size()) {
                    b[at] = 0xFF;
                    b[at + 1] = uint8_t(0xC0 + rng() % 64);
                }
                break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool writeSeeds = argc > 2 && std::strcmp(argv[1], "--seeds") == 0;
    const double seconds = argc > 1 && !writeSeeds ? std::atof(argv[1]) : 3.0;
    const long cap = argc > 2 && !writeSeeds ? std::atol(argv[2]) : 1000000;
    if (!qf::fuzz::StartSettingsReaderTarget()) {
        std::fprintf(stderr, "settings_fuzz: no scratch folder\n");
        return 1;
    }
    const std::vector<std::vector<uint8_t>> seeds = qf::fuzz::SettingsSeeds();
    if (writeSeeds) {
        for (size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(std::string(argv[2]) + "/seed" + std::to_string(i), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), std::streamsize(seeds[i].size()));
        }
        qf::fuzz::StopSettingsReaderTarget();
        return 0;
    }
    if (seeds.size() < 12) {
        std::fprintf(stderr, "settings_fuzz: only %zu seed files\n", seeds.size());
        return 1;
    }
    // The seeds as they are read whole.
    for (const std::vector<uint8_t>& seed : seeds) {
        if (qf::fuzz::FuzzSettingsReader(seed.data(), seed.size()) != 0) {
            std::fprintf(stderr, "settings_fuzz: a sound seed file was refused\n");
            return 1;
        }
    }
    std::mt19937 rng(20240611);
    const auto start = std::chrono::steady_clock::now();
    long iterations = 0;
    auto elapsed = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    while (iterations < cap && elapsed() < seconds) {
        std::vector<uint8_t> input = seeds[size_t(rng() % seeds.size())];
        std::vector<uint8_t> file(input.begin() + 1, input.end());
        Mutate(file, rng);
        // Mostly the seed's own layout, in either mode; now and then another layout.
        uint8_t pick = uint8_t((input[0] & ~1) | (rng() & 1));
        if (rng() % 8 == 0) pick = uint8_t(rng());
        input.assign(1, pick);
        input.insert(input.end(), file.begin(), file.end());
        qf::fuzz::FuzzSettingsReader(input.data(), input.size());
        ++iterations;
    }
    std::printf("settings_fuzz: %ld mutated files read, no broken promise\n", iterations);
    qf::fuzz::StopSettingsReaderTarget();
    return 0;
}
