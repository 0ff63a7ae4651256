/*
 * Checks the table of controls each effect kind offers through fxSpec, and the mapping between a
 * control value and its 0..1 normalised form. The table tests hold every used row to range,
 * default, step and unit rules, require unused rows to be all zero, and fix which hertz rows are
 * logarithmic. fxNormalize is traced on worked values: logarithmic rows clamp the input and map
 * the geometric middle to one half, while linear rows clamp only the result and let NaN through.
 * fxDenormalize must hit the range ends, extrapolate beyond them, and give values that
 * roundHalfAway turns into whole steps.
 */
#include "dsp/fx_kind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dsp/sample_guard.h"

namespace zantrel {
namespace {

// The eleven kinds the table must describe.
const std::vector<FxKind> kAllKinds = {FxKind::reverb,     FxKind::autoKey,  FxKind::harmony,    FxKind::vocoder,
                                       FxKind::deEsser,    FxKind::compressor, FxKind::equalizer, FxKind::radioVoice,
                                       FxKind::robotVox,   FxKind::autoWah,  FxKind::tremolo};

TEST(FxKindTable, EveryUsedRowKeepsItsInvariants) {
    for (FxKind kind : kAllKinds) {
        const FxSpec& spec = fxSpec(kind);
        SCOPED_TRACE(spec.name);
        // Each kind has between six and ten controls; the remaining kFxControlCount slots are
        // unused.
        ASSERT_GE(spec.count, 6);
        ASSERT_LE(spec.count, 10);
        for (int i = 0; i < spec.count; ++i) {
            const FxControl& c = spec.controls[static_cast<size_t>(i)];
            SCOPED_TRACE(i);
            ASSERT_NE(c.title, nullptr);
            ASSERT_NE(c.unit, nullptr);
            EXPECT_GT(c.max, c.min);
            // A logarithmic row maps through the ratio to its minimum, which needs a positive
            // minimum.
            if (c.logarithmic == 1) {
                EXPECT_GT(c.min, 0.0);
            }
            EXPECT_LE(c.min, c.defaultValue);
            EXPECT_LE(c.defaultValue, c.max);
            // A stepped row's ends are whole numbers and its step count equals max minus min, so
            // each step is one unit.
            if (c.steps > 0) {
                EXPECT_EQ(c.min, std::round(c.min));
                EXPECT_EQ(c.max, std::round(c.max));
                EXPECT_EQ(c.max - c.min, c.steps);
            }
        }
        // Unused slots must be fully zeroed: no title, no unit, no range, no flags.
        for (int i = spec.count; i < kFxControlCount; ++i) {
            const FxControl& c = spec.controls[static_cast<size_t>(i)];
            EXPECT_EQ(c.title, nullptr);
            EXPECT_EQ(c.unit, nullptr);
            EXPECT_EQ(c.min, 0.0);
            EXPECT_EQ(c.max, 0.0);
            EXPECT_EQ(c.defaultValue, 0.0);
            EXPECT_EQ(c.logarithmic, 0);
            EXPECT_EQ(c.steps, 0);
        }
        // Every kind but autoKey ends with Mix at 0..100 % and Output at -18..+18 dB in its last
        // two rows.
        if (kind != FxKind::autoKey) {
            const FxControl& mix = spec.controls[static_cast<size_t>(spec.count - 2)];
            const FxControl& out = spec.controls[static_cast<size_t>(spec.count - 1)];
            EXPECT_STREQ(mix.title, "Mix");
            EXPECT_STREQ(mix.unit, "%");
            EXPECT_EQ(mix.min, 0.0);
            EXPECT_EQ(mix.max, 100.0);
            EXPECT_STREQ(out.title, "Output");
            EXPECT_STREQ(out.unit, "dB");
            EXPECT_EQ(out.min, -18.0);
            EXPECT_EQ(out.max, 18.0);
        }
    }
    EXPECT_EQ(fxSpec(FxKind::autoKey).count, 7);
}

TEST(FxKindTable, HertzRowsAreLogarithmicExceptTheNamedLinearOnes) {
    // The only hertz rows allowed to be linear, by title; any other hertz row must be logarithmic
    // and any non-hertz row linear.
    const std::vector<std::string> linearHz = {"Sweep", "Carrier", "Rate", "A4 tuning"};
    for (FxKind kind : kAllKinds) {
        const FxSpec& spec = fxSpec(kind);
        for (int i = 0; i < spec.count; ++i) {
            const FxControl& c = spec.controls[static_cast<size_t>(i)];
            if (std::strcmp(c.unit, "Hz") != 0) {
                EXPECT_EQ(c.logarithmic, 0) << spec.name << " " << c.title;
                continue;
            }
            const bool linear = std::find(linearHz.begin(), linearHz.end(), c.title) != linearHz.end();
            EXPECT_EQ(c.logarithmic, linear ? 0 : 1) << spec.name << " " << c.title;
        }
    }
}

// The initial normalised value of every used row, as each processor starts.
TEST(FxKindTable, DefaultsNormaliseToTheProcessorsInitialValues) {
    struct Case {
        FxKind kind;
        std::vector<double> values;
    };
    // Each value is a default in normalised form to six places. For example, the equalizer's first
    // value, 0.287016, is log(75/20)/log(100): a 75 Hz high-pass in a 20..2000 Hz logarithmic row.
    const std::vector<Case> cases = {
        {FxKind::harmony, {0, 0.5, 0.642857, 0.785714, 0.566667, 0.466667, 0.8, 0.5, 0.5}},
        {FxKind::equalizer, {0.287016, 0.468086, 0.5, 0.575272, 0.5, 0.102564, 0.659256, 0.5, 1, 0.5}},
        {FxKind::autoKey, {0.178747, 0.599489, 0.370370, 0.5, 0.294872, 0.5, 0}},
        {FxKind::vocoder, {0.25, 0.111111, 0.204082, 0.55, 0.15, 0.333333, 0.7, 0.75, 0.5}},
        {FxKind::compressor, {0.633333, 0.105263, 0.25, 0.079079, 0.186441, 0.388889, 0.525497, 1, 0.5}},
        {FxKind::deEsser, {0.594226, 0.5, 0.363636, 0.466667, 0.063545, 0.235294, 0, 1, 0.5}},
        {FxKind::radioVoice, {0.65, 0.656535, 0.468600, 0.6, 1, 0.416667}},
        {FxKind::autoWah, {0.188034, 0.566813, 0.357143, 0.071429, 1, 0.444444}},
        {FxKind::reverb, {0.2, 0.55, 0.251613, 0.726723, 0.7, 0.85, 0.28, 0.5}},
        {FxKind::robotVox, {0.210526, 1, 0.366726, 0.705159, 1, 0.388889}},
        {FxKind::tremolo, {0.401709, 1, 0, 0, 1, 0.444444}},
    };
    for (const Case& c : cases) {
        const FxSpec& spec = fxSpec(c.kind);
        // Checking the count also fixes how many rows each kind uses.
        ASSERT_EQ(static_cast<size_t>(spec.count), c.values.size()) << spec.name;
        for (int i = 0; i < spec.count; ++i) {
            const FxControl& row = spec.controls[static_cast<size_t>(i)];
            EXPECT_NEAR(fxNormalize(row, row.defaultValue), c.values[static_cast<size_t>(i)], 5e-7)
                << spec.name << " " << row.title;
        }
    }
}

TEST(FxNormalize, WorkedExamplesAreExact) {
    const auto& harmony = fxSpec(FxKind::harmony).controls;
    EXPECT_DOUBLE_EQ(fxNormalize(harmony[2], 2.0), 9.0 / 14.0);
    EXPECT_DOUBLE_EQ(fxNormalize(harmony[4], -7.0), 17.0 / 30.0);
    const auto& highPass = fxSpec(FxKind::equalizer).controls[0];
    // A logarithmic row gives log(x/min)/log(max/min); 75 Hz over 20..2000 Hz is
    // log(3.75)/log(100) ≈ 0.28702.
    EXPECT_DOUBLE_EQ(fxNormalize(highPass, 75.0), std::log(3.75) / std::log(100.0));
    EXPECT_NEAR(fxNormalize(highPass, 75.0), 0.2870156338638594, 1e-15);
    const auto& damping = fxSpec(FxKind::reverb).controls[3];
    EXPECT_NEAR(fxNormalize(damping, 7500.0), 0.7267226489021297, 1e-15);
}

TEST(FxNormalize, LogarithmicRowClampsAndMapsTheGeometricMiddleToHalf) {
    const auto& highPass = fxSpec(FxKind::equalizer).controls[0];
    // Inputs at or below the minimum, including zero and negatives where the logarithm has no
    // value, map to 0; inputs at or above the maximum map to 1.
    for (double x : {-5.0, 0.0, 10.0, 20.0}) EXPECT_EQ(fxNormalize(highPass, x), 0.0) << x;
    for (double x : {2000.0, 2500.0, 1e9}) EXPECT_EQ(fxNormalize(highPass, x), 1.0) << x;
    // 200 Hz is the geometric middle of 20 and 2000, since 200/20 = 2000/200 = 10.
    EXPECT_NEAR(fxNormalize(highPass, 200.0), 0.5, 1e-15);
    EXPECT_NEAR(fxDenormalize(highPass, 0.5), 200.0, 1e-12);
}

TEST(FxNormalize, LinearRowLimitsOnlyTheResult) {
    const auto& mix = fxSpec(FxKind::harmony).controls[7];
    // Only the result is clamped to 0..1, so -50 and 150 percent land on the ends. NaN is not
    // clamped and comes back as NaN, on the logarithmic row as well.
    EXPECT_EQ(fxNormalize(mix, -50.0), 0.0);
    EXPECT_EQ(fxNormalize(mix, 150.0), 1.0);
    EXPECT_DOUBLE_EQ(fxNormalize(mix, 25.0), 0.25);
    EXPECT_TRUE(std::isnan(fxNormalize(mix, std::nan(""))));
    EXPECT_TRUE(std::isnan(fxNormalize(fxSpec(FxKind::equalizer).controls[0], std::nan(""))));
}

TEST(FxDenormalize, EndsGiveTheRangeAndOutsideValuesExtrapolate) {
    for (const FxControl& row : {fxSpec(FxKind::equalizer).controls[0], fxSpec(FxKind::harmony).controls[4]}) {
        EXPECT_DOUBLE_EQ(fxDenormalize(row, 0.0), row.min);
        EXPECT_NEAR(fxDenormalize(row, 1.0), row.max, 1e-12 * std::fabs(row.max));
    }
    const auto& level = fxSpec(FxKind::harmony).controls[4];
    // Beyond 1 the mapping extrapolates: harmony row 4 at 2.0 gives 36, and the high-pass gives
    // 20·100² = 200000 Hz.
    EXPECT_DOUBLE_EQ(fxDenormalize(level, 2.0), 36.0);
    EXPECT_NEAR(fxDenormalize(fxSpec(FxKind::equalizer).controls[0], 2.0), 200000.0, 1e-6);
}

TEST(FxDenormalize, SteppedRowsRoundHalfAwayFromZero) {
    const auto& harmony = fxSpec(FxKind::harmony).controls;
    struct Case {
        int row;
        double normalized;
        long expected;
    };
    // Stepped results go through roundHalfAway, so a halfway value such as 3.5 gives 4 and -3.5
    // gives -4, never the even neighbour.
    for (const Case& c : {Case{2, 0.75, 4}, Case{2, 0.25, -4}, Case{0, 0.5, 6}, Case{1, 0.75, 2}, Case{1, 0.25, 1}}) {
        EXPECT_EQ(roundHalfAway(fxDenormalize(harmony[static_cast<size_t>(c.row)], c.normalized)), c.expected)
            << "row " << c.row << " at " << c.normalized;
    }
}

}  // namespace
}  // namespace zantrel
