// The glue modes that work channel by channel, their spans built for AVX2; reached only through GlueSpanFor on
// a processor that has it.
#include <array>
#include <utility>

#include "blend/glue_channel_rules.h"

namespace qf {

namespace {

template <size_t... Mode>
constexpr std::array<GlueSpanFunction, sizeof...(Mode)> ChannelSpans8(std::index_sequence<Mode...>) {
    return {(Mode >= 2 && !IsWholePixelMode(int32_t(Mode)) ? ChannelSpan8<int32_t(Mode)> : nullptr)...};
}
template <size_t... Mode>
constexpr std::array<GlueSpanFunction, sizeof...(Mode)> ChannelSpans16(std::index_sequence<Mode...>) {
    return {(Mode >= 2 && !IsWholePixelMode(int32_t(Mode)) ? ChannelSpan16<int32_t(Mode)> : nullptr)...};
}
constexpr auto kChannelSpans8 = ChannelSpans8(std::make_index_sequence<kGlueModeCount + 1>{});
constexpr auto kChannelSpans16 = ChannelSpans16(std::make_index_sequence<kGlueModeCount + 1>{});

}  // namespace

GlueSpanFunction ChannelGlueSpanAvx2(int32_t depth, int32_t mode) {
    if (mode < 2 || mode > kGlueModeCount) return nullptr;
    if (depth == kGlueDepth8) return kChannelSpans8[size_t(mode)];
    if (depth == kGlueDepth16) return kChannelSpans16[size_t(mode)];
    return nullptr;
}

}  // namespace qf
