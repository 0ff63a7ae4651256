// The latency the harmony reports is the delay of its dry voice: rendered by
// our host, which drops the reported latency from the front as a DAW
// compensates it, bypass and Mix 0 give back the input bit for bit. Sound
// the voices leave unshifted (no pitch in it) lines up with the dry voice, so
// at any Mix it comes out as one scaled copy of the input, with no comb.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "host/render.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/signals.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

using host::ParamPoint;

constexpr uint32_t kMixId = 7;
constexpr uint32_t kBypassId = 12;

class HarmonyLatency : public testing::TestWithParam<double> {};

TEST_P(HarmonyLatency, BypassAndMixZeroNullAgainstTheInputAfterCompensation) {
    const double rate = GetParam();
    Channels voice = stereoVoice(rate);
    for (auto& ch : voice) ch.resize(static_cast<size_t>(0.5 * rate));
    const host::AudioData input{rate, voice};
    const struct {
        const char* name;
        std::vector<ParamPoint> settings;
    } dryWays[] = {{"bypass", {{kBypassId, 0, 1.0}}}, {"mix 0", {{kMixId, 0, 0.0}}}};
    for (const auto& way : dryWays) {
        std::string error;
        const auto r =
            host::renderAudio(fxBundlePath(fxBuild(FxKind::harmony)), input, {333, 0.0, way.settings}, error);
        ASSERT_TRUE(r) << way.name << ": " << error;
        EXPECT_EQ(r->latency, 1024u) << way.name;
        ASSERT_EQ(r->channels, 2) << way.name;
        EXPECT_EQ(firstDifference(r->output.channels, input.channels), -1) << way.name;
        EXPECT_EQ(r->maxDifference, 0.0) << way.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, HarmonyLatency, testing::Values(44100.0, 48000.0, 96000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

class HarmonyUnpitched : public testing::TestWithParam<double> {};

TEST_P(HarmonyUnpitched, NoiseAtTheDefaultMixIsOneScaledCopyOfTheInput) {
    const double rate = GetParam();
    const std::vector<float> hiss = noise(static_cast<int>(0.5 * rate), 3, 0.3);
    const host::AudioData input{rate, {hiss, hiss}};
    std::string error;
    const auto r = host::renderAudio(fxBundlePath(fxBuild(FxKind::harmony)), input, {333, 0.0, {}}, error);
    ASSERT_TRUE(r) << error;
    ASSERT_EQ(r->channels, 2);
    for (size_t c = 0; c < 2; ++c) {
        const std::vector<float>& out = r->output.channels[c];
        // Least-squares gain of out against the input at the same frame, and
        // what is left over.
        double cross = 0.0;
        double energy = 0.0;
        for (size_t n = 0; n < hiss.size(); ++n) {
            cross += double(out[n]) * hiss[n];
            energy += double(hiss[n]) * hiss[n];
        }
        const double gain = cross / energy;
        double rest = 0.0;
        for (size_t n = 0; n < hiss.size(); ++n) rest += std::pow(out[n] - gain * hiss[n], 2.0);
        const double restDb = 10.0 * std::log10(std::max(rest, 1e-30) / (gain * gain * energy));
        auto responseDb = [&](double hz) {
            return 20.0 * std::log10(goertzelMagnitude(out, hz, rate) / goertzelMagnitude(hiss, hz, rate));
        };
        const double lowDb = responseDb(1000.0);
        std::printf("channel %zu at %.0f Hz: gain %.4f, rest %.1f dB; response against 1 kHz: 10 kHz %+.2f dB, "
                    "20 kHz %+.2f dB\n",
                    c, rate, gain, restDb, responseDb(10000.0) - lowDb, responseDb(20000.0) - lowDb);
        EXPECT_LT(restDb, -100.0) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, HarmonyUnpitched, testing::Values(44100.0, 48000.0),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)); });

}  // namespace
}  // namespace zantrel::test
