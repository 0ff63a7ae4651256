#pragma once
// Value text of the effect family: the text a host shows for a normalised
// value and the value a typed text stands for. Pure functions of the kind's
// tables; number text never depends on the process locale, because hosts may
// set a decimal-comma locale and must still read and write "0.25".

#include <cstdint>

#include "dsp/fx_kind.h"

namespace zantrel {

// Writes at most 127 UTF-16 units plus a terminating zero. False for an ID the
// kind does not have, or a value that is not finite.
bool fxValueToText(FxKind kind, uint32_t id, double normalized, char16_t (&text)[128]);

// False (and `normalized` untouched) for an unknown ID, a null or non-ASCII
// text, text of 64 or more units, or text that is neither an accepted word nor
// one whole finite number.
bool fxTextToValue(FxKind kind, uint32_t id, const char16_t* text, double& normalized);

}  // namespace zantrel
