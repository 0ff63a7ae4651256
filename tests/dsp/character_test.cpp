/*
 * Checks the character effects run through FxEngine (radio voice, robot vox, auto wah and pulse
 * tremolo) by feeding test signals and measuring the output with Goertzel magnitudes, RMS and
 * peaks against levels computed from the biquad magnitude functions. One group pins down timing: a
 * changed control reaches the filters only on frames where the engine's character.updateCounter
 * hits a multiple of the kind's period, including across the counter's wrap and after reset. Every
 * engine comes from characterEngine, which resets before setting controls, and most tests start
 * from cleanControls, with mix at 100 and output at 0 dB.
 */
#include "dsp/character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace zantrel {
namespace {

// Control rows shared by the four character kinds: the mix, and the output gain in dB, which the
// mix-zero test turns into 10^(value/20).
constexpr int kMix = 4;
constexpr int kOutput = 5;

// Resets to the rate before the controls are set, so the first processed frame starts from reset
// state.
FxEngine characterEngine(FxKind kind, double rate, const FxControls& controls) {
    FxEngine engine(kind);
    engine.reset(rate);
    engine.controls = controls;
    return engine;
}

FxControls cleanControls(FxKind kind) {
    FxControls c = test::defaultControls(kind);
    // Mix 100 is the far end from 0, which passes the input through; output 0 dB is unity gain.
    c[kMix] = 100;
    c[kOutput] = 0;
    return c;
}

// A control to change on one kind, its new value, and period, the number of frames between filter
// updates that the tests expect for that kind.
struct TimedChange {
    FxKind kind;
    int row;
    double changedValue;
    int period;
};

const std::vector<TimedChange>& timedChanges() {
    // The radio and robot filters update every 64 frames and the auto wah every 32.
    static const std::vector<TimedChange> cases = {
        {FxKind::radioVoice, 1, 900, 64},   // "Low cut"
        {FxKind::radioVoice, 2, 1500, 64},  // "High cut"
        {FxKind::robotVox, 2, 400, 64},     // "Low cut"
        {FxKind::robotVox, 3, 2000, 64},    // "High cut"
        {FxKind::autoWah, 1, 2500, 32},     // "Center"
        {FxKind::autoWah, 3, 5, 32},        // "Resonance"
    };
    return cases;
}

// Runs two engines on the same noise, changing one control of the second at
// changeFrame; returns the first frame whose outputs differ (or frames).
int firstDifference(FxEngine& a, FxEngine& b, const TimedChange& c, int changeFrame, int frames) {
    // The left channel gets the noise and the right its negation, so both channels are exercised.
    const std::vector<float> x = test::noise(frames, 99);
    for (int n = 0; n < frames; ++n) {
        // The change is made before frame changeFrame is processed, so that frame already sees the
        // new control.
        if (n == changeFrame) b.controls[static_cast<size_t>(c.row)] = c.changedValue;
        const StereoFrame fa = a.process(x[static_cast<size_t>(n)], -x[static_cast<size_t>(n)], false);
        const StereoFrame fb = b.process(x[static_cast<size_t>(n)], -x[static_cast<size_t>(n)], false);
        // Exact comparison: any bit of difference counts.
        if (fa.left != fb.left || fa.right != fb.right) return n;
    }
    return frames;
}

TEST(FxCharacter, ControlChangesReachTheFiltersOnlyAtUpdateFrames) {
    for (const TimedChange& c : timedChanges()) {
        for (double rate : {44100.0, 96000.0}) {
            FxEngine a = characterEngine(c.kind, rate, cleanControls(c.kind));
            FxEngine b = characterEngine(c.kind, rate, cleanControls(c.kind));
            // The change comes at frame 10 but the first difference at frame period: with period
            // 64, frames 10 to 63 still use the filters designed at frame 0, and the redesign at
            // frame 64 is the first to see the change.
            EXPECT_EQ(firstDifference(a, b, c, 10, 3 * c.period), c.period)
                << "kind " << static_cast<int>(c.kind) << " row " << c.row << " at " << rate;
        }
    }
}

// Near 2^32 frames the counter wraps to 0, a multiple of both periods, so
// the update timing carries straight on across the wrap.
TEST(FxCharacter, UpdateCounterWrapsWithoutDisturbingTheTiming) {
    for (const TimedChange& c : timedChanges()) {
        FxEngine a = characterEngine(c.kind, 48000, cleanControls(c.kind));
        FxEngine b = characterEngine(c.kind, 48000, cleanControls(c.kind));
        // Counters UINT32_MAX-5 to UINT32_MAX fall on frames 0 to 5, and none is a multiple of 32
        // or 64; frame 6 has counter 0, an update frame, so the change made at frame 0 first shows
        // there.
        const uint32_t nearWrap = UINT32_MAX - 5;  // six frames before the wrap
        a.character.updateCounter = nearWrap;
        b.character.updateCounter = nearWrap;
        EXPECT_EQ(firstDifference(a, b, c, 0, 3 * c.period), 6) << "kind " << static_cast<int>(c.kind);
        // The counter goes up by one per processed frame, after that frame's update check.
        EXPECT_EQ(a.character.updateCounter, 1u);  // the frame that differed was counter 0

        // Across the signed midpoint as well: no trap, same timing.
        FxEngine d = characterEngine(c.kind, 48000, cleanControls(c.kind));
        FxEngine e = characterEngine(c.kind, 48000, cleanControls(c.kind));
        // 2^31 is a multiple of both periods and comes three frames later, so the difference is
        // expected at frame 3.
        d.character.updateCounter = (1u << 31) - 3;
        e.character.updateCounter = (1u << 31) - 3;
        EXPECT_EQ(firstDifference(d, e, c, 0, 3 * c.period), 3) << "kind " << static_cast<int>(c.kind);
    }
}

// After reset the first frame designs from the current controls, so a reset
// engine repeats a fresh run bit for bit whatever it did before.
TEST(FxCharacter, ResetReproducesAFreshRun) {
    const std::vector<float> x = test::noise(700, 8);
    for (FxKind kind : {FxKind::radioVoice, FxKind::robotVox, FxKind::autoWah, FxKind::tremolo}) {
        FxControls other = cleanControls(kind);
        // Rows 1 and 2 moved away from the defaults, so the run before reset leaves filter state
        // and coefficients unlike a fresh engine's.
        other[1] *= 1.7;
        other[2] *= 0.6;
        FxEngine used = characterEngine(kind, 48000, other);
        test::runEngineStereo(used, x, x);
        // Reset first and the clean controls after: the first frame after reset designs from
        // whatever controls are set by then.
        used.reset(48000);
        used.controls = cleanControls(kind);
        FxEngine fresh = characterEngine(kind, 48000, cleanControls(kind));
        // Both engines then see the same noise on both channels and must match bit for bit.
        const test::StereoSignal a = test::runEngineStereo(used, x, x);
        const test::StereoSignal b = test::runEngineStereo(fresh, x, x);
        EXPECT_EQ(a.left, b.left) << "kind " << static_cast<int>(kind);
        EXPECT_EQ(a.right, b.right) << "kind " << static_cast<int>(kind);
    }
}

TEST(FxCharacter, ResetState) {
    FxEngine engine = characterEngine(FxKind::robotVox, 48000, cleanControls(FxKind::robotVox));
    // Processing leaves non-zero state for the reset to clear.
    for (int n = 0; n < 100; ++n) engine.process(0.5f, 0.5f, false);
    engine.reset(4000);
    // A requested rate of 4000 comes back as 8000 in the character state.
    EXPECT_EQ(engine.character.sampleRate, 8000.0);
    EXPECT_EQ(engine.character.phase, 0.0);
    EXPECT_EQ(engine.character.updateCounter, 0u);
    // Each section's memory is zeroed, while its coefficients stay the ones designed before the
    // reset rather than the identity's b0 of 1.
    for (const Biquad& s : engine.character.sections) {
        EXPECT_EQ(s.z1, 0.0);
        EXPECT_EQ(s.z2, 0.0);
        EXPECT_NE(s.b0, 1.0);  // coefficients stay until the next frame
    }
}

// --- Robot vox -------------------------------------------------------------

// Ring modulation of a tone at f by the carrier at fc leaves sidebands at
// f - fc and f + fc, each half the depth; the tone itself keeps 1 - depth.
TEST(FxCharacter, RobotVoxSidebandsAndCarrierSuppression) {
    const double rate = 48000;
    const double toneHz = 1000;
    const double carrierHz = 200;
    const double amplitude = 0.5;
    const int settle = 4800;
    const int frames = settle + 48000;  // one-second window: whole cycles of every component
    FxControls c = cleanControls(FxKind::robotVox);
    c[0] = carrierHz;
    c[2] = 40;     // "Low cut"
    c[3] = 12000;  // "High cut"
    // The band filters' gain at the tone scales each expected level; depth 50, for example,
    // expects each sideband at 0.125 * band and the tone at 0.25 * band.
    const double band = biquadMagnitude(designHighPass(40, rate), toneHz, rate) *
                        biquadMagnitude(designLowPass(12000, rate), toneHz, rate);
    const std::vector<float> x = test::sine(toneHz, rate, frames, amplitude);
    for (double depth : {100.0, 50.0, 0.0}) {
        c[1] = depth;
        FxEngine engine = characterEngine(FxKind::robotVox, rate, c);
        const test::StereoSignal y = test::runEngineStereo(engine, x, x);
        const double d = depth / 100;
        const double tone = test::goertzelMagnitude(y.left, toneHz, rate, settle);
        const double lower = test::goertzelMagnitude(y.left, toneHz - carrierHz, rate, settle);
        const double upper = test::goertzelMagnitude(y.left, toneHz + carrierHz, rate, settle);
        // The input has no DC, so nothing should appear at the carrier frequency itself.
        const double carrier = test::goertzelMagnitude(y.left, carrierHz, rate, settle);
        EXPECT_NEAR(lower, amplitude * band * d / 2, 2e-4) << "depth " << depth;
        EXPECT_NEAR(upper, amplitude * band * d / 2, 2e-4) << "depth " << depth;
        EXPECT_NEAR(tone, amplitude * band * (1 - d), 2e-4) << "depth " << depth;
        EXPECT_LT(carrier, 1e-5) << "depth " << depth;
        if (depth == 100) {
            // At full depth the tone must lie more than 80 dB below the input amplitude.
            EXPECT_LT(20 * std::log10(tone / amplitude), -80.0);
        }
        EXPECT_EQ(y.left, y.right);  // one oscillator for both channels
    }
}

// --- Pulse tremolo -----------------------------------------------------------

TEST(FxCharacter, TremoloSquareShapeSwitchesBetweenTwoGains) {
    const double rate = 44100;
    FxControls c = cleanControls(FxKind::tremolo);
    c[0] = 5;     // Hz: one cycle in 8820 frames
    c[1] = 60;    // depth
    c[2] = 100;   // square
    c[3] = 0;
    FxEngine engine = characterEngine(FxKind::tremolo, rate, c);
    // Four cycles plus ten frames.
    const int frames = 4 * 8820 + 10;
    const std::vector<float> dc(static_cast<size_t>(frames), 0.5f);
    const test::StereoSignal y = test::runEngineStereo(engine, dc, dc);
    const float high = 0.5f;
    // Depth 60 leaves a gain of 0.4, so the low level is 0.2.
    const float low = static_cast<float>(0.5 * (1.0 - 0.6));
    std::vector<int> risingEdges;
    int highCount = 0;
    for (int n = 0; n < frames; ++n) {
        const float v = y.left[static_cast<size_t>(n)];
        // Every frame must be one of the two levels, so the switch between them has no values in
        // between.
        ASSERT_TRUE(v == high || std::fabs(v - low) < 1e-7f) << "frame " << n << " value " << v;
        if (v == high) ++highCount;
        // A rising edge is the first high frame after a low one.
        if (n > 0 && v == high && y.left[static_cast<size_t>(n - 1)] != high) risingEdges.push_back(n);
    }
    EXPECT_EQ(y.left[0], high);  // phase 0: the sine is 0, which counts as the upper half
    ASSERT_GE(risingEdges.size(), 3u);
    for (size_t i = 1; i < risingEdges.size(); ++i) {
        // Successive rising edges lie one cycle apart, within a frame of rounding.
        EXPECT_NEAR(risingEdges[i] - risingEdges[i - 1], 8820, 1) << "edge " << i;
    }
    // About half of the frames are high.
    EXPECT_NEAR(highCount, frames / 2, 8);
    EXPECT_EQ(y.left, y.right);  // "Stereo" 0: in phase
}

TEST(FxCharacter, TremoloSineShapeDepthAndStereoOffset) {
    const double rate = 48000;
    // 48000 / 6 = 8000 frames per cycle.
    const int period = 8000;  // 6 Hz
    const double depth = 0.8;
    FxControls c = cleanControls(FxKind::tremolo);
    c[0] = 6;
    c[1] = depth * 100;
    c[2] = 0;
    const int frames = 3 * period;
    const std::vector<float> dc(static_cast<size_t>(frames), 0.5f);

    struct Case {
        double stereo;
        int leadFrames;  // how far the right channel runs ahead of the left
    };
    // The stereo offset is proportional: 50 puts the right channel a quarter cycle (2000 frames)
    // ahead and 100 puts it half a cycle (4000 frames) ahead.
    for (const Case& k : {Case{0, 0}, Case{50, period / 4}, Case{100, period / 2}}) {
        c[3] = k.stereo;
        FxEngine engine = characterEngine(FxKind::tremolo, rate, c);
        const test::StereoSignal y = test::runEngineStereo(engine, dc, dc);
        // Gain sweeps from 1 - depth to 1 as a sine at the rate.
        EXPECT_NEAR(*std::max_element(y.left.begin(), y.left.end()), 0.5, 1e-6);
        EXPECT_NEAR(*std::min_element(y.left.begin(), y.left.end()), 0.5 * (1 - depth), 1e-6);
        // The gain is 1 - depth/2 + (depth/2) sin, so the 6 Hz component of 0.5 * gain is 0.5 *
        // 0.8 / 2 = 0.2; three whole cycles keep the bin free of leakage.
        EXPECT_NEAR(test::goertzelMagnitude(y.left, 6, rate), 0.5 * depth / 2, 1e-4);
        // No energy at twice the rate, so the modulation is a pure sine.
        EXPECT_NEAR(test::goertzelMagnitude(y.left, 12, rate), 0.0, 1e-4);
        double worst = 0;
        // right[n] is compared with left[n + lead], which is what running ahead means here.
        for (int n = 0; n + k.leadFrames < frames; ++n) {
            worst = std::max(worst, std::fabs(static_cast<double>(y.right[static_cast<size_t>(n)]) -
                                              y.left[static_cast<size_t>(n + k.leadFrames)]));
        }
        EXPECT_LT(worst, 1e-5) << "stereo " << k.stereo;
    }
}

TEST(FxCharacter, TremoloWithoutDepthIsUnity) {
    FxControls c = cleanControls(FxKind::tremolo);
    // Depth 0 with non-default shape and stereo must still return the input exactly.
    c[1] = 0;
    c[2] = 37;
    c[3] = 80;
    FxEngine engine = characterEngine(FxKind::tremolo, 48000, c);
    const std::vector<float> x = test::noise(5000, 21);
    const test::StereoSignal y = test::runEngineStereo(engine, x, x);
    EXPECT_EQ(y.left, x);
    EXPECT_EQ(y.right, x);
}

// --- Radio voice -------------------------------------------------------------

double sineGainDb(FxEngine& engine, double frequencyHz, double amplitude, test::StereoSignal* keep = nullptr) {
    const double rate = engine.sampleRate;
    // Half a second of audio; the measurement skips its first fifth, which is 4800 frames at 48000
    // Hz.
    const int frames = static_cast<int>(rate / 2);
    const std::vector<float> x = test::sine(frequencyHz, rate, frames, amplitude);
    test::StereoSignal y = test::runEngineStereo(engine, x, x);
    const double g = test::goertzelMagnitude(y.left, frequencyHz, rate, frames / 5) / amplitude;
    // Hands the output to the caller for further analysis when one is asked for.
    if (keep) *keep = std::move(y);
    return 20 * std::log10(g);
}

TEST(FxCharacter, RadioVoiceBandLimit) {
    const double rate = 48000;
    FxControls c = cleanControls(FxKind::radioVoice);
    c[3] = 0;  // no colour: the band-limited voice alone
    for (double f : {100.0, 420.0, 1000.0, 2800.0, 8000.0}) {
        FxEngine engine = characterEngine(FxKind::radioVoice, rate, c);
        // The expected gain is the dB sum of a 420 Hz high pass and a 2800 Hz low pass, the band
        // this test expects from the clean controls.
        const double expected = biquadMagnitudeDb(designHighPass(420, rate), f, rate) +
                                biquadMagnitudeDb(designLowPass(2800, rate), f, rate);
        EXPECT_NEAR(sineGainDb(engine, f, 0.5), expected, 0.02) << f << " Hz";
    }
    // Fresh engines are used for the absolute limits.
    FxEngine low = characterEngine(FxKind::radioVoice, rate, c);
    FxEngine high = characterEngine(FxKind::radioVoice, rate, c);
    EXPECT_LT(sineGainDb(low, 100, 0.5), -24.0);
    EXPECT_LT(sineGainDb(high, 8000, 0.5), -18.0);
}

// Small signals see the saturation's slope q / tanh(q); large ones are held
// below 1 / tanh(q) and gain odd harmonics only.
TEST(FxCharacter, RadioVoiceSaturation) {
    const double rate = 48000;
    const double toneHz = 1000;
    const double band = biquadMagnitudeDb(designHighPass(420, rate), toneHz, rate) +
                        biquadMagnitudeDb(designLowPass(2800, rate), toneHz, rate);
    FxControls c = cleanControls(FxKind::radioVoice);
    c[3] = 100;
    for (double drive : {0.0, 65.0, 100.0}) {
        c[0] = drive;
        // q grows from 1 at drive 0 to 9 at drive 100, so the small-signal slope q / tanh(q) is
        // about 1.313 (+2.37 dB) at one end and about 9.00 (+19.08 dB) at the other.
        const double q = 1 + 0.08 * drive;
        FxEngine quiet = characterEngine(FxKind::radioVoice, rate, c);
        // At amplitude 1e-4 the curve is effectively linear, so the gain is the band plus that
        // slope in dB, within 0.01 dB.
        EXPECT_NEAR(sineGainDb(quiet, toneHz, 1e-4), band + 20 * std::log10(q / std::tanh(q)), 0.01)
            << "drive " << drive;

        FxEngine loud = characterEngine(FxKind::radioVoice, rate, c);
        test::StereoSignal y;
        // Amplitude 6 drives the curve hard: from frame 4800 on, the peak must lie between 98% of
        // 1 / tanh(q) and that bound itself.
        sineGainDb(loud, toneHz, 6.0, &y);
        const double top = test::peak(y.left, 4800);
        EXPECT_LE(top, 1 / std::tanh(q) + 1e-6) << "drive " << drive;
        EXPECT_GT(top, 0.98 / std::tanh(q)) << "drive " << drive;
        const double fundamental = test::goertzelMagnitude(y.left, toneHz, rate, 4800);
        // A strong third harmonic but almost no second: the curve is odd-symmetric, so it adds odd
        // harmonics only.
        EXPECT_GT(test::goertzelMagnitude(y.left, 3 * toneHz, rate, 4800), 0.1 * fundamental) << "drive " << drive;
        EXPECT_LT(test::goertzelMagnitude(y.left, 2 * toneHz, rate, 4800), 1e-4 * fundamental) << "drive " << drive;
    }
}

TEST(FxCharacter, MixZeroIsTheInputTimesTheOutputGain) {
    const std::vector<float> x = test::noise(500, 4, 0.9);
    for (FxKind kind : {FxKind::radioVoice, FxKind::robotVox, FxKind::autoWah, FxKind::tremolo}) {
        FxControls c = test::defaultControls(kind);
        c[kMix] = 0;
        FxEngine engine = characterEngine(kind, 44100, c);
        const test::StereoSignal y = test::runEngineStereo(engine, x, x);
        // 10^(output / 20) computed in double and then rounded to float must reproduce each output
        // sample exactly.
        const double gain = std::pow(10.0, c[kOutput] / 20.0);
        for (size_t n = 0; n < x.size(); ++n) ASSERT_EQ(y.left[n], static_cast<float>(gain * x[n])) << n;
    }
}

// --- Auto wah ---------------------------------------------------------------

// The band pass follows centre + sweep * sin: at a quarter cycle it sits on
// centre + sweep, at three quarters on centre - sweep (or the 80 Hz floor).
TEST(FxCharacter, AutoWahSweepsTheBandPass) {
    const double rate = 48000;
    // Rate 1 Hz makes one sweep cycle 48000 frames long.
    const int cycle = 48000;  // "Rate" 1 Hz
    struct Case {
        double centerHz;
        double sweepHz;
        double probeHz;
    };
    // 1300 ± 850 gives 2150 and 450; 400 + 2200 gives 2600, while 400 - 2200 falls below 80, so
    // the band pass floors at 80 Hz; each probe sits on the centre expected at one of the two
    // points.
    for (const Case& k : {Case{1300, 850, 2150}, Case{1300, 850, 450}, Case{400, 2200, 2600}, Case{400, 2200, 80}}) {
        FxControls c = cleanControls(FxKind::autoWah);
        c[0] = 1;
        c[1] = k.centerHz;
        c[2] = k.sweepHz;
        // Resonance 2 matches the band pass Q of 2 used for the expected level.
        c[3] = 2;
        FxEngine engine = characterEngine(FxKind::autoWah, rate, c);
        const std::vector<float> x = test::sine(k.probeHz, rate, cycle, 0.5);
        const test::StereoSignal y = test::runEngineStereo(engine, x, x);
        for (double at : {0.25, 0.75}) {
            // The centre at the quarter or three-quarter point, where the sine is +1 or -1,
            // floored at 80 Hz.
            const double centre = std::max(80.0, k.centerHz + k.sweepHz * std::sin(6.283185307179586 * at));
            const int mid = static_cast<int>(at * cycle);
            // RMS over the 960 frames around that point, divided by the input sine's RMS of 0.5 /
            // sqrt(2).
            const double measured = test::rms(y.left, mid - 480, mid + 480) / (0.5 / std::sqrt(2.0));
            const double expected = biquadMagnitude(designBandPass(centre, 2, rate), k.probeHz, rate);
            // 0.5 dB allows for the centre moving during the 20 ms window.
            EXPECT_NEAR(20 * std::log10(measured), 20 * std::log10(expected), 0.5)
                << "probe " << k.probeHz << " Hz at " << at << " of the cycle, centre " << centre;
        }
    }
}

}  // namespace
}  // namespace zantrel
