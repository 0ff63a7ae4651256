#pragma once
// The pitch corrector's component state: a little-endian version word, then
// normalised values as doubles in ID order, meters left out. Version 3 holds
// IDs 0..6 and 12..61 (460 bytes); the reader also takes the older versions
// 1 (IDs 0..6) and 2 (IDs 0..6 and 12..26).

#include "platform/vst3/abi/base.h"
#include "plugins/pitch/pitch_params.h"

namespace zantrel {

inline constexpr Steinberg::uint32 kPitchStateVersion = 3;

// False for a null stream, a short stream, a version outside 1..3 or a value
// that is not finite. Values are clamped to 0..1 and stored as they are read;
// slots the version does not hold keep what the caller put there, so callers
// read into a copy of the defaults and keep it only on success. Bytes after
// the version's last value are not read.
bool readState(Steinberg::IBStream* stream, PitchParams& values);

// Writes version 3. False at the first failed write; what was written stays.
bool writeState(Steinberg::IBStream* stream, const PitchParams& values);

}  // namespace zantrel
