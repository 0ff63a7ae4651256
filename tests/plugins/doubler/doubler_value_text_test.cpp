// The doubler's value text both ways, asked of its controller through our
// host as a host shows and parses parameter values.

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

#include "tests/support/bundle_checks.h"
#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"

namespace zantrel::test {
namespace {

// Controls and Bypass show their value clamped to 0..1; the meters show
// 60 x - 60 of the value as it comes.
TEST(DoublerValueText, ValuesShowAsTheHostSeesThem) {
    BundleSession s = createSession(kDoublerBundle);
    ASSERT_TRUE(s);
    const ShowCase cases[] = {
        {0, 18.0 / 79.0, "19.0"},
        {1, 0.19999999999999998, "1.20"},
        {2, 5.0 / 6.0, "-4.0"},
        {3, 33.0 / 79.0, "34.0"},
        {4, 0.3, "1.80"},
        {5, 0.0, "-24.0"},
        {6, 0.5, "8500"},
        {6, 2.0, "16000"},  // clamped
        {7, 0.85, "85"},
        {8, 0.45, "45"},
        {9, 0.5, "0.0"},
        {9, -1.0, "-18.0"},  // clamped
        {9, 1.0, "18.0"},
        {10, 0.0, "Off"},
        {10, 0.4999, "Off"},
        {10, 0.5, "On"},
        {10, 7.0, "On"},
        {10, std::numeric_limits<double>::quiet_NaN(), "Off"},
        {11, 2.0, "60.0"},  // meters are not clamped
        {11, 1.5, "30.0"},
        {12, 0.0, "-60.0"},
        {13, 0.5, "-30.0"},
        {14, -1.0, "-120.0"},
        {15, 0.5, nullptr},
        {0xFFFFFFFF, 0.5, nullptr},
    };
    expectValueTexts(*s.plugin, cases);
}

TEST(DoublerValueText, TypedTextBecomesANormalisedValueOrIsRefused) {
    BundleSession s = createSession(kDoublerBundle);
    ASSERT_TRUE(s);
    const std::string sixtyThree = "12.5" + std::string(59, ' ');
    const TypeCase cases[] = {
        {0, "12.5", (12.5 - 1.0) / 79.0},
        {0, "12.5   ", (12.5 - 1.0) / 79.0},  // spaces may follow
        {0, "  12.5", (12.5 - 1.0) / 79.0},   // and lead
        {0, sixtyThree, (12.5 - 1.0) / 79.0},
        {0, sixtyThree + " ", std::nullopt},  // a 64th character
        {0, "12.5 ms", std::nullopt},         // units are not taken
        {0, "12.5\t", std::nullopt},          // only spaces may follow
        {0, "0x10", 15.0 / 79.0},             // as strtod reads it
        {0, "1e3", 1.0},                      // out of range is clamped
        {0, "-5", 0.0},
        {0, "", std::nullopt},
        {0, "   ", std::nullopt},
        {0, "abc", std::nullopt},
        {0, "inf", std::nullopt},
        {0, "nan", std::nullopt},
        {0, "1e999", std::nullopt},
        {0, "12,5", std::nullopt},
        {0, "\xc3\xa9", std::nullopt},  // not ASCII
        {1, "1.2", 1.2 / 6.0},
        {2, "-4", 20.0 / 24.0},
        {3, "80", 1.0},
        {4, "3", 0.5},
        {5, "-24", 0.0},
        {6, "8500", 0.5},
        {7, "200", 1.0},
        {8, "45", 0.45},
        {9, "-18", 0.0},
        {9, "6", 24.0 / 36.0},
        {10, "On", 1.0},
        {10, "on", 1.0},
        {10, "1", 1.0},
        {10, "Off", 0.0},
        {10, "off", 0.0},
        {10, "0", 0.0},
        {10, "ON", std::nullopt},
        {10, " On", std::nullopt},
        {10, "On ", std::nullopt},
        {10, "1.0", std::nullopt},
        {10, "true", std::nullopt},
        {11, "0", std::nullopt},  // meters take no text
        {12, "-6", std::nullopt},
        {14, "0", std::nullopt},
        {15, "0", std::nullopt},
    };
    expectTypedValues(*s.plugin, cases);
    Steinberg::Vst::ParamValue untouched = 0.25;
    EXPECT_EQ(s->controller()->getParamValueByString(0, nullptr, untouched), Steinberg::kResultFalse);
    EXPECT_EQ(untouched, 0.25);
    EXPECT_EQ(s->controller()->getParamStringByValue(0, 0.5, nullptr), Steinberg::kResultFalse);
}

TEST(DoublerValueText, DecimalCommaLocaleChangesNothing) {
    BundleSession s = createSession(kDoublerBundle);
    ASSERT_TRUE(s);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh makes this locale";
    EXPECT_EQ(s->valueToString(9, 0.75), "9.0");
    EXPECT_EQ(s->valueToString(1, 0.5), "3.00");
    EXPECT_EQ(s->stringToValue(1, "1.5"), 0.25);
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace zantrel::test
