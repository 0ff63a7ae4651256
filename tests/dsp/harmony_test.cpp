/*
 * Tests the harmony effect of FxEngine: the scale walk that turns a base note and a step count
 * into a target note, the state left by construction and reset, the notes both voices sing from a
 * detected input pitch, the dry path under Mix 0 and bypass, and the panning set by Width. Each
 * engine test builds an engine through harmonyEngine, which sets the controls and then calls
 * reset(rate). It then feeds equal-length left and right vectors frame by frame through run, and
 * reads both the stereo output and the voices' fields. defaults() gives every control its spec
 * default, and a test overrides single controls by Row index.
 */
#include "dsp/harmony.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/signals.h"

namespace zantrel::harmony_test {
namespace {

// The enumerator order gives the index each test writes into FxControls.
enum Row { kKey, kScale, kVoiceA, kVoiceB, kLevelA, kLevelB, kWidth, kMix, kOutput };

// Rounds a frequency to its MIDI note with 440 Hz as note 69; 220 Hz gives 69 + 12 * log2(0.5) =
// 57.
int nearestNote(double hz) { return static_cast<int>(std::lround(69.0 + 12.0 * std::log2(hz / 440.0))); }

std::unique_ptr<FxEngine> harmonyEngine(double rate, const FxControls& controls) {
    auto engine = std::make_unique<FxEngine>(FxKind::harmony);
    engine->controls = controls;
    engine->reset(rate);
    return engine;
}

FxControls defaults() {
    FxControls c{};
    const FxSpec& spec = fxSpec(FxKind::harmony);
    // Only the first spec.count slots get defaults; any further slots stay value-initialised from
    // FxControls c{}.
    for (int i = 0; i < spec.count; ++i) c[static_cast<size_t>(i)] = spec.controls[static_cast<size_t>(i)].defaultValue;
    return c;
}

struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
};

// Takes the frame count from left, so right must be at least as long; the same bypass flag goes to
// every frame.
Stereo run(FxEngine& engine, const std::vector<float>& left, const std::vector<float>& right, bool bypass = false) {
    Stereo out;
    for (size_t i = 0; i < left.size(); ++i) {
        const StereoFrame f = engine.process(left[i], right[i], bypass);
        out.left.push_back(f.left);
        out.right.push_back(f.right);
    }
    return out;
}

// Per the cases, the walk clamps to notes 24..107, and a base outside the scale still moves from
// where it stands. For example, 61 up one step in C major gives 62. Likewise, 26 down two steps in
// D major reaches C# (25), then stops at 24.
TEST(ScaleWalk, StepsThroughTheScaleAndStopsAtTheBounds) {
    struct Case {
        int base, steps, key, scale;
        int expected;
    };
    const std::vector<Case> cases = {
        {57, 2, 0, 1, 60},    // A up two steps of C major: B, C
        {57, -2, 0, 1, 53},   // G, F
        {57, 0, 0, 1, 57},
        {61, 1, 0, 1, 62},    // from a note outside the scale
        {60, 7, 0, 1, 72},    // a whole octave
        {60, -7, 0, 1, 48},
        {60, 1, 9, 2, 62},    // A minor
        {60, -1, 2, 1, 59},   // D major: B
        {60, 3, 0, 0, 63},    // chromatic: semitones
        {26, -7, 0, 1, 24},   // reaches 24, then stays there
        {26, -2, 2, 1, 24},   // D major: C# then out of range; 24 (C) is kept though outside the scale
        {105, 3, 0, 1, 107},
        {107, 1, 0, 1, 107},
        {24, -1, 0, 1, 24},
        {106, 7, 2, 1, 107},
    };
    for (const Case& c : cases) {
        PitchControls rule;
        rule.key = c.key;
        rule.scale = c.scale;
        EXPECT_EQ(scaleWalk(c.base, c.steps, rule), c.expected)
            << "base " << c.base << " steps " << c.steps << " key " << c.key << " scale " << c.scale;
    }
}

TEST(FxHarmony, ConstructionAndReset) {
    FxEngine engine(FxKind::harmony);
    EXPECT_EQ(engine.harmony.sampleRate, 44100.0);
    // The first analysis is due after 882 samples, and the balance envelope coefficient stays 0
    // until reset sets it.
    EXPECT_EQ(engine.harmony.voiceA.nextAnalysis, 882u);
    EXPECT_EQ(engine.harmony.voiceB.targetNote, -1);
    EXPECT_EQ(engine.harmony.voiceA.balance.envCoef, 0.0);
    EXPECT_EQ(engine.harmony.dryIndex, 0u);
    engine.controls = defaults();
    engine.reset(48000);
    // Leaves analysis counts, dry ring contents and its index behind, so the checks after
    // reset(96000) show that reset clears them rather than only sets the rate.
    for (int i = 0; i < 3000; ++i) engine.process(0.3f, -0.2f, false);
    engine.reset(96000);
    EXPECT_EQ(engine.harmony.sampleRate, 96000.0);
    EXPECT_EQ(engine.harmony.voiceA.sampleRate, 96000.0);
    EXPECT_EQ(engine.harmony.voiceB.decimation, 9);
    EXPECT_EQ(engine.harmony.voiceA.sampleCount, 0u);
    EXPECT_EQ(engine.harmony.dryIndex, 0u);
    for (int i = 0; i < FxHarmony::kDryRingSize; ++i) ASSERT_EQ(engine.harmony.dryL[i] + engine.harmony.dryR[i], 0.0f);
}

// 220 Hz is note 57 (A). Width 100 and Mix 100 put voice A alone on the left
// and voice B alone on the right, so each is measured on its own.
TEST(FxHarmony, VoicesSingTheirStepsFromTheSungNote) {
    struct Case {
        double key, scale;
        double stepsA, stepsB;
        int noteA, noteB;
    };
    for (double rate : {44100.0, 48000.0}) {
    const int frames = static_cast<int>(0.7 * rate);
    const std::vector<float> voice = test::sine(220.0, rate, frames, 0.5);
    // Traced from note 57: C major gives B, C = 60 and G, F = 53. Chromatic gives 57 ± 2 = 59 and
    // 55. A minor up three gives B, C, D = 62, and down one gives G = 55.
    for (const Case& c : {Case{0, 1, 2, -2, 60, 53}, Case{0, 0, 2, -2, 59, 55}, Case{9, 2, 3, -1, 62, 55}}) {
        FxControls controls = defaults();
        controls[kKey] = c.key;
        controls[kScale] = c.scale;
        controls[kVoiceA] = c.stepsA;
        controls[kVoiceB] = c.stepsB;
        controls[kLevelA] = 0;
        controls[kLevelB] = 0;
        controls[kWidth] = 100;
        controls[kMix] = 100;
        auto engine = harmonyEngine(rate, controls);
        const Stereo out = run(*engine, voice, voice);
        EXPECT_NEAR(engine->harmony.voiceA.detectedFrequency, 220.0, 1.0);
        EXPECT_EQ(engine->harmony.voiceA.targetNote, c.noteA) << "scale " << c.scale;
        EXPECT_EQ(engine->harmony.voiceB.targetNote, c.noteB) << "scale " << c.scale;
        // Pitch is measured over the second half only, between 100 and 600 Hz, after the voices
        // have had time to settle.
        const double hzA = test::estimatePitchHz(out.left, rate, frames / 2, frames, 100.0, 600.0);
        const double hzB = test::estimatePitchHz(out.right, rate, frames / 2, frames, 100.0, 600.0);
        EXPECT_EQ(nearestNote(hzA), c.noteA) << "scale " << c.scale << ": voice A at " << hzA << " Hz";
        EXPECT_EQ(nearestNote(hzB), c.noteB) << "scale " << c.scale << ": voice B at " << hzB << " Hz";
    }
    }
}

// Above 900 Hz there is no sung note: each voice finds its own nearest note
// of the key and transposes it by its steps in semitones.
TEST(FxHarmony, WithoutABaseNoteStepsAreSemitones) {
    constexpr double rate = 44100.0;
    FxControls controls = defaults();
    controls[kKey] = 0;
    controls[kScale] = 1;
    controls[kVoiceA] = 2;
    controls[kVoiceB] = -3;
    auto engine = harmonyEngine(rate, controls);
    const std::vector<float> high = test::sine(910.0, rate, static_cast<int>(0.2 * rate), 0.5);
    run(*engine, high, high);
    const double detected = engine->harmony.voiceA.detectedFrequency;
    ASSERT_GT(detected, 900.0);
    PitchControls cMajor;
    cMajor.scale = 1;
    // Near 910 Hz the observed note is about 81.6, so own is 81 (A). Two semitones give 83, while
    // two scale steps (B, C) give 84, and voice B's -3 gives 78.
    const int own = nearestAllowedNote(69.0 + 12.0 * std::log2(detected / 440.0), cMajor);
    EXPECT_EQ(engine->harmony.voiceA.targetNote, own + 2) << detected << " Hz";
    EXPECT_NE(own + 2, scaleWalk(own, 2, cMajor));  // semitones and scale steps differ here
    EXPECT_EQ(engine->harmony.voiceB.targetNote, own - 3);
}

TEST(FxHarmony, MixZeroAndBypassGiveTheDryVoiceDelayed1024FramesTimesTheOutputGain) {
    for (double rate : {44100.0, 48000.0}) {
        const int frames = static_cast<int>(0.25 * rate);
        const std::vector<float> left = test::sine(233.0, rate, frames, 0.6);
        const std::vector<float> right = test::noise(frames, 5u, 0.3);
        for (double outputDb : {0.0, 6.0, -11.5}) {
            FxControls controls = defaults();
            controls[kOutput] = outputDb;
            // The gain is the dB value converted to linear; for example -11.5 dB gives about
            // 0.266.
            const double g = std::pow(10.0, outputDb / 20.0);
            controls[kMix] = 0;
            auto mixZero = harmonyEngine(rate, controls);
            controls[kMix] = 80;
            // Mix is 80 here, so the bypassed output can only match the dry path if bypass ignores
            // Mix.
            auto bypassed = harmonyEngine(rate, controls);
            const Stereo a = run(*mixZero, left, right);
            const Stereo b = run(*bypassed, left, right, true);
            for (int n = 0; n < frames; ++n) {
                const size_t i = static_cast<size_t>(n);
                // The first 1024 frames are zero because the dry ring starts cleared; the
                // comparisons are exact, with no tolerance.
                const float l = n >= 1024 ? static_cast<float>(g * left[i - 1024]) : 0.0f;
                const float r = n >= 1024 ? static_cast<float>(g * right[i - 1024]) : 0.0f;
                ASSERT_EQ(a.left[i], l) << "mix 0, frame " << n << " output " << outputDb;
                ASSERT_EQ(a.right[i], r) << "mix 0, frame " << n;
                ASSERT_EQ(b.left[i], l) << "bypass, frame " << n << " output " << outputDb;
                ASSERT_EQ(b.right[i], r) << "bypass, frame " << n;
            }
            // Bypass silences the voices only at the output; pitch detection still runs.
            EXPECT_GT(bypassed->harmony.voiceA.detectedFrequency, 0.0) << "the voices keep analysing";
        }
    }
}

TEST(FxHarmony, WidthPansTheVoices) {
    constexpr double rate = 44100.0;
    const int frames = static_cast<int>(0.2 * rate);
    const std::vector<float> voice = test::sine(200.0, rate, frames, 0.5);
    FxControls controls = defaults();
    controls[kMix] = 100;
    controls[kVoiceA] = 3;
    // Voice B's level is -24 dB, which is about 0.063 times voice A's.
    controls[kVoiceB] = 3;  // both voices sing the same, at levels 24 dB apart
    controls[kLevelA] = 0;
    controls[kLevelB] = -24;

    controls[kWidth] = 100;
    auto wide = harmonyEngine(rate, controls);
    const Stereo w = run(*wide, voice, voice);
    const double levelB = std::pow(10.0, -24.0 / 20.0);
    // At Width 100 each channel carries one voice, so right must be voice A's signal scaled by B's
    // level, to within 1e-6 at each frame.
    for (size_t i = 0; i < w.left.size(); ++i) ASSERT_NEAR(w.right[i], levelB * w.left[i], 1e-6) << i;
    EXPECT_GT(test::peak(w.left), 0.3);

    controls[kWidth] = 0;
    auto narrow = harmonyEngine(rate, controls);
    const Stereo n = run(*narrow, voice, voice);
    // At Width 0 both voices are centred, and the two channels come out bit-identical.
    EXPECT_EQ(n.left, n.right);
}

}  // namespace
}  // namespace zantrel::harmony_test
