#pragma once
// Text conversions at the interface: fixed-size 8-bit and UTF-16 fields,
// class IDs as 32 hex digits.

#include <string>

#include "platform/vst3/abi/base.h"

namespace zantrel::host {

// Copies ASCII/Latin text into a UTF-16 field of `capacity` units, always terminated.
void copyToUtf16(const std::string& text, Steinberg::char16* out, int capacity);
// Reads a terminated UTF-16 field of at most `capacity` units as UTF-8.
std::string fromUtf16(const Steinberg::char16* text, int capacity);
// Reads an 8-bit field of at most `capacity` bytes that may lack its terminator.
std::string fromField(const char* text, int capacity);
std::u16string toUtf16(const std::string& text);
// The 16 raw bytes as 32 upper-case hex digits, the form every tool prints.
std::string classIdHex(const char* bytes16);

}  // namespace zantrel::host
