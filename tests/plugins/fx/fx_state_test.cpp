// Saving and restoring an effect build's state through our host: both halves,
// the exact bytes, the refusals and the values that survive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/signals.h"
#include "tests/support/state_checks.h"

namespace zantrel::test {
namespace {

using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::Vst::ParamID;

std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Values unlike any default, distinct per slot, including the slots that
// have no control in the build.
std::array<double, 13> distinctValues() {
    std::array<double, 13> values{};
    for (size_t i = 0; i < values.size(); ++i) values[i] = 0.03 + 0.07 * static_cast<double>(i);
    values[12] = 1.0;
    return values;
}

TEST(FxState, NewHarmonyProcessorWritesItsDefaultsAsVersionOneAnd13Doubles) {
    FxSession fx = setUpFx("ZantrelHarmony");
    ASSERT_TRUE(fx);
    const auto saved = fx->saveState();
    ASSERT_TRUE(saved);
    const Bytes expected =
        fxState({0, 0.5, 9.0 / 14, 11.0 / 14, 17.0 / 30, 7.0 / 15, 0.8, 0.5, 0.5, 0, 0, 0, 0});
    ASSERT_EQ(saved->size(), 108u);
    EXPECT_EQ(hex(*saved), hex(expected));
    EXPECT_EQ(hex(Bytes(saved->begin(), saved->begin() + 12)), "01000000" "0000000000000000");
}

std::vector<double> distinct() {
    const std::array<double, 13> values = distinctValues();
    return {values.begin(), values.end()};
}

TEST(FxState, EveryBuildRestoresItsSavedStateIntoAFreshInstance) {
    for (const FxBuild& build : kFxBuilds) expectStateSurvivesARestore(build.bundle, distinct());
}

// Slot 10 has no control in the harmony build: stored and written back by
// the processor, ignored by the controller.
TEST(FxState, SlotWithoutAControlSurvivesSaveAndRestore) {
    FxSession fx = setUpFx("ZantrelHarmony");
    ASSERT_TRUE(fx);
    const auto fresh = fx->saveState();
    ASSERT_TRUE(fresh);
    Bytes state = *fresh;
    const double seven = 0.7;
    std::memcpy(state.data() + 4 + 8 * 10, &seven, 8);
    const std::vector<double> before = fx.controllerValues();
    ASSERT_TRUE(fx->restoreState(state));
    EXPECT_EQ(hex(*fx->saveState()), hex(state));
    EXPECT_EQ(fx.controllerValues(), before);

    FxSession other = setUpFx("ZantrelHarmony");
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->restoreState(*fx->saveState()));
    EXPECT_EQ(hex(*other->saveState()), hex(state));
}

TEST(FxState, AStateOfOneBuildIsAcceptedByEveryOther) {
    FxSession reverb = setUpFx("ZantrelVocalReverb");
    ASSERT_TRUE(reverb);
    ASSERT_TRUE(reverb->restoreState(fxState(distinctValues())));
    const Bytes saved = *reverb->saveState();
    for (const FxBuild& build : kFxBuilds) {
        const char* bundle = build.bundle;
        FxSession fx = setUpFx(bundle);
        ASSERT_TRUE(fx);
        EXPECT_TRUE(fx->restoreState(saved)) << bundle;
        EXPECT_EQ(hex(*fx->saveState()), hex(saved)) << bundle;
    }
}

TEST(FxState, OutOfRangeValuesAreClampedAndExtraBytesIgnored) {
    FxSession fx = setUpFx("ZantrelVocalCompressor");
    ASSERT_TRUE(fx);
    std::array<double, 13> values = filled(0.25);
    values[0] = 1.5;
    values[1] = -3.0;
    values[2] = -0.0;  // not below zero: kept as it is
    Bytes state = fxState(values);
    state.insert(state.end(), {0xde, 0xad, 0xbe, 0xef, 0xff, 0xff, 0xf8, 0x7f});
    ASSERT_TRUE(fx->restoreState(state));
    values[0] = 1.0;
    values[1] = 0.0;
    EXPECT_EQ(hex(*fx->saveState()), hex(fxState(values)));
    EXPECT_EQ(fx.controllerValue(0), 1.0);
    EXPECT_EQ(fx.controllerValue(1), 0.0);
    EXPECT_EQ(fx.controllerValue(3), 0.25);
}

TEST(FxState, AFailedWriteFailsGetStateAndKeepsWhatWasWritten) {
    expectFailedWritesKeepWhatWasWritten("ZantrelHarmony");
}

// Restoring a state does not reset the effect: a reverb tail and a pitch
// tracker carry on, and the new value reaches the engine in the next block
// exactly as the same value sent as automation would.
TEST(FxState, RestoringDoesNotResetTheRunningEffect) {
    constexpr int kFrames = 4096;
    constexpr Steinberg::int32 kBlock = 256;
    const std::vector<float> voice = sine(220.0, 48000.0, kFrames, 0.4);
    for (const char* bundle : {"ZantrelVocalReverb", "ZantrelHarmony"}) {
        FxSession plain = setUpFx(bundle, kBlock);
        FxSession restored = setUpFx(bundle, kBlock);
        ASSERT_TRUE(plain && restored);
        ASSERT_TRUE(plain->start() && restored->start());
        Bytes state = *restored->saveState();
        const double zero = 0.0;  // reverb Room size, harmony Scale
        std::memcpy(state.data() + 4 + 8 * 1, &zero, 8);
        float maxDifference = 0.0f;
        bool tailHeard = false;
        for (int pos = 0; pos < kFrames; pos += kBlock) {
            std::vector<host::ParamPoint> changes;
            if (pos == kFrames / 2) {
                ASSERT_TRUE(restored->restoreState(state));
                changes.push_back({1, 0, 0.0});
            }
            std::vector<float> a(kBlock), b(kBlock), c(kBlock), d(kBlock);
            const float* in[2] = {voice.data() + pos, voice.data() + pos};
            float* outPlain[2] = {a.data(), b.data()};
            float* outRestored[2] = {c.data(), d.data()};
            ASSERT_EQ(plain->processBlock(in, outPlain, kBlock, changes), kResultOk);
            ASSERT_EQ(restored->processBlock(in, outRestored, kBlock), kResultOk);
            for (int i = 0; i < kBlock; ++i) {
                maxDifference = std::max({maxDifference, std::fabs(a[i] - c[i]), std::fabs(b[i] - d[i])});
                tailHeard = tailHeard || (pos >= kFrames / 2 && a[i] != 0.0f);
            }
        }
        EXPECT_TRUE(tailHeard) << bundle;
        EXPECT_EQ(maxDifference, 0.0f) << bundle;
    }
}

// A refused stream changes neither half: the processor's next state and every
// controller value stay as they were.
TEST(FxState, RefusedStreamsLeaveBothHalvesUnchanged) {
    std::vector<double> held(13, 0.375);
    held[12] = 0.0;
    for (const char* bundle : {"ZantrelHarmony", "ZantrelVocalReverb", "ZantrelAutoKey"}) {
        expectCorruptStatesRefused(bundle, held, distinct(), {0, 6, 10, 12});
    }
}

// The reverb build takes over IDs 0..7 and Bypass only; the compressor's
// meter keeps the value the host last gave it.
TEST(FxState, ControllerTakesOverTheKindsControlsAndBypassOnly) {
    FxSession reverb = setUpFx("ZantrelVocalReverb");
    ASSERT_TRUE(reverb);
    ASSERT_EQ(reverb.setControllerState(fxState(distinctValues())), kResultOk);
    std::vector<ParamID> ids;
    for (const host::ParameterDescription& p : reverb->parameters()) {
        ids.push_back(p.id);
        EXPECT_EQ(reverb.controllerValue(p.id), distinctValues()[p.id]) << p.id;
    }
    EXPECT_EQ(ids, (std::vector<ParamID>{0, 1, 2, 3, 4, 5, 6, 7, 12}));

    FxSession compressor = setUpFx("ZantrelVocalCompressor");
    ASSERT_TRUE(compressor);
    ASSERT_EQ(compressor->controller()->setParamNormalized(15, 0.625), kResultOk);
    ASSERT_EQ(compressor.setControllerState(fxState(distinctValues())), kResultOk);
    EXPECT_EQ(compressor.controllerValue(15), 0.625);
    EXPECT_EQ(compressor.controllerValue(8), distinctValues()[8]);
}

// A Bypass change that reaches the processor in a block without samples (a
// host's parameter flush) is in the next saved state, and a fresh instance
// restored from it reports Bypass on.
TEST(FxState, BypassFromAnEmptyBlockIsSavedAndRestored) {
    for (const char* bundle : {"ZantrelHarmony", "ZantrelVocoder"}) {
        FxSession fx = setUpFx(bundle);
        ASSERT_TRUE(fx);
        ASSERT_TRUE(fx->start());
        ASSERT_EQ(fx->processBlock(nullptr, nullptr, 0, {{12, 0, 1.0}, {1, 0, 0.25}}), kResultOk);
        const Bytes saved = *fx->saveState();
        double bypass = 0.0;
        std::memcpy(&bypass, saved.data() + 4 + 8 * 12, 8);
        EXPECT_EQ(bypass, 1.0) << bundle;

        FxSession restored = setUpFx(bundle);
        ASSERT_TRUE(restored);
        ASSERT_TRUE(restored->restoreState(saved));
        EXPECT_EQ(restored.controllerValue(12), 1.0) << bundle;
        EXPECT_EQ(restored.controllerValue(1), 0.25) << bundle;
        EXPECT_EQ(restored->valueToString(12, restored.controllerValue(12)), "On");
    }
}

}  // namespace
}  // namespace zantrel::test
