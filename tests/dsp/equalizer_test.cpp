/*
 * Checks the equalizer effect by running steady sines and noise through an FxEngine of the
 * equalizer kind. The left output is compared with the summed magnitudes of the four biquad
 * designs and with rough target gains. Two helpers do the work: one builds an engine reset to a
 * rate with the given controls, the other measures a tone's gain from a Goertzel magnitude taken
 * against the input amplitude. Further tests pin down the Mix and Output stage, the output limit
 * and what a blown-up section produces. They also check that both channels share coefficients but
 * keep separate state, and that reset clears state and rate while keeping coefficients until
 * configure runs again.
 */
#include "dsp/equalizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace zantrel::equalizer_test {
namespace {

// Indexes into FxControls for the equalizer's ten rows, in table order, with mix and output as the
// last two.
enum Row { highPass = 0, lowFreq, lowGain, midFreq, midGain, midQ, airFreq, airGain, mix, output };

FxEngine eqEngine(double rate, const FxControls& controls) {
    FxEngine engine(FxKind::equalizer);
    engine.reset(rate);
    engine.controls = controls;
    return engine;
}

// Gain in dB of a steady sine through the engine, left channel.
double measuredGainDb(const FxControls& controls, double frequencyHz, double rate) {
    FxEngine engine = eqEngine(rate, controls);
    const double amplitude = 0.1;
    // Half a second of tone, for example 24000 frames at 48 kHz; the amplitude of 0.1 is the 0 dB
    // reference.
    const int frames = static_cast<int>(rate / 2);
    const std::vector<float> x = test::sine(frequencyHz, rate, frames, amplitude);
    const test::StereoSignal y = test::runEngineStereo(engine, x, x);
    // The gain is 20·log10 of the measured magnitude over the input amplitude, so a magnitude of
    // 0.2 reads as about +6.02 dB.
    return 20.0 * std::log10(test::goertzelMagnitude(y.left, frequencyHz, rate, frames / 4) / amplitude);
}

// The four designs in a row, as the engine should run them.
double cascadeDb(const FxControls& c, double frequencyHz, double rate) {
    // Magnitudes of cascaded sections multiply, so their decibel values add; this sum is the exact
    // reference the measured gain must match within 0.02 dB.
    return biquadMagnitudeDb(designHighPass(c[highPass], rate), frequencyHz, rate) +
           biquadMagnitudeDb(designLowShelf(c[lowFreq], c[lowGain], rate), frequencyHz, rate) +
           biquadMagnitudeDb(designBell(c[midFreq], c[midGain], c[midQ], rate), frequencyHz, rate) +
           biquadMagnitudeDb(designHighShelf(c[airFreq], c[airGain], rate), frequencyHz, rate);
}

TEST(FxEqualizer, ResponseFollowsTheGainsAtTheirFrequencies) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, double>> settings;
        double frequencyHz;
        double roughDb;  // what the setting is meant to do, the other bands nearly flat there
    };
    // At their own frequency, shelves expect half their gain (+9 gives about 4.5 dB, -12 gives
    // -6), and the high-pass corner expects -3 dB. The shelf cases set the high-pass to 20 Hz so
    // it stays flat at 60 or 300 Hz.
    const std::vector<Case> cases = {
        {"flat passes the midrange", {}, 1000, 0.0},
        {"high pass corner", {{highPass, 400}}, 400, -3.0},
        {"high pass stop band", {{highPass, 800}}, 100, -36.0},
        {"low shelf +12 deep inside", {{highPass, 20}, {lowFreq, 400}, {lowGain, 12}}, 60, 11.7},
        {"low shelf -12 at its frequency", {{highPass, 20}, {lowFreq, 300}, {lowGain, -12}}, 300, -6.0},
        {"bell +12 at centre", {{midFreq, 1700}, {midGain, 12}}, 1700, 12.0},
        {"bell -18 narrow at centre", {{midFreq, 3000}, {midGain, -18}, {midQ, 8}}, 3000, -18.0},
        {"air +9 at its frequency", {{airFreq, 8500}, {airGain, 9}}, 8500, 4.5},
        {"air -12 far above", {{airFreq, 2500}, {airGain, -12}}, 15000, -12.0},
        {"every band at once", {{lowGain, 6}, {midGain, -6}, {airGain, 6}}, 1700, -6.0},
    };
    // Every case runs at three rates, so the designs must follow the rate they are given.
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (const Case& c : cases) {
            FxControls controls = test::defaultControls(FxKind::equalizer);
            // Unlisted rows keep the kind's defaults, which the bell cases rely on for the Q they
            // leave unset.
            for (const auto& [row, value] : c.settings) controls[static_cast<size_t>(row)] = value;
            const double measured = measuredGainDb(controls, c.frequencyHz, rate);
            EXPECT_NEAR(measured, cascadeDb(controls, c.frequencyHz, rate), 0.02) << c.what << " at " << rate;
            // The looser 0.6 dB check ties the designs to the intended result, not only to
            // themselves.
            EXPECT_NEAR(measured, c.roughDb, 0.6) << c.what << " at " << rate;
        }
    }
}

