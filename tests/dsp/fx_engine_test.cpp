/*
 * Checks FxEngine's construction defaults and how reset clamps the sample rate, both for the
 * engine and for each effect object reset on its own. A NaN rate must behave exactly like the
 * lowest rate for every kind, frame for frame. Input must be cleared of NaN and infinity and
 * limited to ±8 before any effect sees it, and bypass must return that cleaned input for every
 * kind except harmony.
 */
#include "dsp/fx_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/formant_balance.h"
#include "dsp/pitch_corrector.h"
#include "dsp/sample_rate.h"

namespace zantrel {
namespace {

TEST(FxEngine, ConstructionDefaults) {
    FxEngine engine(FxKind::reverb);
    EXPECT_EQ(engine.kind, FxKind::reverb);
    EXPECT_EQ(engine.sampleRate, 44100.0);
    // Every control starts at zero, not at the table defaults, so the tests set controls
    // themselves.
    for (double c : engine.controls) EXPECT_EQ(c, 0.0);
}

TEST(FxEngine, ResetClampsTheRate) {
    struct Case {
        double offered;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Rates clamp into 8000..384000. Low, zero, negative, -inf and NaN rates go to 8000; rates
    // above the top and +inf go to 384000; in-range rates pass exactly.
    for (const Case& c : {Case{4000, 8000}, Case{8000, 8000}, Case{11025, 11025}, Case{384000, 384000},
                          Case{768000, 384000}, Case{48000, 48000}, Case{22050, 22050}, Case{192000, 192000},
                          Case{-1, 8000}, Case{0, 8000}, Case{inf, 384000}, Case{-inf, 8000},
                          Case{std::numeric_limits<double>::quiet_NaN(), 8000}}) {
        FxEngine engine(FxKind::equalizer);
        engine.reset(c.offered);
        EXPECT_EQ(engine.sampleRate, c.expected) << c.offered;
        // The pitch shifter's kind stops at 192 kHz.
        FxEngine harmony(FxKind::harmony);
        harmony.reset(c.offered);
        EXPECT_EQ(harmony.sampleRate, std::min(c.expected, 192000.0)) << c.offered;
        // The harmony kind's inner voice must receive the same clamped rate as the engine.
        EXPECT_EQ(harmony.harmony.voiceA.sampleRate, harmony.sampleRate) << c.offered;
    }
}

// A NaN rate once crashed the reverb (a NaN line length) and silenced or
// detuned other kinds; every kind must run exactly as at the lowest rate.
TEST(FxEngine, NanRateRunsEveryKindAsTheLowestRate) {
    // Kinds 1 to 11, each with its twelve controls set to 0.5, 1.0, … 6.0 so that none sits at
    // zero.
    for (int k = 1; k <= 11; ++k) {
        const auto kind = static_cast<FxKind>(k);
        FxEngine atNan(kind), atMin(kind);
        for (int i = 0; i < 12; ++i) atNan.controls[i] = atMin.controls[i] = 0.5 * (i + 1);
        atNan.reset(std::numeric_limits<double>::quiet_NaN());
        atMin.reset(kMinSampleRate);
        // Over 4000 frames of a slow sine any difference fails, so the clamped NaN rate must feed
        // every rate-derived value just as kMinSampleRate does.
        for (int n = 0; n < 4000; ++n) {
            const float x = static_cast<float>(0.5 * std::sin(0.05 * n));
            const StereoFrame a = atNan.process(x, -x, false);
            const StereoFrame b = atMin.process(x, -x, false);
            ASSERT_EQ(a.left, b.left) << "kind " << k << " frame " << n;
            ASSERT_EQ(a.right, b.right) << "kind " << k << " frame " << n;
        }
    }
}

// Each effect object clamps the rate it is reset with itself, so no caller
// can size a delay line or a decimation from NaN or infinity.
template <typename Effect>
void expectOwnRateClamp(const char* name, SampleRateRange range = kEngineRates) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double offered : {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, 1.0, 1e9, 48000.0}) {
        Effect effect;
        effect.reset(offered);
        // The expected value comes from the same range's clamp, so the test holds each object to
        // that range whatever it is.
        EXPECT_EQ(effect.sampleRate, range.clamp(offered)) << name << " at " << offered;
    }
}

TEST(FxEngine, EveryEffectObjectClampsItsOwnRate) {
    expectOwnRateClamp<FxReverb>("reverb");
    expectOwnRateClamp<FxAutoKey>("autoKey");
    // Harmony and the pitch corrector are held to kPitchShiftRates instead of kEngineRates.
    expectOwnRateClamp<FxHarmony>("harmony", kPitchShiftRates);
    expectOwnRateClamp<FxVocoder>("vocoder");
    expectOwnRateClamp<FxDeEsser>("deEsser");
    expectOwnRateClamp<FxCompressor>("compressor");
    expectOwnRateClamp<FxEqualizer>("equalizer");
    expectOwnRateClamp<FxCharacter>("character");
    expectOwnRateClamp<PitchCorrector>("pitchCorrector", kPitchShiftRates);

    // FormantBalance is checked through its coefficients: NaN must yield the same envelope and
    // split coefficients as the lowest rate.
    FormantBalance atNan;
    FormantBalance atMin;
    atNan.reset(std::numeric_limits<double>::quiet_NaN());
    atMin.reset(kMinSampleRate);
    EXPECT_EQ(atNan.envCoef, atMin.envCoef);
    for (int i = 0; i < FormantBalance::kSplits; ++i) EXPECT_EQ(atNan.splitCoef[i], atMin.splitCoef[i]) << i;
}

// Kinds whose output is their sanitised input whatever the controls: the
// analyser, every kind while bypassed (but harmony) and a value naming no kind.
TEST(FxEngine, InputIsSanitisedBeforeAnyEffectSeesIt) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in;
        float out;
    };
    // 10 and -100 are limited to ±8, while NaN and both infinities become 0.
    const std::vector<Case> cases = {{nan, 0.0f}, {inf, 0.0f}, {-inf, 0.0f}, {10.0f, 8.0f},
                                     {-100.0f, -8.0f}, {0.25f, 0.25f}, {-8.0f, -8.0f}};
    for (FxKind kind : {FxKind::autoKey, FxKind::reverb, FxKind::equalizer, static_cast<FxKind>(42)}) {
        FxEngine engine(kind);
        engine.reset(44100);
        // Reverb and equalizer run bypassed; autoKey and the value 42 run live and must still
        // return the cleaned input.
        const bool bypass = kind != FxKind::autoKey && kind != static_cast<FxKind>(42);
        for (const Case& c : cases) {
            const StereoFrame f = engine.process(c.in, -c.in, bypass);
            EXPECT_EQ(f.left, c.out) << static_cast<int>(kind) << " in " << c.in;
            // The right input is the negated left, so the right output is the negated result,
            // except where the result is zero.
            EXPECT_EQ(f.right, c.out == 0.0f ? 0.0f : -c.out);
        }
    }
}

TEST(FxEngine, BypassReturnsTheSanitisedInputForEveryKindButHarmony) {
    for (int k = 1; k <= 11; ++k) {
        if (static_cast<FxKind>(k) == FxKind::harmony) continue;
        FxEngine engine(static_cast<FxKind>(k));
        engine.reset(48000);
        for (int i = 0; i < 64; ++i) {
            const float x = static_cast<float>(std::sin(0.1 * i));
            // Different left and right values catch a swapped or mixed channel.
            const StereoFrame f = engine.process(x, 0.5f * x, true);
            ASSERT_EQ(f.left, x) << "kind " << k;
            ASSERT_EQ(f.right, 0.5f * x) << "kind " << k;
        }
    }
}

}  // namespace
}  // namespace zantrel
