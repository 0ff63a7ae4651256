// Value text of the effect builds both ways, asked of the controller through
// our host as a host shows and parses parameter values.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "tests/plugins/fx_support/fx_bundle.h"

namespace zantrel::test {
namespace {

using Steinberg::Vst::ParamID;

// Opens each bundle once per test.
class FxValueText : public ::testing::Test {
protected:
    // The map's operator[] inserts an empty session on first use, and `!s` then triggers setUpFx,
    // so each bundle loads at most once per test. A session that failed to load stays false, so
    // the next call tries to load it again. The reference stays valid while other bundles are
    // added, because std::map never moves its elements.
    const FxSession& fx(const std::string& bundle) {
        FxSession& s = sessions[bundle];
        if (!s) s = setUpFx(bundle);
        return s;
    }
    // Returns nullopt where the session refuses the value. Going through fx means the first call
    // for a bundle also opens that bundle.
    std::optional<std::string> show(const std::string& bundle, ParamID id, double v) {
        return fx(bundle)->valueToString(id, v);
    }
    // Same as show in the other direction: nullopt means the text was refused, otherwise the
    // result is the normalized value.
    std::optional<double> parse(const std::string& bundle, ParamID id, const std::string& text) {
        return fx(bundle)->stringToValue(id, text);
    }
    // Keyed by bundle name. The fixture is rebuilt for every test, so sessions last only as long
    // as one test.
    std::map<std::string, FxSession> sessions;
};

// One row of the table below: a normalized value sent for one ID of one bundle, and the exact text
// expected back.
struct ShowCase {
    const char* bundle;
    ParamID id;
    double normalized;
    const char* text;  // null: refused
};

TEST_F(FxValueText, ValuesShowAsTheHostSeesThem) {
    // The largest double below 0.5. ID 2 spans -7 to +7, so 0.5 maps to plain 0, while this value
    // maps to a tiny negative plain value that keeps its sign when rounded.
    const double justBelowHalf = std::nextafter(0.5, 0.0);
    // Worked values from the rows: ID 2 gives plain = -7 + 14·v, so 0.0 shows "-7" and 0.5 shows
    // "+0". ID 0 shows note names 0 to 11 and ID 1 shows scale names. Refused rows use IDs past a
    // kind's control count, or another kind's meter.
    const ShowCase cases[] = {
        {"ZantrelHarmony", 0, 0.5, "F#"},             // plain 5.5 rounds half away to 6
        {"ZantrelHarmony", 0, 0.0, "C"},
        {"ZantrelHarmony", 0, 1.0, "B"},
        {"ZantrelHarmony", 1, 0.5, "Major"},
        {"ZantrelHarmony", 1, 1.0, "Minor"},
        {"ZantrelHarmony", 1, 0.0, "Chromatic"},
        {"ZantrelHarmony", 2, 0.5, "+0"},
        {"ZantrelHarmony", 2, justBelowHalf, "-0"},  // rounds to minus zero
        {"ZantrelHarmony", 2, 0.0, "-7"},
        {"ZantrelHarmony", 3, 0.75, "+4"},
        {"ZantrelHarmony", 4, 17.0 / 30.0, "-7.0"},
        {"ZantrelHarmony", 15, 0.5, "0.50"},
        {"ZantrelVocoder", 0, 0.0, "+36"},
        {"ZantrelVocoder", 0, 1.0, "+84"},
        {"ZantrelAutoKey", 6, 1.0, "On"},
        {"ZantrelAutoKey", 6, 0.3, "Off"},
        {"ZantrelAutoKey", 1, 0.599489, "2400"},     // |plain| >= 100: no decimals
        {"ZantrelAutoKey", 2, 0.370370370, "-52.0"},
        {"ZantrelAutoKey", 4, 0.294872, "2.5"},
        {"ZantrelAutoKey", 26, 0.0867, "0.09"},
        {"ZantrelDeEsser", 6, 0.5, "On"},
        {"ZantrelVocalEQ", 0, 1.0, "2000"},
        {"ZantrelVocalEQ", 0, 0.0, "20.0"},
        {"ZantrelVocalEQ", 12, 0.5, "On"},
        {"ZantrelVocalEQ", 12, 0.4999, "Off"},
        {"ZantrelVocalCompressor", 15, 0.5, "0.50"},
        {"ZantrelVocalReverb", 3, 0.0, "1000"},
        {"ZantrelVocalReverb", 2, 1.0, "8.0"},
        {"ZantrelPulseTremolo", 5, 0.0, "-18.0"},
        {"ZantrelRadioVoice", 6, 0.5, nullptr},     // no such control in a six-control kind
        {"ZantrelRadioVoice", 15, 0.5, nullptr},    // another kind's meter
        {"ZantrelHarmony", 9, 0.5, nullptr},
        {"ZantrelHarmony", 13, 0.5, nullptr},
        {"ZantrelHarmony", 18, 0.5, nullptr},
        {"ZantrelVocoder", 25, 0.5, nullptr},
    };
    // value_or folds refusal into the same string comparison, so one EXPECT_EQ covers both
    // outcomes, and a wrong refusal prints as "<refused>".
    for (const ShowCase& c : cases) {
        const std::optional<std::string> text = show(c.bundle, c.id, c.normalized);
        EXPECT_EQ(text.value_or("<refused>"), c.text ? c.text : "<refused>")
            << c.bundle << " ID " << c.id << " at " << c.normalized;
    }
}

// Typed text for one ID, with the normalized value it should become.
struct TypeCase {
    const char* bundle;
    ParamID id;
    std::string text;
    std::optional<double> normalized;  // nullopt: refused
};

TEST_F(FxValueText, TypedTextBecomesANormalisedValueOrIsRefused) {
    // Worked values: ID 0 has 11 steps, so "3" becomes 3/11. ID 2 runs from -7 over 14, so "+3"
    // becomes (3+7)/14, and "2.5" becomes 9.5/14 unrounded. Meter ID 15 clamps finite numbers into
    // 0 to 1, and VocalEQ "5" clamps to the floor. Leading spaces are accepted but trailing ones
    // are not, and a hex spelling is accepted. A text of 63 characters is read, while 64 is
    // refused.
    const TypeCase cases[] = {
        {"ZantrelHarmony", 0, "F#", 6.0 / 11.0},
        {"ZantrelHarmony", 0, "f#", std::nullopt},  // names match case-sensitively, then numbers
        {"ZantrelHarmony", 0, "F# ", std::nullopt},
        {"ZantrelHarmony", 0, "3", 3.0 / 11.0},
        {"ZantrelHarmony", 1, "Major", 0.5},
        {"ZantrelHarmony", 1, "major", std::nullopt},
        {"ZantrelHarmony", 1, "2", 1.0},
        {"ZantrelHarmony", 2, "+3", 10.0 / 14.0},
        {"ZantrelHarmony", 2, "2.5", 9.5 / 14.0},  // stepped rows are not snapped
        {"ZantrelHarmony", 15, "0.5", 0.5},
        {"ZantrelAutoKey", 6, "On", 1.0},
        {"ZantrelAutoKey", 6, "Off", 0.0},
        {"ZantrelAutoKey", 6, "1", 1.0},
        {"ZantrelAutoKey", 6, "0.3", 0.3},
        {"ZantrelAutoKey", 6, "on", std::nullopt},
        {"ZantrelAutoKey", 12, "On", 1.0},
        {"ZantrelAutoKey", 12, "Off", 0.0},
        {"ZantrelAutoKey", 12, "1", std::nullopt},  // Bypass takes only its words
        {"ZantrelAutoKey", 12, "off", std::nullopt},
        {"ZantrelAutoKey", 13, "On", std::nullopt},  // meters take only numbers
        {"ZantrelVocalCompressor", 15, "1.5", 1.0},
        {"ZantrelVocalCompressor", 15, "-2", 0.0},
        {"ZantrelVocalCompressor", 15, "0.25", 0.25},
        {"ZantrelVocalCompressor", 15, "0.25 ", std::nullopt},
        {"ZantrelVocalCompressor", 15, "nan", std::nullopt},
        {"ZantrelVocalCompressor", 15, "inf", std::nullopt},
        {"ZantrelVocalCompressor", 15, "-1e999", std::nullopt},
        {"ZantrelVocalEQ", 0, "200", 0.5},
        {"ZantrelVocalEQ", 0, "  200", 0.5},
        {"ZantrelVocalEQ", 0, "5", 0.0},
        {"ZantrelVocalEQ", 0, "0x7D0", 1.0},
        {"ZantrelVocalEQ", 0, "0x-1", std::nullopt},
        {"ZantrelVocalEQ", 0, "", std::nullopt},
        {"ZantrelVocalEQ", 0, "200 Hz", std::nullopt},
        {"ZantrelVocalEQ", 0, "1,5", std::nullopt},
        {"ZantrelVocalEQ", 0, "20\xc3\xa9", std::nullopt},  // an accented letter
        {"ZantrelVocalEQ", 0, std::string(62, ' ') + "5", 0.0},  // 63 units
        {"ZantrelVocalEQ", 0, std::string(63, ' ') + "5", std::nullopt},  // 64 units
        {"ZantrelVocoder", 0, "60", 0.5},
        {"ZantrelRadioVoice", 9, "1", std::nullopt},
        {"ZantrelRadioVoice", 15, "0.5", std::nullopt},
        {"ZantrelHarmony", 13, "0.5", std::nullopt},
    };
    for (const TypeCase& c : cases) {
        const std::optional<double> value = parse(c.bundle, c.id, c.text);
        // ASSERT rather than EXPECT, so the dereference of c.normalized below only runs when both
        // sides hold a value.
        ASSERT_EQ(value.has_value(), c.normalized.has_value()) << c.bundle << " ID " << c.id << " \"" << c.text << '"';
        if (value) {
            // 1e-12 leaves room only for the rounding in quotients such as 6/11.
            EXPECT_NEAR(*value, *c.normalized, 1e-12) << c.bundle << " ID " << c.id << " \"" << c.text << '"';
        }
    }
}

// What a build shows for its own default parses back to that default (within
// the shown precision) in every build, for every control.
TEST_F(FxValueText, ShownDefaultsParseBackNearTheirValue) {
    // Goes through every build listed in kFxBuilds. Each bundle is opened once by fx and reused
    // for both show and parse.
    for (const FxBuild& build : kFxBuilds) {
        const char* bundle = build.bundle;
        for (const host::ParameterDescription& p : fx(bundle)->parameters()) {
            // IDs above 12 are skipped, so only controls and Bypass take part.
            if (p.id > 12) continue;
            const std::optional<std::string> text = show(bundle, p.id, p.defaultValue);
            ASSERT_TRUE(text) << bundle << " " << p.id;
            const std::optional<double> back = parse(bundle, p.id, *text);
            ASSERT_TRUE(back) << bundle << " " << p.id << " \"" << *text << '"';
            // A shown default is rounded to its display precision, for example a whole step, so
            // the parsed value only has to land within 0.01 of the default.
            EXPECT_NEAR(*back, p.defaultValue, 0.01) << bundle << " " << p.id << " \"" << *text << '"';
        }
    }
}

// A non-finite value would otherwise be rounded into an index of the note or
// scale names: refused for every parameter of every build.
TEST_F(FxValueText, NonFiniteValuesAreRefusedForEveryParameter) {
    // NaN and both infinities, each sent as the normalized value.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (const FxBuild& build : kFxBuilds) {
        const char* bundle = build.bundle;
        for (const host::ParameterDescription& p : fx(bundle)->parameters()) {
            // Unlike the defaults test, this covers every ID the build describes, including the
            // meters.
            for (double v : bad) EXPECT_FALSE(show(bundle, p.id, v)) << bundle << " " << p.id << " " << v;
        }
    }
}

// A host that switched its process to a decimal-comma locale still gets and
// gives "0.25".
TEST_F(FxValueText, DecimalCommaLocaleOfTheHostChangesNothing) {
    // Opens the compressor before the locale switch. The other bundles used below are first opened
    // under the comma locale.
    ASSERT_TRUE(fx("ZantrelVocalCompressor"));
    // setLocale returns null when the locale is not installed, and the test then stops instead of
    // passing without a comma locale.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh makes this locale";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 0.25);
    // Proves that the C library itself now formats with a comma, so the plain-dot results below
    // come from the plugin code.
    EXPECT_STREQ(printed, "0,25");  // the locale really is in force
    EXPECT_EQ(show("ZantrelVocalCompressor", 15, 0.25), "0.25");
    EXPECT_EQ(show("ZantrelAutoKey", 4, 0.294872), "2.5");
    EXPECT_EQ(show("ZantrelHarmony", 4, 17.0 / 30.0), "-7.0");
    EXPECT_EQ(parse("ZantrelVocalCompressor", 15, "0.25"), 0.25);
    // A comma decimal is refused even though the process locale uses one.
    EXPECT_EQ(parse("ZantrelVocalCompressor", 15, "0,25"), std::nullopt);
    EXPECT_EQ(parse("ZantrelVocalEQ", 0, "200.0"), 0.5);
    // Puts the process back in the C locale, so later tests in the same binary format as usual.
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace zantrel::test
