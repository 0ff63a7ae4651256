/*
 * Every copy goes through copyTerminated, which writes at most capacity - 1 units and stops at the
 * source's zero. It then zeroes the rest of dest, and a null source gives an all-zero dest.
 */
#include "platform/vst3/sdk/ustring.h"

#include <type_traits>

namespace Steinberg {

namespace {
template <typename Dest, typename Source>
void copyTerminated(Dest* dest, int32 capacity, const Source* source) {
    if (dest == nullptr || capacity <= 0) return;
    int32 i = 0;
    if (source != nullptr) {
        for (; i < capacity - 1 && source[i] != 0; ++i) {
            // Going through the unsigned form of Source keeps a unit above 127 from sign-extending
            // when Source is a signed type.
            dest[i] = static_cast<Dest>(static_cast<std::make_unsigned_t<Source>>(source[i]));
        }
    }
    for (; i < capacity; ++i) dest[i] = 0;  // zero the tail so repeated copies are byte-identical
}
}  // namespace

void widenString(char16* dest, int32 capacity, const char8* source) { copyTerminated(dest, capacity, source); }
void copyString16(char16* dest, int32 capacity, const char16* source) { copyTerminated(dest, capacity, source); }
void copyString8(char8* dest, int32 capacity, const char8* source) { copyTerminated(dest, capacity, source); }

int32 stringLength16(const char16* source) {
    int32 n = 0;
    if (source != nullptr) {
        while (source[n] != 0) ++n;
    }
    return n;
}

}  // namespace Steinberg
