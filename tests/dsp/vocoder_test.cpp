/*
 * Tests FxVocoder by setting vocoder controls through the Row indices and driving it with
 * runEffect on synthetic signals. They cover the noise generator's restart on reset and the twelve
 * band-filter coefficients at several rates. They also cover the band meters' response to a tone,
 * the carrier pitch and the mix, width and output controls. Finally they check the release fall of
 * gated envelopes and that a reset replays the same output. Apart from the first test, each case
 * calls reset(rate) before processing.
 */
#include "dsp/vocoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/fx_kind.h"
#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace zantrel::vocoder_test {
namespace {

// Each enumerator's value is an index into FxControls, so this order decides which control slot a
// test writes.
enum Row { carrier, attackMs, releaseMs, brightness, noiseAmount, gateDb, width, mix, outputDb };

FxControls defaults() { return test::defaultControls(FxKind::vocoder); }

// Band centres are spaced by a factor of 37.5^(1/12), about 1.353; band 0 sits near 186 Hz and
// band 11 near 5155 Hz.
double bandCentreHz(int band) { return 160.0 * std::pow(37.5, (band + 0.5) / 12.0); }

using Output = test::StereoSignal;
using test::runEffect;

TEST(FxVocoder, NoiseSequenceStartsAtItsSeedAfterEveryReset) {
    // Values of the 13/17/5 xorshift from 0x12345678, worked out independently.
    const double expected[] = {0.05933697779181801, -0.833156032914565, -0.4364942590325359};
    FxVocoder v;
    // Drawing before any reset checks that construction already starts from the seed that reset
    // restores.
    for (double e : expected) EXPECT_NEAR(v.nextNoise(), e, 1e-12);
    v.reset(48000);
    for (double e : expected) EXPECT_NEAR(v.nextNoise(), e, 1e-12);
}

TEST(FxVocoder, BandEdgesMatchTheirConstants) {
    // Angular edge frequencies (-2 pi f) of the twelve bands, lower then upper.
    const double edges[12][2] = {
        {-835.1345508088475, -1636.863719585341},    {-1129.6027052879585, -2214.0213023643983},
        {-1527.9002294397185, -2994.684449701848},   {-2066.6373231877474, -4050.6091534479847},
        {-2795.332930317572, -5478.85254342244},     {-3780.9663571085875, -7410.694059932831},
        {-5114.133790125271, -10023.70222864553},    {-6917.3756000574585, -13558.056176112617},
        {-9356.439850021638, -18338.62210604241},    {-12655.517313003178, -24804.813933486228},
        {-17117.84835119234, -33550.98276833698},    {-23153.595773864414, -45381.04771677424}};
    // The rates run from 22050 to 192000 Hz, so a coefficient fixed for one rate would fail here.
    for (double rate : {22050.0, 48000.0, 192000.0}) {
        FxVocoder v;
        v.reset(rate);
        for (int i = 0; i < 12; ++i) {
            // Each coefficient is the one-pole step 1 - exp(-2 pi f / rate) for that band edge.
            EXPECT_DOUBLE_EQ(v.lowCoef[i], 1.0 - std::exp(edges[i][0] / rate)) << "band " << i << " at " << rate;
            EXPECT_DOUBLE_EQ(v.highCoef[i], 1.0 - std::exp(edges[i][1] / rate)) << "band " << i << " at " << rate;
        }
    }
}

TEST(FxVocoder, SineAtABandCentreMakesThatBandTheLoudestMeter) {
    const double rate = 48000;
    FxControls c = defaults();
    // The tone below is 0.02, about -34 dBFS, so a -72 dB gate keeps it well above the threshold.
    c[gateDb] = -72;
    for (int band : {0, 2, 4, 6, 8, 10, 11}) {
        FxVocoder v;
        v.reset(rate);
        // Quiet enough that no meter reaches its ceiling of 1.
        const std::vector<float> in = test::sine(bandCentreHz(band), rate, 24000, 0.02);
        runEffect(v, in, in, c);
        // The distance from begin() turns the largest meter's iterator into its band index.
        const auto loudest = std::max_element(v.meter.begin(), v.meter.end()) - v.meter.begin();
        EXPECT_EQ(loudest, band) << "meters " << v.meter[band] << " (band) vs " << v.meter[loudest];
        // Bands further away read less on both sides.
        for (int i = 1; i <= band; ++i) EXPECT_LT(v.meter[i - 1], v.meter[i]) << "band " << band << ", meter " << i;
        for (int i = band + 1; i < 12; ++i) EXPECT_LT(v.meter[i], v.meter[i - 1]) << "band " << band << ", meter " << i;
        EXPECT_LT(v.meter[loudest], 1.0);
        EXPECT_GT(v.meter[band], 0.01);
    }
}

TEST(FxVocoder, WithoutNoiseTheOutputIsPeriodicAtTheCarrierNote) {
    const double rate = 48000;
    struct Case {
        int note;
        double hz;
    };
    // Note 69 is 440 Hz, and note 48 is 21 semitones lower: 440 * 2^(-21/12) gives about 130.81
    // Hz.
    for (const Case& k : {Case{48, 130.8127826502993}, Case{69, 440.0}}) {
        FxControls c = defaults();
        c[carrier] = k.note;
        c[noiseAmount] = 0;
        c[mix] = 100;
        FxVocoder v;
        v.reset(rate);
        // A broadband noise modulator opens every band, so the output pitch comes from the carrier
        // alone.
        const std::vector<float> voice = test::noise(24000, 7, 0.3);
        const Output out = runEffect(v, voice, voice, c);
        // Only the second half, samples 12000 to 24000, is measured, after the envelopes have
        // settled.
        const double hz = test::estimatePitchHz(out.left, rate, 12000, 24000, 60.0, 1000.0);
        EXPECT_NEAR(test::centsBetween(hz, k.hz), 0.0, 3.0) << "note " << k.note << " measured " << hz << " Hz";
    }
}

TEST(FxVocoder, MixZeroReturnsTheInputWhateverTheOutputGain) {
    const std::vector<float> inL = test::noise(4000, 11, 0.8);
    const std::vector<float> inR = test::noise(4000, 12, 0.8);
    for (double gainDb : {-18.0, 0.0, 18.0}) {
        FxControls c = defaults();
        c[mix] = 0;
        c[outputDb] = gainDb;
        FxVocoder v;
        v.reset(44100);
        const Output out = runEffect(v, inL, inR, c);
        // Exact equality shows that output gain never touches the dry path at mix 0.
        EXPECT_EQ(out.left, inL) << gainDb << " dB";
        EXPECT_EQ(out.right, inR) << gainDb << " dB";
    }
}

TEST(FxVocoder, WidthZeroGivesIdenticalChannels) {
    const std::vector<float> inL = test::noise(6000, 21, 0.5);
    const std::vector<float> inR = test::sine(300, 44100, 6000, 0.5);
    FxControls c = defaults();
    c[mix] = 100;
    c[width] = 0;
    FxVocoder v;
    v.reset(44100);
    const Output narrow = runEffect(v, inL, inR, c);
    // The left input is noise and the right a sine, yet width 0 makes the two outputs bit-equal.
    EXPECT_EQ(narrow.left, narrow.right);
    EXPECT_GT(test::rms(narrow.left, 3000), 1e-3);

    // The two carriers do differ, so full width separates the channels.
    c[width] = 100;
    // Resetting clears the narrow run's state so that only the width change differs.
    v.reset(44100);
    const Output wide = runEffect(v, inL, inR, c);
    EXPECT_NE(wide.left, wide.right);
}

TEST(FxVocoder, InputBelowTheGateLetsTheMetersFallWithTheReleaseTime) {
    const double rate = 48000;
    const int band = 6;
    for (double release : {50.0, 200.0}) {
        FxControls c = defaults();
        c[gateDb] = -54;
        c[releaseMs] = release;
        FxVocoder v;
        v.reset(rate);
        // Level 0.004 (-48 dBFS) is above the gate; 0.001 (-60 dBFS) never reaches it.
        const std::vector<float> loud = test::sine(bandCentreHz(band), rate, 9600, 0.004);
        runEffect(v, loud, loud, c);
        const auto start = v.meter;
        ASSERT_GT(start[band], 0.005);
        ASSERT_LT(*std::max_element(start.begin(), start.end()), 1.0);
        // With release at 50 ms and 48000 Hz this is 2400 frames; at 200 ms it is 9600.
        const int releaseFrames = static_cast<int>(release * rate / 1000.0);
        const std::vector<float> quiet = test::sine(bandCentreHz(band), rate, releaseFrames, 0.001);
        runEffect(v, quiet, quiet, c);
        // Gated, every envelope falls by exactly e^-1 over one release time.
        for (int i = 0; i < 12; ++i) {
            // Every band is checked, so the quiet tone must not lift any envelope above its free
            // decay.
            EXPECT_NEAR(v.meter[i] / start[i], std::exp(-1.0), 1e-9) << "band " << i << ", " << release << " ms";
        }
    }
}

TEST(FxVocoder, EveryResetGivesTheSameOutput) {
    const std::vector<float> inL = test::noise(5000, 31, 0.4);
    const std::vector<float> inR = test::noise(5000, 32, 0.4);
    const FxControls c = defaults();
    FxVocoder v;
    v.reset(44100);
    const Output first = runEffect(v, inL, inR, c);
    v.reset(44100);
    const Output second = runEffect(v, inL, inR, c);
    // The equality depends on reset restoring both the filter states and the noise seed.
    EXPECT_EQ(first.left, second.left);
    EXPECT_EQ(first.right, second.right);
    EXPECT_GT(test::rms(first.left), 1e-3);
}

}  // namespace
}  // namespace zantrel::vocoder_test
