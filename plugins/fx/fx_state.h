#pragma once
// The effect family's component state: a little-endian version 1 followed by
// the 13 normalised values of IDs 0..12 as doubles, 108 bytes in all. The
// stream names neither the kind nor the build, so any effect reads another's.

#include "platform/vst3/abi/base.h"
#include "plugins/fx/fx_block.h"

namespace zantrel {

inline constexpr Steinberg::uint32 kFxStateVersion = 1;

// False for a null stream, a short stream, another version or a non-finite
// value. Values are clamped to 0..1 and stored as they are read, so callers
// read into a scratch array and keep it only on success.
bool readState(Steinberg::IBStream* stream, FxParams& values);

// False at the first failed write; what was written before stays.
bool writeState(Steinberg::IBStream* stream, const FxParams& values);

}  // namespace zantrel
