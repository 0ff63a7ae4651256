#include "plugins/pitch/pitch_state.h"

#include <span>

#include "plugins/common/state_stream.h"

namespace zantrel {

using namespace Steinberg;

namespace {

// IDs 0..6 come first in every version; what follows from ID 12 on grew.
constexpr size_t kHeadCount = kPitchDetectedPitch;
constexpr size_t kTailCountByVersion[] = {0, 0, 15, 50};

// The stretches of a parameter array (const or not) that a version holds.
template <typename Values>
auto head(Values& v) {
    return std::span(v).first(kHeadCount);
}
template <typename Values>
auto tail(Values& v, uint32 version) {
    return std::span(v).subspan(kPitchVocalRange, kTailCountByVersion[version]);
}

}  // namespace

bool readState(IBStream* stream, PitchParams& values) {
    uint32 version = 0;
    if (!readStateVersion(stream, version) || version < 1 || version > kPitchStateVersion) return false;
    return readStateValues(stream, head(values)) && readStateValues(stream, tail(values, version));
}

bool writeState(IBStream* stream, const PitchParams& values) {
    return writeStateVersion(stream, kPitchStateVersion) && writeStateValues(stream, head(values)) &&
           writeStateValues(stream, tail(values, kPitchStateVersion));
}

}  // namespace zantrel
