#include "plugins/fx/fx_value_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "plugins/fx/fx_params.h"

namespace zantrel {
namespace {

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string toText(FxKind kind, uint32_t id, double v) {
    char16_t text[128];
    for (auto& c : text) c = u'#';
    if (!fxValueToText(kind, id, v, text)) return "<refused>";
    return std::string(text, text + std::char_traits<char16_t>::length(text));
}

struct ShowCase {
    FxKind kind;
    uint32_t id;
    double normalized;
    const char* text;
};

TEST(FxValueText, ValuesShowAsTheHostSeesThem) {
    const double justBelowHalf = std::nextafter(0.5, 0.0);
    const ShowCase cases[] = {
        {FxKind::harmony, 0, 0.5, "F#"},          {FxKind::harmony, 0, 0.0, "C"},
        {FxKind::harmony, 0, 1.0, "B"},           {FxKind::harmony, 1, 0.5, "Major"},
        {FxKind::harmony, 1, 1.0, "Minor"},       {FxKind::harmony, 2, 0.5, "+0"},
        {FxKind::harmony, 2, justBelowHalf, "-0"}, {FxKind::harmony, 2, 0.0, "-7"},
        {FxKind::harmony, 4, 17.0 / 30.0, "-7.0"}, {FxKind::vocoder, 0, 0.0, "+36"},
        {FxKind::vocoder, 0, 1.0, "+84"},         {FxKind::autoKey, 6, 1.0, "On"},
        {FxKind::autoKey, 6, 0.3, "Off"},         {FxKind::autoKey, 1, 0.599489, "2400"},
        {FxKind::autoKey, 2, 0.370370370, "-52.0"}, {FxKind::autoKey, 4, 0.294872, "2.5"},
        {FxKind::equalizer, 0, 1.0, "2000"},      {FxKind::equalizer, 0, 0.0, "20.0"},
        {FxKind::equalizer, 12, 0.5, "On"},       {FxKind::equalizer, 12, 0.4999, "Off"},
        {FxKind::compressor, 15, 0.5, "0.50"},    {FxKind::autoKey, 26, 0.0867, "0.09"},
    };
    for (const ShowCase& c : cases) {
        EXPECT_EQ(toText(c.kind, c.id, c.normalized), c.text)
            << "kind " << static_cast<int>(c.kind) << " id " << c.id << " at " << c.normalized;
    }
}

struct TypeCase {
    FxKind kind;
    uint32_t id;
    std::string text;
    bool accepted;
    double normalized;
};

TEST(FxValueText, TypedTextBecomesANormalisedValueOrIsRefused) {
    const TypeCase cases[] = {
        {FxKind::harmony, 0, "F#", true, 6.0 / 11.0},
        {FxKind::harmony, 0, "f#", false, 0},
        {FxKind::harmony, 0, "F# ", false, 0},
        {FxKind::harmony, 0, "3", true, 3.0 / 11.0},
        {FxKind::harmony, 1, "Major", true, 0.5},
        {FxKind::harmony, 1, "major", false, 0},
        {FxKind::harmony, 1, "2", true, 1.0},
        {FxKind::harmony, 2, "+3", true, 10.0 / 14.0},
        {FxKind::harmony, 2, "2.5", true, 9.5 / 14.0},  // stepped rows are not snapped
        {FxKind::autoKey, 6, "On", true, 1.0},
        {FxKind::autoKey, 6, "Off", true, 0.0},
        {FxKind::autoKey, 6, "1", true, 1.0},
        {FxKind::autoKey, 6, "0.3", true, 0.3},
        {FxKind::autoKey, 6, "on", false, 0},
        {FxKind::autoKey, 12, "On", true, 1.0},
        {FxKind::autoKey, 12, "1", false, 0},
        {FxKind::autoKey, 12, "off", false, 0},
        {FxKind::compressor, 15, "1.5", true, 1.0},
        {FxKind::compressor, 15, "0.25", true, 0.25},
        {FxKind::compressor, 15, "0.25 ", false, 0},
        {FxKind::compressor, 15, "nan", false, 0},
        {FxKind::compressor, 15, "inf", false, 0},
        {FxKind::compressor, 15, "-1e999", false, 0},
        {FxKind::equalizer, 0, "200", true, 0.5},
        {FxKind::equalizer, 0, "  200", true, 0.5},
        {FxKind::equalizer, 0, "5", true, 0.0},
        {FxKind::equalizer, 0, "0x7D0", true, 1.0},
        {FxKind::equalizer, 0, "", false, 0},
        {FxKind::equalizer, 0, "200 Hz", false, 0},
        {FxKind::equalizer, 0, "1,5", false, 0},
        {FxKind::equalizer, 0, std::string(62, ' ') + "5", true, 0.0},   // 63 units
        {FxKind::equalizer, 0, std::string(63, ' ') + "5", false, 0},    // 64 units
        {FxKind::radioVoice, 9, "1", false, 0},   // no such control in a six-control kind
        {FxKind::radioVoice, 15, "0.5", false, 0},  // another kind's meter
        {FxKind::harmony, 13, "0.5", false, 0},
    };
    for (const TypeCase& c : cases) {
        double v = -42.0;
        const std::u16string text = u16(c.text);
        EXPECT_EQ(fxTextToValue(c.kind, c.id, text.c_str(), v), c.accepted)
            << "kind " << static_cast<int>(c.kind) << " id " << c.id << " \"" << c.text << '"';
        EXPECT_NEAR(v, c.accepted ? c.normalized : -42.0, 1e-12) << c.text;
    }
}

TEST(FxValueText, NonAsciiNullAndUnknownIdsAreRefused) {
    double v = -1.0;
    EXPECT_FALSE(fxTextToValue(FxKind::equalizer, 0, u"20\u00e9", v));
    EXPECT_FALSE(fxTextToValue(FxKind::equalizer, 0, nullptr, v));
    EXPECT_EQ(v, -1.0);
    char16_t text[128];
    for (uint32_t id : {9u, 10u, 11u, 13u, 14u, 18u, 28u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(fxValueToText(FxKind::harmony, id, 0.5, text)) << id;
    }
    EXPECT_FALSE(fxValueToText(FxKind::radioVoice, 6, 0.5, text));
}

// A non-finite value would otherwise be rounded into an index of the note or
// scale names: refused for every parameter.
TEST(FxValueText, NonFiniteValuesAreRefusedForEveryParameter) {
    char16_t text[128];
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (int k = 1; k <= 11; ++k) {
        const auto kind = static_cast<FxKind>(k);
        for (uint32_t id = 0; id < 29; ++id) {
            if (!fxIsKnownId(kind, id)) continue;
            for (double v : bad) EXPECT_FALSE(fxValueToText(kind, id, v, text)) << k << " " << id;
        }
    }
}

TEST(FxValueText, DecimalCommaLocaleStillReadsAndWritesPoints) {
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    EXPECT_EQ(toText(FxKind::compressor, 15, 0.25), "0.25");
    EXPECT_EQ(toText(FxKind::autoKey, 4, 0.294872), "2.5");
    double v = 0.0;
    EXPECT_TRUE(fxTextToValue(FxKind::compressor, 15, u"0.25", v));
    EXPECT_EQ(v, 0.25);
    EXPECT_FALSE(fxTextToValue(FxKind::compressor, 15, u"0,25", v));
    std::setlocale(LC_NUMERIC, "C");
}

TEST(FxParams, MeterTitles) {
    char title[32];
    struct Case {
        FxKind kind;
        int slot;
        const char* title;
    };
    for (const Case& c : {Case{FxKind::harmony, 2, "Pitch readout"}, Case{FxKind::harmony, 4, "Voice B target"},
                          Case{FxKind::autoKey, 1, "Chroma C#"}, Case{FxKind::autoKey, 12, "Detected key"},
                          Case{FxKind::autoKey, 13, "Key confidence"}, Case{FxKind::vocoder, 0, "Carrier band 01"},
                          Case{FxKind::vocoder, 11, "Carrier band 12"}, Case{FxKind::deEsser, 2, "Gain reduction"},
                          Case{FxKind::compressor, 2, "Gain reduction"}}) {
        fxMeterTitle(c.kind, c.slot, title);
        EXPECT_STREQ(title, c.title);
    }
}

}  // namespace
}  // namespace zantrel
