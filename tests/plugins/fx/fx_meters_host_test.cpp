// Meters through the built bundles, driven by our host: what arrives as
// output parameter changes, and whether it agrees with the rendered sound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dsp/fx_kind.h"
#include "host/plugin_instance.h"
#include "plugins/fx/fx_meters.h"
#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/notes.h"
#include "tests/support/signals.h"

namespace zantrel {
namespace {

using host::ParamPoint;
using host::PluginInstance;

constexpr double kRate = 44100.0;
constexpr int32_t kMaxBlock = 8192;
constexpr Steinberg::Vst::ParamID kSlot2Id = kFxMeterBaseId + 2;  // harmony pitch, gain reduction

// Stereo, set up at kRate and started.
test::FxSession load(const std::string& name) {
    return test::openFx(test::fxBuild(name), kRate, 2, kMaxBlock);
}

// The value each meter ID was last sent with.
std::map<uint32_t, double> lastSent(const std::vector<ParamPoint>& points) {
    std::map<uint32_t, double> out;
    for (const ParamPoint& p : points) out[p.id] = p.value;
    return out;
}

Steinberg::tresult runStereo(PluginInstance& plugin, const std::vector<float>& mono, std::vector<float>& left,
                             std::vector<float>& right, int32_t blockSize,
                             const std::vector<ParamPoint>& changes = {}) {
    std::vector<std::vector<float>> outs;
    const Steinberg::tresult result = plugin.processAll({mono, mono}, outs, blockSize, changes);
    left = outs.at(0);
    right = outs.at(1);
    return result;
}

// Compressor settings for the threshold table: -30 dBFS, 4:1, hard knee,
// fastest attack and release, side chain high-passed at 350 Hz, all wet.
constexpr double kThresholdDb = -30.0;
constexpr double kRatioNorm = 3.0 / 19.0;
constexpr double kScFilterHz = 350.0;

const std::vector<ParamPoint> kSteadyCompressor = {
    {0, 0, 0.5}, {1, 0, kRatioNorm}, {2, 0, 0.0}, {3, 0, 0.0}, {4, 0, 0.0}, {6, 0, 1.0}, {7, 0, 1.0}};

// A +A, -A, ... square at Nyquist passes the side chain's one-pole high pass
// as a constant |x - low| = A * 2(1 - a)/(2 - a), so the envelope and the
// reduction settle on exact values. Returns the A whose reduction reads
// `meter` (gain reduction / 30 dB).
float nyquistAmplitudeFor(double meter) {
    const double ratio = 1.0 + 19.0 * kRatioNorm;
    const double overDb = 30.0 * meter / (1.0 - 1.0 / ratio);
    const double detector = std::pow(10.0, (kThresholdDb + overDb) / 20.0);
    const double a = 1.0 - std::exp(-test::kTwoPi * kScFilterHz / kRate);
    return static_cast<float>(detector * (2.0 - a) / (2.0 * (1.0 - a)));
}

std::vector<float> nyquistSquare(float amplitude, int frames) {
    std::vector<float> x(static_cast<size_t>(frames));
    for (size_t i = 0; i < x.size(); ++i) x[i] = (i % 2 == 0) ? amplitude : -amplitude;
    return x;
}

TEST(FxMetersHost, DeadBandThroughTheCompressor) {
    test::FxSession l = load("ZantrelVocalCompressor");
    ASSERT_TRUE(l.plugin);
    PluginInstance& p = *l.plugin;
    enum class Output { own, none, refused };
    // Each block settles the reduction on `meter`; `sent` says whether the
    // block's output changes carry it. The rows after an unsent one hold only
    // when the cache kept its value through a small move and took the new
    // value when there was no queue or the queue was refused.
    const struct {
        double meter;
        Output output;
        bool sent;
    } blocks[] = {
        {0.3000, Output::own, true},      // from 0
        {0.3019, Output::own, false},     // 0.0019 away: cache stays 0.3000
        {0.3021, Output::own, true},      // 0.0021 from the kept 0.3000
        {0.3045, Output::none, false},    // no output changes: cache moves all the same
        {0.3045, Output::own, false},     // so the same value is not offered again
        {0.3064, Output::own, false},     // 0.0019 from 0.3045
        {0.3100, Output::refused, false}, // queue refused: cache moves
        {0.3119, Output::own, false},     // 0.0019 from 0.3100
        {0.3141, Output::own, true},
    };
    bool first = true;
    for (const auto& block : blocks) {
        p.useOwnOutputChanges();
        p.setOutputQueuesRefused(block.output == Output::refused);
        if (block.output == Output::none) p.replaceOutputChanges(nullptr);
        std::vector<float> left, right;
        ASSERT_EQ(runStereo(p, nyquistSquare(nyquistAmplitudeFor(block.meter), kMaxBlock), left, right, kMaxBlock,
                            first ? kSteadyCompressor : std::vector<ParamPoint>{}),
                  Steinberg::kResultOk);
        first = false;
        const std::vector<ParamPoint>& out = p.outputChanges();
        SCOPED_TRACE(testing::Message() << "meter " << block.meter);
        if (block.sent) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].id, kSlot2Id);
            EXPECT_EQ(out[0].offset, 0);
            EXPECT_NEAR(out[0].value, block.meter, 1e-6);
        } else {
            EXPECT_TRUE(out.empty()) << out.size() << " points, first " << out[0].value;
        }
    }
    p.setOutputQueuesRefused(false);
}

