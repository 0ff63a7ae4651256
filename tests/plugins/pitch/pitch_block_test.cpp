// The pitch corrector's processing block through our host: parameter intake,
// the blocks it refuses (early, or late after channel 0), silence flags, and
// the meters it sends.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/numbers.h"
#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::ParamPoint;

constexpr ParamID kPlayhead = 62;

std::map<ParamID, double> sentById(const std::vector<ParamPoint>& points) {
    std::map<ParamID, double> out;
    for (const ParamPoint& p : points) out[p.id] = p.value;
    return out;
}

struct Buffers {
    std::vector<float> left = sine(440.0, kRate, 256, 0.5);
    std::vector<float> right = sine(660.0, kRate, 256, 0.5);
    std::vector<float> outL = std::vector<float>(256, 9.0f);
    std::vector<float> outR = std::vector<float>(256, 9.0f);

    RawBlock stereo(int32_t n = 256) { return rawBlock({left.data(), right.data()}, {outL.data(), outR.data()}, n); }
};

struct IntakeCase {
    const char* name;
    std::vector<ParamPoint> points;
    ParamID id;
    double expected;  // < 0: the default stays
};

void PrintTo(const IntakeCase& c, std::ostream* os) { *os << c.name; }

const IntakeCase kIntake[] = {
    {"LastPointWins", {{2, 0, 0.2}, {2, 9, 0.7}}, 2, 0.7},
    {"NaNKeepsThePreviousValue", {{2, 9, kNaN}}, 2, -1},
    {"InfinityKeepsThePreviousValue", {{2, 9, kInf}}, 2, -1},
    {"AboveOneIsClamped", {{45, 0, 1.7}}, 45, 1.0},
    {"BelowZeroIsClamped", {{14, 0, -0.2}}, 14, 0.0},
    {"LastManualSlotTaken", {{61, 0, 0.3}}, 61, 0.3},
    {"MeterIdsIgnored", {{7, 0, 0.6}, {11, 0, 0.6}, {62, 0, 0.6}}, 7, -1},
    {"IdsAboveTheTableIgnored", {{63, 0, 0.6}, {1000, 0, 0.6}}, 63, -1},
};

class PitchIntake : public testing::TestWithParam<IntakeCase> {};

