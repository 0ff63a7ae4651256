// Each build's processor set-up through the host: initial parameters as the
// saved state shows them, bus negotiation, sample size, latency and tail,
// and which activation calls reset the effect.

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/fx_kind.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/plugins/fx_support/voice_sample.h"
#include "tests/support/bundle_checks.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string bundleName(const testing::TestParamInfo<FxBuild>& info) { return info.param.bundle; }

class FxSetUp : public testing::TestWithParam<FxBuild> {};

// The exact normalised defaults of the kind's table, nothing elsewhere.
TEST_P(FxSetUp, NewProcessorSavesTheControlDefaultsWithBypassOff) {
    const FxBuild& build = GetParam();
    FxSession s = createFx(build);
    ASSERT_TRUE(s);
    const auto state = savedState(*s.plugin);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->bytes, 108u);
    EXPECT_EQ(state->version, 1u);
    ASSERT_EQ(state->values.size(), 13u);

    const FxSpec& spec = fxSpec(build.kind);
    for (size_t id = 0; id < 13; ++id) {
        const double v = state->values[id];
        if (id < static_cast<size_t>(spec.count)) {
            const FxControl& row = spec.controls[id];
            EXPECT_EQ(v, fxNormalize(row, row.defaultValue)) << "ID " << id;
        } else {
            EXPECT_EQ(v, 0.0) << "ID " << id;  // no control there, or Bypass off
        }
    }
}

TEST_P(FxSetUp, DeclaresItsBuses) {
    const FxBuild& build = GetParam();
    FxSession s = createFx(build);
    ASSERT_TRUE(s);
    const auto ins = s->buses(kAudio, kInput);
    const auto outs = s->buses(kAudio, kOutput);
    ASSERT_EQ(ins.size(), 1u);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(ins[0].name, "Vocal input");
    EXPECT_EQ(outs[0].name, "Processed vocal");
    EXPECT_EQ(ins[0].channelCount, 2);
    EXPECT_EQ(outs[0].channelCount, 2);
    EXPECT_EQ(ins[0].busType, kMain);
    EXPECT_TRUE(s->buses(kEvent, kOutput).empty());
    const auto events = s->buses(kEvent, kInput);
    if (build.kind == FxKind::vocoder) {
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].name, "Carrier MIDI");
        EXPECT_EQ(events[0].channelCount, 1);
        EXPECT_EQ(events[0].busType, kMain);
    } else {
        EXPECT_TRUE(events.empty());
    }
}

// Mono and stereo pairs are taken; every other offer is refused and leaves
// both buses as they were, whichever layout they had.
TEST_P(FxSetUp, AcceptsOnlyMatchingMonoOrStereoPairs) {
    FxSession s = createFx(GetParam());
    ASSERT_TRUE(s);
    expectOnlyMatchingMonoOrStereoPairs(s);
}

TEST_P(FxSetUp, TakesOnly32BitSamples) {
    FxSession s = createFx(GetParam());
    ASSERT_TRUE(s);
    expectOnly32BitSamples(s);
}

// Only the harmony delays; only the reverb rings on, for 8.2 s of the rate
// the host set up (not the clamped one), truncated.
TEST_P(FxSetUp, ReportsLatencyAndTail) {
    const FxBuild& build = GetParam();
    FxSession s = createFx(build);
    ASSERT_TRUE(s);
    const bool harmony = build.kind == FxKind::harmony;
    const bool reverb = build.kind == FxKind::reverb;
    EXPECT_EQ(s->latency(), harmony ? 1024u : 0u);
    EXPECT_EQ(s->tail(), harmony ? 1024u : reverb ? 361619u : 0u);  // before any set-up: 44100 Hz
    const struct {
        double rate;
        uint32_t reverbTail;
    } rates[] = {{48000, 393599}, {96000, 787199}, {8000, 65600}, {44100, 361619}};
    for (const auto& r : rates) {
        ASSERT_EQ(s->setupProcessing(r.rate, 512), kResultOk);
        EXPECT_EQ(s->tail(), harmony ? 1024u : reverb ? r.reverbTail : 0u) << r.rate;
        EXPECT_EQ(s->latency(), harmony ? 1024u : 0u) << r.rate;
    }
}

