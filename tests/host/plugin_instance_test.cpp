// Drives Debian's zam-plugins bundles through the host: code nobody here
// wrote checks our side of the interfaces.

#include "host/plugin_instance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/signals.h"
#include "tests/support/system_bundles.h"

namespace zantrel::host {
namespace {

// Used for setup and for the test signals, so 4800 samples are 0.1 s.
constexpr double kRate = 48000.0;
using test::kComp;
using test::kEq;
// ZamEQ2's master gain: 0.5 is 0 dB, 0.75 is +6 dB.
constexpr Vst::ParamID kEqMaster = 13;
// ZamComp's threshold, ratio and its read-only output level meter.
constexpr Vst::ParamID kCompThreshold = 7;
constexpr Vst::ParamID kCompRatio = 6;
constexpr Vst::ParamID kCompOutputLevel = 12;

struct Loaded {
    // Declared first because members are destroyed in reverse order, which keeps the library
    // loaded while the plug-in is torn down.
    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> plugin;  // destroyed before its module
};

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only work in functions returning
// void. On a failure it returns early with the later members null, so callers check l.plugin.
Loaded load(const std::string& bundle, int32 maxBlock = 512) {
    Loaded l;
    std::string error;
    l.module = Module::load(bundle, error);
    EXPECT_NE(l.module, nullptr) << error;
    if (!l.module) return l;
    l.plugin = PluginInstance::create(*l.module, error);
    EXPECT_NE(l.plugin, nullptr) << error;
    if (!l.plugin) return l;
    // Mono main layout, then setup at the given maximum block, then start, in that order.
    EXPECT_TRUE(l.plugin->setMainChannels(1));
    EXPECT_EQ(l.plugin->setupProcessing(kRate, maxBlock), kResultOk);
    EXPECT_TRUE(l.plugin->start());
    return l;
}

// Returns false at the first NaN or infinity.
bool allFinite(const std::vector<float>& x) {
    for (float s : x) {
        if (!std::isfinite(s)) return false;
    }
    return true;
}

// Passes begin to rmsDb for both signals; an output whose RMS is 6 dB above the input's gives 6.0.
double gainDb(const std::vector<float>& out, const std::vector<float>& in, int begin) {
    return test::rmsDb(out, begin) - test::rmsDb(in, begin);
}

TEST(PluginInstance, WiresProcessorAndControllerOfATwoObjectPlugin) {
    Loaded l = load(kComp);
    ASSERT_TRUE(l.plugin);
    // Processor and controller are separate objects here, so the controller is reached through its
    // own pointer.
    EXPECT_FALSE(l.plugin->singleObject());
    ASSERT_NE(l.plugin->controller(), nullptr);
    const auto ins = l.plugin->buses(Vst::kAudio, Vst::kInput);
    const auto outs = l.plugin->buses(Vst::kAudio, Vst::kOutput);
    ASSERT_EQ(ins.size(), 2u);  // main and side-chain
    EXPECT_EQ(ins[0].busType, Vst::kMain);
    EXPECT_EQ(ins[1].busType, Vst::kAux);
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].channelCount, 1);
    EXPECT_TRUE(l.plugin->buses(Vst::kEvent, Vst::kInput).empty());

    const auto params = l.plugin->parameters();
    // An unknown id gives a default-constructed description, so a missing parameter fails the
    // comparisons below instead of breaking the test.
    auto find = [&](Vst::ParamID id) {
        for (const auto& p : params) {
            if (p.id == id) return p;
        }
        return ParameterDescription{};
    };
    EXPECT_EQ(find(kCompThreshold).title, "Threshold");
    EXPECT_EQ(find(kCompThreshold).units, "dB");
    // The meter parameter must carry the read-only flag.
    EXPECT_EQ(find(kCompOutputLevel).flags & Vst::ParameterInfo::kIsReadOnly, Vst::ParameterInfo::kIsReadOnly);
    EXPECT_EQ(l.plugin->latency(), 0u);
}

