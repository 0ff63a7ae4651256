// The doubler's processing block through our host: the sound against the
// engine run on its own, block-size independence on voice, parameter intake,
// block checks, bypass, silence flags and NaN input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/vocal_doubler.h"
#include "tests/plugins/fx_support/block_checks.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/plugins/fx_support/voice_sample.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::ParamPoint;

constexpr const char* kBundle = "ZantrelDoubler";
constexpr ParamID kBypass = 10;

// Normalised settings unlike the defaults: delays 26.28 and 6.53 ms, wide
// drift, levels -3 and -9 dB, tone 4000 Hz, width 60 %, mix 70 %, +2 dB.
const std::vector<double> kSettings = {0.32, 0.8, 0.875, 0.07, 0.5, 0.625, 0.2, 0.6, 0.7, 20.0 / 36.0, 0.0};

std::vector<ParamPoint> points(const std::vector<double>& values) {
    std::vector<ParamPoint> out;
    for (size_t id = 0; id < values.size(); ++id) out.push_back({static_cast<ParamID>(id), 0, values[id]});
    return out;
}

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
    const Channels stereo = stereoVoice(rate);
    const Channels voice = channels == 2 ? stereo : Channels{stereo[0]};
    const Channels expected = engineRun(voice, rate, kSettings);
    for (int32 block : {4096, 512, 64, 7, 1}) {
        BundleSession s = openBundle(kBundle, rate, channels, 4096);
        ASSERT_TRUE(s);
        const Channels out = render(*s.plugin, voice, block, points(kSettings));
        ASSERT_EQ(out.size(), static_cast<size_t>(channels));
        EXPECT_EQ(firstDifference(out, expected), -1) << "block " << block;
    }
    // The voices are heard: the output is not the dry voice.
    EXPECT_GT(rmsDb(expected[0]), -60.0);
    EXPECT_NE(firstDifference(expected, voice), -1);
}

INSTANTIATE_TEST_SUITE_P(RatesAndLayouts, DoublerVoice,
                         testing::Combine(testing::Values(44100.0, 48000.0, 96000.0), testing::Values(1, 2)),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(std::get<0>(info.param))) +
                                    (std::get<1>(info.param) == 1 ? "_mono" : "_stereo");
                         });

// The defaults the processor starts with map to the engine exactly as these.
TEST(DoublerBlock, DefaultsSoundAsTheirMappedControls) {
    const Channels voice = stereoVoice(48000.0);
    BundleSession s = openBundle(kBundle, 48000.0, 2, 512);
    ASSERT_TRUE(s);
    const std::vector<double> defaults = {18.0 / 79, 1.2 / 6, 5.0 / 6, 33.0 / 79, 0.3, 5.0 / 6, 0.5, 0.85, 0.45, 0.5, 0};
    EXPECT_EQ(firstDifference(render(*s.plugin, voice, 512), engineRun(voice, 48000.0, defaults)), -1);
}

// Bypassed, the raw input comes out: samples beyond +-8 and NaN included.
TEST(DoublerBlock, BypassPassesTheRawInput) {
    BundleSession s = openBundle(kBundle, 48000.0, 2, 512);
    ASSERT_TRUE(s);
    Channels in = stereoVoice(48000.0);
    in[0][100] = 9.5f;
    in[1][200] = -1e30f;
    in[0][300] = std::numeric_limits<float>::quiet_NaN();
    const Channels out = render(*s.plugin, in, 512, {{kBypass, 0, 1.0}});
    EXPECT_EQ(firstDifference(out, in), -1);
}

// NaN enters as silence: the output stays finite and within -8..8, and is
// what the same voice with those samples at 0 gives.
TEST(DoublerBlock, NaNAndHugeSamplesGiveFiniteBoundedOutput) {
    Channels spoiled = stereoVoice(48000.0);
    Channels silenced = spoiled;
    for (size_t i = 500; i < spoiled[0].size(); i += 997) {
        spoiled[i % 2][i] = std::numeric_limits<float>::quiet_NaN();
        silenced[i % 2][i] = 0.0f;
    }
    spoiled[0][50] = silenced[0][50] = 1e30f;
    spoiled[1][51] = silenced[1][51] = -std::numeric_limits<float>::infinity();
    BundleSession a = openBundle(kBundle, 48000.0, 2, 512);
    BundleSession b = openBundle(kBundle, 48000.0, 2, 512);
    ASSERT_TRUE(a && b);
    const Channels out = render(*a.plugin, spoiled, 512);
    ASSERT_TRUE(allFinite(out));
    for (const auto& ch : out) EXPECT_LE(peak(ch), 8.0);
    EXPECT_EQ(firstDifference(out, render(*b.plugin, silenced, 512)), -1);
}

