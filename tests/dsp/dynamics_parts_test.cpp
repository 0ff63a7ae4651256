/*
 * Unit tests for the small numeric building blocks shared by the dynamics processors, each checked
 * against a closed-form value or an exact identity. stepTimeConstantSamples turns a one-pole step
 * coefficient back into a time constant in samples by driving followStep with a unit step.
 * Coefficients made from a cutoff or from a time can then be compared with rate / (2πf) and rate ×
 * ms / 1000. The remaining tests pin the curve, bound and output-stage functions at edge inputs:
 * zero, negative, NaN, infinite and out-of-range.
 */
#include "dsp/dynamics_parts.h"
#include "dsp/fast_math.h"
#include "dsp/mix_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zantrel::dynamics {
namespace {

// Samples a state following a unit step needs to cover 1 - 1/e of the way,
// interpolated between the two samples that straddle it.
double stepTimeConstantSamples(double step) {
    double state = 0.0;
    double previous = 0.0;
    const double target = 1.0 - std::exp(-1.0);
    // Ten million steps bound the search; -1 is returned if the state never reaches the target.
    for (int n = 1; n < 10000000; ++n) {
        state = followStep(state, 1.0, step);
        // The state after n steps is the first at or past the target, so the crossing lies between
        // sample n - 1 and n, and the fraction places it between them.
        if (state >= target) return n - 1 + (target - previous) / (state - previous);
        previous = state;
    }
    return -1.0;
}

TEST(DynamicsParts, OnePoleCornerGivesTheMatchingTimeConstant) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (double cutoffHz : {20.0, 90.0, 350.0, 2000.0, 5800.0}) {
            // For example, 5800 Hz at 44100 gives about 1.21 samples, so the added one sample of
            // tolerance dominates at high cutoffs.
            const double expected = rate / (kTwoPi * cutoffHz);
            const double measured = stepTimeConstantSamples(onePoleStepForCutoff(cutoffHz, rate));
            EXPECT_NEAR(measured, expected, 0.01 * expected + 1.0) << cutoffHz << " Hz at " << rate;
        }
    }
}

TEST(DynamicsParts, EnvelopeTimeIsItsTimeConstantAndFloorsAtATenthOfAMillisecond) {
    for (double rate : {44100.0, 48000.0, 192000.0}) {
        for (double ms : {0.1, 2.0, 8.0, 120.0, 600.0}) {
            // 2 ms at 44100 is 88.2 samples.
            const double expected = rate * ms / 1000.0;
            const double measured = stepTimeConstantSamples(envelopeStepForTime(ms, rate));
            EXPECT_NEAR(measured, expected, 0.01 * expected + 0.5) << ms << " ms at " << rate;
        }
        // Zero, sub-floor and negative times all give the coefficient for 0.1 ms.
        for (double belowFloor : {0.0, 0.05, -3.0}) {
            EXPECT_EQ(envelopeStepForTime(belowFloor, rate), envelopeStepForTime(0.1, rate)) << belowFloor;
        }
    }
    // 1 - exp(-1 / 88.2) is about 0.0112738, which pins the exact formula and not just its time
    // constant.
    EXPECT_NEAR(envelopeStepForTime(2.0, 44100.0), 0.0112738, 1e-7);
    EXPECT_NEAR(envelopeStepForTime(0.1, 44100.0), 0.2028858, 1e-7);
}

TEST(DynamicsParts, EnvelopeAttacksOnlyWhileTheDetectorIsAbove) {
    const double fast = 0.5;
    const double slow = 0.001;
    // Rising: 0.2 + 0.5 × (1 - 0.2) = 0.6. Falling: 1 + 0.001 × (0 - 1) = 0.999.
    EXPECT_DOUBLE_EQ(followEnvelope(0.2, 1.0, fast, slow), 0.6);          // rising: attack
    EXPECT_DOUBLE_EQ(followEnvelope(1.0, 0.0, fast, slow), 0.999);  // falling: release
    EXPECT_EQ(followEnvelope(0.4, 0.4, fast, slow), 0.4);
}

TEST(DynamicsParts, BandSplitLowPlusHighIsTheInput) {
    double low = 0.0;
    double worst = 0.0;
    for (int n = 0; n < 2000; ++n) {
        const double x = std::sin(0.37 * n) + 0.3 * std::sin(2.9 * n);
        // low is the filter state, updated in place, and the returned high band is what remains of
        // x. Their sum must rebuild x to within 1e-15.
        const double high = splitHighBand(low, x, onePoleStepForCutoff(5800.0, 44100.0));
        worst = std::max(worst, std::fabs(low + high - x));
    }
    EXPECT_LE(worst, 1e-15);
    // 1 - exp(-2π × 5800 / 44100) is about 0.5623606.
    EXPECT_NEAR(onePoleStepForCutoff(5800.0, 44100.0), 0.5623606, 1e-7);
}

TEST(DynamicsParts, LevelReadsDecibelsAndFloorsAtMinus180) {
    EXPECT_DOUBLE_EQ(levelDb(1.0), 0.0);
    EXPECT_NEAR(levelDb(0.5), -6.0206, 1e-4);
    // 1e-9 is exactly -180 dB, so the floor is reached there and holds for zero and anything
    // smaller.
    EXPECT_DOUBLE_EQ(levelDb(1e-9), -180.0);
    EXPECT_DOUBLE_EQ(levelDb(0.0), -180.0);
    EXPECT_DOUBLE_EQ(levelDb(1e-300), -180.0);
}