TEST(PluginInstance, MonoPluginRefusesStereoAndKeepsItsLayout) {
    Loaded l = load(kComp);
    ASSERT_TRUE(l.plugin);
    // Processing is stopped before a new layout is asked for.
    l.plugin->stop();
    // Stereo is refused, and both main buses stay at one channel.
    EXPECT_FALSE(l.plugin->setMainChannels(2));
    EXPECT_EQ(l.plugin->busChannels(Vst::kInput, 0), 1);
    EXPECT_EQ(l.plugin->busChannels(Vst::kOutput, 0), 1);
    EXPECT_TRUE(l.plugin->setMainChannels(1));
}

TEST(PluginInstance, ValueTextAndParsingAgree) {
    Loaded l = load(kEq);
    ASSERT_TRUE(l.plugin);
    const auto text = l.plugin->valueToString(kEqMaster, 0.75);
    ASSERT_TRUE(text);
    // The text is read back as a number, expected to be about 6 for 0.75.
    EXPECT_NEAR(std::strtod(text->c_str(), nullptr), 6.0, 1e-6) << *text;
    const auto value = l.plugin->stringToValue(kEqMaster, *text);
    ASSERT_TRUE(value);
    EXPECT_NEAR(*value, 0.75, 1e-6);
}

// The same signal in any block size, the last block short, gives the same
// output; the gain applied matches what the controller says the value means.
TEST(PluginInstance, ProcessesAnyBlockSizeAlike) {
    const std::vector<float> sine = test::sine(1000.0, kRate, 9000, 0.25);
    std::vector<std::vector<float>> reference;
    // 9000 samples leave a short last block in most sizes: 296 for 512, 5 for 7, 40 for 64 and 9
    // for 333. Each size gets a fresh instance, so no state carries over between runs.
    for (int32 block : {512, 1, 7, 64, 333}) {
        Loaded l = load(kEq);
        ASSERT_TRUE(l.plugin);
        std::vector<std::vector<float>> out;
        ASSERT_EQ(l.plugin->processAll({sine}, out, block, {{kEqMaster, 0, 0.75}}), kResultOk) << block;
        ASSERT_EQ(out.size(), 1u);
        ASSERT_TRUE(allFinite(out[0]));
        // Measured from sample 4800 onward, the first 0.1 s.
        const double gain = gainDb(out[0], sine, 4800);
        EXPECT_NEAR(gain, 6.0, 0.2) << "block " << block;
        if (reference.empty()) {
            // The 512-sample run becomes the reference that every later run must match within
            // 1e-5.
            reference = out;
            continue;
        }
        double worst = 0.0;
        for (size_t i = 0; i < sine.size(); ++i) worst = std::max(worst, double(std::fabs(out[0][i] - reference[0][i])));
        EXPECT_LT(worst, 1e-5) << "block " << block;
    }
}

TEST(PluginInstance, DefaultsLeaveTheSignalAloneAndEmptyBlocksAreFine) {
    Loaded l = load(kEq);
    ASSERT_TRUE(l.plugin);
    EXPECT_EQ(l.plugin->processBlock(nullptr, nullptr, 0), kResultOk);  // a parameter flush
    const std::vector<float> noise = test::noise(4096, 17u, 0.3);
    std::vector<std::vector<float>> out;
    // No parameter changes, so only the defaults apply.
    ASSERT_EQ(l.plugin->processAll({noise}, out, 100), kResultOk);
    double worst = 0.0;
    for (size_t i = 0; i < noise.size(); ++i) worst = std::max(worst, double(std::fabs(out[0][i] - noise[i])));
    EXPECT_LT(worst, 1e-5);
    // 513 is one more than the maximum block of 512 that load() set up.
    EXPECT_EQ(l.plugin->processBlock(nullptr, nullptr, 513), kInvalidArgument);  // beyond the set-up
}

