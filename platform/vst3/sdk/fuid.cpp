/*
 * Converts a class ID between four 32-bit words, the 16-byte TUID and a hex string, with each
 * word's bytes stored most significant first.
 */
#include "platform/vst3/sdk/fuid.h"

#include <cstdio>

namespace Steinberg {

FUID FUID::fromTUID(const TUID bytes) {
    uint32 w[4] = {0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) {
        w[i / 4] = (w[i / 4] << 8) | static_cast<uint8>(bytes[i]);
    }
    return FUID(w[0], w[1], w[2], w[3]);
}

void FUID::toTUID(TUID result) const {
    for (int i = 0; i < 16; ++i) {
        result[i] = static_cast<char>((words[i / 4] >> (24 - 8 * (i % 4))) & 0xFF);
    }
}

void FUID::toString(char8* string) const {
    // The size 33 holds the 32 hex digits plus the terminating null.
    std::snprintf(string, 33, "%08X%08X%08X%08X", static_cast<unsigned>(words[0]), static_cast<unsigned>(words[1]),
                  static_cast<unsigned>(words[2]), static_cast<unsigned>(words[3]));
}

}  // namespace Steinberg
