// The processing block of the effect bundles through the host: block-size
// independence on voice, parameter intake, block checks, silence flags and
// the vocoder's note input, read back through the saved state.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/block_checks.h"
#include "tests/support/numbers.h"
#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using host::NoteOn;
using host::ParamPoint;

constexpr ParamID kBypass = 12;
// Vocal EQ: mid bell up 12 dB and air shelf down 6 dB, so the voice changes.
const std::vector<ParamPoint> kEqSettings = {{4, 0, 30.0 / 36.0}, {7, 0, 12.0 / 36.0}};

// Opens a fresh session of the build and reads its saved state, giving the untouched values a test
// compares against; if the session fails to open, the result is an empty vector.
std::vector<double> defaults(const FxBuild& build) {
    FxSession s = createFx(build);
    return s ? stateValues(*s.plugin) : std::vector<double>{};
}

// --- Vocal EQ on voice ----------------------------------------------------

class EqVoice : public testing::TestWithParam<std::tuple<double, int32>> {};

// expectSameInAnyBlockSize renders the voice through the Vocal EQ at several block sizes and
// returns one rendering; the checks then confirm it has one channel per layout channel and is
// louder than the input.
TEST_P(EqVoice, OutputDoesNotDependOnTheBlockSize) {
    const auto& [rate, channels] = GetParam();
    const Channels voice = voiceChannels(rate, channels);
    const Channels reference = expectSameInAnyBlockSize("ZantrelVocalEQ", rate, voice, kEqSettings);
    ASSERT_EQ(reference.size(), static_cast<size_t>(channels));
    // A 12 dB bell at 1.7 kHz lifts the voice audibly.
    EXPECT_GT(rmsDb(reference[0]) - rmsDb(voice[0]), 2.0);
}

// Three rates times two layouts give six instances, named by rateAndLayoutName.
INSTANTIATE_TEST_SUITE_P(RatesAndLayouts, EqVoice,
                         testing::Combine(testing::Values(44100.0, 48000.0, 96000.0), testing::Values(1, 2)),
                         rateAndLayoutName);

// --- Parameter intake -----------------------------------------------------

// The Vocal EQ has ten controls: IDs 10 and 11 have none.
const IntakeCase kIntake[] = {
    {"LastPointWins", {{3, 0, 0.2}, {3, 9, 0.7}}, 64, 3, 0.7},
    {"LastPointOnlyEvenWhenEarlierOnesAreLater", {{3, 40, 0.9}, {3, 41, 0.3}}, 64, 3, 0.3},
    {"NaNKeepsThePreviousValue", {{3, 0, 0.2}, {3, 9, kNaN}}, 64, 3, -1},
    {"InfinityKeepsThePreviousValue", {{3, 0, 0.2}, {3, 9, kInf}}, 64, 3, -1},
    {"NegativeInfinityKeepsThePreviousValue", {{3, 9, -kInf}}, 64, 3, -1},
    {"AboveOneIsClamped", {{3, 0, 1.7}}, 64, 3, 1.0},
    {"BelowZeroIsClamped", {{3, 0, -0.2}}, 64, 3, 0.0},
    {"IdWithoutControlIgnored", {{10, 0, 0.6}, {11, 0, 0.6}}, 64, 10, -1},
    {"MeterAndUnknownIdsIgnored", {{13, 0, 0.6}, {14, 0, 0.6}, {99, 0, 0.6}}, 64, 13, -1},
    {"BypassAcceptedInAnEmptyBlock", {{kBypass, 0, 1.0}}, 0, kBypass, 1.0},
    {"ControlAcceptedInAnEmptyBlock", {{0, 0, 0.9}}, 0, 0, 0.9},
};

class EqIntake : public testing::TestWithParam<IntakeCase> {};

// Each row sends its points in a block of the given length, then reads the given ID back from the
// saved state.
TEST_P(EqIntake, StoresWhatTheStateThenShows) { expectIntake("ZantrelVocalEQ", GetParam()); }

