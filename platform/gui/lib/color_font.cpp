/*
 * Parses hex colour strings and defines the DejaVu Sans font descriptions that the kSystemFont and
 * kNormalFont pointers refer to. These objects live in this file for the life of the program.
 */
#include "platform/gui/lib/color.h"
#include "platform/gui/lib/font.h"

namespace VSTGUI {

namespace {

// Returns -1 for any character that is not a hex digit, and the parser rejects the string on that.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

CFontDesc systemFont("DejaVu Sans", 12);
CFontDesc normalFontVeryBig("DejaVu Sans", 18);
CFontDesc normalFontBig("DejaVu Sans", 14);
CFontDesc normalFont("DejaVu Sans", 12);
CFontDesc normalFontSmall("DejaVu Sans", 11);
CFontDesc normalFontSmaller("DejaVu Sans", 10);
CFontDesc normalFontVerySmall("DejaVu Sans", 9);

}  // namespace

std::optional<CColor> parseHexColor(std::string_view text) {
    // Only strings of 7 or 9 characters that start with '#' are accepted.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    uint8_t bytes[4] = {0, 0, 0, 255};
    // Each pass reads the two digits after index i into the next byte. "#ff8000" gives 255, 128, 0
    // and leaves alpha at 255; nine characters also set alpha.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        const int hi = hexDigit(text[i + 1]);
        const int lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return CColor{bytes[0], bytes[1], bytes[2], bytes[3]};
}

const CFontRef kSystemFont = &systemFont;
const CFontRef kNormalFontVeryBig = &normalFontVeryBig;
const CFontRef kNormalFontBig = &normalFontBig;
const CFontRef kNormalFont = &normalFont;
const CFontRef kNormalFontSmall = &normalFontSmall;
const CFontRef kNormalFontSmaller = &normalFontSmaller;
const CFontRef kNormalFontVerySmall = &normalFontVerySmall;

}  // namespace VSTGUI
