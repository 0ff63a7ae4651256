/*
 * Checks the offline renderer. renderAudio loads a bundle and feeds an AudioData through it in
 * blocks of the requested size, applying the given parameter points. It returns the output
 * together with input and output levels, the reported latency, the channel count it used and
 * whether the plug-in accepted the input's layout. A failure comes back as an empty result, with a
 * reason written to the error string. Refusals are checked both as single calls and as a
 * parameterised table, and the rmsDbfs and peakDbfs helpers are checked on their own first.
 */
#include "host/render.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/signals.h"
#include "tests/support/system_bundles.h"

namespace zantrel::host {
namespace {

using test::kComp;
using test::kEq;
// The refusal table uses this bundle for an input bus of two channels, and the latency test builds
// the same path inline.
const std::string kRecorderForRender = std::string(ZANTREL_FAKE_BUNDLE_DIR) + "/Recorder.vst3";

TEST(Render, LevelsInDbfs) {
    const auto sine = test::sine(1000.0, 48000.0, 48000, 1.0);
    // A full-scale sine has an RMS of 1/√2, and 20·log10(0.7071) = −3.0103 dB; two identical
    // channels still give that figure.
    EXPECT_NEAR(rmsDbfs({sine, sine}), -3.0103, 0.01);
    // A peak of 0.5 gives 20·log10(0.5) = −6.0206 dB.
    EXPECT_NEAR(peakDbfs({{0.5f, -0.25f}}), -6.0206, 0.001);
    // Silence and an input with no channels both read as the −180 dB floor rather than minus
    // infinity.
    EXPECT_NEAR(rmsDbfs({{0.0f}}), -180.0, 1e-9);
    EXPECT_NEAR(rmsDbfs({}), -180.0, 1e-9);
}

struct RenderCase {
    const char* name;
    int32_t block;
    std::vector<ParamPoint> parameters;
    // Expected output RMS minus input RMS in dB, checked to within 0.2 dB.
    double gainDb;
    // Whether the largest sample difference between output and input should exceed 1e-3.
    bool changed;
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class RenderThroughEq : public testing::TestWithParam<RenderCase> {};

TEST_P(RenderThroughEq, AppliesParametersFromTheFirstSample) {
    const RenderCase& c = GetParam();
    // 10007 frames do not divide by 512 or 333, so with those blocks the last block is a short
    // one.
    AudioData in{48000.0, {test::sine(1000.0, 48000.0, 10007, 0.25)}};
    std::string error;
    const auto r = renderAudio(kEq, in, RenderOptions{c.block, 0.0, c.parameters}, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->className, "ZamEQ2");
    EXPECT_TRUE(r->arrangementAccepted);
    EXPECT_EQ(r->latency, 0u);
    ASSERT_EQ(r->channels, 1);
    ASSERT_EQ(r->output.frames(), in.frames());
    EXPECT_EQ(r->output.sampleRate, 48000.0);
    // The gain is measured over the whole file, so a parameter applied late would pull the
    // difference away from the expected value.
    EXPECT_NEAR(r->outputRmsDb - r->inputRmsDb, c.gainDb, 0.2);
    EXPECT_EQ(r->maxDifference > 1e-3, c.changed) << r->maxDifference;
    // The reported peak must equal 20·log10 of the output's largest sample, to within 1e-9 dB.
    EXPECT_NEAR(r->outputPeakDb, 20 * std::log10(test::peak(r->output.channels[0])), 1e-9);
}

// Parameter 13 at 0.75 is expected to give +6 dB and at 0.0 to give −12 dB, while the defaults
// keep the signal within 1e-3. A block size of 1 makes every sample its own process call.
INSTANTIATE_TEST_SUITE_P(Cases, RenderThroughEq,
                         testing::Values(RenderCase{"defaults", 512, {}, 0.0, false},
                                         RenderCase{"plus6dB", 333, {{13u, 0, 0.75}}, 6.0, true},
                                         RenderCase{"minus12dB", 1, {{13u, 0, 0.0}}, -12.0, true}));

TEST(Render, FallsBackToTheLayoutOfAMonoPlugin) {
    // Two channels go into a plug-in with a mono bus: the render still succeeds, but it reports
    // the arrangement as refused and works with one channel.
    AudioData in{44100.0, {test::sine(300.0, 44100.0, 4410, 0.1), test::sine(300.0, 44100.0, 4410, 0.1)}};
    std::string error;
    const auto r = renderAudio(kComp, in, RenderOptions{}, error);
    ASSERT_TRUE(r) << error;
    EXPECT_FALSE(r->arrangementAccepted);
    EXPECT_EQ(r->channels, 1);
}

// The recorder reports 3 samples of latency without delaying anything, so
// compensation shows as the output running 3 samples ahead.
TEST(Render, DropsTheReportedLatencyFromTheFront) {
    // The ramp values i/512 are distinct and exact in float, so any shift shows up as a mismatch
    // at a known index.
    const std::vector<float> ramp = [] {
        std::vector<float> x(300);
        for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i) / 512.0f;
        return x;
    }();
    std::string error;
    const auto r = renderAudio(std::string(ZANTREL_FAKE_BUNDLE_DIR) + "/Recorder.vst3", AudioData{48000.0, {ramp}},
                               RenderOptions{64, 0.0, {}}, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->latency, 3u);
    ASSERT_EQ(r->output.frames(), ramp.size());
    // Output sample i must be half the input three samples later; for example, i = 0 must equal
    // 0.5 × 3/512.
    for (size_t i = 0; i + 3 < ramp.size(); ++i) ASSERT_EQ(r->output.channels[0][i], 0.5f * ramp[i + 3]) << i;
    // The last sample has no input three samples later to draw on, and it comes out as 0.
    EXPECT_EQ(r->output.channels[0][ramp.size() - 1], 0.0f);
}

TEST(Render, ReportsWhatWentWrong) {
    AudioData in{48000.0, {{0.0f, 0.0f}}};
    std::string error;
    // The reason names the missing folder; the later calls reuse error, and only their false
    // results are checked.
    EXPECT_FALSE(renderAudio("/nonexistent/X.vst3", in, RenderOptions{}, error));
    EXPECT_NE(error.find("no bundle folder"), std::string::npos) << error;
    // A block size of 0 is refused, and so is a default AudioData on the next line.
    EXPECT_FALSE(renderAudio(kEq, in, RenderOptions{0, 0.0, {}}, error));
    EXPECT_FALSE(renderAudio(kEq, AudioData{}, RenderOptions{}, error));
}

// What the renderer cannot honour it refuses with its reason, before a
// sample is processed, instead of rendering something else.
struct RenderRefusal {
    const char* name;
    std::string bundle;
    int channels;
    RenderOptions options;
    const char* says;
};

void PrintTo(const RenderRefusal& c, std::ostream* os) { *os << c.name; }

class RenderRefuses : public testing::TestWithParam<RenderRefusal> {};

TEST_P(RenderRefuses, WhatItCannotHonour) {
    const RenderRefusal& c = GetParam();
    // Every channel gets the same 4800-frame sine, so the cases differ only in their channel
    // count.
    AudioData in{48000.0, std::vector<std::vector<float>>(static_cast<size_t>(c.channels),
                                                          test::sine(1000.0, 48000.0, 4800, 0.25))};
    std::string error;
    EXPECT_FALSE(renderAudio(c.bundle, in, c.options, error));
    // The check is a substring match, so each says holds only part of the full message.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// Id 99 does not exist on the EQ. Values just above 1 and NaN are refused, and a block one past
// kMaxRenderBlock is refused with a message naming 65536 as the cap. Three channels are refused on
// both a two-channel and a one-channel input bus. The lambda names each generated test after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderRefuses,
    testing::Values(
        RenderRefusal{"UnknownId", kEq, 1, {512, 0.0, {{99u, 0, 0.5}}}, "the plug-in has no parameter 99"},
        RenderRefusal{"ValueAboveOne", kEq, 1, {512, 0.0, {{13u, 0, 1.0000001}}}, "from 0 to 1, not 1"},
        RenderRefusal{"ValueNaN", kEq, 1, {512, 0.0, {{13u, 0, std::nan("")}}}, "from 0 to 1, not nan"},
        RenderRefusal{"BlockPastTheCap", kEq, 1, {kMaxRenderBlock + 1, 0.0, {}}, "block size must be from 1 to 65536"},
        RenderRefusal{"ThreeChannelsOnStereo", kRecorderForRender, 3, {}, "input has 3 channels, more than the 2"},
        RenderRefusal{"ThreeChannelsOnMono", kComp, 3, {}, "input has 3 channels, more than the 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Render, TakesTheEdgesOfEachRange) {
    AudioData in{48000.0, {test::sine(1000.0, 48000.0, 4800, 0.25)}};
    std::string error;
    // The cap itself is accepted, and two points for parameter 13 at exactly 0 and at exactly 1
    // are both taken.
    EXPECT_TRUE(renderAudio(kEq, in, RenderOptions{kMaxRenderBlock, 0.0, {{13u, 0, 0.0}, {13u, 0, 1.0}}}, error))
        << error;
}

}  // namespace
}  // namespace zantrel::host
