// The emboss filter's parameter hooks: a few lines each around the framework's table routines.
#include "filters/emboss/emboss_definition.h"

#include <cmath>

#include "blend/glue.h"
#include "filters/emboss/emboss_parameters.h"
#include "platform/platform.h"
#include "presets/metadata_blocks.h"
#include "presets/settings_words.h"
#include "presets/thumbnail.h"
#include "shell/parameters.h"
#include "util/files.h"
#include "util/random.h"
#include "util/strings.h"

namespace qf {

namespace {

constexpr int32_t kFullTurn = 360;
// Files before this version hold the relief on the earlier scale t + t x t / 100.
constexpr int32_t kReliefRescaledBefore = 189;

// The glue modes the random settings favour: normal, overlay, two of the third kind, and three more.
constexpr int32_t kFavouriteGlues[7] = {1, 12, 39, 39, 2, 18, 14};

}  // namespace

void LimitEmbossParameters(FilterParameters* parameters) {
    int32_t* w = parameters->words;
    // An angle is a direction: a full turn more or less is the same light.
    const int64_t angle = int64_t(w[kWordEmbossAngle]) % kFullTurn;
    w[kWordEmbossAngle] = int32_t(angle < 0 ? angle + kFullTurn : angle);
    for (const ParameterRow& row : kEmbossParameters) w[row.word] = LimitedToRow(row, w[row.word]);
}

void SetEmbossDefaultParameters(FilterGlobals* g) { WriteDefaultParameters(g, kEmbossTable); }

uint8_t ReadEmbossParameters(FilterGlobals* g) {
    const uint8_t showDialog = ReadDescriptorParameters(g, kEmbossTable);
    LimitEmbossParameters(Parameters(g));
    return showDialog;
}

int16_t WriteEmbossParameters(FilterGlobals* g, FileRef file, uint16_t mode, PIWriteDescriptor token) {
    if (mode == 0) {
        WriteDescriptorParameters(g, kEmbossTable, token);
        return kResultOk;
    }
    if (mode != 1 || file == kInvalidFile) return kResultOk;
    const ResultCode words = WriteSettingsWords(g, file, kEmbossTable);
    if (words != kResultOk) return words;
    return WritePreviewThumbnail(g, file, true, kThumbnailSide, kThumbnailSide, kThumbnailQuality, nullptr, nullptr);
}

int32_t ConvertOldRelief(int32_t value) {
    const float v = value < -25 ? -25.0f : float(value);
    return int32_t((std::sqrt(v * 0.01f + 0.25f) - 0.5f) * 100.0f);
}

int16_t ReadEmbossSettingsFile(FilterGlobals* g, const FileSpec* spec, int32_t, int16_t mode, uint8_t* thumbnailRead) {
    FileHandle file = platform::kNoFile;
    const ResultCode opened = OpenFileSpec(spec, &file, 0);
    if (opened != kResultOk) return opened;
    int32_t version = 0;
    ResultCode r = ReadSettingsWords(g, file, kEmbossTable, mode, ReadLegacyThumbnail, thumbnailRead, &version);
    if (mode == 0) {
        int32_t& relief = Word(g, kWordEmbossRelief);
        if (version < kReliefRescaledBefore) relief = ConvertOldRelief(relief);
        LimitEmbossParameters(Parameters(g));
    }
    if (version >= kEmbossTable.settings.thumbnailSince) {
        const ResultCode block = ReadThumbnailBlock(g, file, thumbnailRead, mode);
        if (r == kResultOk) r = block;
    }
    const bool closed = platform::CloseFile(file);
    if (r != kResultOk) return r;
    return closed ? kResultOk : kResultReadError;
}

void RandomizeEmbossParameters(FilterGlobals* g, WindowRef) {
    int32_t* w = Parameters(g)->words;
    w[kWordEmbossCreasing] = 0;
    if (RandomInRange(0, 100) > 33) w[kWordEmbossCreasing] = RandomInRange(30, 100);
    // The draw reaches 360, which is the light of 0.
    w[kWordEmbossAngle] = RandomInRange(0, kFullTurn) % kFullTurn;
    w[kWordEmbossHeight] = RandomInRange(5, 100);
    w[kWordEmbossRelief] = RandomInRange(5, 100);
    const int32_t p = RandomInRange(10, 100);
    const int32_t q = RandomInRange(2, 50);
    w[kWordEmbossMelt] = p * q / 100;
    if (RandomInRange(0, 100) > 25) w[kWordEmbossMelt] = 0;
    if (w[kWordEmbossCreasing] > 0) w[kWordEmbossMelt] = RandomInRange(4, 12);
    if (w[kWordEmbossMelt] > 50) w[kWordEmbossMelt] = 50;
    w[kWordEmbossSource] = kEmbossSourceGrey;
    if (RandomInRange(0, 100) > 50) w[kWordEmbossSource] = RandomInRange(1, 6);
    w[kWordGlueMode] = RandomInRange(1, kGlueModeCount);
    if (RandomInRange(0, 100) > 16) w[kWordGlueMode] = kFavouriteGlues[RandomInRange(0, 6)];
}

void CopyEmbossParameterSnapshot(FilterParameters* snapshot, FilterGlobals* g, int32_t direction) {
    FilterParameters* parameters = Parameters(g);
    const FilterParameters* from = direction == 0 ? parameters : snapshot;
    FilterParameters* to = direction == 0 ? snapshot : parameters;
    StrCopy(to->settingsName, from->settingsName, kPathCapacity);
    for (const SettingsSlot& slot : kEmbossTable.settings.slots)
        if (slot.kind == SettingsSlotKind::Word) to->words[slot.word] = from->words[slot.word];
}

void AppendEmbossKeywords(IptcWriter* keywords, FilterGlobals* g) {
    const int32_t glue = Word(g, kWordGlueMode);
    if (glue != kGlueModeNormal) AddKeyword(keywords, GlueModeName(glue));
}

bool IsEmbossLinkedControl(uint16_t) { return false; }

}  // namespace qf