TEST(FxMetersHost, GainReductionPast30DbReadsFullScale) {
    test::FxSession l = load("ZantrelVocalCompressor");
    ASSERT_TRUE(l.plugin);
    // -60 dBFS at 20:1 against a square near full scale: about 56 dB of reduction.
    std::vector<ParamPoint> settings = kSteadyCompressor;
    settings[0].value = 0.0;
    settings[1].value = 1.0;
    std::vector<float> left, right;
    ASSERT_EQ(runStereo(*l.plugin, nyquistSquare(0.9f, 4096), left, right, 4096, settings), Steinberg::kResultOk);
    const auto sent = lastSent(l.plugin->allOutputChanges());
    ASSERT_EQ(sent.count(kSlot2Id), 1u);
    EXPECT_EQ(sent.at(kSlot2Id), 1.0);
}

TEST(FxMetersHost, CompressorReductionMatchesTheLevelDrop) {
    test::FxSession l = load("ZantrelVocalCompressor");
    ASSERT_TRUE(l.plugin);
    // -30 dBFS, 4:1, hard knee, attack 5 ms, release 200 ms, makeup 0,
    // side chain at 20 Hz, all wet, output 0 dB.
    const std::vector<ParamPoint> settings = {
        {0, 0, 0.5},       {1, 0, kRatioNorm}, {2, 0, 0.0},         {3, 0, 4.9 / 99.9}, {4, 0, 190.0 / 590.0},
        {5, 0, 12.0 / 36.0}, {6, 0, 0.0},      {7, 0, 1.0},         {8, 0, 0.5}};
    const int frames = 22050;
    const std::vector<float> in = test::sine(1000.0, kRate, frames, 0.5);
    std::vector<float> left, right;
    ASSERT_EQ(runStereo(*l.plugin, in, left, right, 441, settings), Steinberg::kResultOk);
    const auto sent = lastSent(l.plugin->allOutputChanges());
    ASSERT_EQ(sent.count(kSlot2Id), 1u);
    const double meterDb = sent.at(kSlot2Id) * 30.0;
    const int tail = frames - 2205;  // the last 50 ms
    const double dropDb = test::rmsDb(in, tail) - test::rmsDb(left, tail);
    EXPECT_GT(meterDb, 5.0);
    EXPECT_NEAR(meterDb, dropDb, 0.1) << "meter " << meterDb << " dB, measured " << dropDb << " dB";
    EXPECT_NEAR(test::rmsDb(right, tail), test::rmsDb(left, tail), 1e-6);
}

// A voiced tone: harmonics of 218 Hz falling at 6 dB per octave.
std::vector<float> voicedTone(double f0, int frames) {
    std::vector<float> x(static_cast<size_t>(frames), 0.0f);
    for (int k = 1; k <= 8; ++k) {
        const std::vector<float> h = test::sine(f0 * k, kRate, frames, 0.25 / k, 0.3 * k);
        for (size_t i = 0; i < x.size(); ++i) x[i] += h[i];
    }
    return x;
}

