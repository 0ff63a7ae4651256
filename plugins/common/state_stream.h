#pragma once
// The component state every plug-in of the suite stores: a little-endian
// unsigned 32-bit version followed by normalised parameter values as doubles.
// Each plug-in decides which IDs a version holds; these are the reads and
// writes they all make.

#include <span>

#include "platform/vst3/abi/base.h"

namespace zantrel {

// False for a null stream or a version word that cannot be read.
bool readStateVersion(Steinberg::IBStream* stream, Steinberg::uint32& version);

// Reads one double per slot, in order. False at the first failed read or
// non-finite value; the slots before it already hold their new values, so
// callers read into a scratch copy and keep it only on success. A value
// outside 0..1 is clamped.
bool readStateValues(Steinberg::IBStream* stream, std::span<double> slots);

// False at the first failed write; what was written before stays.
bool writeStateVersion(Steinberg::IBStream* stream, Steinberg::uint32 version);
bool writeStateValues(Steinberg::IBStream* stream, std::span<const double> values);

}  // namespace zantrel