TEST(PluginInstance, CompressorTurnsALoudSignalDownAndReportsItsMeter) {
    const std::vector<float> sine = test::sine(440.0, kRate, 24000, 0.5);
    Loaded l = load(kComp);
    ASSERT_TRUE(l.plugin);
    std::vector<std::vector<float>> out;
    ASSERT_EQ(l.plugin->processAll({sine}, out, 256, {{kCompThreshold, 0, 0.25}, {kCompRatio, 0, 1.0}}), kResultOk);
    ASSERT_TRUE(allFinite(out[0]));
    // Measured from sample 12000 onward, the first 0.25 s.
    const double gain = gainDb(out[0], sine, 12000);
    EXPECT_LT(gain, -10.0);  // -6 dB peak over a -60 dB threshold at 20:1
    bool metered = false;
    // Passes if any block reported the meter above 0.
    for (const ParamPoint& p : l.plugin->allOutputChanges()) metered |= p.id == kCompOutputLevel && p.value > 0.0;
    EXPECT_TRUE(metered);
}

TEST(PluginInstance, SurvivesAHostThatRefusesOutputQueues) {
    const std::vector<float> sine = test::sine(440.0, kRate, 4096, 0.5);
    Loaded l = load(kComp);
    ASSERT_TRUE(l.plugin);
    // With output queues refused, processing must still succeed and nothing is collected.
    l.plugin->setOutputQueuesRefused(true);
    std::vector<std::vector<float>> out;
    ASSERT_EQ(l.plugin->processAll({sine}, out, 128), kResultOk);
    EXPECT_TRUE(allFinite(out[0]));
    EXPECT_TRUE(l.plugin->allOutputChanges().empty());
}

TEST(PluginInstance, StateRoundTripRestoresProcessorAndController) {
    const std::vector<float> sine = test::sine(1000.0, kRate, 4800, 0.25);
    std::vector<uint8_t> saved;
    {
        Loaded l = load(kEq);
        ASSERT_TRUE(l.plugin);
        std::vector<std::vector<float>> out;
        ASSERT_EQ(l.plugin->processAll({sine}, out, 480, {{kEqMaster, 0, 0.75}}), kResultOk);
        auto state = l.plugin->saveState();
        ASSERT_TRUE(state);
        ASSERT_FALSE(state->empty());
        // Copied out because the instance and its module are destroyed at the closing brace.
        saved = *state;
    }
    Loaded l = load(kEq);
    ASSERT_TRUE(l.plugin);
    // A fresh instance starts at the default of 0.5.
    EXPECT_NEAR(l.plugin->controller()->getParamNormalized(kEqMaster), 0.5, 1e-9);
    ASSERT_TRUE(l.plugin->restoreState(saved));
    EXPECT_NEAR(l.plugin->controller()->getParamNormalized(kEqMaster), 0.75, 1e-6);
    std::vector<std::vector<float>> out;
    ASSERT_EQ(l.plugin->processAll({sine}, out, 480), kResultOk);
    EXPECT_NEAR(gainDb(out[0], sine, 2400), 6.0, 0.2);
    auto again = l.plugin->saveState();
    ASSERT_TRUE(again);
    // Saving again after the restore must give back the same bytes.
    EXPECT_EQ(*again, saved);
}

TEST(PluginInstance, TearsDownEvenWhenNeverStarted) {
    std::string error;
    auto module = Module::load(kComp, error);
    ASSERT_NE(module, nullptr) << error;
    // Each instance is destroyed at the end of its iteration without ever being started, while the
    // module stays loaded.
    for (int i = 0; i < 3; ++i) {
        auto plugin = PluginInstance::create(*module, error);
        ASSERT_NE(plugin, nullptr) << error;
        EXPECT_FALSE(plugin->running());
    }
    // The third argument picks the class id; for this one, create must fail and the error must
    // mention "no class".
    EXPECT_EQ(PluginInstance::create(*module, error, "00000000000000000000000000000000"), nullptr);
    EXPECT_NE(error.find("no class"), std::string::npos) << error;
}

}  // namespace
}  // namespace zantrel::host