TEST(FxMetersHost, HarmonyReportsWhatTheOutputSings) {
    test::FxSession l = load("ZantrelHarmony");
    ASSERT_TRUE(l.plugin);
    // Key C, chromatic, Voice A +4, Voice B -5, both at 0 dB, width 100 and
    // all wet: the left output is voice A alone, the right voice B alone.
    const std::vector<ParamPoint> settings = {{0, 0, 0.0},        {1, 0, 0.0}, {2, 0, 11.0 / 14.0},
                                              {3, 0, 2.0 / 14.0}, {4, 0, 0.8}, {5, 0, 0.8},
                                              {6, 0, 1.0},        {7, 0, 1.0}, {8, 0, 0.5}};
    const int frames = 22050;
    const std::vector<float> in = voicedTone(218.0, frames);
    std::vector<float> left, right;
    ASSERT_EQ(runStereo(*l.plugin, in, left, right, 512, settings), Steinberg::kResultOk);
    const auto sent = lastSent(l.plugin->allOutputChanges());
    for (uint32_t id : {15u, 16u, 17u}) ASSERT_EQ(sent.count(id), 1u) << "ID " << id;

    const int tail = frames - 8192;
    const double inputHz = test::estimatePitchHz(in, kRate, tail, frames);
    const double meterHz = sent.at(15) * 1000.0;
    EXPECT_NEAR(test::centsBetween(meterHz, inputHz), 0.0, 8.0) << meterHz << " Hz vs " << inputHz << " Hz";

    const int noteA = static_cast<int>(std::lround(sent.at(16) * 127.0));
    const int noteB = static_cast<int>(std::lround(sent.at(17) * 127.0));
    EXPECT_EQ(sent.at(16), noteA / 127.0);
    EXPECT_EQ(sent.at(17), noteB / 127.0);
    EXPECT_EQ(noteA, 57 + 4);  // 218 Hz is nearest A3
    EXPECT_EQ(noteB, 57 - 5);
    const double aHz = test::estimatePitchHz(left, kRate, tail, frames);
    const double bHz = test::estimatePitchHz(right, kRate, tail, frames);
    EXPECT_NEAR(test::centsBetween(aHz, test::hzOfNote(noteA)), 0.0, 10.0) << "voice A " << aHz << " Hz";
    EXPECT_NEAR(test::centsBetween(bHz, test::hzOfNote(noteB)), 0.0, 10.0) << "voice B " << bHz << " Hz";
}

TEST(FxMetersHost, AutoKeySendsAMinorAs22Of24) {
    test::FxSession l = load("ZantrelAutoKey");
    ASSERT_TRUE(l.plugin);
    const int frames = 10240;  // one analysis, after 8192 frames
    std::vector<float> in(frames, 0.0f);
    for (double hz : {220.0, 261.6256, 329.6276}) {  // A3, C4, E4
        const std::vector<float> s = test::sine(hz, kRate, frames, 0.2);
        for (size_t i = 0; i < in.size(); ++i) in[i] += s[i];
    }
    std::vector<float> left, right;
    ASSERT_EQ(runStereo(*l.plugin, in, left, right, 1024), Steinberg::kResultOk);
    const auto sent = lastSent(l.plugin->allOutputChanges());
    ASSERT_EQ(sent.count(25), 1u);
    EXPECT_EQ(sent.at(25), 22.0 / 24.0);
    ASSERT_EQ(sent.count(26), 1u);  // confidence
    EXPECT_GT(sent.at(26), 0.0);
    // The chroma: A, C and E stand above the other nine, the largest at 1.
    double triadLeast = 1.0, triadMost = 0.0, othersMost = 0.0;
    for (uint32_t pc = 0; pc < 12; ++pc) {
        const double v = sent.count(kFxMeterBaseId + pc) ? sent.at(kFxMeterBaseId + pc) : 0.0;
        if (pc == 9 || pc == 0 || pc == 4) {
            triadLeast = std::min(triadLeast, v);
            triadMost = std::max(triadMost, v);
        } else {
            othersMost = std::max(othersMost, v);
        }
    }
    EXPECT_EQ(triadMost, 1.0);
    EXPECT_GT(triadLeast, othersMost);
    for (const auto& [id, value] : sent) {
        EXPECT_TRUE(id >= 13 && id <= 26) << id;
        EXPECT_TRUE(value >= 0.0 && value <= 1.0) << id << ": " << value;
    }
}

// A sine at one band's centre (bands spread from 160 Hz by a factor of 37.5
// over twelve) lights that band's meter most; all twelve are sent.
TEST(FxMetersHost, VocoderBandMetersFollowTheInput) {
    for (int band : {1, 6, 10}) {
        test::FxSession l = load("ZantrelVocoder");
        ASSERT_TRUE(l.plugin);
        const double centreHz = 160.0 * std::pow(37.5, (band + 0.5) / 12.0);
        std::vector<float> left, right;
        ASSERT_EQ(runStereo(*l.plugin, test::sine(centreHz, kRate, 8192, 0.02), left, right, 1024),
                  Steinberg::kResultOk);
        const auto sent = lastSent(l.plugin->allOutputChanges());
        ASSERT_EQ(sent.size(), 12u) << "band " << band;
        uint32_t loudest = 0;
        for (const auto& [id, value] : sent) {
            EXPECT_TRUE(id >= 13 && id <= 24) << id;
            EXPECT_TRUE(value >= 0.0 && value <= 1.0) << id << ": " << value;
            if (loudest == 0 || value > sent.at(loudest)) loudest = id;
        }
        EXPECT_EQ(loudest, kFxMeterBaseId + static_cast<uint32_t>(band)) << centreHz << " Hz";
    }
}

