// The latency the pitch corrector reports is the delay its output really has:
// rendered by our host, which drops the reported latency from the front as a
// DAW compensates it, bypass and Mix 0 give back the input bit for bit, so a
// tuned track summed with a dry copy of itself does not comb.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "host/render.h"
#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using host::ParamPoint;

class PitchLatency : public testing::TestWithParam<std::tuple<double, int32_t>> {};

TEST_P(PitchLatency, BypassAndMixZeroNullAgainstTheInputAfterCompensation) {
    const auto& [rate, channels] = GetParam();
    const int frames = static_cast<int>(0.3 * rate);
    // A tone the correctors would pull 30 cents, and noise on the right.
    const Channels both = {harmonicTone(hzOfNote(68.7), rate, frames), noise(frames, 5, 0.3)};
    const host::AudioData input{rate, channels == 2 ? both : Channels{both[0]}};
    const struct {
        const char* name;
        std::vector<ParamPoint> settings;
    } dryWays[] = {{"bypass", {{6, 0, 1.0}}}, {"mix 0", {{5, 0, 0.0}}}};
    for (const auto& way : dryWays) {
        std::string error;
        const auto r =
            host::renderAudio(builtBundlePath(kPitchBundle), input, {333, 0.0, hardTuning(way.settings)}, error);
        ASSERT_TRUE(r) << way.name << ": " << error;
        EXPECT_EQ(r->latency, static_cast<uint32_t>(kPitchDelay)) << way.name;
        ASSERT_EQ(r->channels, channels) << way.name;
        EXPECT_EQ(firstDifference(r->output.channels, input.channels), -1) << way.name;
        EXPECT_EQ(r->maxDifference, 0.0) << way.name;
    }
}

INSTANTIATE_TEST_SUITE_P(RatesAndLayouts, PitchLatency,
                         testing::Combine(testing::Values(44100.0, 48000.0, 96000.0), testing::Values(1, 2)),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == 1 ? "_mono" : "_stereo");
                         });

}  // namespace
}  // namespace zantrel::test
