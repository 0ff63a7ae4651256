// The voice chain's processing block through our host: a spoken voice
// through the whole strip against its stages run one after another,
// block-size independence, parameter intake, block checks, missing
// channels, bypass, silence flags and NaN input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "dsp/dynamics_parts.h"
#include "dsp/voice_chain.h"
#include "dsp/voice_chain_parts.h"
#include "tests/support/block_checks.h"
#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"
#include "tests/support/sox.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::ParamPoint;

constexpr ParamID kBypass = 9;

// Every stage at work: high-pass 110 Hz, de-ess 80 %, threshold -30 dB at
// 4:1, attack 5 ms, release 80 ms, presence +4 dB, output +3 dB, mix 90 %.
const std::vector<double> kStrip = {0.3, 0.8, 0.5, 3.0 / 11.0, 0.049, 0.14, 16.0 / 24.0, 27.0 / 48.0, 0.9, 0.0};

// The chain's controls as the processor must map them from normalised values.
Controls controlsFor(const std::vector<double>& p) {
    Controls c;
    c.highPass = 20 + 300 * p[0];
    c.deEss = p[1];
    c.threshold = 60 * p[2] - 60;
    c.ratio = 1 + 11 * p[3];
    c.attack = 0.1 + 100 * p[4];
    c.release = 10 + 500 * p[5];
    c.presence = 24 * p[6] - 12;
    c.output = 48 * p[7] - 24;
    c.mix = p[8];
    c.bypass = p[9] >= 0.5;
    return c;
}

// What each stage leaves, over a whole channel.
struct Stages {
    std::vector<double> clamped, highPassed, deEssed, shelved, reductionDb;
    std::vector<float> out;
};

// The strip's stages run one after another, each over the whole channel
// before the next begins, each with its own state.
Stages stagesOneAfterAnother(const std::vector<float>& in, const Controls& c, double rate) {
    using namespace dynamics;
    const size_t n = in.size();
    Stages st{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
              std::vector<double>(n), std::vector<float>(n)};
    for (size_t i = 0; i < n; ++i) st.clamped[i] = std::clamp(std::isnan(in[i]) ? 0.0 : double(in[i]), -8.0, 8.0);
    double low = 0.0;
    const double highPassStep = onePoleStepForCutoff(c.highPass, rate);
    for (size_t i = 0; i < n; ++i) st.highPassed[i] = voice::highPass(low, st.clamped[i], highPassStep);
    low = 0.0;
    const double splitStep = onePoleStepForCutoff(voice::kDeEssSplitHz, rate);
    for (size_t i = 0; i < n; ++i) st.deEssed[i] = voice::deEss(low, st.highPassed[i], c.deEss, splitStep);
    low = 0.0;
    const double shelfStep = onePoleStepForCutoff(voice::kPresenceSplitHz, rate);
    for (size_t i = 0; i < n; ++i) st.shelved[i] = voice::presenceShelf(low, st.deEssed[i], dbToGain(c.presence), shelfStep);
    double envelope = 0.0;
    const double attack = envelopeStepForTime(c.attack, rate);
    const double release = envelopeStepForTime(c.release, rate);
    for (size_t i = 0; i < n; ++i) {
        st.reductionDb[i] = voice::compressorReduction(envelope, st.shelved[i], attack, release, c.threshold, c.ratio);
    }
    for (size_t i = 0; i < n; ++i) {
        const double mixed = voice::mixOutput(st.clamped[i], st.shelved[i], c.mix, c.output, st.reductionDb[i]);
        st.out[i] = static_cast<float>(std::clamp(mixed, -8.0, 8.0));
    }
    return st;
}

double worstDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

// sox's single-pole low-pass at `hz` of a signal that may exceed full scale.
std::vector<double> soxLowPass(const std::vector<double>& x, double hz, double rate) {
    double scale = 1.0;
    for (double v : x) scale = std::max(scale, 2.0 * std::fabs(v));
    std::vector<float> scaled(x.size());
    for (size_t i = 0; i < x.size(); ++i) scaled[i] = static_cast<float>(x[i] / scale);
    const auto low = soxEffect(scaled, rate, "lowpass -1 " + std::to_string(hz));
    EXPECT_TRUE(low) << "sox is needed (scripts/setup.sh installs it)";
    std::vector<double> out(x.size(), 0.0);
    for (size_t i = 0; low && i < x.size(); ++i) out[i] = (*low)[i] * scale;
    return out;
}

