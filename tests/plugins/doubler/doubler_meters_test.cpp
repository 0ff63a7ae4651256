// The doubler's four peak meters through our host: what arrives as output
// parameter changes, whether it agrees with the sound, and how it falls.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/vocal_doubler.h"
#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"
#include "tests/support/meter_checks.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using host::ParamPoint;

constexpr int32 kBlock = 512;
enum MeterId : Vst::ParamID { inputPeak = 11, outputPeak = 12, voiceAPeak = 13, voiceBPeak = 14 };

// One stereo block; the meters it sent, by ID.
std::map<Vst::ParamID, double> block(host::PluginInstance& plugin, const float* left, const float* right,
                                     std::vector<float>& outL, std::vector<float>& outR,
                                     const std::vector<ParamPoint>& changes = {}) {
    return sentMeters(processStereoBlock(plugin, left, right, outL, outR, changes), inputPeak, voiceBPeak);
}

// Over a spoken phrase, block by block: each meter reads its block's peak
// (the voices' as the engine holds them after each frame), raised to 0.82 of
// the value last sent, and is sent when it moved by 0.002 or more.
TEST(DoublerMeters, FollowTheVoiceBlockByBlock) {
    constexpr double kRate = 48000.0;
    const Channels voice = stereoVoice(kRate);
    BundleSession s = openSession(kDoublerBundle, kRate, 2, kBlock);
    ASSERT_TRUE(s);
    VocalDoubler engine;
    engine.reset(kRate);
    DoublerControls defaults;
    defaults.delayA = 1 + 79 * (18.0 / 79);
    defaults.driftA = 6 * (1.2 / 6);
    defaults.levelA = defaults.levelB = 24 * (5.0 / 6) - 24;
    defaults.delayB = 1 + 79 * (33.0 / 79);
    defaults.driftB = 6 * 0.3;
    defaults.tone = 1000 + 15000 * 0.5;
    defaults.output = 36 * 0.5 - 18;

    std::vector<float> outL(kBlock), outR(kBlock);
    std::vector<double> last(4, 0.0);
    int sends = 0;
    for (size_t pos = 0; pos + kBlock <= voice[0].size(); pos += kBlock) {
        const auto sent = block(*s.plugin, voice[0].data() + pos, voice[1].data() + pos, outL, outR);
        double peaks[4] = {0, 0, 0, 0};
        for (size_t n = pos; n < pos + kBlock; ++n) {
            float l, r;
            engine.process(voice[0][n], voice[1][n], defaults, l, r);
            peaks[0] = std::max({peaks[0], std::fabs(double(voice[0][n])), std::fabs(double(voice[1][n]))});
            peaks[1] = std::max({peaks[1], std::fabs(double(outL[n - pos])), std::fabs(double(outR[n - pos]))});
            peaks[2] = std::max(peaks[2], engine.peakA);
            peaks[3] = std::max(peaks[3], engine.peakB);
        }
        SCOPED_TRACE(testing::Message() << "block at " << pos);
        sends += expectFallingMeters({peakMeterOf(peaks[0]), peakMeterOf(peaks[1]), peakMeterOf(peaks[2]),
                                      peakMeterOf(peaks[3])},
                                     last, inputPeak, sent);
    }
    EXPECT_GT(sends, 100);
    EXPECT_GT(last[2], 0.3);  // the voices were heard
    EXPECT_GT(last[3], 0.3);
}

// A fresh processor's first loud block sends all four values; full scale
// reads 1. In silence the input meter then sinks by 0.82 a block, every step
// sent while it still moves by 0.002 or more, and rests near 0.011.
TEST(DoublerMeters, FallBy082PerBlockAndRest) {
    BundleSession s = openSession(kDoublerBundle, 48000.0, 2, kBlock);
    ASSERT_TRUE(s);
    std::vector<float> loud(kBlock, 1.0f), silence(kBlock, 0.0f), outL(kBlock), outR(kBlock);
    const auto first = block(*s.plugin, loud.data(), loud.data(), outL, outR);
    ASSERT_EQ(first.count(inputPeak), 1u);
    EXPECT_EQ(first.at(inputPeak), 1.0);
    EXPECT_EQ(first.at(outputPeak), peakMeterOf(std::max(std::fabs(outL.back()), std::fabs(outR.back()))));
    EXPECT_EQ(first.size(), 2u);  // the voices are still silent: their delays are longer than a block

    const std::vector<double> falling = fallingMeterValues(1.0);
    ASSERT_GT(falling.size(), 20u);
    EXPECT_EQ(falling[0], 0.82);
    EXPECT_EQ(falling[1], 0.82 * 0.82);
    std::vector<double> inputSent;
    double voiceA = 0.0;
    for (int i = 0; i < 80; ++i) {
        const auto sent = block(*s.plugin, silence.data(), silence.data(), outL, outR);
        if (sent.count(inputPeak)) inputSent.push_back(sent.at(inputPeak));
        if (sent.count(voiceAPeak)) voiceA = sent.at(voiceAPeak);
    }
    EXPECT_EQ(inputSent, falling);
    EXPECT_LT(falling.back(), 0.0112);
    EXPECT_GT(falling.back(), 0.0091);
    EXPECT_GT(voiceA, 0.0);  // the voices sounded the loud block and fell in turn
    EXPECT_TRUE(s->outputChanges().empty()) << "nothing moves once every meter rests";

    // A louder block is sent at once, with no fall-off upward.
    const auto again = block(*s.plugin, loud.data(), loud.data(), outL, outR);
    EXPECT_EQ(again.at(inputPeak), 1.0);
}

}  // namespace
}  // namespace zantrel::test
