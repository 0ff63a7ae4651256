/*
 * Copies host text to ASCII one unit at a time.
 */
#include "plugins/common/typed_text.h"

namespace zantrel {

bool narrowTypedText(const char16_t* text, char (&ascii)[kTypedTextUnits + 1]) {
    if (text == nullptr) return false;
    size_t i = 0;
    for (; text[i] != 0; ++i) {
        // The check comes before the write: a 64th unit fails at i == 63, which keeps ascii[63]
        // for the terminator.
        if (i == kTypedTextUnits || text[i] > 127) return false;
        ascii[i] = static_cast<char>(text[i]);
    }
    ascii[i] = '\0';
    return true;
}

}  // namespace zantrel