// Also in a block without samples, which touches nothing else.
TEST_P(PitchIntake, StoresWhatTheStateThenShows) {
    const IntakeCase& c = GetParam();
    for (int32_t numSamples : {64, 0}) {
        BundleSession s = openPitch(kRate, 2, 512);
        ASSERT_TRUE(s);
        Buffers buffers;
        RawBlock block = buffers.stereo(numSamples);
        block.changes = c.points;
        EXPECT_EQ(processRaw(*s.plugin, block), kResultOk);
        std::vector<double> expected = pitchDefaultValues();
        if (c.expected >= 0.0) expected[c.id] = c.expected;
        EXPECT_EQ(savedPitchValues(*s.plugin), expected) << numSamples;
        if (numSamples == 0) {
            EXPECT_EQ(buffers.outL, std::vector<float>(256, 9.0f));
            EXPECT_EQ(block.silenceFlags, 0xDEADu);
            EXPECT_TRUE(block.outputChanges.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PitchIntake, testing::ValuesIn(kIntake),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::function<void(RawBlock&)> spoil;
    bool channel0Written;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const RefusedCase kRefused[] = {
    {"SixtyFourBit", [](RawBlock& b) { b.sampleSize = kSample64; }, false},
    {"NoInputChannelArray", [](RawBlock& b) { b.inArray = false; }, false},
    {"NoOutputChannelArray", [](RawBlock& b) { b.outArray = false; }, false},
    {"NoInputChannels", [](RawBlock& b) { b.in.clear(); }, false},
    {"MissingOutputChannel0", [](RawBlock& b) { b.out[0] = nullptr; }, false},
    {"MissingOutputChannel1AfterChannel0", [](RawBlock& b) { b.out[1] = nullptr; }, true},
};

class PitchRefusedBlock : public testing::TestWithParam<RefusedCase> {};

// A refused block keeps its parameter changes; the lane's clock, the silence
// flags and the meters stay as they were, and channel 0 is written only by
// the late refusal.
TEST_P(PitchRefusedBlock, KeepsItsChangesAndTheClock) {
    const RefusedCase& c = GetParam();
    BundleSession s = openPitch(kRate, 2, 4096);
    ASSERT_TRUE(s);
    // Without a context the lane counts its own samples: 11000 so far, slot 0.
    Buffers warm;
    for (int32_t done = 0; done < 11000; done += 200) {
        RawBlock block = warm.stereo(200);
        ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
    }
    std::vector<float> in(2000, 0.25f), outL(2000, 9.0f), outR(2000, 9.0f);
    RawBlock refused = rawBlock({in.data(), in.data()}, {outL.data(), outR.data()}, 2000);
    refused.changes = {{4, 0, 1.0}};
    c.spoil(refused);
    EXPECT_EQ(processRaw(*s.plugin, refused), kResultFalse);
    EXPECT_EQ(outL == std::vector<float>(2000, 9.0f), !c.channel0Written);
    EXPECT_EQ(outR, std::vector<float>(2000, 9.0f));
    EXPECT_EQ(refused.silenceFlags, 0xDEADu);
    EXPECT_TRUE(refused.outputChanges.empty());
    EXPECT_EQ(savedPitchValues(*s.plugin)[4], 1.0);

    // Had the refused 2000 samples counted, this block would end in slot 1.
    RawBlock next = warm.stereo(200);
    ASSERT_EQ(processRaw(*s.plugin, next), kResultOk);
    EXPECT_EQ(sentById(next.outputChanges).count(kPlayhead), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PitchRefusedBlock, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PitchBlock, EmptyBlocksEndWithSuccess) {
    BundleSession s = openPitch(kRate, 2, 512);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->processBlock(nullptr, nullptr, 0, {{6, 0, 1.0}}), kResultOk);
    ProcessData data;
    data.numSamples = 64;  // no buses at all
    EXPECT_EQ(s->processor()->process(data), kResultOk);
    data.numInputs = 1;  // bus counts over null bus arrays are not trusted
    data.numOutputs = 1;
    EXPECT_EQ(s->processor()->process(data), kResultOk);
    EXPECT_EQ(savedPitchValues(*s.plugin)[6], 1.0);
}

struct SilenceCase {
    const char* name;
    int32_t channels;
    float left;
    float right;
    uint64 flags;
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

// The first 1023 output samples are the correctors' empty history, so a
// block shorter than that is silent whatever comes in; after it the input
// shows through (bypassed, exactly).
const SilenceCase kSilence[] = {
    {"ZeroStereo", 2, 0, 0, 3},          {"TinyStereo", 2, 1e-10f, -1e-10f, 3},
    {"LoudLeftOnly", 2, 0.5f, 0, 2},     {"LoudRightOnly", 2, 0, 0.5f, 1},
    {"LoudStereo", 2, 0.5f, -0.5f, 0},   {"ThresholdIsNotSilence", 2, 1e-9f, 0, 2},
    {"TinyMono", 1, 1e-10f, 0.5f, 1},    {"LoudMono", 1, 0.25f, 0, 0},
};

class PitchSilenceFlags : public testing::TestWithParam<SilenceCase> {};

TEST_P(PitchSilenceFlags, ReplaceTheBussFlags) {
    const SilenceCase& c = GetParam();
    BundleSession s = openPitch(kRate, c.channels, 2048);
    ASSERT_TRUE(s);
    std::vector<float> left(2048, c.left), right(2048, c.right), outL(2048), outR(2048);
    RawBlock history = rawBlock({left.data(), right.data()}, {outL.data(), outR.data()}, 1023);
    history.in.resize(static_cast<size_t>(c.channels));
    history.out.resize(static_cast<size_t>(c.channels));
    history.changes = {{6, 0, 1.0}};
    ASSERT_EQ(processRaw(*s.plugin, history), kResultOk);
    EXPECT_EQ(history.silenceFlags, c.channels == 2 ? 3u : 1u);
    RawBlock block = history;
    block.numSamples = 300;
    block.changes.clear();
    block.silenceFlags = 0xDEAD;
    ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
    EXPECT_EQ(outL[0], c.left);
    EXPECT_EQ(block.silenceFlags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Cases, PitchSilenceFlags, testing::ValuesIn(kSilence),
                         [](const auto& info) { return std::string(info.param.name); });

// More than two channels on both buses: only the first two are processed.
TEST(PitchBlock, ChannelsBeyondTheSecondAreLeftAlone) {
    BundleSession s = openPitch(kRate, 2, 512);
    ASSERT_TRUE(s);
    Buffers buffers;
    std::vector<float> third(256, 9.0f);
    RawBlock block = buffers.stereo();
    block.in.push_back(buffers.left.data());
    block.out.push_back(third.data());
    ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
    EXPECT_EQ(third, std::vector<float>(256, 9.0f));
    EXPECT_NE(buffers.outR, std::vector<float>(256, 9.0f));
}

// The meters after a block: the left corrector's read-outs, and peaks of both
// channels' raw input and output.
TEST(PitchMeters, ReadTheLeftCorrectorAndBothChannelsPeaks) {
    BundleSession s = openPitch(kRate, 2, 4096);
    ASSERT_TRUE(s);
    const int frames = 24000;
    const std::vector<float> tone = harmonicTone(hzOfNote(68.7), kRate, frames);
    const std::vector<float> quiet(static_cast<size_t>(frames), 0.0f);
    Channels out;
    ASSERT_EQ(s->processAll({tone, quiet}, out, 4000, {{3, 0, 0.0}}), kResultOk);
    const auto sent = sentById(s->allOutputChanges());
    ASSERT_EQ(sent.count(7), 1u);
    EXPECT_NEAR(sent.at(7) * 1000.0, hzOfNote(68.7), 2.0);  // the detected input pitch
    EXPECT_EQ(sent.at(8), 69.0 / 127.0);
    EXPECT_GT(sent.at(9), 0.76);
    EXPECT_LE(sent.at(9), 1.0);
    // The last block's peaks on the dBFS scale, as far as the dead band lets a
    // meter lag behind.
    double peakIn = 0.0;
    for (int i = frames - 4000; i < frames; ++i) peakIn = std::max(peakIn, std::fabs(static_cast<double>(tone[i])));
    EXPECT_NEAR(sent.at(10), (20.0 * std::log10(peakIn) + 60.0) / 60.0, 0.002);
    double peakOut = 0.0;
    for (int i = frames - 4000; i < frames; ++i) peakOut = std::max(peakOut, std::fabs(static_cast<double>(out[0][i])));
    EXPECT_NEAR(sent.at(11), (20.0 * std::log10(peakOut) + 60.0) / 60.0, 0.002);
    EXPECT_EQ(sent.at(kPlayhead), 1.5 / 32.0);  // samples 12000..23999 of the transport; Manual pitch off
}

// The input peak comes from the raw samples: a NaN leaves it alone, an
// infinity drives it to full scale; the correctors hear both as silence.
TEST(PitchMeters, InputPeakOfNonFiniteSamples) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float odd;
        double meter;
    } rows[] = {{nan, (20.0 * std::log10(0.25) + 60.0) / 60.0}, {inf, 1.0}, {-inf, 1.0}};
    for (const auto& row : rows) {
        BundleSession s = openPitch(kRate, 1, 512);
        ASSERT_TRUE(s);
        std::vector<float> in(256, 0.25f), out(256);
        in[100] = row.odd;
        RawBlock block = rawBlock({in.data()}, {out.data()}, 256);
        ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
        const auto sent = sentById(block.outputChanges);
        ASSERT_EQ(sent.count(10), 1u) << row.odd;
        EXPECT_NEAR(sent.at(10), row.meter, 1e-12) << row.odd;
        EXPECT_EQ(sent.count(11), 0u);  // the first 1023 output samples are silence
        EXPECT_TRUE(allFinite({out}));
    }
}

// Whatever rate the host offers (refused, so the lane keeps the rate it
// had) and wherever its playhead stands, the lane and the correctors work in
// range: the sanitizer builds stop on any overflow or undefined conversion,
// and the output stays finite.
TEST(PitchBlock, AbsurdRatesAndPositionsProcessSafely) {
    const double rates[] = {std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 1e300, 2e18, 0.0, -48000.0};
    const int64 positions[] = {std::numeric_limits<int64>::max() - 100, std::numeric_limits<int64>::min(), -1};
    for (double rate : rates) {
        for (int64 position : positions) {
            BundleSession s = createPitch();
            ASSERT_TRUE(s);
            ASSERT_EQ(s->setupProcessing(rate, 512), kResultFalse) << rate;
            s->setTransport({true, position, 0, 0});
            ASSERT_TRUE(s->start());
            Channels out;
            const std::vector<float> tone = harmonicTone(hzOfNote(68.7), 48000.0, 1500);
            ASSERT_EQ(s->processAll({tone, tone}, out, 512, {{29, 0, 1.0}, {30, 0, slotValue(60)}}), kResultOk);
            EXPECT_TRUE(allFinite(out)) << rate << " at " << position;
            const auto sent = sentById(s->allOutputChanges());
            ASSERT_EQ(sent.count(kPlayhead), 1u) << rate << " at " << position;
            EXPECT_GE(sent.at(kPlayhead), 0.5 / 32.0);
            EXPECT_LE(sent.at(kPlayhead), 31.5 / 32.0);
        }
    }
}

}  // namespace
}  // namespace zantrel::test
