/*
 * Converts ASCII to and from the host's UTF-16 text, one unit per character.
 */
#include "plugins/common/host_text.h"

#include <cstddef>
#include <cstring>

namespace zantrel {

void toHostText(const char* ascii, char16_t (&text)[128]) {
    size_t i = 0;
    // Bytes go through unsigned char so 200 becomes unit 200, not a negative value; stopping at
    // 127 keeps text[127] for the zero.
    for (; i < 127 && ascii[i] != '\0'; ++i) text[i] = static_cast<char16_t>(static_cast<unsigned char>(ascii[i]));
    text[i] = 0;
}

bool fromHostText(const char16_t* text, char (&ascii)[kTypedTextBytes]) {
    if (text == nullptr) return false;
    std::memset(ascii, 0, sizeof ascii);
    for (int i = 0; text[i] != 0; ++i) {
        // Reaching index 63 means a 64th unit, which would take the last zero's place.
        if (i == kTypedTextBytes - 1 || text[i] > 127) return false;
        ascii[i] = static_cast<char>(text[i]);
    }
    return true;
}

}  // namespace zantrel
