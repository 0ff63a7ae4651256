/*
 * Tests the compressor end to end by running a newly built processor over generated signals and
 * checking the result against the static curve and time constants its settings imply. Each test
 * builds its controls by overriding named rows of the compressor's controls, then runs a processor
 * set up at kRate through runDynamics. It then compares output levels, the gainReduction read-out
 * or the per-frame reduction history with closed-form expectations. Every measurement builds its
 * own processor, so no envelope state carries from one case to the next. The printed lines show
 * each measured value next to its expectation.
 */
#include "dsp/compressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/dynamics_run.h"
#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"

namespace zantrel::compressor_test {
namespace {

using test::runDynamics;

using test::kRate;
// The enumerators index FxControls directly (see c[makeup] below), so their order fixes which
// control slot each name reaches.
enum Row { threshold, ratio, knee, attack, release, makeup, scFilter, mix, output };

// Only the listed rows are changed; every other row keeps what controlsWith supplies for the
// compressor kind.
FxControls controls(std::initializer_list<std::pair<Row, double>> changes) {
    return test::controlsWith(FxKind::compressor, changes);
}

// Every processor runs at kRate, the same rate the signal helpers and the time-constant
// expectations use.
FxCompressor fresh() { return test::freshAt<FxCompressor>(kRate); }

// Amplitude ratio to decibels, so 0.5 gives about -6.02 dB; an amplitude of zero gives negative
// infinity.
double dbOf(double amplitude) { return 20.0 * std::log10(amplitude); }

// A full-scale alternation at half the sample rate: once the side chain's
// low-pass has settled, the detector sees an almost constant level.
std::vector<float> alternating(int frames, double amplitude) {
    std::vector<float> x(static_cast<size_t>(frames));
    // Odd frames get the negative value, so the signal runs +a, -a, +a and so on.
    for (int n = 0; n < frames; ++n) x[static_cast<size_t>(n)] = static_cast<float>(n % 2 ? -amplitude : amplitude);
    return x;
}

// Output level relative to input, in dB, of a steady 1 kHz tone after 1 s.
double steadyGainDb(const FxControls& c, double inputDb, double toneHz = 1000.0) {
    FxCompressor fx = fresh();
    // 48000 frames of a tone whose peak comes from the requested level, so -20 dB gives an
    // amplitude of 0.1; the same tone feeds both channels.
    const auto in = test::sine(toneHz, kRate, 48000, std::pow(10.0, inputDb / 20.0));
    const auto out = runDynamics(fx, in, in, c);
    // Both RMS values start at frame 36000, which leaves out the attack transient at the start of
    // the run.
    return test::rmsDb(out.left, 36000) - test::rmsDb(in, 36000);
}

TEST(FxCompressor, StaticSlopeAboveTheKneeIsOneOverTheRatio) {
    struct Case {
        double ratio;
        double kneeDb;
    };
    // Ratio 1 is included and must give a slope of exactly 1. With the threshold at -50, both test
    // levels lie at least 30 dB above it, above the top edge of even the 24 dB knee at -38. Both
    // points therefore sit on the straight part of the curve.
    for (const Case& k : {Case{1, 0}, Case{1.5, 0}, Case{2, 6}, Case{3, 24}, Case{4, 0}, Case{8, 6}, Case{20, 12}}) {
        const FxControls c = controls({{threshold, -50}, {ratio, k.ratio}, {knee, k.kneeDb}, {attack, 10},
                                       {release, 100}, {makeup, 0}, {scFilter, 20}});
        const double low = steadyGainDb(c, -20.0);
        const double high = steadyGainDb(c, -8.0);
        // The output levels are -20 + low and -8 + high, so their difference over the 12 dB input
        // step is the slope. At ratio 4 the gains are -22.5 and -31.5 dB, giving (12 - 31.5 +
        // 22.5) / 12 = 0.25.
        const double slope = (12.0 + high - low) / 12.0;
        std::printf("ratio %5.1f knee %4.1f: gain %7.3f dB at -20, %7.3f dB at -8, slope %.4f (1/ratio %.4f)\n",
                    k.ratio, k.kneeDb, low, high, slope, 1.0 / k.ratio);
        EXPECT_NEAR(slope, 1.0 / k.ratio, 0.003) << "ratio " << k.ratio << " knee " << k.kneeDb;
    }
}

TEST(FxCompressor, MakeupAndOutputAddToTheGain) {
    // An input of -10 dB against a -30 dB threshold keeps the compressor reducing, so makeup and
    // output are checked on top of an active gain reduction.
    const FxControls base = controls({{threshold, -30}, {ratio, 4}, {makeup, 0}, {output, 0}});
    const double reference = steadyGainDb(base, -10.0);
    // The last pair, +24 and -18, checks that the two gains add with their signs to a net +6 dB.
    for (auto [makeupDb, outputDb] : {std::pair{6.0, 0.0}, {-12.0, 0.0}, {0.0, 9.0}, {24.0, -18.0}}) {
        FxControls c = base;
        c[makeup] = makeupDb;
        c[output] = outputDb;
        EXPECT_NEAR(steadyGainDb(c, -10.0) - reference, makeupDb + outputDb, 1e-3) << makeupDb << " " << outputDb;
    }
}

// The read-out after a fixed run scales exactly with the input level, so a
// sweep of levels traces the static curve.
std::vector<double> reductionSweep(double kneeDb, double ratioValue, double fromDb, double toDb, double stepDb) {
    // The controls stay the same for the whole sweep; only the input level changes.
    const FxControls c = controls({{threshold, -30}, {ratio, ratioValue}, {knee, kneeDb}, {attack, 5},
                                   {release, 50}, {scFilter, 20}});
    // One short unit-amplitude tone is built once; each level is a scaled copy of it, so every run
    // sees exactly the same waveform shape.
    const auto unit = test::sine(1000.0, kRate, 2400, 1.0);
    std::vector<double> curve;
    // The 1e-9 slack keeps the last level in the sweep even after the repeated addition of 0.2 has
    // drifted slightly past toDb.
    for (double db = fromDb; db <= toDb + 1e-9; db += stepDb) {
        std::vector<float> in(unit);
        for (float& v : in) v = static_cast<float>(v * std::pow(10.0, db / 20.0));
        FxCompressor fx = fresh();
        runDynamics(fx, in, in, c);
        // A fresh processor per level means each read-out comes from the same fixed-length run, so
        // only the level differs between points.
        curve.push_back(fx.gainReduction);
    }
    return curve;
}

TEST(FxCompressor, SoftKneeBendsWithoutAJumpOrACornerAndHardKneeHasOne) {
    const double stepDb = 0.2;
    const double ratioValue = 4.0;
    // Each dB above the knee adds 1 - 1/4 = 0.75 dB of reduction.
    const double slope = 1.0 - 1.0 / ratioValue;
    for (double kneeDb : {0.0, 6.0, 24.0}) {
        // The sweep runs from 10 dB below the threshold minus a full knee width to 14 dB above it
        // plus one. With the 24 dB knee that is -64 to +8 dB in 0.2 dB steps, well past both knee
        // edges.
        const auto curve = reductionSweep(kneeDb, ratioValue, -30.0 - kneeDb - 10.0, -30.0 + kneeDb + 14.0, stepDb);
        double largestRise = 0.0;
        double largestBend = 0.0;
        for (size_t i = 1; i < curve.size(); ++i) {
            EXPECT_GE(curve[i], curve[i - 1] - 1e-12) << "not monotonic at " << i;
            largestRise = std::max(largestRise, curve[i] - curve[i - 1]);
            if (i + 1 < curve.size()) {
                // The second difference approximates the curve's curvature times the square of the
                // step, so a corner shows up as one large value.
                largestBend = std::max(largestBend, std::fabs(curve[i + 1] - 2.0 * curve[i] + curve[i - 1]));
            }
        }
        std::printf("knee %4.1f dB: reduction %.3f .. %.3f dB, largest rise %.5f, largest bend %.6f\n", kneeDb,
                    curve.front(), curve.back(), largestRise, largestBend);
        // The first level lies below any knee edge, so the read-out must be exactly zero and not
        // merely small.
        EXPECT_EQ(curve.front(), 0.0) << "knee " << kneeDb;
        // The last step lies on the straight part, where the reduction rises 0.75 × 0.2 = 0.15 dB
        // per step.
        EXPECT_NEAR(curve.back() - curve[curve.size() - 2], slope * stepDb, 1e-6) << "knee " << kneeDb;
        EXPECT_LE(largestRise, slope * stepDb + 1e-6) << "knee " << kneeDb;
        if (kneeDb > 0.0) {
            // A quadratic knee has a curvature of slope / knee per dB squared, so the second
            // difference is at most slope × step² / knee. For a 24 dB knee that is 0.75 × 0.04 /
            // 24 = 0.00125 dB, with 1 % margin.
            EXPECT_LE(largestBend, 1.01 * slope * stepDb * stepDb / kneeDb + 1e-9) << "knee " << kneeDb;
        } else {
            // With no knee the slope jumps from 0 to 0.75 across one step. The bend at the
            // threshold must reach at least 0.45 of that, whichever grid point the threshold falls
            // between.
            EXPECT_GE(largestBend, 0.45 * slope * stepDb) << "a hard knee should show its corner";
        }
    }
}

// Both fields are in samples, so they compare directly with rate × milliseconds / 1000.
struct TimeConstants {
    double attackSamples;
    double releaseSamples;
};

// Level of the envelope recovered from the gain the output shows, valid above
// the threshold of a hard knee: reduction = (level - threshold)(1 - 1/ratio).
TimeConstants measureTimeConstants(double attackMs, double releaseMs) {
    // The alternation at 0.5 is about 54 dB above this threshold and still 14 dB above it after
    // the 40 dB drop. The hard-knee formula in the comment above therefore holds for every frame.
    const double thresholdDb = -60.0;
    const double ratioValue = 20.0;
    const FxControls c = controls({{threshold, thresholdDb}, {ratio, ratioValue}, {knee, 0}, {attack, attackMs},
                                   {release, releaseMs}, {makeup, 0}, {scFilter, 20}});
    // Twelve time constants leave about e^-12, roughly 6e-6, of the step unsettled. The rise gets
    // 2000 more frames so that even a 1 ms attack has a long settled tail.
    const int riseFrames = static_cast<int>(kRate * attackMs / 1000.0 * 12.0) + 2000;
    const int fallFrames = static_cast<int>(kRate * releaseMs / 1000.0 * 12.0);
    std::vector<float> in = alternating(riseFrames + fallFrames, 0.5);
    for (size_t n = static_cast<size_t>(riseFrames); n < in.size(); ++n) in[n] *= 0.01f;  // a 40 dB drop

    FxCompressor fx = fresh();
    const auto out = runDynamics(fx, in, in, c);
    std::vector<double> envelopeDb(in.size());
    for (size_t n = 0; n < in.size(); ++n) {
        // The input is never zero, because the alternation is always ±0.5 or ±0.005, so the
        // per-frame gain ratio is always defined.
        const double gainDb = dbOf(std::fabs(out.left[n] / in[n]));
        // This inverts the hard-knee law. A gain of -51.3 dB at ratio 20 gives 51.3 / 0.95 = 54 dB
        // above -60, which is an envelope level of -6 dB.
        envelopeDb[n] = thresholdDb - gainDb / (1.0 - 1.0 / ratioValue);
    }
    // Time for the envelope (in amplitude) to cover 1 - 1/e of the way from
    // `from` to the level it settles at by the end of the segment.
    auto timeConstant = [&](int begin, int end, double from) {
        // The value reached in the last frame of the segment stands in for the final level.
        const double settled = std::pow(10.0, envelopeDb[static_cast<size_t>(end - 1)] / 20.0);
        const double target = settled + (from - settled) * std::exp(-1.0);
        double previous = from;
        for (int n = begin; n < end; ++n) {
            const double e = std::pow(10.0, envelopeDb[static_cast<size_t>(n)] / 20.0);
            // The direction of the comparison follows whether the envelope rises or falls. The
            // fraction interpolates linearly between the two frames that straddle the target,
            // giving sub-sample resolution.
            if ((from < settled) ? e >= target : e <= target) return n - begin + (target - previous) / (e - previous);
            previous = e;
        }
        // -1 marks a segment in which the envelope never reached the target, and that value fails
        // the check in the test.
        return -1.0;
    };
    // The release starts from the level the attack reached at its last frame, not from the input's
    // level.
    const double peak = std::pow(10.0, envelopeDb[static_cast<size_t>(riseFrames - 1)] / 20.0);
    return {timeConstant(0, riseFrames, 0.0), timeConstant(riseFrames, riseFrames + fallFrames, peak)};
}

TEST(FxCompressor, AttackAndReleaseAreTheTimeConstantsOfAStepResponse) {
    // The last pair has the attack longer than the release, which checks that each constant acts
    // only in its own direction.
    for (auto [attackMs, releaseMs] : {std::pair{1.0, 50.0}, {8.0, 120.0}, {30.0, 600.0}, {100.0, 10.0}}) {
        const TimeConstants t = measureTimeConstants(attackMs, releaseMs);
        const double attackExpected = kRate * attackMs / 1000.0;
        const double releaseExpected = kRate * releaseMs / 1000.0;
        std::printf("attack %5.1f ms: %8.1f samples (expected %8.1f); release %5.1f ms: %8.1f (expected %8.1f)\n",
                    attackMs, t.attackSamples, attackExpected, releaseMs, t.releaseSamples, releaseExpected);
        // The tolerance is 2 % plus one sample, so the 1 ms attack is still judged fairly at the
        // scale of a single sample.
        EXPECT_NEAR(t.attackSamples, attackExpected, 0.02 * attackExpected + 1.0) << attackMs;
        EXPECT_NEAR(t.releaseSamples, releaseExpected, 0.02 * releaseExpected + 1.0) << releaseMs;
    }
}

TEST(FxCompressor, ALoudChannelTurnsBothDownByTheSameGain) {
    const FxControls c = controls({{threshold, -30}, {ratio, 4}, {makeup, 0}});
    const auto loud = test::sine(1000.0, kRate, 24000, 0.5);
    // At 0.003, about -50 dB, this tone alone stays 20 dB below the threshold, while the loud tone
    // at 0.5 sits about 24 dB above it.
    const auto quiet = test::sine(700.0, kRate, 24000, 0.003);
    const std::vector<float> silence(loud.size(), 0.0f);

    for (bool loudOnLeft : {true, false}) {
        FxCompressor fx = fresh();
        std::vector<double> gr;
        const auto out = loudOnLeft ? runDynamics(fx, loud, quiet, c, &gr) : runDynamics(fx, quiet, loud, c, &gr);
        const auto& loudOut = loudOnLeft ? out.left : out.right;
        const auto& quietOut = loudOnLeft ? out.right : out.left;
        double worst = 0.0;
        // The first 4800 frames are skipped while the envelope settles. Frames near zero crossings
        // are skipped too, because dividing by a tiny input would magnify rounding.
        for (size_t n = 4800; n < loud.size(); ++n) {
            if (std::fabs(loud[n]) < 0.2f || std::fabs(quiet[n]) < 0.001f) continue;
            const double gainLoud = loudOut[n] / loud[n];
            const double gainQuiet = quietOut[n] / quiet[n];
            // If both channels share one gain, the ratio of their per-frame gains is 1 to within
            // rounding.
            worst = std::max(worst, std::fabs(gainQuiet / gainLoud - 1.0));
        }
        EXPECT_LE(worst, 1e-6) << "loud on " << (loudOnLeft ? "left" : "right");
        EXPECT_LT(test::rmsDb(quietOut, 12000) - test::rmsDb(quiet, 12000), -6.0) << "quiet channel not reduced";
        // The reduction history ends above 6 dB, so the loud channel really is compressing.
        EXPECT_GT(gr.back(), 6.0);
    }

    // On its own the quiet channel stays below the threshold.
    FxCompressor alone = fresh();
    const auto out = runDynamics(alone, silence, quiet, c);
    // With a silent left channel the detector never crosses the threshold, so the read-out stays
    // exactly zero.
    EXPECT_EQ(alone.gainReduction, 0.0);
    EXPECT_NEAR(test::rmsDb(out.right, 12000) - test::rmsDb(quiet, 12000), 0.0, 1e-4);
}

TEST(FxCompressor, ChannelsAreTreatedAlikeFrameForFrame) {
    const FxControls c = test::defaultControls(FxKind::compressor);
    const auto a = test::noise(9600, 11u, 0.7);
    const auto b = test::sine(220.0, kRate, 9600, 0.2);
    FxCompressor one = fresh();
    FxCompressor other = fresh();
    std::vector<double> grOne, grOther;
    const auto ab = runDynamics(one, a, b, c, &grOne);
    const auto ba = runDynamics(other, b, a, c, &grOther);
    // The channels are swapped between the two runs, and all comparisons are exact. The processing
    // must therefore treat left and right identically down to rounding, not just in level.
    EXPECT_EQ(grOne, grOther);
    EXPECT_EQ(ab.left, ba.right);
    EXPECT_EQ(ab.right, ba.left);
}

TEST(FxCompressor, AHigherSideChainFilterLetsLowNotesThrough) {
    const double lowHz = 60.0;
    const double highHz = 3000.0;
    std::printf("SC filter  reduction at %.0f Hz  at %.0f Hz\n", lowHz, highHz);
    // Starting this high lets the first setting pass the strictly-decreasing check.
    double previousLow = 1e9;
    std::vector<double> atHigh;
    double reductionLowAt20 = 0.0;
    double reductionLowAt350 = 0.0;
    for (double scHz : {20.0, 90.0, 200.0, 350.0}) {
        const FxControls c = controls({{threshold, -30}, {ratio, 4}, {makeup, 0}, {scFilter, scHz}});
        // Negating the gain gives reduction as a positive number of dB for a -6 dB tone at 60 Hz.
        const double low = -steadyGainDb(c, -6.0, lowHz);
        const double high = -steadyGainDb(c, -6.0, highHz);
        std::printf("%7.0f Hz  %10.2f dB  %10.2f dB\n", scHz, low, high);
        EXPECT_LT(low, previousLow) << "SC " << scHz;
        previousLow = low;
        atHigh.push_back(high);
        if (scHz == 20.0) reductionLowAt20 = low;
        if (scHz == 350.0) reductionLowAt350 = low;
    }
    // Raising the filter from 20 to 350 Hz must remove more than 6 dB of reduction from the 60 Hz
    // tone.
    EXPECT_GT(reductionLowAt20 - reductionLowAt350, 6.0);
    EXPECT_NEAR(atHigh.front(), atHigh.back(), 0.3) << "a high tone should hardly notice the SC filter";
}

TEST(FxCompressor, MixZeroGivesTheInputTimesTheOutputGainAndStillReports) {
    const auto left = test::noise(4800, 3u, 0.9);
    const auto right = test::sine(300.0, kRate, 4800);
    for (double outputDb : {-18.0, 0.0, 7.5}) {
        FxCompressor fx = fresh();
        const FxControls c = controls({{threshold, -40}, {ratio, 10}, {mix, 0}, {output, outputDb}});
        const auto out = runDynamics(fx, left, right, c);
        // The helper returns -1 when every frame equals the input times the output gain; any other
        // value is the first frame that differs.
        EXPECT_EQ(test::firstFrameNotOutputGainTimesInput(out, left, right, outputDb), -1) << outputDb;
        // The reduction still exceeds 10 dB at mix 0, so the detector and read-out run whatever
        // the mix.
        EXPECT_GT(fx.gainReduction, 10.0);
    }
}

TEST(FxCompressor, OutputStaysFiniteAndWithinRangeWhateverComesIn) {
    EXPECT_EQ(test::guardViolations(FxKind::compressor, test::defaultControls(FxKind::compressor)), 0);
    // This extreme setting has the threshold at 0, ratio 1, maximum makeup and output, and the
    // shortest attack tried in these tests.
    EXPECT_EQ(test::guardViolations(FxKind::compressor, controls({{threshold, 0}, {ratio, 1}, {makeup, 24},
                                                                  {output, 18}, {attack, 0.1}})),
              0);
    // Controls before a processor has written any: all zero, ratio 0 included.
    EXPECT_EQ(test::guardViolations(FxKind::compressor, FxControls{}), 0);
}

TEST(FxCompressor, EngineResetReproducesAFreshRun) {
    // A processor that has not been set up reports 44100 as its rate.
    EXPECT_EQ(FxCompressor{}.sampleRate, 44100.0);
    const test::ResetCheck check = test::checkEngineReset(FxKind::compressor);
    // The first run must actually reduce, or the zero after the reset would prove nothing.
    EXPECT_GT(check.reductionBeforeReset, 0.0);
    EXPECT_EQ(check.reductionAfterReset, 0.0);
    EXPECT_TRUE(check.secondRunIdentical);
}

}  // namespace
}  // namespace zantrel::compressor_test
