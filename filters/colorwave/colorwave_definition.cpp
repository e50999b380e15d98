#include "filters/colorwave/colorwave_definition.h"

#include "blend/glue.h"
#include "filters/colorwave/colorwave_parameters.h"
#include "platform/platform.h"
#include "presets/metadata_blocks.h"
#include "presets/settings_words.h"
#include "presets/thumbnail.h"
#include "util/files.h"
#include "shell/parameters.h"
#include "util/strings.h"

namespace qf {

void SetColorWaveDefaultParameters(FilterGlobals* g) { WriteDefaultParameters(g, kColorWaveTable); }

uint8_t ReadColorWaveParameters(FilterGlobals* g) { return ReadDescriptorParameters(g, kColorWaveTable); }

int16_t WriteColorWaveParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token) {
    Word(g, kWordSettingsScratch) = kColorWaveTable.settings.version;
    if (mode == 0) {
        WriteDescriptorParameters(g, kColorWaveTable, token);
        return kResultOk;
    }
    if (mode != 1 || file == kInvalidFile) return kResultOk;
    const ResultCode words = WriteSettingsWords(g, file, kColorWaveTable);
    if (words != kResultOk) return words;
    return WritePreviewThumbnail(g, file, true, kThumbnailSide, kThumbnailSide, kThumbnailQuality, nullptr, nullptr);
}

int16_t ReadColorWaveSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t, int16_t mode,
                                  uint8_t* thumbnailRead) {
    FileHandle file = platform::kNoFile;
    const ResultCode opened = OpenFileSpec(spec, &file, 0);
    if (opened != kResultOk) return opened;
    int32_t version = 0;
    ResultCode r = ReadSettingsWords(g, file, kColorWaveTable, mode, ReadLegacyThumbnail, thumbnailRead, &version);
    if (version >= kColorWaveTable.settings.thumbnailSince) {
        const ResultCode block = ReadThumbnailBlock(g, file, thumbnailRead, mode);
        if (r == kResultOk) r = block;
    }
    const bool closed = platform::CloseFile(file);
    if (r != kResultOk) return r;
    return closed ? kResultOk : kResultReadError;
}

void CopyColorWaveSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction) {
    FilterParameters* parameters = Parameters(g);
    const FilterParameters* from = direction == 0 ? parameters : snapshot;
    FilterParameters* to = direction == 0 ? snapshot : parameters;
    StrCopy(to->settingsName, from->settingsName, kPathCapacity);
    for (const ParameterRow& row : kColorWaveParameters) to->words[row.word] = from->words[row.word];
    parameters->words[kWordWavePreviousDensity] = parameters->words[kWordWaveDensity];
}

void AppendColorWaveKeywords(IptcWriter* keywords, FilterGlobals* g) {
    const int32_t glue = Word(g, kWordGlueMode);
    if (glue != kGlueModeNormal) AddKeyword(keywords, GlueModeName(glue));
}

}  // namespace qf