// --- Parameter intake, read back through the saved state -----------------

const double kNaN = std::numeric_limits<double>::quiet_NaN();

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

TEST_P(DoublerIntake, StoresWhatTheStateThenShows) { expectIntake(kBundle, GetParam()); }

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
    expectRefusedBlock(kBundle, GetParam(), {8, 0, 1.0});
}

INSTANTIATE_TEST_SUITE_P(Cases, DoublerRefusedBlock, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DoublerBlock, BlocksWithoutAudioEndWithSuccess) {
    BundleSession s = openBundle(kBundle, 48000.0, 2, 512);
    ASSERT_TRUE(s);
    ProcessData data;
    data.numSamples = 64;  // no buses at all
    EXPECT_EQ(s->processor()->process(data), kResultOk);
    data.numInputs = 1;  // bus counts over null bus arrays are not trusted
    data.numOutputs = 1;
    EXPECT_EQ(s->processor()->process(data), kResultOk);
}

const ShapeCase kShapes[] = {
    {"MissingInputChannel1ReadsAsSilence", [](BlockBuffers&, RawBlock& b) { b.in[1] = nullptr; }, 2,
     [](BlockBuffers& buffers, RawBlock&) { std::fill(buffers.right.begin(), buffers.right.end(), 0.0f); }},
    {"MissingInputChannel0ReadsAsSilence", [](BlockBuffers&, RawBlock& b) { b.in[0] = nullptr; }, 2,
     [](BlockBuffers& buffers, RawBlock&) { std::fill(buffers.left.begin(), buffers.left.end(), 0.0f); }},
    {"TwoInputsIntoOneOutputRunAsMonoFromInput0", [](BlockBuffers&, RawBlock& b) { b.out.pop_back(); }, 1,
     [](BlockBuffers&, RawBlock& b) {
         b.in.pop_back();
         b.out.pop_back();
     }},
    {"ChannelsBeyondTheSecondAreLeftAlone",
     [](BlockBuffers& buffers, RawBlock& b) {
         b.in.push_back(buffers.left.data());
         b.out.push_back(nullptr);
     },
     2, [](BlockBuffers&, RawBlock&) {}},
};

class DoublerBlockShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(DoublerBlockShape, SoundsLikeItsRegularCounterpart) { expectShapeLikeReference(kBundle, GetParam(), {}); }

INSTANTIATE_TEST_SUITE_P(Cases, DoublerBlockShape, testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// A channel is flagged silent when every sample it got is below 1e-9; mono
// never flags the second channel.
TEST(DoublerBlock, SilenceFlagsFollowEachOutputChannel) {
    const struct {
        const char* name;
        int32 channels;
        float left;
        float right;
        double mix;
        uint64 flags;
    } rows[] = {
        {"stereo silence", 2, 0.0f, 0.0f, 0.45, 3u},
        {"dry left only", 2, 0.5f, 0.0f, 0.0, 2u},
        {"dry right only", 2, 0.0f, 0.5f, 0.0, 1u},
        {"below the threshold", 2, 5e-10f, 5e-10f, 0.0, 3u},
        {"mono silence", 1, 0.0f, 0.0f, 0.45, 1u},
        {"mono sound", 1, 0.5f, 0.0f, 0.45, 0u},
    };
    for (const auto& row : rows) {
        BundleSession s = openBundle(kBundle, 48000.0, row.channels, 512);
        ASSERT_TRUE(s);
        std::vector<float> left(128, row.left), right(128, row.right), outL(128), outR(128);
        RawBlock block = row.channels == 2 ? rawBlock({left.data(), right.data()}, {outL.data(), outR.data()}, 128)
                                           : rawBlock({left.data()}, {outL.data()}, 128);
        block.changes = {{8, 0, row.mix}};
        ASSERT_EQ(processRaw(*s.plugin, block), kResultOk) << row.name;
        EXPECT_EQ(block.silenceFlags, row.flags) << row.name;
    }
}

}  // namespace
}  // namespace zantrel::test
