// The doubler's processing block through our host: the sound against the
// engine run on its own, block-size independence on voice, parameter intake,
// block checks, bypass, silence flags and NaN input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/vocal_doubler.h"
#include "tests/support/block_checks.h"
#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"
#include "tests/support/numbers.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::ParamPoint;

constexpr ParamID kBypass = 10;

// Normalised settings unlike the defaults: delays 26.28 and 6.53 ms, wide
// drift, levels -3 and -9 dB, tone 4000 Hz, width 60 %, mix 70 %, +2 dB.
const std::vector<double> kSettings = {0.32, 0.8, 0.875, 0.07, 0.5, 0.625, 0.2, 0.6, 0.7, 20.0 / 36.0, 0.0};

// The engine's controls as the processor must map them from normalised values.
DoublerControls controlsFor(const std::vector<double>& p) {
    DoublerControls c;
    c.delayA = 1 + 79 * p[0];
    c.driftA = 6 * p[1];
    c.levelA = 24 * p[2] - 24;
    c.delayB = 1 + 79 * p[3];
    c.driftB = 6 * p[4];
    c.levelB = 24 * p[5] - 24;
    c.tone = 1000 + 15000 * p[6];
    c.width = p[7];
    c.mix = p[8];
    c.output = 36 * p[9] - 18;
    c.bypass = p[10] >= 0.5;
    return c;
}

// The engine alone over the voice: stereo as it comes, mono as the float
// average of its two outputs with the one channel on both inputs.
Channels engineRun(const Channels& in, double rate, const std::vector<double>& settings) {
    VocalDoubler d;
    d.reset(rate);
    const DoublerControls c = controlsFor(settings);
    const bool mono = in.size() == 1;
    Channels out(in.size(), std::vector<float>(in[0].size()));
    for (size_t n = 0; n < in[0].size(); ++n) {
        float l = 0.0f, r = 0.0f;
        d.process(in[0][n], in[mono ? 0 : 1][n], c, l, r);
        if (mono) {
            out[0][n] = (l + r) * 0.5f;
        } else {
            out[0][n] = l;
            out[1][n] = r;
        }
    }
    return out;
}

class DoublerVoice : public testing::TestWithParam<std::tuple<double, int32>> {};

// Controls are taken once per block and nothing else depends on where a
// block ends, so any cutting gives the engine's own output, bit for bit.
TEST_P(DoublerVoice, SoundsLikeTheEngineInAnyBlockSize) {
    const auto& [rate, channels] = GetParam();
    const Channels voice = voiceChannels(rate, channels);
    const Channels expected = engineRun(voice, rate, kSettings);
    EXPECT_EQ(firstDifference(expectSameInAnyBlockSize(kDoublerBundle, rate, voice, settingPoints(kSettings)), expected),
              -1);
    // The voices are heard: the output is not the dry voice.
    EXPECT_NE(firstDifference(expected, voice), -1);
}

INSTANTIATE_TEST_SUITE_P(RatesAndLayouts, DoublerVoice,
                         testing::Combine(testing::Values(44100.0, 48000.0, 96000.0), testing::Values(1, 2)),
                         rateAndLayoutName);

// The defaults the processor starts with map to the engine exactly as these.
TEST(DoublerBlock, DefaultsSoundAsTheirMappedControls) {
    const Channels voice = stereoVoice(48000.0);
    BundleSession s = openSession(kDoublerBundle, 48000.0, 2, 512);
    ASSERT_TRUE(s);
    const std::vector<double> defaults = {18.0 / 79, 1.2 / 6, 5.0 / 6, 33.0 / 79, 0.3, 5.0 / 6, 0.5, 0.85, 0.45, 0.5, 0};
    EXPECT_EQ(firstDifference(render(*s.plugin, voice, 512), engineRun(voice, 48000.0, defaults)), -1);
}

// Bypassed, the raw input comes out: samples beyond +-8 and NaN included.
TEST(DoublerBlock, BypassPassesTheRawInput) {
    BundleSession s = openSession(kDoublerBundle, 48000.0, 2, 512);
    ASSERT_TRUE(s);
    Channels in = stereoVoice(48000.0);
    in[0][100] = 9.5f;
    in[1][200] = -1e30f;
    in[0][300] = std::numeric_limits<float>::quiet_NaN();
    const Channels out = render(*s.plugin, in, 512, {{kBypass, 0, 1.0}});
    EXPECT_EQ(firstDifference(out, in), -1);
}

TEST(DoublerBlock, NaNAndHugeSamplesGiveFiniteBoundedOutput) { expectNaNEntersAsSilence(kDoublerBundle, {}); }