// Hosts built on the SDK's helper give up on a half without a connection
// point; ours connects both through proxies and disconnects before release.
TEST_P(FxSetUp, BothHalvesConnectThroughProxiesAndLetGoOnDisconnect) {
    FxSession s = createFx(GetParam());
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->connected());
    host::Ref<host::ConnectionProxy> toController = host::Ref<host::ConnectionProxy>::share(s->componentProxy());
    host::Ref<host::ConnectionProxy> toProcessor = host::Ref<host::ConnectionProxy>::share(s->controllerProxy());
    EXPECT_TRUE(toController->connected());
    EXPECT_TRUE(toProcessor->connected());
    EXPECT_EQ(toController->refCount(), 3u) << "host, test and processor";
    s.plugin.reset();
    EXPECT_FALSE(toController->connected());
    EXPECT_EQ(toController->refCount(), 1u) << "the processor let go of its proxy";
    EXPECT_EQ(toProcessor->refCount(), 1u) << "the controller let go of its proxy";
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxSetUp, testing::ValuesIn(kFxBuilds), bundleName);

// What happens between two stretches of processing, and whether the effect
// starts afresh after it (the calls of kInterruptions).
class FxActivation : public testing::TestWithParam<std::tuple<FxBuild, Interruption>> {};

TEST_P(FxActivation, ResetsTheEffectOnlyWhereItShould) {
    const auto& [build, between] = GetParam();
    constexpr double kRate = 48000.0;
    constexpr int32 kBlock = 512;
    constexpr size_t kFirst = 19200;  // 0.4 s of voice
    constexpr size_t kGap = 4800;     // then 0.1 s of silence, then voice again
    constexpr size_t kSecond = 14400;
    const Channels voice = stereoVoice(kRate);
    ASSERT_GE(voice[0].size(), kFirst + kSecond);
    Channels first(2);
    Channels second(2);
    for (size_t c = 0; c < 2; ++c) {
        first[c].assign(voice[c].begin(), voice[c].begin() + kFirst);
        second[c].assign(kGap, 0.0f);
        second[c].insert(second[c].end(), voice[c].begin() + kFirst, voice[c].begin() + kFirst + kSecond);
    }

    FxSession s = openFx(build, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    ASSERT_FALSE(render(*s.plugin, first, kBlock).empty());
    interrupt(s, between, kBlock);
    // The refused set-up's rate is stored all the same.
    if (build.kind == FxKind::reverb && between.call != Between::processingOff &&
        between.call != Between::processingOn) {
        EXPECT_EQ(s->tail(), between.call == Between::refused64Bit ? 393599u : 787199u);
    }
    const Channels after = render(*s.plugin, second, kBlock);
    ASSERT_FALSE(after.empty());
    ASSERT_TRUE(allFinite(after));

    // The same stretch without the call in between, and on a fresh processor.
    FxSession uninterrupted = openFx(build, kRate, 2, kBlock);
    ASSERT_TRUE(uninterrupted);
    render(*uninterrupted.plugin, first, kBlock);
    const Channels continued = render(*uninterrupted.plugin, second, kBlock);
    FxSession fresh = openFx(build, between.restarts ? between.restartRate : kRate, 2, kBlock);
    ASSERT_TRUE(fresh);
    const Channels restarted = render(*fresh.plugin, second, kBlock);

    if (!between.restarts) {
        EXPECT_EQ(firstDifference(after, continued), -1);
        return;
    }
    EXPECT_EQ(firstDifference(after, restarted), -1);
    // The analyser only listens; every other kind sounds its own history.
    if (build.kind != FxKind::autoKey) {
        EXPECT_NE(firstDifference(after, continued), -1);
    }
    if (build.kind == FxKind::reverb) {
        // The tail of the first stretch rings into the gap only without a reset.
        EXPECT_GT(peak(continued[0], 0, kGap), 1e-4);
        EXPECT_EQ(peak(after[0], 0, kGap), 0.0);
        EXPECT_EQ(peak(after[1], 0, kGap), 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxActivation, testing::Combine(testing::ValuesIn(kFxBuilds),
                                                                    testing::ValuesIn(kInterruptions)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).bundle) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace zantrel::test
