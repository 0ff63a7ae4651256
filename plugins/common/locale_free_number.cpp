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

// Whether a number too far out even for a long double lies above the top of
// the range (true) or below the bottom (false), from its order of magnitude:
// the digits before the point, or the zeros after it, plus the exponent (all
// in binary for hex). Past the long double's range these never come near 0.
bool aboveTheTop(const char* p, const char* end, bool hex) {
    const long digitOrder = hex ? 4 : 1;
    auto isDigit = [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : std::isdigit(static_cast<unsigned char>(c)) != 0;
    };
    const char* q = hex ? p + 2 : p;
    long order = 0;
    bool significant = false;
    for (; q < end && isDigit(*q); ++q) {
        significant = significant || *q != '0';
        if (significant) order += digitOrder;
    }
    if (q < end && *q == '.') {
        for (++q; q < end && isDigit(*q); ++q) {
            if (significant) continue;
            if (*q == '0') {
                order -= digitOrder;
            } else {
                significant = true;
            }
        }
    }
    if (!significant) return false;
    long exponent = 0;
    if (q < end && (hex ? (*q == 'p' || *q == 'P') : (*q == 'e' || *q == 'E'))) {
        ++q;
        const bool negative = q < end && *q == '-';
        if (q < end && (*q == '-' || *q == '+')) ++q;
        for (; q < end && std::isdigit(static_cast<unsigned char>(*q)); ++q) {
            if (exponent < 1000000000L) exponent = exponent * 10 + (*q - '0');
        }
        if (negative) exponent = -exponent;
    }
    return order + exponent > 0;
}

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
        // subnormal, which strtod accepts). Past even its range, the order of
        // magnitude tells.
        long double wide = 0.0L;
        result = hex ? std::from_chars(p + 2, end, wide, std::chars_format::hex) : std::from_chars(p, end, wide);
        if (result.ec == std::errc{}) {
            magnitude = static_cast<double>(wide);
        } else {
            magnitude = aboveTheTop(p, end, hex) ? HUGE_VAL : 0.0;
        }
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