// A spoken phrase through the whole strip is its stages run one after
// another, bit for bit, on each channel; and the stages that are filters
// agree with sox's single-pole filters on that same voice.
TEST(VoiceBlock, AVoiceThroughTheStripIsItsStagesOneAfterAnother) {
    constexpr double kRate = 48000.0;
    const Channels voice = stereoVoice(kRate);
    BundleSession s = openSession(kVoiceChainBundle, kRate, 2, 512);
    ASSERT_TRUE(s);
    const Channels strip = render(*s.plugin, voice, 512, settingPoints(kStrip));
    ASSERT_EQ(strip.size(), 2u);
    const Controls c = controlsFor(kStrip);
    for (size_t ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const Stages st = stagesOneAfterAnother(voice[ch], c, kRate);
        EXPECT_EQ(firstDifference({strip[ch]}, {st.out}), -1);

        const std::vector<double> low = soxLowPass(st.clamped, c.highPass, kRate);
        std::vector<double> highPassed(low.size());
        for (size_t i = 0; i < low.size(); ++i) highPassed[i] = st.clamped[i] - low[i];
        EXPECT_LT(worstDifference(st.highPassed, highPassed), 1e-6);
        const double gain = std::pow(10.0, c.presence / 20.0);
        const std::vector<double> lowY = soxLowPass(st.deEssed, 2600.0, kRate);
        std::vector<double> shelved(lowY.size());
        for (size_t i = 0; i < lowY.size(); ++i) shelved[i] = gain * st.deEssed[i] + (1.0 - gain) * lowY[i];
        EXPECT_LT(worstDifference(st.shelved, shelved), 1e-6);
        // Every stage did something to this voice.
        EXPECT_GT(*std::max_element(st.reductionDb.begin(), st.reductionDb.end()), 3.0);
        EXPECT_GT(worstDifference(st.deEssed, st.highPassed), 1e-3);
    }
}

// The chain's own output, run alone over the voice: stereo as two chains,
// mono as the first alone.
Channels engineRun(const Channels& in, double rate, const std::vector<double>& settings) {
    const Controls c = controlsFor(settings);
    Channels out;
    for (const std::vector<float>& channel : in) {
        VoiceChain chain;
        chain.reset(rate);
        std::vector<float>& y = out.emplace_back(channel.size());
        for (size_t i = 0; i < channel.size(); ++i) y[i] = chain.process(channel[i], c);
    }
    return out;
}

class VoiceStrip : public testing::TestWithParam<std::tuple<double, int32>> {};

// Controls are taken once per block and nothing else depends on where a
// block ends, so any cutting gives the chains' own output, bit for bit.
TEST_P(VoiceStrip, SoundsLikeItsChainsInAnyBlockSize) {
    const auto& [rate, channels] = GetParam();
    const Channels voice = voiceChannels(rate, channels);
    const Channels expected = engineRun(voice, rate, kStrip);
    EXPECT_EQ(firstDifference(expectSameInAnyBlockSize(kVoiceChainBundle, rate, voice, settingPoints(kStrip)), expected),
              -1);
    EXPECT_NE(firstDifference(expected, voice), -1);
}

INSTANTIATE_TEST_SUITE_P(RatesAndLayouts, VoiceStrip,
                         testing::Combine(testing::Values(44100.0, 48000.0, 96000.0), testing::Values(1, 2)),
                         rateAndLayoutName);

TEST(VoiceBlock, DefaultsSoundAsTheirMappedControls) {
    const Channels voice = stereoVoice(44100.0);
    BundleSession s = openSession(kVoiceChainBundle, 44100.0, 2, 512);
    ASSERT_TRUE(s);
    const std::vector<double> defaults = {0.2, 0.35, 0.7, 2.0 / 11.0, 0.099, 0.18, 0.5, 0.5, 1.0, 0.0};
    EXPECT_EQ(firstDifference(render(*s.plugin, voice, 512), engineRun(voice, 44100.0, defaults)), -1);
}

// Bypassed, the raw input comes out and the chains stay where they were:
// after bypass the strip carries on as if the bypassed stretch had not been.
TEST(VoiceBlock, BypassPassesTheRawInputAndFreezesTheChains) {
    constexpr int32 kBlock = 512;
    Channels voice = stereoVoice(48000.0);
    voice[0][kBlock + 10] = 9.5f;
    voice[1][kBlock + 20] = std::numeric_limits<float>::quiet_NaN();
    BundleSession bypassed = openSession(kVoiceChainBundle, 48000.0, 2, kBlock);
    BundleSession plain = openSession(kVoiceChainBundle, 48000.0, 2, kBlock);
    ASSERT_TRUE(bypassed && plain);
    const size_t frames = voice[0].size() / kBlock * kBlock;
    Channels outB(2, std::vector<float>(frames)), outP(2, std::vector<float>(frames));
    size_t plainPos = 0;
    for (size_t pos = 0; pos < frames; pos += kBlock) {
        const bool bypass = pos == kBlock;
        const float* in[2] = {voice[0].data() + pos, voice[1].data() + pos};
        float* out[2] = {outB[0].data() + pos, outB[1].data() + pos};
        ASSERT_EQ(bypassed->processBlock(in, out, kBlock, {{kBypass, 0, bypass ? 1.0 : 0.0}}), kResultOk);
        if (bypass) {
            for (size_t ch = 0; ch < 2; ++ch) {
                EXPECT_EQ(firstDifference({std::vector<float>(out[ch], out[ch] + kBlock)},
                                          {std::vector<float>(in[ch], in[ch] + kBlock)}),
                          -1);
            }
            continue;
        }
        float* plainOut[2] = {outP[0].data() + plainPos, outP[1].data() + plainPos};
        ASSERT_EQ(plain->processBlock(in, plainOut, kBlock), kResultOk);
        for (size_t ch = 0; ch < 2; ++ch) {
            EXPECT_EQ(std::memcmp(out[ch], plainOut[ch], kBlock * sizeof(float)), 0) << "block at " << pos;
        }
        plainPos += kBlock;
    }
}

