#pragma once
// A 128-bit class or interface ID kept as its four 32-bit words; the byte
// form hosts compare is produced on demand.

#include <compare>

#include "platform/vst3/abi/base.h"

namespace Steinberg {

class FUID {
public:
    constexpr FUID() = default;
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : words{l1, l2, l3, l4} {}
    static FUID fromTUID(const TUID bytes);

    constexpr uint32 getLong1() const { return words[0]; }
    constexpr uint32 getLong2() const { return words[1]; }
    constexpr uint32 getLong3() const { return words[2]; }
    constexpr uint32 getLong4() const { return words[3]; }

    constexpr bool isValid() const { return words[0] != 0 || words[1] != 0 || words[2] != 0 || words[3] != 0; }

    // The 16 bytes in Linux/macOS order: each word most significant byte first.
    void toTUID(TUID result) const;
    // 32 upper-case hex digits and a terminating zero (33 chars).
    void toString(char8* string) const;

    constexpr bool operator==(const FUID&) const = default;
    constexpr auto operator<=>(const FUID&) const = default;

private:
    uint32 words[4] = {0, 0, 0, 0};
};

}  // namespace Steinberg
