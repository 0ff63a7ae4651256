/*
 * Checks the locale-free number helpers against the C library: formatFixed must print what
 * snprintf prints in the C locale, parseWholeNumber must accept just the texts strtod consumes
 * whole and give its value, parseWholeInteger must accept decimal integers that fit in long long,
 * and none of them may change under a decimal-comma locale.
 */
#include "plugins/common/locale_free_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zantrel {
namespace {

// The 64-byte buffer holds at most 63 characters and the terminator, which is why the expected
// printf text is cut to 63.
std::string fixed(double v, int decimals, bool sign) {
    char out[64];
    formatFixed(v, decimals, sign, out, sizeof out);
    return out;
}

// Our formatter must agree with the C library's printf in the C locale.
TEST(LocaleFreeNumber, FormatsLikePrintfInTheCLocale) {
    // Mixes sign cases such as -0.0 with values near rounding halves such as 2.45 and 2400.5, and
    // 1e300, whose fixed form is longer than the helper's buffer.
    const double values[] = {0.0, -0.0, 0.05, 0.25, 2.45, -52.0, 99.95, 2400.4, 2400.5, 1e300, -1e-300, 123456.789};
    for (double v : values) {
        for (int decimals : {0, 1, 2}) {
            for (bool sign : {false, true}) {
                // 512 bytes hold 1e300 printed in full with two decimals, so only the comparison
                // cuts it.
                char expected[512];
                std::snprintf(expected, sizeof expected, sign ? "%+.*f" : "%.*f", decimals, v);
                EXPECT_EQ(fixed(v, decimals, sign), std::string(expected).substr(0, 63)) << v;
            }
        }
    }
}

TEST(LocaleFreeNumber, ParsesWholeTextsLikeStrtod) {
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {
        {"0.25", true, 0.25},  {"  -3.5", true, -3.5}, {"+2", true, 2.0},     {"1e3", true, 1000.0},
        {".5", true, 0.5},     {"5.", true, 5.0},      {"0x10", true, 16.0},  {"0x1p-2", true, 0.25},
        {"-0x8", true, -8.0},  {"1e-400", true, 0.0},  {"0.25 ", false, 0.0}, {"", false, 0.0},
        {"   ", false, 0.0},   {"+-1", false, 0.0},    {"0x", false, 0.0},    {"1,5", false, 0.0},
        {"abc", false, 0.0},   {"2dB", false, 0.0},    {"0x-1", false, 0.0},  {"-0x-1", false, 0.0},
        {"0x+1", false, 0.0},  {"0xinf", false, 0.0}, {"0x.8", true, 0.5},
        // Below even a long double's range: zero, as strtod gives (found by fuzzing).
        {".9e-32324", true, 0.0}, {"-1e-99999", true, -0.0}, {"0x1p-99999", true, 0.0}, {"000.0001e-5000", true, 0.0},
    };
    for (const Case& c : cases) {
        // Preset to -99 so an accepted text that left v untouched would fail its value check.
        double v = -99.0;
        EXPECT_EQ(parseWholeNumber(c.text, v), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
        char* end = nullptr;
        const double reference = std::strtod(c.text, &end);
        // strtod reads the text as whole only when it consumed something and stopped at the
        // terminator; every table row must agree with that verdict.
        const bool referenceWhole = end != c.text && *end == '\0';
        EXPECT_EQ(referenceWhole, c.accepted) << "strtod disagrees on \"" << c.text << '"';
        if (referenceWhole) {
            // Exact equality: the helper must give the very double strtod gives, not merely a
            // close one.
            EXPECT_EQ(reference, v) << c.text;
        }
    }
    double v = 0.0;
    // Overflow is accepted and gives infinity rather than a refusal.
    ASSERT_TRUE(parseWholeNumber("1e999", v));
    EXPECT_TRUE(std::isinf(v));
    ASSERT_TRUE(parseWholeNumber("0.1e99999", v));
    EXPECT_TRUE(std::isinf(v));
    // The text nan is accepted and gives a NaN.
    ASSERT_TRUE(parseWholeNumber("nan", v));
    EXPECT_TRUE(std::isnan(v));
}

TEST(LocaleFreeNumber, DecimalCommaLocaleChangesNothing) {
    // The test needs this locale installed and fails, rather than skips, when it is not.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh makes this locale";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 0.25);
    // Shows the locale really uses a decimal comma for printf before the helpers are checked under
    // it.
    ASSERT_STREQ(printed, "0,25");  // the locale really is in force
    double v = 0.0;
    EXPECT_TRUE(parseWholeNumber("0.25", v));
    EXPECT_EQ(v, 0.25);
    EXPECT_EQ(fixed(0.25, 2, false), "0.25");
    // Puts the C locale back so later tests format as before.
    std::setlocale(LC_NUMERIC, "C");
}

// Integers read as strtol reads them in the C locale, but only when they fit.
TEST(LocaleFreeNumber, ReadsWholeIntegersLikeStrtol) {
    const struct {
        const char* text;
        bool accepted;
        long long value;
    } rows[] = {
        {"4", true, 4},
        {" 4", true, 4},
        {"\t+4", true, 4},
        {"-12", true, -12},
        {"007", true, 7},
        {"9223372036854775807", true, 9223372036854775807LL},
        {"-9223372036854775808", true, -9223372036854775807LL - 1},
        {"9223372036854775808", false, 0},  // strtol: ERANGE
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"+-4", false, 0},
        {"- 4", false, 0},
        {"4 ", false, 0},
        {"4.0", false, 0},
        {"0x10", false, 0},
        {"#4", false, 0},
    };
    // Accepted rows are cross-checked against strtoll in base 10; refused rows are not, since
    // strtoll reads a prefix of many of them, such as 4 followed by a space.
    for (const auto& row : rows) {
        long long value = -99;
        EXPECT_EQ(parseWholeInteger(row.text, value), row.accepted) << '"' << row.text << '"';
        if (row.accepted) {
            EXPECT_EQ(value, row.value) << '"' << row.text << '"';
            char* end = nullptr;
            EXPECT_EQ(std::strtoll(row.text, &end, 10), row.value) << '"' << row.text << '"';
        }
    }
}

}  // namespace
}  // namespace zantrel
