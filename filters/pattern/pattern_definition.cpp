#include "filters/pattern/pattern_definition.h"

#include "blend/glue.h"
#include "filters/pattern/pattern_parameters.h"
#include "platform/platform.h"
#include "presets/metadata_blocks.h"
#include "presets/settings_words.h"
#include "presets/thumbnail.h"
#include "shell/parameters.h"
#include "util/files.h"
#include "util/strings.h"

namespace qf {

void SetPatternDefaultParameters(FilterGlobals* g) { WriteDefaultParameters(g, kPatternTable); }

uint8_t ReadPatternParameters(FilterGlobals* g) { return ReadDescriptorParameters(g, kPatternTable); }

int16_t WritePatternParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token) {
    if (mode == 0) {
        WriteDescriptorParameters(g, kPatternTable, token);
        return kResultOk;
    }
    if (mode != 1 || file == kInvalidFile) return kResultOk;
    const ResultCode words = WriteSettingsWords(g, file, kPatternTable);
    if (words != kResultOk) return words;
    return WritePreviewThumbnail(g, file, true, kThumbnailSide, kThumbnailSide, kThumbnailQuality, nullptr, nullptr);
}

int16_t ReadPatternSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t, int16_t mode,
                                uint8_t* thumbnailRead) {
    FileHandle file = platform::kNoFile;
    const ResultCode opened = OpenFileSpec(spec, &file, 0);
    if (opened != kResultOk) return opened;
    int32_t version = 0;
    ResultCode r = ReadSettingsWords(g, file, kPatternTable, mode, ReadLegacyThumbnail, thumbnailRead, &version);
    if (version >= kPatternTable.settings.thumbnailSince) {
        const ResultCode block = ReadThumbnailBlock(g, file, thumbnailRead, mode);
        if (r == kResultOk) r = block;
    }
    const bool closed = platform::CloseFile(file);
    if (r != kResultOk) return r;
    return closed ? kResultOk : kResultReadError;
}

void RandomizePatternParameters(FilterGlobals*, WindowRef) {}

void CopyPatternSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction) {
    FilterParameters* parameters = Parameters(g);
    const FilterParameters* from = direction == 0 ? parameters : snapshot;
    FilterParameters* to = direction == 0 ? snapshot : parameters;
    StrCopy(to->settingsName, from->settingsName, kPathCapacity);
    for (const SettingsSlot& slot : kPatternTable.settings.slots)
        if (slot.kind == SettingsSlotKind::Word) to->words[slot.word] = from->words[slot.word];
}

void AppendPatternKeywords(IptcWriter* keywords, FilterGlobals* g) {
    static constexpr const char* kSymmetryKeywords[4] = {"symmetry2", "symmetry3", "symmetry4", "symmetry5"};
    const int32_t symmetry = Word(g, kWordPatternSymmetry);
    if (symmetry >= 1 && symmetry <= 4) AddKeyword(keywords, kSymmetryKeywords[symmetry - 1]);
    const int32_t glue = Word(g, kWordGlueMode);
    if (glue != kGlueModeNormal) AddKeyword(keywords, GlueModeName(glue));
}

}  // namespace qf
