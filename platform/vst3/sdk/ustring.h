#pragma once
// Copies between the 8-bit texts of class records and the UTF-16 texts hosts
// read. Texts are ASCII, so widening is byte to code unit.

#include "platform/vst3/abi/base.h"

namespace Steinberg {

// Copies at most capacity - 1 units and always terminates (capacity > 0).
void widenString(char16* dest, int32 capacity, const char8* source);
void copyString16(char16* dest, int32 capacity, const char16* source);
void copyString8(char8* dest, int32 capacity, const char8* source);
int32 stringLength16(const char16* source);

}  // namespace Steinberg
