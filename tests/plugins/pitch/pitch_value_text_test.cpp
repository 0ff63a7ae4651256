// Value text of the pitch corrector both ways, asked of the controller
// through our host: every kind of parameter as a table, the values and texts
// that must be refused, and the same in a decimal-comma locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/numbers.h"

namespace zantrel::test {
namespace {

using Steinberg::Vst::ParamID;

// Each test gets a session of its own; SetUp stops the test if creation failed, and show and parse
// return no value where the controller refuses.
class PitchValueText : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(s); }
    std::optional<std::string> show(ParamID id, double v) { return s->valueToString(id, v); }
    std::optional<double> parse(ParamID id, const std::string& text) { return s->stringToValue(id, text); }
    BundleSession s = createPitch();
};

// One row of the display table, keyed by parameter ID and normalized value.
struct ShowCase {
    ParamID id;
    double normalized;
    const char* text;  // null: refused
};

TEST_F(PitchValueText, ValuesShowAsTheHostSeesThem) {
    // The table fits simple rules: input peak shows 60 v − 60 dB (0.5 → -30.0), playhead shows 8 v
    // seconds (0.5 → 4.00), and a slot at n / 61 shows MIDI note 35 + n, so 25/61 is 60, C4, and
    // 1.0 is 96, C7.
    const ShowCase cases[] = {
        {0, 0.5, "F#"},  // round(5.5) = 6
        {0, 0.0, "C"},
        {0, 1.0, "B"},
        {1, 0.25, "Major"},
        {1, 0.0, "Chromatic"},
        {1, 1.0, "Minor"},
        {2, 0.25, "25"},
        {3, 0.15, "15"},
        {5, 1.0, "100"},
        {13, 0.333, "33"},
        {28, 0.125, "12"},  // printf rounds the exact 12.5 to even
        {4, 0.5, "+0"},
        {4, 0.0, "-12"},
        {4, 1.0, "+12"},
        {4, 15.0 / 24.0, "+3"},
        {6, 0.5, "On"},
        {6, 0.4999, "Off"},
        {29, 1.0, "On"},
        {29, 0.0, "Off"},
        {7, 0.44, "440.0"},
        {8, 60.0 / 127.0, "60"},
        {9, 0.5, "50"},
        {10, 0.5, "-30.0"},
        {11, 1.0, "0.0"},
        {11, 0.0, "-60.0"},
        {12, 0.125, "Bass"},
        {12, 0.75, "Alto/Tenor"},
        {12, 1.0, "Soprano"},
        {12, 0.0, "All"},
        {14, 0.5, "440.0"},
        {14, 0.75, "445.0"},
        {15, 0.2, "Off"},
        {20, 0.25, "Scale"},
        {24, 0.75, "Scale"},
        {26, 0.76, "On"},
        {27, 0.5, "+0"},
        {27, 0.0, "-100"},
        {27, 1.0, "+100"},
        {30, 0.0, "Auto"},
        {30, 0.001, "Auto"},
        {31, 0.0011, "C2"},
        {45, 25.0 / 61.0, "C4"},
        {60, 26.0 / 61.0, "C#4"},
        {61, 1.0, "C7"},
        {62, 0.5, "4.00"},
        {62, 1.0, "8.00"},
        {63, 0.5, nullptr},
        {1000, 0.5, nullptr},
        // Out of 0..1: clamped first, so no index leaves its table.
        {0, 1e300, "B"},
        {0, -3.0, "C"},
        {12, 7.0, "Soprano"},
        {30, 1e300, "C7"},
        {30, -1e300, "Auto"},
        {2, 1.5, "100"},
    };
    for (const ShowCase& c : cases) {
        // value_or turns a refusal into "<refused>" on the actual side to match a null text on the
        // expected side, so one comparison covers both outcomes.
        EXPECT_EQ(show(c.id, c.normalized).value_or("<refused>"), c.text ? c.text : "<refused>")
            << "ID " << c.id << " at " << c.normalized;
    }
}

TEST_F(PitchValueText, NonFiniteValuesAreRefusedForEveryParameter) {
    // IDs 0 to 62 cover every registered parameter; no non-finite value gets text, whatever the
    // parameter's kind.
    for (ParamID id = 0; id < 63; ++id) {
        for (double v : {kNaN, kInf, -kInf}) EXPECT_FALSE(show(id, v)) << id << " " << v;
    }
    // A null string is refused both ways, and the refused parse leaves the output value as it was.
    Steinberg::Vst::ParamValue untouched = 0.5;
    EXPECT_EQ(s->controller()->getParamStringByValue(0, 0.5, nullptr), Steinberg::kResultFalse);
    EXPECT_EQ(s->controller()->getParamValueByString(5, nullptr, untouched), Steinberg::kResultFalse);
    EXPECT_EQ(untouched, 0.5);
}

// One row of the typing table: the text typed for an ID and the normalized value it must give.
struct TypeCase {
    ParamID id;
    std::string text;
    std::optional<double> normalized;  // nullopt: refused
};

