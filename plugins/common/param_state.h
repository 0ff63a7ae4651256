#pragma once
// The component state of every plug-in of the suite: a little-endian
// unsigned 32-bit version, 1, followed by the normalised values of the stored
// parameters as doubles, in ID order. Meter values are never stored.

#include <array>
#include <cstddef>
#include <span>

#include "platform/vst3/abi/base.h"
#include "plugins/common/param_handoff.h"

namespace zantrel {

inline constexpr Steinberg::uint32 kParamStateVersion = 1;

// False for a null stream, a short stream, another version or a value that
// is not finite. Values are clamped to 0..1 and stored as they are read (so
// a refused stream may leave some written): callers read into a scratch copy
// and keep it only on success. Bytes after the last value are not read.
bool readParamState(Steinberg::IBStream* stream, std::span<double> values);

// False at the first failed write; what was written before stays.
bool writeParamState(Steinberg::IBStream* stream, std::span<const double> values);

// A processor's setState: the whole stream or nothing, handed to the audio
// thread through `handoff`.
template <size_t N>
bool storeParamState(Steinberg::IBStream* stream, ParamHandoff<N>& handoff) {
    std::array<double, N> scratch{};
    if (!readParamState(stream, scratch)) return false;
    handoff.storeFromMain(scratch);
    return true;
}

// A controller's setComponentState: the stream read over `start`, then
// apply(id, value) for every ID in order; nothing is applied when the
// stream is refused.
template <size_t N, typename Apply>
bool applyParamState(Steinberg::IBStream* stream, std::array<double, N> start, Apply apply) {
    if (!readParamState(stream, start)) return false;
    for (size_t id = 0; id < N; ++id) apply(static_cast<Steinberg::uint32>(id), start[id]);
    return true;
}

// A processor's getState: the values last stored or processed.
template <size_t N>
bool saveParamState(Steinberg::IBStream* stream, ParamHandoff<N>& handoff) {
    const std::array<double, N> values = handoff.loadForMain();
    return writeParamState(stream, values);
}

}  // namespace zantrel
