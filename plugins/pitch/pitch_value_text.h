#pragma once
// Value text of the pitch corrector: the text a host shows for a normalised
// value and the value a typed text stands for. Number text never depends on
// the process locale: a host in a decimal-comma locale still reads "25.0".

#include <cstdint>

namespace zantrel {

// Writes at most 127 UTF-16 units plus a terminating zero. False for an ID
// above 62 or a value that is not finite; a finite value is clamped to 0..1
// first.
bool pitchValueToText(uint32_t id, double normalized, char16_t (&text)[128]);

// False (and `normalized` untouched) for a meter or unknown ID, a null or
// non-ASCII text, text of more than 63 units, or text that is not one of the
// ID's words or numbers.
bool pitchTextToValue(uint32_t id, const char16_t* text, double& normalized);

}  // namespace zantrel