TEST_F(PitchValueText, TypedTextBecomesANormalisedValueOrIsRefused) {
    // Worked figures: key names sit on 11 steps, so F# is 6/11; transpose "+3.4" gives (3.4 + 12)
    // / 24; a slot note is (MIDI − 35) / 61, so C4 (60) is 25/61 and only MIDI 36 to 96 are taken.
    // For mix, "0x32" reads as 50, "150" and "-5" are clamped, and "1e999" is refused like "inf";
    // spaces around the number are allowed, but a tab or "%" after it is not.
    const TypeCase cases[] = {
        {0, "F#", 6.0 / 11.0},
        {0, "B", 1.0},
        {0, "f#", std::nullopt},  // names match case-sensitively
        {0, "F# ", std::nullopt},
        {0, "3", std::nullopt},  // no numbers for the key
        {1, "Major", 0.5},
        {1, "Minor", 1.0},
        {1, "major", std::nullopt},
        {12, "Alto/Tenor", 0.75},
        {12, "Baritone", 0.5},
        {12, "Tenor", std::nullopt},
        {6, "On", 1.0},
        {6, "1", 1.0},
        {6, "Off", 0.0},
        {29, "0", 0.0},
        {29, "on", std::nullopt},
        {29, "1 ", std::nullopt},
        {15, "Off", 0.0},
        {21, "Scale", 0.5},
        {26, "On", 1.0},
        {26, "Follow", std::nullopt},
        {30, "Auto", 0.0},
        {30, "C4", 25.0 / 61.0},
        {31, "C#4", 26.0 / 61.0},
        {32, "C 4", 25.0 / 61.0},
        {33, "C\t4", 25.0 / 61.0},
        {34, "C+4", 25.0 / 61.0},
        {35, "C7", 1.0},
        {36, "C2", 1.0 / 61.0},
        {37, "B6", 60.0 / 61.0},
        {38, "B1", std::nullopt},   // MIDI 35
        {39, "C#7", std::nullopt},  // MIDI 97
        {40, "c4", std::nullopt},
        {41, "H4", std::nullopt},
        {42, "C4 ", std::nullopt},
        {43, "C-4", std::nullopt},
        {44, "C", std::nullopt},
        {45, "auto", std::nullopt},
        // Octaves far outside 2..7 are refused before a note number is formed:
        // neither wraps around into C4 nor overflows.
        {46, "C768614336404564651", std::nullopt},
        {47, "C4611686018427387908", std::nullopt},
        {48, "C99999999999999999999", std::nullopt},
        {49, "C-9223372036854775808", std::nullopt},
        {5, "50", 0.5},
        {5, "50 ", 0.5},
        {5, " 50", 0.5},
        {5, "50%", std::nullopt},
        {5, "50\t", std::nullopt},
        {5, "", std::nullopt},
        {5, "   ", std::nullopt},
        {5, "150", 1.0},
        {5, "-5", 0.0},
        {5, "0x32", 0.5},
        {5, "nan", std::nullopt},
        {5, "inf", std::nullopt},
        {5, "1e999", std::nullopt},
        {2, "12.5", 0.125},
        {3, "15", 0.15},
        {13, "100", 1.0},
        {28, "40", 0.4},
        {14, "445", 0.75},
        {14, "445.5", 0.775},
        {4, "+3.4", 15.4 / 24.0},  // not snapped to a step
        {4, "-12", 0.0},
        {27, "-50", 0.25},
        {5, std::string(61, ' ') + "50", 0.5},           // 63 units
        {5, std::string(62, ' ') + "50", std::nullopt},  // 64 units
        {5, "5\xc3\xa9", std::nullopt},                  // an accented letter
        {7, "440", std::nullopt},  // meters take no text
        {8, "60", std::nullopt},
        {9, "50", std::nullopt},
        {10, "-30", std::nullopt},
        {11, "0", std::nullopt},
        {62, "4.00", std::nullopt},
        {63, "1", std::nullopt},
    };
    for (const TypeCase& c : cases) {
        const std::optional<double> value = parse(c.id, c.text);
        // An assertion, so a row where the refusals disagree ends the test before *c.normalized
        // could be read while empty.
        ASSERT_EQ(value.has_value(), c.normalized.has_value()) << "ID " << c.id << " \"" << c.text << '"';
        if (value) {
            // 1e-12 covers rounding in quotients such as 15.4 / 24 and 25.0 / 61.
            EXPECT_NEAR(*value, *c.normalized, 1e-12) << "ID " << c.id << " \"" << c.text << '"';
        }
    }
}

// What each parameter shows for its default parses back to that default.
TEST_F(PitchValueText, ShownDefaultsParseBack) {
    for (const host::ParameterDescription& p : s->parameters()) {
        // Meters take no typed text, so they are skipped.
        if (p.flags & Steinberg::Vst::ParameterInfo::kIsReadOnly) continue;
        const std::optional<std::string> text = show(p.id, p.defaultValue);
        ASSERT_TRUE(text) << p.id;
        const std::optional<double> back = parse(p.id, *text);
        ASSERT_TRUE(back) << p.id << " \"" << *text << '"';
        // For instance transpose's default 0.5 shows "+0" and reference tuning's 0.5 shows
        // "440.0", and each must parse back to 0.5.
        EXPECT_NEAR(*back, p.defaultValue, 1e-12) << p.id << " \"" << *text << '"';
    }
}

// A host that switched its process to a decimal-comma locale still gets and
// gives "440.0".
TEST_F(PitchValueText, DecimalCommaLocaleOfTheHostChangesNothing) {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh makes this locale";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 440.0);
    // Confirms the C library now prints a comma, so the checks below really run under that locale.
    EXPECT_STREQ(printed, "440,0");  // the locale really is in force
    EXPECT_EQ(show(14, 0.5), "440.0");
    EXPECT_EQ(show(62, 0.5), "4.00");
    EXPECT_EQ(show(10, 0.5), "-30.0");
    EXPECT_EQ(show(45, 25.0 / 61.0), "C4");
    EXPECT_EQ(parse(14, "445.5"), 0.775);
    // Parsing ignores the locale too: the comma form is refused rather than read as 445.5.
    EXPECT_EQ(parse(14, "445,5"), std::nullopt);
    EXPECT_EQ(parse(4, "+3.4"), 15.4 / 24.0);
    EXPECT_EQ(parse(30, "C 4"), 25.0 / 61.0);
    // The locale is process-wide, so it is set back to "C" for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace zantrel::test