// The bounds that let a gain computer skip the logarithm lie on the right
// side of the level by either logarithm, the library's or the fast one.
TEST(DynamicsParts, SureBoundsBracketTheLevelByEitherLogarithm) {
    for (double levelDbValue = -170.0; levelDbValue <= 30.0; levelDbValue += 0.37) {
        const double below = envelopeSurelyBelow(levelDbValue);
        const double above = envelopeSurelyAbove(levelDbValue);
        EXPECT_LT(levelDb(below), levelDbValue) << levelDbValue;
        EXPECT_GT(levelDb(above), levelDbValue) << levelDbValue;
        EXPECT_LT(FastMath::levelDb(below), levelDbValue) << levelDbValue;
        EXPECT_GT(FastMath::levelDb(above), levelDbValue) << levelDbValue;
        // The two bounds sit 1e-6 relative below and above the level's amplitude, which is about
        // 1.74e-5 dB apart.
        EXPECT_NEAR(levelDb(above) - levelDb(below), 2.0 * 20.0 * std::log10(1.0 + 1e-6), 1e-9) << levelDbValue;
    }
    // NaN is passed through rather than replaced by a bound.
    EXPECT_TRUE(std::isnan(envelopeSurelyAbove(std::nan(""))));
}

TEST(DynamicsParts, KneeMeetsBothStraightLinesWithoutAJumpOrACorner) {
    for (double knee : {0.5, 6.0, 24.0}) {
        const double h = 1e-7;
        for (double edge : {-knee / 2.0, knee / 2.0}) {
            const double below = kneeOvershootDb(edge - h, knee);
            const double above = kneeOvershootDb(edge + h, knee);
            EXPECT_NEAR(above - below, 0.0, 4.0 * h) << "jump at " << edge << " with knee " << knee;
            // One-sided finite differences over 1e-3 dB estimate the slope on each side of the
            // knee edge.
            const double slopeBelow = (below - kneeOvershootDb(edge - 1e-3, knee)) / (1e-3 - h);
            const double slopeAbove = (kneeOvershootDb(edge + 1e-3, knee) - above) / (1e-3 - h);
            EXPECT_NEAR(slopeAbove, slopeBelow, 2e-3 / knee + 1e-6) << "corner at " << edge << " knee " << knee;
        }
        EXPECT_EQ(kneeOvershootDb(-knee, knee), 0.0);
        // Above the top edge the overshoot equals the level itself, so a level of +knee gives an
        // overshoot of knee.
        EXPECT_EQ(kneeOvershootDb(knee, knee), knee);
    }
    // At the threshold a 6 dB knee already reduces: 0.75 dB overshoot, 0.5 dB at 3:1.
    EXPECT_DOUBLE_EQ(kneeOvershootDb(0.0, 6.0), 0.75);
    EXPECT_DOUBLE_EQ(ratioReductionDb(kneeOvershootDb(0.0, 6.0), 3.0), 0.5);
    // Hard knees, 0 and anything up to 0.01 dB wide.
    for (double knee : {0.0, 0.01}) {
        EXPECT_EQ(kneeOvershootDb(-0.001, knee), 0.0);
        EXPECT_EQ(kneeOvershootDb(3.0, knee), 3.0);
    }
}

TEST(DynamicsParts, RatiosAtOrBelowOneNeverReduceOrExpand) {
    for (double ratio : {1.0, 0.5, 0.0, -2.0}) {
        const double gr = ratioReductionDb(20.0, ratio);
        EXPECT_TRUE(std::isfinite(gr)) << ratio;
        EXPECT_EQ(gr, 0.0) << ratio;
    }
    // 20 dB over at 4:1 loses 20 × 0.75 = 15 dB.
    EXPECT_DOUBLE_EQ(ratioReductionDb(20.0, 4.0), 15.0);
}

TEST(DynamicsParts, OutputStageMixesAppliesGainAndGuards) {
    // The first argument is the dry signal: 0.75 × 0.2 + 0.25 × 0.6 = 0.3.
    EXPECT_FLOAT_EQ(MixOutputStage(25.0, 0.0).apply(0.2, 0.6), 0.3f);
    EXPECT_FLOAT_EQ(MixOutputStage(0.0, 6.0).apply(0.2, 0.6), static_cast<float>(0.2 * std::pow(10.0, 0.3)));
    // The result is clamped to ±8 whatever the output gain.
    EXPECT_EQ(MixOutputStage(100.0, 18.0).apply(7.0, 7.0), 8.0f);
    EXPECT_EQ(MixOutputStage(100.0, 18.0).apply(-7.0, -7.0), -8.0f);
    // An infinite or NaN result becomes 0 rather than being passed on or clamped.
    EXPECT_EQ(MixOutputStage(100.0, 0.0).apply(0.1, std::numeric_limits<double>::infinity()), 0.0f);
    EXPECT_EQ(MixOutputStage(50.0, 0.0).apply(std::nan(""), 0.1), 0.0f);
}

}  // namespace
}  // namespace zantrel::dynamics
