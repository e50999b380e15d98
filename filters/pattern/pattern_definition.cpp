#include "filters/pattern/pattern_definition.h"

#include "blend/glue.h"
#include "filters/pattern/pattern_parameters.h"
#include "presets/metadata_blocks.h"
#include "presets/settings_files.h"
#include "presets/settings_words.h"
#include "ground/parameters.h"

namespace qf {

void SetPatternDefaultParameters(FilterGlobals* g) { WriteDefaultParameters(g, kPatternTable); }

uint8_t ReadPatternParameters(FilterGlobals* g) { return ReadDescriptorParameters(g, kPatternTable); }

int16_t WritePatternParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token) {
    if (mode == 1) return WriteSettingsStream(g, file, kPatternTable);
    if (mode == 0) WriteDescriptorParameters(g, kPatternTable, token);
    return kResultOk;
}

int16_t ReadPatternSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t, int16_t mode,
                                uint8_t* thumbnailRead) {
    return ReadSettingsStream(g, spec, mode, thumbnailRead, kPatternTable);
}

void RandomizePatternParameters(FilterGlobals*, WindowRef) {}

void CopyPatternSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction) {
    CopySettingsWords(snapshot, g, direction, kPatternTable);
}

void AppendPatternKeywords(IptcWriter* keywords, FilterGlobals* g) {
    static constexpr const char* kSymmetryKeywords[4] = {"symmetry2", "symmetry3", "symmetry4", "symmetry5"};
    const int32_t symmetry = Word(g, kWordPatternSymmetry);
    if (symmetry >= 1 && symmetry <= 4) AddKeyword(keywords, kSymmetryKeywords[symmetry - 1]);
    const int32_t glue = Word(g, kWordGlueMode);
    if (glue != kGlueModeNormal) AddKeyword(keywords, GlueModeName(glue));
}

}  // namespace qf
