/*
 * Tests the de-esser, which splits each channel at the frequency control into a one-pole low band
 * and the remainder above it, and turns only that upper band down. Listen mode outputs the upper
 * band alone. The tests use it both to check the split against the analytic filter and as the
 * reference for what the cut removes. Each case runs a new processor at kRate through runDynamics.
 * Tone levels are measured with Goertzel magnitudes over the settled part of the run, and the
 * gainReduction read-out and its history are checked against the max cut setting and the
 * per-channel detection.
 */
#include "dsp/de_esser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/dynamics_run.h"
#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"

namespace zantrel::de_esser_test {
namespace {

using test::runDynamics;

using test::kRate;
// The enumerators index FxControls directly, so their order fixes which control slot each name
// reaches.
enum Row { frequency, threshold, ratio, maxCut, attack, release, listen, mix, output };

FxControls controls(std::initializer_list<std::pair<Row, double>> changes) {
    return test::controlsWith(FxKind::deEsser, changes);
}

FxDeEsser fresh() { return test::freshAt<FxDeEsser>(kRate); }

// This gives the dB change of a single tone between input and output. Starting at frame begin
// leaves out the filter's start-up transient; a ratio of 0.5 gives about -6 dB.
double changeDb(const std::vector<float>& out, const std::vector<float>& in, double hz, int begin) {
    return 20.0 * std::log10(test::goertzelMagnitude(out, hz, kRate, begin) /
                             test::goertzelMagnitude(in, hz, kRate, begin));
}

TEST(FxDeEsser, ListenGivesTheBandAboveTheFrequencyAsAOnePoleHighPass) {
    for (double splitHz : {2000.0, 5800.0, 12000.0}) {
        const FxControls c = controls({{frequency, splitHz}, {listen, 1}});
        // Analytic split: the low band is a one-pole low-pass with its corner at splitHz.
        const double a = 1.0 - std::exp(-test::kTwoPi * splitHz / kRate);
        for (double toneHz : {150.0, 1000.0, splitHz, 9000.0, 16000.0}) {
            // This is e^{-jω}, the value of z^-1 on the unit circle at the tone's frequency, so
            // the next line is the low-pass response at that tone.
            const std::complex<double> z = std::polar(1.0, -test::kTwoPi * toneHz / kRate);
            const std::complex<double> lowPass = a / (1.0 - (1.0 - a) * z);
            const auto in = test::sine(toneHz, kRate, 9600, 0.5);
            FxDeEsser fx = fresh();
            const auto high = runDynamics(fx, in, in, c).left;
            std::vector<float> low(in.size());
            // Low and high bands sum to the input, so the low band is recovered as the input minus
            // what Listen plays.
            for (size_t n = 0; n < in.size(); ++n) low[n] = in[n] - high[n];
            const double highDb = changeDb(high, in, toneHz, 4800);
            const double lowDb = changeDb(low, in, toneHz, 4800);
            // The upper band is expected to be the input minus the low-pass, so its response is 1
            // - H at every tone, including the split frequency itself.
            EXPECT_NEAR(highDb, 20.0 * std::log10(std::abs(1.0 - lowPass)), 0.05) << splitHz << " / " << toneHz;
            EXPECT_NEAR(lowDb, 20.0 * std::log10(std::abs(lowPass)), 0.05) << splitHz << " / " << toneHz;
        }
    }
}

TEST(FxDeEsser, ListenIgnoresEveryDetectorSetting) {
    const auto in = test::noise(4800, 21u, 0.9);
    FxDeEsser reference = fresh();
    const auto expected = runDynamics(reference, in, in, controls({{listen, 1}}));
    // These settings cover extreme thresholds, ratios, cuts and times. All of them must leave the
    // Listen output bit-identical to the reference.
    for (const FxControls& c : {controls({{listen, 1}, {threshold, -60}, {ratio, 12}, {maxCut, 30}}),
                                controls({{listen, 1}, {threshold, 0}, {ratio, 1}, {maxCut, 0}}),
                                controls({{listen, 1}, {attack, 0.1}, {release, 350}})}) {
        FxDeEsser fx = fresh();
        EXPECT_EQ(runDynamics(fx, in, in, c).left, expected.left);
    }
}

// With the detector far above the threshold the cut sits at "Max cut", a
// constant gain g on the band Listen plays: output = input - (1 - g) * listen.
TEST(FxDeEsser, MaxCutCapsTheReductionOfExactlyTheListenBand) {
    const auto in = test::noise(24000, 9u, 0.7);
    const int settled = 4800;
    for (double capDb : {0.0, 3.0, 6.0, 14.0, 30.0}) {
        // A threshold of -60 at ratio 12 drives the detector so far above the threshold that the
        // cut saturates at the cap.
        const FxControls c = controls({{threshold, -60}, {ratio, 12}, {maxCut, capDb}});
        FxDeEsser listening = fresh();
        FxDeEsser cutting = fresh();
        const auto band = runDynamics(listening, in, in, controls({{listen, 1}})).left;
        std::vector<double> gr;
        const auto out = runDynamics(cutting, in, in, c, &gr).left;

        double cross = 0.0, energy = 0.0;
        for (size_t n = settled; n < in.size(); ++n) {
            // Projecting the removed signal onto the Listen band is a least-squares fit of the
            // fraction removed. A 6 dB cap gives g of about 0.501, so about 0.499 is removed.
            cross += (in[n] - out[n]) * static_cast<double>(band[n]);
            energy += static_cast<double>(band[n]) * band[n];
        }
        const double removed = cross / energy;  // 1 - g
        double residual = 0.0;
        for (size_t n = settled; n < in.size(); ++n) {
            // The largest leftover after taking out the fitted band must be tiny, which shows the
            // cut is exactly a scaled copy of the Listen band.
            residual = std::max(residual, std::fabs(in[n] - out[n] - removed * band[n]));
        }
        // A cap of 0 gives removed 0 and so a measured cut of exactly 0 dB.
        const double cutDb = -20.0 * std::log10(1.0 - removed);
        std::printf("max cut %4.1f dB: measured cut %.4f dB, residual %.2e, read-out %.4f dB\n", capDb, cutDb,
                    residual, gr.back());
        EXPECT_NEAR(cutDb, capDb, 0.01) << capDb;
        EXPECT_LE(residual, 1e-6) << capDb;
        EXPECT_LE(*std::max_element(gr.begin(), gr.end()), capDb) << capDb;
        // Once saturated, the read-out reports the cap exactly, and at no frame does it exceed it.
        EXPECT_EQ(gr.back(), capDb);
    }
}

TEST(FxDeEsser, OnlyTheBandAboveTheFrequencyIsTurnedDown) {
    const int frames = 24000;
    const auto vowel = test::sine(300.0, kRate, frames, 0.5);
    const auto sibilant = test::sine(9000.0, kRate, frames, 0.25);
    // Both tones are mixed into one signal, which feeds both channels.
    const auto in = test::mixed(vowel, sibilant);
    FxDeEsser fx = fresh();
    const auto out = runDynamics(fx, in, in, test::defaultControls(FxKind::deEsser)).left;
    const double vowelDb = changeDb(out, in, 300.0, 9600);
    const double sibilantDb = changeDb(out, in, 9000.0, 9600);
    std::printf("300 Hz %+.3f dB, 9000 Hz %+.3f dB, read-out %.2f dB\n", vowelDb, sibilantDb, fx.gainReduction);
    // The one-pole split leaks part of 9 kHz into the low band, which is never cut.
    EXPECT_NEAR(vowelDb, 0.0, 0.3);
    EXPECT_LT(sibilantDb, -2.0);

    // The vowel alone, however loud, leaves the detector below the threshold.
    FxDeEsser vowelOnly = fresh();
    std::vector<double> gr;
    runDynamics(vowelOnly, vowel, vowel, test::defaultControls(FxKind::deEsser), &gr);
    // The read-out history staying exactly zero shows that a low tone alone never reaches the
    // detector's threshold.
    EXPECT_EQ(*std::max_element(gr.begin(), gr.end()), 0.0);
}

TEST(FxDeEsser, NoRatioOrNoMaxCutLeavesTheInputAsItIs) {
    const auto in = test::noise(9600, 4u, 0.9);
    // One case has no ratio and the other no cut, and either alone must turn the processor into a
    // pass-through.
    for (const FxControls& c : {controls({{threshold, -60}, {ratio, 1}, {maxCut, 30}}),
                                controls({{threshold, -60}, {ratio, 12}, {maxCut, 0}})}) {
        FxDeEsser fx = fresh();
        const auto out = runDynamics(fx, in, in, c);
        for (size_t n = 0; n < in.size(); ++n) {
            ASSERT_NEAR(out.left[n], in[n], 1e-7) << "frame " << n;
            // Both channels get the same input, so they must come out bit-identical.
            ASSERT_EQ(out.left[n], out.right[n]);
        }
        EXPECT_EQ(fx.gainReduction, 0.0);
    }
}

TEST(FxDeEsser, EachChannelIsCutOnItsOwnAndTheReadOutFollowsTheLouder) {
    const int frames = 24000;
    const auto sibilant = test::sine(9000.0, kRate, frames, 0.5);
    const auto vowel = test::sine(300.0, kRate, frames, 0.1);
    const std::vector<float> silence(frames, 0.0f);
    const FxControls c = test::defaultControls(FxKind::deEsser);

    FxDeEsser both = fresh();
    FxDeEsser leftOnly = fresh();
    std::vector<double> grBoth, grLeft;
    const auto out = runDynamics(both, sibilant, vowel, c, &grBoth);
    runDynamics(leftOnly, sibilant, silence, c, &grLeft);

    // The 0.1 vowel on the right must leave the history exactly as it is with a silent right
    // channel.
    EXPECT_EQ(grBoth, grLeft) << "the quiet right channel should not move the read-out";
    EXPECT_GT(grBoth.back(), 6.0);
    EXPECT_LT(changeDb(out.left, sibilant, 9000.0, 9600), -2.0);
    // The right channel holds only a low tone and is never cut, even while the left is cut by more
    // than 6 dB.
    for (size_t n = 0; n < vowel.size(); ++n) ASSERT_NEAR(out.right[n], vowel[n], 1e-7) << "frame " << n;
}

TEST(FxDeEsser, MixZeroGivesTheInputTimesTheOutputGainAndStillReports) {
    const auto left = test::noise(4800, 13u, 0.9);
    const auto right = test::noise(4800, 14u, 0.3);
    for (double outputDb : {-18.0, 0.0, 7.5}) {
        FxDeEsser fx = fresh();
        const auto out = runDynamics(fx, left, right, controls({{threshold, -60}, {mix, 0}, {output, outputDb}}));
        EXPECT_EQ(test::firstFrameNotOutputGainTimesInput(out, left, right, outputDb), -1) << outputDb;
        // At mix 0 the detector still runs and reports more than 6 dB of reduction.
        EXPECT_GT(fx.gainReduction, 6.0);
    }
}

TEST(FxDeEsser, OutputStaysFiniteAndWithinRangeWhateverComesIn) {
    EXPECT_EQ(test::guardViolations(FxKind::deEsser, test::defaultControls(FxKind::deEsser)), 0);
    // Listen combined with maximum output is tried as its own case, because Listen bypasses the
    // cut path.
    EXPECT_EQ(test::guardViolations(FxKind::deEsser, controls({{threshold, 0}, {listen, 1}, {output, 18}})), 0);
    EXPECT_EQ(test::guardViolations(FxKind::deEsser, controls({{frequency, 12000}, {ratio, 12}, {output, 18}})), 0);
    // Controls before a processor has written any: all zero, ratio 0 included.
    EXPECT_EQ(test::guardViolations(FxKind::deEsser, FxControls{}), 0);
}

TEST(FxDeEsser, EngineResetReproducesAFreshRun) {
    // A processor that has not been set up reports 44100 as its rate.
    EXPECT_EQ(FxDeEsser{}.sampleRate, 44100.0);
    const test::ResetCheck check = test::checkEngineReset(FxKind::deEsser);
    // The first run must actually reduce, or the zero after the reset would prove nothing.
    EXPECT_GT(check.reductionBeforeReset, 0.0);
    EXPECT_EQ(check.reductionAfterReset, 0.0);
    EXPECT_TRUE(check.secondRunIdentical);
}

}  // namespace
}  // namespace zantrel::de_esser_test
