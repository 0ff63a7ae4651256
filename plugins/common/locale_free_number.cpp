#include "plugins/common/locale_free_number.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zantrel {

size_t formatFixed(double value, int decimals, bool forceSign, char* out, size_t capacity) {
    if (capacity == 0) return 0;
    char buffer[400];  // the longest fixed text of a double is about 330 characters
    size_t length = 0;
    if (forceSign && !std::signbit(value)) buffer[length++] = '+';
    const auto result =
        std::to_chars(buffer + length, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    length = result.ec == std::errc{} ? static_cast<size_t>(result.ptr - buffer) : 0;
    if (length >= capacity) length = capacity - 1;
    std::memcpy(out, buffer, length);
    out[length] = '\0';
    return length;
}

namespace {

// The white space strtod and strtol skip in the C locale.
const char* skipSpace(const char* p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    return p;
}

}  // namespace

bool parseWholeNumber(const char* text, double& value) {
    const char* p = skipSpace(text);
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    const char* end = p + std::strlen(p);
    if (*p == '+' || *p == '-') return false;  // from_chars would take a second sign

    double magnitude = 0.0;
    std::from_chars_result result{};
    const bool hex = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    // strtod reads "0x-1" or "0xinf" as the number 0 followed by text;
    // from_chars would take a sign or a word after the prefix.
    if (hex && !std::isxdigit(static_cast<unsigned char>(p[2])) && p[2] != '.') return false;
    if (hex) {
        result = std::from_chars(p + 2, end, magnitude, std::chars_format::hex);
        if (result.ec == std::errc::invalid_argument) {
            // strtod reads "0x" without digits as the number 0 followed by "x".
            result = std::from_chars(p, end, magnitude);
        }
    } else {
        result = std::from_chars(p, end, magnitude);
    }
    if (result.ec == std::errc::result_out_of_range) {
        // The number was read but does not fit a double: the wider type tells
        // an overflow (infinity, as strtod gives) from an underflow (zero or a
        // subnormal, which strtod accepts).
        long double wide = 0.0L;
        result = hex ? std::from_chars(p + 2, end, wide, std::chars_format::hex) : std::from_chars(p, end, wide);
        magnitude = result.ec == std::errc{} ? static_cast<double>(wide) : HUGE_VAL;
        if (result.ec == std::errc::result_out_of_range) result.ec = std::errc{};
    } else if (result.ec != std::errc{}) {
        return false;
    }
    if (result.ptr != end) return false;
    value = negative ? -magnitude : magnitude;
    return true;
}

bool parseWholeInteger(const char* text, long long& value) {
    const char* p = skipSpace(text);
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (*p < '0' || *p > '9') return false;  // a digit must follow the sign
    const char* end = p + std::strlen(p);
    unsigned long long magnitude = 0;
    const auto result = std::from_chars(p, end, magnitude);
    if (result.ec != std::errc{} || result.ptr != end) return false;
    constexpr unsigned long long kLargest = 9223372036854775807ULL;
    if (magnitude > kLargest + (negative ? 1 : 0)) return false;
    value = negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
    return true;
}

}  // namespace zantrel
