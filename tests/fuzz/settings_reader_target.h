// One untrusted settings file against the reader: the first byte picks a filter's layout and a reading mode,
// the rest is the file, and what the reader promises is checked. A broken promise prints what happened and
// aborts, which both the bounded mutator and libFuzzer report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qf::fuzz {

// Makes the scratch folder and the run's records; false when the folder cannot be made.
bool StartSettingsReaderTarget();
// The reader's result (0 for an empty input).
int16_t FuzzSettingsReader(const uint8_t* data, size_t size);
// Sound files of every layout (a picture in the block, an older version, the older picture group), each
// behind the byte that picks its layout and mode 0, to mutate from.
std::vector<std::vector<uint8_t>> SettingsSeeds();
void StopSettingsReaderTarget();

}  // namespace qf::fuzz