// gtest needs each instance name to be unique and made only of letters, digits and underscores, so
// every case name above must keep to that.
INSTANTIATE_TEST_SUITE_P(Cases, EqIntake, testing::ValuesIn(kIntake),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Block checks ---------------------------------------------------------

using Buffers = BlockBuffers;

// Each case takes a valid raw block and breaks exactly one thing about it that the processor must
// refuse: a 64-bit sample size, a missing channel array, an empty channel list, or a null output
// pointer.
const RefusedCase kRefused[] = {
    {"SixtyFourBitWithValidBuffers", [](RawBlock& b) { b.sampleSize = kSample64; }},
    {"NoInputChannelArray", [](RawBlock& b) { b.inArray = false; }},
    {"NoOutputChannelArray", [](RawBlock& b) { b.outArray = false; }},
    {"NoInputChannels", [](RawBlock& b) { b.in.clear(); }},
    {"NoOutputChannels", [](RawBlock& b) { b.out.clear(); }},
    {"MissingOutputChannel0", [](RawBlock& b) { b.out[0] = nullptr; }},
    {"MissingOutputChannel1InStereo", [](RawBlock& b) { b.out[1] = nullptr; }},
};

class EqRefusedBlock : public testing::TestWithParam<RefusedCase> {};

// A refused block writes nothing and does not run the engine, but its
// parameter changes stay.
TEST_P(EqRefusedBlock, KeepsItsChangesAndLeavesEverythingElse) {
    // Control 4 at 1.0 is the parameter change that must still show in the state after the block
    // is refused.
    expectRefusedBlock("ZantrelVocalEQ", GetParam(), {4, 0, 1.0});
}

INSTANTIATE_TEST_SUITE_P(Cases, EqRefusedBlock, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A block with null input and output bus lists and zero samples must still return kResultOk and
// take its bypass point, as the final state read shows.
TEST(FxBlock, EmptyBusListsEndTheBlockWithSuccess) {
    FxSession s = openFx(fxBuild(FxKind::equalizer), kRate, 2, 512);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->processBlock(nullptr, nullptr, 0, {{kBypass, 0, 1.0}}), kResultOk);
    expectBlocksWithoutBusesSucceed(*s.plugin);
    EXPECT_EQ(stateValues(*s.plugin)[kBypass], 1.0);
}

class EqBlockShape : public testing::TestWithParam<ShapeCase> {};

// The shapes are shared by all builds; each one is rendered with the EQ settings and compared
// against the regular block it stands for.
TEST_P(EqBlockShape, SoundsLikeItsRegularCounterpart) {
    expectShapeLikeReference("ZantrelVocalEQ", GetParam(), kEqSettings);
}

INSTANTIATE_TEST_SUITE_P(Cases, EqBlockShape, testing::ValuesIn(sharedShapes()),
                         [](const auto& info) { return std::string(info.param.name); });

// The tremolo's stereo offset makes the engine's two outputs differ, so the
// mono output shows it is their single-precision average.
TEST(FxBlock, MonoBusAveragesTheEnginesTwoOutputs) {
    const FxBuild& tremolo = fxBuild(FxKind::tremolo);
    // Control 3 at 1.0 puts the stereo offset at full, so the two engine outputs drift apart.
    const std::vector<ParamPoint> fullStereo = {{3, 0, 1.0}};
    FxSession mono = openFx(tremolo, kRate, 1, 4096);
    FxSession stereo = openFx(tremolo, kRate, 2, 4096);
    ASSERT_TRUE(mono && stereo);
    const std::vector<float> voice = voiceSample(kRate);
    const Channels m = render(*mono.plugin, {voice}, 512, fullStereo);
    const Channels st = render(*stereo.plugin, {voice, voice}, 512, fullStereo);
    ASSERT_EQ(m.size(), 1u);
    ASSERT_EQ(st.size(), 2u);
    // Without a difference between the stereo channels, the mono comparison below would pass even
    // if mono just copied one channel.
    ASSERT_NE(firstDifference({st[0]}, {st[1]}), -1);
    std::vector<float> average(voice.size());
    // The average is taken in float with a 0.5f factor, and the check below demands it match the
    // mono output bit for bit.
    for (size_t i = 0; i < average.size(); ++i) average[i] = (st[0][i] + st[1][i]) * 0.5f;
    EXPECT_EQ(firstDifference(m, {average}), -1);
}

TEST(FxBlock, BypassFromOneHalfUp) {
    const struct {
        double value;
        bool bypassed;
    } cases[] = {{0.5, true}, {0.4999, false}, {1.0, true}, {0.0, false}};
    for (const auto& c : cases) {
        // A new session for every case, so no bypass state carries over from the previous value.
        FxSession s = openFx(fxBuild(FxKind::equalizer), kRate, 2, 512);
        ASSERT_TRUE(s);
        Buffers a;
        RawBlock block = a.stereo();
        // The EQ settings make an active block differ from its input, so an output identical to
        // the input can only mean bypass.
        block.changes = kEqSettings;
        block.changes.push_back({kBypass, 0, c.value});
        ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
        EXPECT_EQ(firstDifference({a.outL, a.outR}, {a.left, a.right}) == -1, c.bypassed) << c.value;
    }
}

// --- Silence flags --------------------------------------------------------

struct SilenceCase {
    const char* name;
    int32 channels;
    float left;
    float right;
    int rightSpikeAt;  // -1: none; otherwise one sample of `spike` on the right
    float spike;
    // Bit 0 marks channel 0 silent and bit 1 marks channel 1. The cases put the threshold at 1e-9:
    // 1e-10 counts as silent, while 1e-9 and 1e-8 do not. For example, "ThresholdOnTheLeft"
    // expects 2.
    uint64 flags;
};

// gtest prints a failing case by its name instead of its raw bytes.
void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

// Bypassed, the engine hands back its input exactly, so the output holds
// the values under test.
const SilenceCase kSilence[] = {
    {"TinyThroughoutStereo", 2, 1e-10f, -1e-10f, -1, 0, 3},
    {"ZeroStereo", 2, 0, 0, -1, 0, 3},
    {"OneSmallSampleOnTheRight", 2, 1e-10f, -1e-10f, 100, 1e-8f, 1},
    {"ThresholdItselfIsNotSilence", 2, 1e-10f, 1e-10f, 0, 1e-9f, 1},
    {"ThresholdOnTheLeft", 2, 1e-9f, 0, -1, 0, 2},
    {"LoudLeftOnly", 2, 0.5f, 0, -1, 0, 2},
    {"LoudStereo", 2, 0.5f, -0.5f, -1, 0, 0},
    {"TinyMono", 1, -1e-10f, 0, -1, 0, 1},
    {"LoudMono", 1, 0.25f, 0, -1, 0, 0},
};

class EqSilenceFlags : public testing::TestWithParam<SilenceCase> {};

TEST_P(EqSilenceFlags, ReplaceTheBussFlags) {
    const SilenceCase& c = GetParam();
    FxSession s = openFx(fxBuild(FxKind::equalizer), kRate, c.channels, 512);
    ASSERT_TRUE(s);
    std::vector<float> left(300), right(300, c.right), outL(300), outR(300);
    // Left alternates sign every sample; for example, 0.5 gives 0.5, -0.5, 0.5 and so on.
    for (size_t i = 0; i < left.size(); ++i) left[i] = i % 2 == 0 ? c.left : -c.left;
    if (c.rightSpikeAt >= 0) right[static_cast<size_t>(c.rightSpikeAt)] = c.spike;
    RawBlock block = rawBlock({left.data(), right.data()}, {outL.data(), outR.data()}, 300);
    // Shrinking both pointer lists to the case's channel count drops the right channel for mono
    // cases.
    block.in.resize(static_cast<size_t>(c.channels));
    block.out.resize(static_cast<size_t>(c.channels));
    block.changes = {{kBypass, 0, 1.0}};
    ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
    // Confirms the bypassed pass-through, so the flags are judged on exactly the input values.
    EXPECT_EQ(outL, left);
    EXPECT_EQ(block.silenceFlags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(Cases, EqSilenceFlags, testing::ValuesIn(kSilence),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Vocoder note input ---------------------------------------------------

struct NoteCase {
    const char* name;
    std::vector<ParamPoint> points;
    std::vector<NoteOn> notes;
    // May be 0 while the buffers hold 64 frames; that is how a note is tested in an empty block.
    int32 numSamples;
    double carrier;  // the processor's normalised Carrier afterwards
};

void PrintTo(const NoteCase& c, std::ostream* os) { *os << c.name; }

// The expected Carrier values fit a linear map from note 36 to note 84, clamped at both ends; for
// example, (60 − 36) / 48 = 0.5 and (48 − 36) / 48 = 0.25.
const NoteCase kNotes[] = {
    {"MiddleC", {}, {{0, 60}}, 64, 0.5},
    {"BelowTheRangeClamps", {}, {{0, 20}}, 64, 0.0},
    {"AboveTheRangeClamps", {}, {{0, 100}}, 64, 1.0},
    {"SecondOfTwoWins", {}, {{0, 72}, {10, 48}}, 64, 0.25},
    {"NoteOverridesACarrierPoint", {{0, 0, 0.9}}, {{5, 48}}, 64, 0.25},
    {"AnyVelocityChannelAndBus", {}, {{0, 84, 0.0f, 9, 3}}, 64, 1.0},
    {"TakenInAnEmptyBlock", {}, {{0, 60}}, 0, 0.5},
};

class VocoderNotes : public testing::TestWithParam<NoteCase> {};

TEST_P(VocoderNotes, SetCarrierWithoutTellingTheHost) {
    const NoteCase& c = GetParam();
    const FxBuild& vocoder = fxBuild(FxKind::vocoder);
    FxSession s = openFx(vocoder, kRate, 2, 512);
    ASSERT_TRUE(s);
    // Captured before the block, so the last check can show that the note did not change the
    // controller's view of the Carrier.
    const double hostCarrier = s->controller()->getParamNormalized(0);
    std::vector<float> left = sine(220.0, kRate, 64, 0.5), outL(64), outR(64);
    RawBlock block = rawBlock({left.data(), left.data()}, {outL.data(), outR.data()}, c.numSamples);
    block.changes = c.points;
    block.notes = c.notes;
    ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
    // Only the Carrier at index 0 may change; every other value must stay at a fresh vocoder's
    // default.
    std::vector<double> expected = defaults(vocoder);
    expected[0] = c.carrier;
    EXPECT_EQ(stateValues(*s.plugin), expected);
    // No output change for ID 0 may be reported back to the host.
    for (const ParamPoint& p : block.outputChanges) EXPECT_NE(p.id, 0u) << p.value;
    EXPECT_EQ(s->controller()->getParamNormalized(0), hostCarrier);
}

INSTANTIATE_TEST_SUITE_P(Cases, VocoderNotes, testing::ValuesIn(kNotes),
                         [](const auto& info) { return std::string(info.param.name); });

// Note-ons also reach a vocoder that is refusing blocks; other builds have
// no note input at all.
TEST(VocoderNotesBlock, RefusedBlockKeepsTheNote) {
    FxSession s = openFx(fxBuild(FxKind::vocoder), kRate, 2, 512);
    ASSERT_TRUE(s);
    Buffers a;
    RawBlock block = a.stereo();
    // The 64-bit sample size makes the block refused, yet note 84 still moves the Carrier to 1.0.
    block.sampleSize = kSample64;
    block.notes = {{0, 84}};
    EXPECT_EQ(processRaw(*s.plugin, block), kResultFalse);
    EXPECT_EQ(stateValues(*s.plugin)[0], 1.0);
}

TEST(VocoderNotesBlock, OtherBuildsIgnoreNotes) {
    const FxBuild& eq = fxBuild(FxKind::equalizer);
    FxSession s = openFx(eq, kRate, 2, 512);
    ASSERT_TRUE(s);
    Buffers a;
    RawBlock block = a.stereo();
    block.notes = {{0, 84}};
    ASSERT_EQ(processRaw(*s.plugin, block), kResultOk);
    // The notes leave the EQ's state identical to a fresh session's.
    EXPECT_EQ(stateValues(*s.plugin), defaults(eq));
}

}  // namespace
}  // namespace zantrel::test
