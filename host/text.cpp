/*
 * Converts text between std::string and the fixed-size UTF-16 and 8-bit fields of the VST3
 * interface, and prints 16-byte class IDs as hex. copyToUtf16 first converts through toUtf16 and
 * then cuts the result down to fit the field. fromUtf16 reads up to a terminator or the capacity,
 * whichever comes first, and re-encodes the units as UTF-8. The functions share no state.
 */
#include "host/text.h"

#include <cstdio>

namespace zantrel::host {

void copyToUtf16(const std::string& text, Steinberg::char16* out, int capacity) {
    // A zero or negative capacity has no room even for the terminator, so out is left untouched.
    if (capacity <= 0) return;
    const std::u16string wide = toUtf16(text);
    int n = 0;
    // At most capacity - 1 units are copied so the terminator always fits: with capacity 4,
    // "hello" becomes "hel" followed by 0.
    for (; n < capacity - 1 && n < static_cast<int>(wide.size()); ++n) out[n] = wide[static_cast<size_t>(n)];
    out[n] = 0;
}

std::u16string toUtf16(const std::string& text) {
    std::u16string out;
    // The sequence length comes from the lead byte alone, and continuation bytes are masked to
    // their low 6 bits without being checked.
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xF0 && i + 3 < text.size()) {
            cp = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
                 (text[i + 3] & 0x3Fu);
            len = 4;
        } else if (c >= 0xE0 && i + 2 < text.size()) {
            // Example: E2 82 AC gives (0x2 << 12) | (0x02 << 6) | 0x2C = 0x20AC.
            cp = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
            len = 3;
        } else if (c >= 0xC0 && i + 1 < text.size()) {
            cp = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
            len = 2;
        }
        // Code points past the 16-bit range become a surrogate pair. For U+1F600, cp - 0x10000 =
        // 0xF600, which gives the units 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string fromUtf16(const Steinberg::char16* text, int capacity) {
    std::string out;
    // The loop stops at the first zero unit or after capacity units, so a field filled completely
    // without a terminator is still read within bounds.
    for (int i = 0; i < capacity && text[i] != 0; ++i) {
        uint32_t cp = text[i];
        // A high surrogate joins the next unit only when that unit is a low surrogate that lies
        // inside the capacity. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. Otherwise the unit is encoded on its own.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// Counts bytes up to the first zero but never past capacity, so a field filled to the brim returns
// all capacity bytes.
std::string fromField(const char* text, int capacity) {
    int n = 0;
    while (n < capacity && text[n] != 0) ++n;
    return std::string(text, static_cast<size_t>(n));
}

std::string classIdHex(const char* bytes16) {
    std::string out;
    char digits[3];
    for (int i = 0; i < 16; ++i) {
        // Each byte is cast to unsigned char so that 0xAB prints as "AB" rather than as a
        // sign-extended value. digits holds two characters plus the terminator.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(bytes16[i]));
        out += digits;
    }
    return out;
}

}  // namespace zantrel::host