TEST(FxEqualizer, MixAndOutputStage) {
    const double rate = 48000;
    FxControls c = test::defaultControls(FxKind::equalizer);
    c[midGain] = 12;
    c[highPass] = 20;

    // "Mix" 0 is the input times the output gain, exactly.
    c[mix] = 0;
    // With mix 0 the filtered path must not leak at all: each left sample has to equal the float
    // of 10^(-7.5/20) ≈ 0.4217 times the input, bit for bit.
    c[output] = -7.5;
    {
        FxEngine engine = eqEngine(rate, c);
        const std::vector<float> x = test::noise(2000, 5);
        const test::StereoSignal y = test::runEngineStereo(engine, x, x);
        const double gain = std::pow(10.0, -7.5 / 20.0);
        for (size_t n = 0; n < x.size(); ++n) ASSERT_EQ(y.left[n], static_cast<float>(gain * x[n])) << n;
    }

    // "Mix" 50 at the bell's centre: half dry plus half of a gain of 10^(12/20).
    c[mix] = 50;
    c[output] = 0;
    // 10^(12/20) ≈ 3.981, so 0.5·(1 + 3.981) ≈ 2.491, about 7.93 dB; the mix blends linear
    // amplitudes, not decibels.
    const double half = 20 * std::log10(0.5 * (1.0 + std::pow(10.0, 12.0 / 20.0)));
    EXPECT_NEAR(measuredGainDb(c, 1700, rate), half, 0.05);

    // "Output" shifts the whole response.
    c[mix] = 100;
    c[output] = -6;
    // At full mix, an Output of -6 dB on top of the +12 dB bell leaves 6 dB.
    EXPECT_NEAR(measuredGainDb(c, 1700, rate), 12.0 - 6.0, 0.1);
}

TEST(FxEqualizer, OutputIsGuarded) {
    FxControls c = test::defaultControls(FxKind::equalizer);
    c[mix] = 0;
    // +18 dB on an input of 2 would give about 15.9, so the expected ±8 shows the output is
    // limited to that magnitude.
    c[output] = 18;
    FxEngine engine = eqEngine(48000, c);
    engine.equalizer.configure(c);
    const StereoFrame f = engine.process(2.0f, -2.0f, false);
    EXPECT_EQ(f.left, 8.0f);
    EXPECT_EQ(f.right, -8.0f);

    // A section that has blown up to infinity yields silence, not infinity.
    FxEqualizer eq;
    // Here the sections are addressed directly. The expectations say that setting sections 0 and 1
    // to 1e308 silences only the left output, while the right passes 1.0 unchanged through an
    // equalizer that was never configured.
    eq.sections[0].b0 = 1e308;
    eq.sections[1].b0 = 1e308;
    c[mix] = 100;
    c[output] = 0;
    EXPECT_EQ(eq.process(1.0f, 1.0f, c).left, 0.0f);
    EXPECT_EQ(eq.process(1.0f, 1.0f, c).right, 1.0f);
}

TEST(FxEqualizer, ChannelsAreFilteredIndependentlyWithTheSameCoefficients) {
    FxControls c = test::defaultControls(FxKind::equalizer);
    c[lowGain] = 9;
    c[midGain] = -7;
    c[airGain] = 5;
    const std::vector<float> a = test::noise(3000, 11);
    const std::vector<float> b = test::noise(3000, 12);
    const std::vector<float> silence(a.size(), 0.0f);

    // Four engines with identical controls: stereo, left alone, right alone, and the same noise on
    // both sides.
    FxEngine both = eqEngine(48000, c);
    FxEngine leftOnly = eqEngine(48000, c);
    FxEngine rightOnly = eqEngine(48000, c);
    FxEngine mono = eqEngine(48000, c);
    const test::StereoSignal y = test::runEngineStereo(both, a, b);
    const test::StereoSignal yl = test::runEngineStereo(leftOnly, a, silence);
    const test::StereoSignal yr = test::runEngineStereo(rightOnly, silence, b);
    const test::StereoSignal ym = test::runEngineStereo(mono, a, a);
    for (size_t n = 0; n < a.size(); ++n) {
        ASSERT_EQ(y.left[n], yl.left[n]) << n;
        ASSERT_EQ(y.right[n], yr.right[n]) << n;
        // A silent right input stays exactly zero while the left is loud, so no filter state
        // crosses channels.
        ASSERT_EQ(yl.right[n], 0.0f) << n;
        // Identical inputs give identical outputs only if both channels run the same coefficients.
        ASSERT_EQ(ym.left[n], ym.right[n]) << n;
    }
}

TEST(FxEqualizer, IdentityUntilConfiguredAndResetKeepsCoefficients) {
    FxControls c = test::defaultControls(FxKind::equalizer);
    FxEngine engine(FxKind::equalizer);
    engine.reset(44100);
    engine.controls = c;
    const std::vector<float> x = test::noise(64, 3);
    for (float v : x) ASSERT_EQ(engine.process(v, -v, false).left, v);  // never configured

    c[midGain] = 6;
    engine.controls = c;
    engine.equalizer.configure(c);
    for (float v : x) engine.process(v, v, false);
    // Copies section 2, the mid bell, as designed at 44.1 kHz.
    const BiquadCoefficients bell = engine.equalizer.sections[2];
    // reset must zero every section's z1 and z2 and take the new rate, yet keep the coefficients.
    // Section 2 still holds the 44.1 kHz bell, and the test expects section 6 to hold the same
    // values for the other channel.
    engine.reset(96000);
    EXPECT_EQ(engine.equalizer.sampleRate, 96000.0);
    for (const Biquad& s : engine.equalizer.sections) {
        EXPECT_EQ(s.z1, 0.0);
        EXPECT_EQ(s.z2, 0.0);
    }
    EXPECT_EQ(engine.equalizer.sections[2].b0, bell.b0);
    EXPECT_EQ(engine.equalizer.sections[6].a2, bell.a2);
    engine.equalizer.configure(c);
    // Only configure redesigns the bell for 96 kHz, from the default 1700 Hz centre and Q of 1
    // with the new 6 dB gain.
    EXPECT_EQ(engine.equalizer.sections[2].b0, designBell(1700, 6, 1, 96000).b0);
}

}  // namespace
}  // namespace zantrel::equalizer_test
