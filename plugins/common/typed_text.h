#pragma once
// Text a host hands over for a parameter value: ASCII only and at most 63
// UTF-16 units; anything else is refused before it is read.

#include <cstddef>

namespace zantrel {

inline constexpr size_t kTypedTextUnits = 63;

// The text as a zero-terminated ASCII string. False for a null text, a unit
// above 127 or more than 63 units.
bool narrowTypedText(const char16_t* text, char (&ascii)[kTypedTextUnits + 1]);

}  // namespace zantrel