TEST(VoiceBlock, NaNAndHugeSamplesGiveFiniteBoundedOutput) {
    expectNaNEntersAsSilence(kVoiceChainBundle, settingPoints(kStrip));
}

// --- Parameter intake, read back through the saved state -----------------

const IntakeCase kIntake[] = {
    {"LastPointWins", {{2, 0, 0.2}, {2, 9, 0.7}}, 64, 2, 0.7},
    {"AboveOneIsClamped", {{3, 0, 1.7}}, 64, 3, 1.0},
    {"NaNKeepsThePreviousValue", {{3, 9, std::numeric_limits<double>::quiet_NaN()}}, 64, 3, -1},
    {"MeterIdIgnored", {{10, 0, 0.6}, {12, 0, 0.6}}, 64, 0, -1},
    {"UnknownIdIgnored", {{13, 0, 0.6}, {0xFFFFFFFF, 0, 0.6}}, 64, 0, -1},
    {"BypassAcceptedInAnEmptyBlock", {{kBypass, 0, 1.0}}, 0, kBypass, 1.0},
};

class VoiceIntake : public testing::TestWithParam<IntakeCase> {};

TEST_P(VoiceIntake, StoresWhatTheStateThenShows) { expectIntake(kVoiceChainBundle, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, VoiceIntake, testing::ValuesIn(kIntake),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Block checks ---------------------------------------------------------

const RefusedCase kRefused[] = {
    {"SixtyFourBit", [](RawBlock& b) { b.sampleSize = kSample64; }},
    {"NoInputChannelArray", [](RawBlock& b) { b.inArray = false; }},
    {"NoOutputChannelArray", [](RawBlock& b) { b.outArray = false; }},
};

class VoiceRefusedBlock : public testing::TestWithParam<RefusedCase> {};

TEST_P(VoiceRefusedBlock, KeepsItsChangesAndLeavesEverythingElse) {
    expectRefusedBlock(kVoiceChainBundle, GetParam(), {6, 0, 1.0});
}

INSTANTIATE_TEST_SUITE_P(Cases, VoiceRefusedBlock, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike the doubler, a missing output channel is skipped, not refused: the
// other channel runs as it would on its own.
std::vector<ShapeCase> shapes() {
    std::vector<ShapeCase> cases = sharedShapes();
    cases.push_back({"MissingOutputChannel1RunsChannel0Alone", [](BlockBuffers&, RawBlock& b) { b.out[1] = nullptr; },
                     1, [](BlockBuffers&, RawBlock& b) {
                         b.in.pop_back();
                         b.out.pop_back();
                     }});
    cases.push_back({"MissingOutputChannel0RunsChannel1Alone", [](BlockBuffers&, RawBlock& b) { b.out[0] = nullptr; },
                     1, [](BlockBuffers& buffers, RawBlock& b) {
                         b.in = {buffers.right.data()};
                         b.out = {buffers.outR.data()};
                     }});
    return cases;
}

class VoiceBlockShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(VoiceBlockShape, SoundsLikeItsRegularCounterpart) {
    expectShapeLikeReference(kVoiceChainBundle, GetParam(), {});
}

INSTANTIATE_TEST_SUITE_P(Cases, VoiceBlockShape, testing::ValuesIn(shapes()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VoiceBlock, BlocksWithoutBusesEndWithSuccess) {
    BundleSession s = openSession(kVoiceChainBundle, 48000.0, 2, 512);
    ASSERT_TRUE(s);
    expectBlocksWithoutBusesSucceed(*s.plugin);
}

// A channel is flagged silent when every sample it got is below 1e-9; a
// channel that did not run, and mono's second, are never flagged.
TEST(VoiceBlock, SilenceFlagsFollowEachOutputChannel) {
    expectSilenceFlags(kVoiceChainBundle, {
                                    {"stereo silence", 2, 0.0f, 0.0f, true, {}, 3u},
                                    {"left only", 2, 0.5f, 0.0f, true, {}, 2u},
                                    {"right only", 2, 0.0f, 0.5f, true, {}, 1u},
                                    {"silence without output channel 1", 2, 0.0f, 0.0f, false, {}, 1u},
                                    {"mono silence", 1, 0.0f, 0.0f, false, {}, 1u},
                                    {"mono sound", 1, 0.5f, 0.0f, false, {}, 0u},
                                });
}

}  // namespace
}  // namespace zantrel::test
