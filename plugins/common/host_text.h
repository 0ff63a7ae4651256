#pragma once
// Text crossing the parameter interface: ASCII out to the host's UTF-16
// field, and typed UTF-16 text in, refused when it is not short ASCII.

namespace zantrel {

// Room for typed text: at most 63 characters and a terminating zero.
inline constexpr int kTypedTextBytes = 64;

// Widens ASCII into the host's 128-unit field: at most 127 units and a zero.
void toHostText(const char* ascii, char16_t (&text)[128]);

// False for a null text, a unit above 127 or a 64th unit; otherwise `ascii`
// holds the text, zero-filled after it.
bool fromHostText(const char16_t* text, char (&ascii)[kTypedTextBytes]);

}  // namespace zantrel
