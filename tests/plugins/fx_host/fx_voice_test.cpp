// Every bundle on a spoken phrase through the host, at the common rates:
// the output does not depend on how the host cuts it into blocks, stays
// finite, and the effect changes the voice (the analyser passes it through).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/voice_sample.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;

class FxVoice : public testing::TestWithParam<std::tuple<FxBuild, double>> {};

// Level of out - in against the level of in, over both channels, in dB.
double changeDb(const Channels& out, const Channels& in) {
    double diff = 0.0;
    double ref = 0.0;
    for (size_t c = 0; c < in.size(); ++c) {
        for (size_t i = 0; i < in[c].size(); ++i) {
            const double d = double(out[c][i]) - double(in[c][i]);
            diff += d * d;
            ref += double(in[c][i]) * in[c][i];
        }
    }
    return 10.0 * std::log10(std::max(diff, 1e-30) / std::max(ref, 1e-30));
}

TEST_P(FxVoice, ProcessesTheSameInAnyBlockSize) {
    const auto& [build, rate] = GetParam();
    const Channels voice = stereoVoice(rate);
    Channels reference;
    for (int32 block : {4096, 64, 1}) {
        FxSession s = openFx(build, rate, 2, 4096);
        ASSERT_TRUE(s);
        const Channels out = render(*s.plugin, voice, block);
        ASSERT_EQ(out.size(), 2u) << "block " << block;
        ASSERT_TRUE(allFinite(out)) << "block " << block;
        if (reference.empty()) {
            reference = out;
            continue;
        }
        EXPECT_EQ(firstDifference(out, reference), -1) << "block " << block << " against 4096";
    }
    const double change = changeDb(reference, voice);
    if (build.kind == FxKind::autoKey) {
        EXPECT_EQ(firstDifference(reference, voice), -1);
    } else {
        // At least a tenth of the voice's level is the effect's doing; the
        // de-esser only works on the sibilants.
        EXPECT_GT(change, build.kind == FxKind::deEsser ? -40.0 : -20.0);
    }
    RecordProperty("changeDb", std::to_string(change));
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxVoice,
                         testing::Combine(testing::ValuesIn(kFxBuilds), testing::Values(44100.0, 48000.0, 96000.0)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).bundle) + "_" +
                                    std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

class FxVoiceGarbage : public testing::TestWithParam<FxBuild> {};

// Non-finite and huge input samples enter as 0 or clipped; nothing that
// leaves the plug-in is beyond -8..8 or not finite.
TEST_P(FxVoiceGarbage, OutputStaysFiniteAndBounded) {
    Channels voice = stereoVoice(48000.0);
    const float garbage[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f, -100.0f};
    for (size_t i = 0; i < voice[0].size(); i += 997) voice[i % 2][i] = garbage[(i / 997) % 5];
    FxSession s = openFx(GetParam(), 48000.0, 2, 512);
    ASSERT_TRUE(s);
    const Channels out = render(*s.plugin, voice, 512);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_TRUE(allFinite(out));
    for (const auto& ch : out) EXPECT_LE(peak(ch), 8.0);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, FxVoiceGarbage, testing::ValuesIn(kFxBuilds),
                         [](const auto& info) { return std::string(info.param.bundle); });

// The latency the host hears about is the delay of the dry voice, which
// bypass (the harmony at Mix 0) leaves alone.
TEST(FxVoice, HarmonyReportsTheLatencyOfItsDryVoice) {
    FxSession s = openFx(fxBuild(FxKind::harmony), 48000.0, 2, 512);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->latency(), 1024u);
    const Channels voice = stereoVoice(48000.0);
    const Channels out = render(*s.plugin, voice, 512, {{12, 0, 1.0}});
    ASSERT_EQ(out.size(), 2u);
    int bestLag = -1;
    double best = 0.0;
    for (size_t lag = 0; lag <= 1536; ++lag) {
        double sum = 0.0;
        for (size_t i = 0; i < 24000; ++i) sum += double(voice[0][i]) * out[0][i + lag];
        if (sum > best) {
            best = sum;
            bestLag = static_cast<int>(lag);
        }
    }
    EXPECT_EQ(bestLag, 1024);
}

}  // namespace
}  // namespace zantrel::test