// --- Parameter intake, read back through the saved state -----------------

const IntakeCase kIntake[] = {
    {"LastPointWins", {{3, 0, 0.2}, {3, 9, 0.7}}, 64, 3, 0.7},
    {"AboveOneIsClamped", {{7, 0, 1.7}}, 64, 7, 1.0},
    {"BelowZeroIsClamped", {{7, 0, -0.2}}, 64, 7, 0.0},
    {"NaNKeepsThePreviousValue", {{7, 9, kNaN}}, 64, 7, -1},
    {"InfinityKeepsThePreviousValue", {{7, 9, std::numeric_limits<double>::infinity()}}, 64, 7, -1},
    {"MeterIdIgnored", {{12, 0, 0.6}, {11, 0, 0.6}}, 64, 12, -1},
    {"UnknownIdIgnored", {{15, 0, 0.6}, {0xFFFFFFFF, 0, 0.6}}, 64, 0, -1},
    {"BypassAcceptedInAnEmptyBlock", {{kBypass, 0, 1.0}}, 0, kBypass, 1.0},
};

class DoublerIntake : public testing::TestWithParam<IntakeCase> {};

TEST_P(DoublerIntake, StoresWhatTheStateThenShows) { expectIntake(kDoublerBundle, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Cases, DoublerIntake, testing::ValuesIn(kIntake),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Block checks ---------------------------------------------------------

// Unlike the voice chain, the doubler refuses a block without a common
// channel or with an output channel missing.
const RefusedCase kRefused[] = {
    {"SixtyFourBit", [](RawBlock& b) { b.sampleSize = kSample64; }},
    {"NoInputChannelArray", [](RawBlock& b) { b.inArray = false; }},
    {"NoOutputChannelArray", [](RawBlock& b) { b.outArray = false; }},
    {"NoCommonChannel", [](RawBlock& b) { b.in.clear(); }},
    {"MissingOutputChannel0", [](RawBlock& b) { b.out[0] = nullptr; }},
    {"MissingOutputChannel1InStereo", [](RawBlock& b) { b.out[1] = nullptr; }},
};

class DoublerRefusedBlock : public testing::TestWithParam<RefusedCase> {};

TEST_P(DoublerRefusedBlock, KeepsItsChangesAndLeavesEverythingElse) {
    expectRefusedBlock(kDoublerBundle, GetParam(), {8, 0, 1.0});
}

INSTANTIATE_TEST_SUITE_P(Cases, DoublerRefusedBlock, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DoublerBlock, BlocksWithoutBusesEndWithSuccess) {
    BundleSession s = openSession(kDoublerBundle, 48000.0, 2, 512);
    ASSERT_TRUE(s);
    expectBlocksWithoutBusesSucceed(*s.plugin);
}

std::vector<ShapeCase> shapes() {
    std::vector<ShapeCase> cases = sharedShapes();
    cases.push_back({"MissingInputChannel0ReadsAsSilence", [](BlockBuffers&, RawBlock& b) { b.in[0] = nullptr; }, 2,
                     [](BlockBuffers& buffers, RawBlock&) { std::fill(buffers.left.begin(), buffers.left.end(), 0.0f); }});
    return cases;
}

class DoublerBlockShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(DoublerBlockShape, SoundsLikeItsRegularCounterpart) { expectShapeLikeReference(kDoublerBundle, GetParam(), {}); }

INSTANTIATE_TEST_SUITE_P(Cases, DoublerBlockShape, testing::ValuesIn(shapes()),
                         [](const auto& info) { return std::string(info.param.name); });

// A channel is flagged silent when every sample it got is below 1e-9; mono
// never flags the second channel.
TEST(DoublerBlock, SilenceFlagsFollowEachOutputChannel) {
    const std::vector<ParamPoint> dry = {{8, 0, 0.0}};
    expectSilenceFlags(kDoublerBundle, {
                                    {"stereo silence", 2, 0.0f, 0.0f, true, {}, 3u},
                                    {"dry left only", 2, 0.5f, 0.0f, true, dry, 2u},
                                    {"dry right only", 2, 0.0f, 0.5f, true, dry, 1u},
                                    {"below the threshold", 2, 5e-10f, 5e-10f, true, dry, 3u},
                                    {"mono silence", 1, 0.0f, 0.0f, false, {}, 1u},
                                    {"mono sound", 1, 0.5f, 0.0f, false, {}, 0u},
                                });
}

}  // namespace
}  // namespace zantrel::test