TEST(FxMetersHost, HarmonyWithoutPitchSendsNothingAndBypassedKeepsAnalysing) {
    test::FxSession l = load("ZantrelHarmony");
    ASSERT_TRUE(l.plugin);
    std::vector<float> left, right;
    ASSERT_EQ(runStereo(*l.plugin, std::vector<float>(8192, 0.0f), left, right, 512), Steinberg::kResultOk);
    EXPECT_TRUE(l.plugin->allOutputChanges().empty());

    ASSERT_EQ(runStereo(*l.plugin, voicedTone(218.0, 8192), left, right, 512, {{kFxBypassId, 0, 1.0}}),
              Steinberg::kResultOk);
    const auto sent = lastSent(l.plugin->allOutputChanges());
    ASSERT_EQ(sent.count(15), 1u);
    EXPECT_NEAR(test::centsBetween(sent.at(15) * 1000.0, 218.0), 0.0, 8.0);
}

// The cache outlives set-up, activation and a restored state: a block that
// ends where the value was last sent sends nothing, though the signal state
// started again from 0.
TEST(FxMetersHost, CacheOutlivesResetAndState) {
    test::FxSession l = load("ZantrelVocalCompressor");
    ASSERT_TRUE(l.plugin);
    PluginInstance& p = *l.plugin;
    const std::vector<float> in = nyquistSquare(nyquistAmplitudeFor(0.25), kMaxBlock);
    std::vector<float> left, right;
    ASSERT_EQ(runStereo(p, in, left, right, kMaxBlock, kSteadyCompressor), Steinberg::kResultOk);
    ASSERT_EQ(p.outputChanges().size(), 1u);
    const auto state = p.saveState();
    ASSERT_TRUE(state.has_value());

    p.stop();
    ASSERT_EQ(p.setupProcessing(kRate, kMaxBlock), Steinberg::kResultOk);
    ASSERT_TRUE(p.start());
    ASSERT_TRUE(p.restoreState(*state));
    // Only the value at the block's end counts: settled where it was sent.
    ASSERT_EQ(runStereo(p, in, left, right, kMaxBlock), Steinberg::kResultOk);
    EXPECT_TRUE(p.outputChanges().empty()) << p.outputChanges().front().value;
}

// Output changes that count every call made on them.
class RecordingChanges : public Steinberg::Vst::IParameterChanges {
public:
    int calls = 0;
    Steinberg::tresult queryInterface(const Steinberg::TUID, void** obj) override {
        ++calls;
        if (obj != nullptr) *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 addRef() override { return static_cast<Steinberg::uint32>(++calls); }
    Steinberg::uint32 release() override { return static_cast<Steinberg::uint32>(++calls); }
    Steinberg::int32 getParameterCount() override {
        ++calls;
        return 0;
    }
    Steinberg::Vst::IParamValueQueue* getParameterData(Steinberg::int32) override {
        ++calls;
        return nullptr;
    }
    Steinberg::Vst::IParamValueQueue* addParameterData(const Steinberg::Vst::ParamID&,
                                                        Steinberg::int32&) override {
        ++calls;
        return nullptr;
    }
};

TEST(FxMetersHost, KindsWithoutMetersNeverTouchTheOutputChanges) {
    for (const char* name : {"ZantrelVocalEQ", "ZantrelRadioVoice", "ZantrelAutoWah", "ZantrelVocalReverb",
                             "ZantrelRobotVox", "ZantrelPulseTremolo"}) {
        test::FxSession l = load(name);
        ASSERT_TRUE(l.plugin);
        RecordingChanges recorder;
        l.plugin->replaceOutputChanges(&recorder);
        std::vector<float> left, right;
        EXPECT_EQ(runStereo(*l.plugin, test::noise(2048, 3u, 0.5), left, right, 512), Steinberg::kResultOk);
        l.plugin->useOwnOutputChanges();
        EXPECT_EQ(recorder.calls, 0) << name;
    }
}

}  // namespace
}  // namespace zantrel
