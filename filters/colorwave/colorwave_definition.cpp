/*
 * Connects the colour-wave filter's hooks to the shared table-driven parameter code. Each hook
 * hands kColorWaveTable to a shared routine for defaults, descriptor reads and writes, settings
 * streams or snapshots. Only writing and snapshot copying add steps of their own.
 */
#include "filters/colorwave/colorwave_definition.h"

#include "blend/glue.h"
#include "filters/colorwave/colorwave_parameters.h"
#include "presets/metadata_blocks.h"
#include "presets/settings_files.h"
#include "presets/settings_words.h"
#include "ground/parameters.h"

namespace qf {

void SetColorWaveDefaultParameters(FilterGlobals* g) { WriteDefaultParameters(g, kColorWaveTable); }

uint8_t ReadColorWaveParameters(FilterGlobals* g) { return ReadDescriptorParameters(g, kColorWaveTable); }

int16_t WriteColorWaveParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token) {
    // Set before either mode writes anything, and whatever the mode.
    Word(g, kWordSettingsScratch) = kColorWaveTable.settings.version;
    // Mode 0 writes descriptor keys and returns success; only mode 1 with an open file reaches the
    // stream.
    if (mode == 0) WriteDescriptorParameters(g, kColorWaveTable, token);
    // Without a file there is no stream to write, and nothing has failed.
    if (mode != 1 || file == kInvalidFile) return kResultOk;
    return WriteSettingsStream(g, file, kColorWaveTable);
}

int16_t ReadColorWaveSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t, int16_t mode,
                                  uint8_t* thumbnailRead) {
    return ReadSettingsStream(g, spec, mode, thumbnailRead, kColorWaveTable);
}

void CopyColorWaveSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction) {
    CopySettingsWords(snapshot, g, direction, kColorWaveTable);
    // After both directions, the previous density is set equal to the restored or saved density.
    Word(g, kWordWavePreviousDensity) = Word(g, kWordWaveDensity);
}

void AppendColorWaveKeywords(IptcWriter* keywords, FilterGlobals* g) {
    const int32_t glue = Word(g, kWordGlueMode);
    // Normal glue adds no keyword.
    if (glue != kGlueModeNormal) AddKeyword(keywords, GlueModeName(glue));
}

}  // namespace qf
