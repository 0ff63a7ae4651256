#pragma once
// The component state of the plug-ins that store version 1: the version word
// followed by the normalised values of every stored parameter as doubles, in
// ID order (plugins/common/state_stream.h reads and writes the pieces).
// Meter values are never stored.

#include <array>
#include <cstddef>
#include <span>

#include "platform/vst3/abi/base.h"

namespace zantrel {

inline constexpr Steinberg::uint32 kParamStateVersion = 1;

// False for a null stream, a short stream, another version or a value that
// is not finite. Values are clamped to 0..1 and stored as they are read (so
// a refused stream may leave some written): callers read into a scratch copy
// and keep it only on success. Bytes after the last value are not read.
bool readParamState(Steinberg::IBStream* stream, std::span<double> values);

// False at the first failed write; what was written before stays.
bool writeParamState(Steinberg::IBStream* stream, std::span<const double> values);

// A controller's setComponentState: the stream read over `start`, then
// apply(id, value) for every ID in order; nothing is applied when the
// stream is refused.
template <size_t N, typename Apply>
bool applyParamState(Steinberg::IBStream* stream, std::array<double, N> start, Apply apply) {
    if (!readParamState(stream, start)) return false;
    for (size_t id = 0; id < N; ++id) apply(static_cast<Steinberg::uint32>(id), start[id]);
    return true;
}

}  // namespace zantrel
