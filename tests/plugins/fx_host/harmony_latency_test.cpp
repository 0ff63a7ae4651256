// The latency the harmony reports is the delay of its dry voice: rendered by
// our host, which drops the reported latency from the front as a DAW
// compensates it, bypass and Mix 0 give back the input bit for bit.

#include <gtest/gtest.h>

#include <string>

#include "host/render.h"
#include "tests/plugins/fx_support/fx_bundle.h"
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

}  // namespace
}  // namespace zantrel::test
