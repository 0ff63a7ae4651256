// The voice chain's value text both ways, asked of its controller through
// our host as a host shows and parses parameter values.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/support/bundle_checks.h"
#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;

// Every value shown is clamped to 0..1 first, the meters' too.
TEST(VoiceValueText, ValuesShowAsTheHostSeesThem) {
    BundleSession s = createSession(kVoiceChainBundle);
    ASSERT_TRUE(s);
    const ShowCase cases[] = {
        {0, 0.2, "80"},         {1, 0.35, "35"},      {2, 0.7, "-18.0"},     {3, 2.0 / 11.0, "3.0"},
        {4, 0.099, "10.0"},     {5, 0.18, "100.0"},   {6, 0.5, "0.0"},       {7, 0.5, "0.0"},
        {8, 1.0, "100"},        {9, 0.0, "Off"},      {9, 0.5, "On"},        {9, 0.4999, "Off"},
        {0, 1.0, "320"},        {0, -2.0, "20"},      {3, 1.0, "12.0"},      {4, 0.0, "0.1"},
        {5, 1.0, "510.0"},      {6, 1.0, "12.0"},     {7, 0.0, "-24.0"},     {2, 0.0, "-60.0"},
        {10, 1.5, "0.0"},       {10, 0.5, "-30.0"},   {11, -1.0, "-60.0"},   {12, 1.5, "24.0"},
        {12, 0.25, "6.0"},      {13, 0.5, nullptr},   {0xFFFFFFFF, 0.5, nullptr},
    };
    expectValueTexts(*s.plugin, cases);
    // A value that is not a number is refused for every ID.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        for (Vst::ParamID id = 0; id <= 12; ++id) EXPECT_EQ(s->valueToString(id, bad), std::nullopt) << id;
    }
}

// A host that hands no string to write into is refused, not written through.
TEST(VoiceValueText, ANullStringIsRefused) {
    BundleSession s = createSession(kVoiceChainBundle);
    ASSERT_TRUE(s);
    for (Vst::ParamID id : {0u, 9u, 12u}) {
        EXPECT_EQ(s->controller()->getParamStringByValue(id, 0.5, nullptr), kResultFalse) << id;
    }
    Vst::ParamValue untouched = 0.25;
    EXPECT_EQ(s->controller()->getParamValueByString(0, nullptr, untouched), kResultFalse);
    EXPECT_EQ(untouched, 0.25);
}

TEST(VoiceValueText, TypedTextBecomesANormalisedValueOrIsRefused) {
    BundleSession s = createSession(kVoiceChainBundle);
    ASSERT_TRUE(s);
    const TypeCase cases[] = {
        {0, "80", 60.0 / 300.0},
        {0, "80  ", 60.0 / 300.0},
        {0, "  80", 60.0 / 300.0},
        {0, "80 Hz", std::nullopt},
        {0, "1000", 1.0},
        {1, "35", 0.35},
        {2, "-18", 42.0 / 60.0},
        {3, "4", 3.0 / 11.0},
        {3, "4:1", std::nullopt},  // the colon is a trailing character
        {3, "20", 1.0},
        {4, "10", (10.0 - 0.1) / 100.0},
        {5, "100", 90.0 / 500.0},
        {6, "-12", 0.0},
        {7, "6", 30.0 / 48.0},
        {8, "50", 0.5},
        {9, "1", 1.0},
        {9, "On", 1.0},
        {9, "on", 1.0},
        {9, "0", 0.0},
        {9, "Off", 0.0},
        {9, "off", 0.0},
        {9, "On ", std::nullopt},
        {9, "OFF", std::nullopt},
        {10, "0", std::nullopt},
        {11, "-6", std::nullopt},
        {12, "6", std::nullopt},
        {13, "0", std::nullopt},
        {2, "", std::nullopt},
        {2, "nan", std::nullopt},
        {2, std::string(63, ' ') + "", std::nullopt},
        {2, "-18" + std::string(60, ' '), 42.0 / 60.0},
        {2, "-18" + std::string(61, ' '), std::nullopt},
        {2, "\xe2\x88\x92" "18", std::nullopt},  // a minus sign that is not ASCII
    };
    expectTypedValues(*s.plugin, cases);
}

}  // namespace
}  // namespace zantrel::test
