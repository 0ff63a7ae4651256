#pragma once
// Number text that ignores the process locale: printf-style fixed formatting
// and strtod-style parsing (leading white space, sign, decimal or 0x
// hexadecimal, the whole text consumed), and strtol-style base-10 integers.

#include <cstddef>

namespace zantrel {

// Like snprintf "%.Nf" (with `forceSign`, "%+.Nf") in the C locale. Returns
// the length written, always leaving a terminating zero.
size_t formatFixed(double value, int decimals, bool forceSign, char* out, size_t capacity);

// True when the whole of `text` is one number; `value` may be non-finite.
bool parseWholeNumber(const char* text, double& value);

// True when the whole of `text` is one base-10 integer that fits in 64 bits:
// leading white space, an optional sign, at least one digit, nothing after.
bool parseWholeInteger(const char* text, long long& value);

}  // namespace zantrel
