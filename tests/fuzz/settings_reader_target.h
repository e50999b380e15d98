// One untrusted settings file against the reader: the bytes are read as a settings file of each filter's
// layout in both reading modes, and what the reader promises is checked. A broken promise prints what
// happened and aborts, which both the bounded mutator and libFuzzer report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qf::fuzz {

// Makes the scratch folder and the run's records; false when the folder cannot be made.
bool StartSettingsReaderTarget();
void FuzzSettingsReader(const uint8_t* data, size_t size);
// Sound files of every layout (a picture in the block, an older version, the older picture group) to
// mutate from.
std::vector<std::vector<uint8_t>> SettingsSeeds();
void StopSettingsReaderTarget();

}  // namespace qf::fuzz
