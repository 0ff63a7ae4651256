#include "dsp/fx_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zantrel {
namespace {

TEST(FxEngine, ConstructionDefaults) {
    FxEngine engine(FxKind::reverb);
    EXPECT_EQ(engine.kind, FxKind::reverb);
    EXPECT_EQ(engine.sampleRate, 44100.0);
    for (double c : engine.controls) EXPECT_EQ(c, 0.0);
}

TEST(FxEngine, ResetClampsTheRate) {
    struct Case {
        double offered;
        double expected;
    };
    for (const Case& c : {Case{8000, 22050}, Case{384000, 192000}, Case{48000, 48000}, Case{22050, 22050},
                          Case{192000, 192000}}) {
        FxEngine engine(FxKind::equalizer);
        engine.reset(c.offered);
        EXPECT_EQ(engine.sampleRate, c.expected) << c.offered;
    }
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
    const std::vector<Case> cases = {{nan, 0.0f}, {inf, 0.0f}, {-inf, 0.0f}, {10.0f, 8.0f},
                                     {-100.0f, -8.0f}, {0.25f, 0.25f}, {-8.0f, -8.0f}};
    for (FxKind kind : {FxKind::autoKey, FxKind::reverb, FxKind::equalizer, static_cast<FxKind>(42)}) {
        FxEngine engine(kind);
        engine.reset(44100);
        const bool bypass = kind != FxKind::autoKey && kind != static_cast<FxKind>(42);
        for (const Case& c : cases) {
            const StereoFrame f = engine.process(c.in, -c.in, bypass);
            EXPECT_EQ(f.left, c.out) << static_cast<int>(kind) << " in " << c.in;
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
            const StereoFrame f = engine.process(x, 0.5f * x, true);
            ASSERT_EQ(f.left, x) << "kind " << k;
            ASSERT_EQ(f.right, 0.5f * x) << "kind " << k;
        }
    }
}

}  // namespace
}  // namespace zantrel
