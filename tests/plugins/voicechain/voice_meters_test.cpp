// The voice chain's meters through our host: input and output peaks and the
// gain reduction as output parameter changes, against the sound, falling.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "dsp/voice_chain.h"
#include "host/parameter_changes.h"
#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"
#include "tests/support/meter_checks.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using host::ParamPoint;

constexpr int32 kBlock = 512;
enum MeterId : Vst::ParamID { inputPeak = 10, outputPeak = 11, gainReduction = 12 };

// One stereo block; the meters it sent, by ID.
std::map<Vst::ParamID, double> block(host::PluginInstance& plugin, const float* left, const float* right,
                                     std::vector<float>& outL, std::vector<float>& outR,
                                     const std::vector<ParamPoint>& changes = {}) {
    return sentMeters(processStereoBlock(plugin, left, right, outL, outR, changes), inputPeak, gainReduction);
}

// Over a spoken phrase at the defaults, block by block: the peaks of both
// channels' input and output and the largest reduction (over 24 dB), each
// raised to 0.82 of the value last sent and sent when it moved by 0.002.
TEST(VoiceMeters, FollowTheVoiceBlockByBlock) {
    constexpr double kRate = 48000.0;
    const Channels voice = stereoVoice(kRate);
    BundleSession s = openSession(kVoiceChainBundle, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    Controls defaults;  // the processor's defaults mapped as it maps them
    defaults.highPass = 20 + 300 * 0.2;
    defaults.threshold = 60 * 0.7 - 60;
    defaults.ratio = 1 + 11 * (2.0 / 11.0);
    defaults.attack = 0.1 + 100 * 0.099;
    defaults.release = 10 + 500 * 0.18;
    defaults.presence = 24 * 0.5 - 12;
    defaults.output = 48 * 0.5 - 24;
    VoiceChain chains[2];
    for (VoiceChain& chain : chains) chain.reset(kRate);

    std::vector<float> outL(kBlock), outR(kBlock);
    std::vector<double> last(3, 0.0);
    int sends = 0;
    for (size_t pos = 0; pos + kBlock <= voice[0].size(); pos += kBlock) {
        const auto sent = block(*s.plugin, voice[0].data() + pos, voice[1].data() + pos, outL, outR);
        double in = 0.0, out = 0.0, reduction = 0.0;
        // The engine as the processor runs it: a block at a time.
        for (size_t ch = 0; ch < 2; ++ch) {
            std::vector<float> y(kBlock);
            chains[ch].processBlock(voice[ch].data() + pos, y.data(), static_cast<int>(kBlock), defaults);
            for (size_t n = pos; n < pos + kBlock; ++n) {
                in = std::max(in, std::fabs(double(voice[ch][n])));
                out = std::max(out, std::fabs(double(y[n - pos])));
            }
            reduction = std::max(reduction, chains[ch].runPeakReduction);
        }
        SCOPED_TRACE(testing::Message() << "block at " << pos);
        sends += expectFallingMeters({peakMeterOf(in), peakMeterOf(out), std::min(reduction / 24.0, 1.0)}, last,
                                     inputPeak, sent);
    }
    EXPECT_GT(sends, 60);
}

// A +A, -A, ... square at Nyquist through the 320 Hz high-pass holds the
// detector on a constant level once the high-pass has settled: 8 dB over a -30 dB threshold at 4:1 is a
// steady 6 dB of reduction, which the meter shows as 6/24 = 0.25. In
// silence every meter then sinks by 0.82 a block until it rests.
TEST(VoiceMeters, SteadyReductionOf6DbReadsAQuarterAndFallsInSilence) {
    constexpr double kRate = 48000.0;
    const std::vector<ParamPoint> steady = {{0, 0, 1.0}, {1, 0, 0.0}, {2, 0, 0.5},  {3, 0, 3.0 / 11.0},
                                            {4, 0, 0.0}, {5, 0, 0.0}, {6, 0, 0.5}, {7, 0, 0.5}};
    const double a = 1.0 - std::exp(-6.283185307179586 * 320.0 / kRate);
    const auto amplitude = static_cast<float>(std::pow(10.0, -22.0 / 20.0) * (2.0 - a) / (2.0 * (1.0 - a)));
    std::vector<float> square(kBlock), silence(kBlock, 0.0f), outL(kBlock), outR(kBlock);
    for (size_t n = 0; n < square.size(); ++n) square[n] = n % 2 == 0 ? amplitude : -amplitude;

    BundleSession s = openSession(kVoiceChainBundle, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    std::map<Vst::ParamID, double> last;
    for (int i = 0; i < 20; ++i) {
        const auto sent = block(*s.plugin, square.data(), square.data(), outL, outR,
                                i == 0 ? steady : std::vector<ParamPoint>{});
        for (const auto& [id, v] : sent) last[id] = v;
    }
    // The dead band may hold it a hair off after the high-pass's first overshoot.
    EXPECT_NEAR(last.at(gainReduction), 0.25, 0.002);

    std::map<Vst::ParamID, std::vector<double>> falling;
    for (int i = 0; i < 60; ++i) {
        for (const auto& [id, v] : block(*s.plugin, silence.data(), silence.data(), outL, outR)) {
            falling[id].push_back(v);
        }
    }
    for (Vst::ParamID id : {inputPeak, outputPeak, gainReduction}) {
        EXPECT_EQ(falling[id], fallingMeterValues(last.at(id))) << id;
    }
    EXPECT_TRUE(s->outputChanges().empty());
}

// A block whose buses share no channel processes nothing but still ends
// with success, clears the silence flags and lets every meter fall.
TEST(VoiceMeters, ABlockWithoutACommonChannelStillLetsTheMetersFall) {
    BundleSession s = openSession(kVoiceChainBundle, 48000.0, 2, kBlock);
    ASSERT_TRUE(s);
    std::vector<float> loud(kBlock, 0.5f), outL(kBlock), outR(kBlock);
    const auto first = block(*s.plugin, loud.data(), loud.data(), outL, outR);
    ASSERT_EQ(first.count(inputPeak), 1u);

    // An input bus with its channel array but no channels.
    std::fill(outL.begin(), outL.end(), 9.0f);
    float* inputs[2] = {loud.data(), loud.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    Vst::AudioBusBuffers in;
    in.numChannels = 0;
    in.channelBuffers32 = inputs;
    Vst::AudioBusBuffers out;
    out.numChannels = 2;
    out.channelBuffers32 = outputs;
    out.silenceFlags = 0xDEAD;
    auto changes = host::make<host::ParameterChanges>();
    Vst::ProcessData data;
    data.numSamples = kBlock;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.outputParameterChanges = changes.get();
    ASSERT_EQ(s->processor()->process(data), kResultOk);
    EXPECT_EQ(out.silenceFlags, 0u);
    EXPECT_EQ(outL, std::vector<float>(kBlock, 9.0f));
    const auto fell = sentMeters(changes->points(), inputPeak, gainReduction);
    for (const auto& [id, v] : first) {
        ASSERT_EQ(fell.count(id), 1u) << id;
        EXPECT_EQ(fell.at(id), 0.82 * v) << id;
    }
}

}  // namespace
}  // namespace zantrel::test
