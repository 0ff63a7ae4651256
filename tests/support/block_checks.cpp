/*
 * Each shared one-block check opens fresh bundle sessions and builds a RawBlock over buffers whose
 * outputs start at 9. It processes the block, then compares outputs, silence flags, output changes
 * and saved values against a regular or fresh run. For sound, firstDifference returning -1 means
 * bit-identical. sharedShapes and settingPoints build the tables these checks consume.
 */
#include "tests/support/block_checks.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/sample_rate.h"
#include "tests/support/signals.h"
#include "tests/support/voice_sample.h"

namespace zantrel::test {

using namespace Steinberg;

// Both inputs are 256 frames, matching the preset 256-frame outputs and the 256 samples stereo()
// claims.
BlockBuffers::BlockBuffers() : left(sine(440.0, kRate, 256, 0.5)), right(sine(660.0, kRate, 256, 0.5)) {}

RawBlock BlockBuffers::stereo() { return rawBlock({left.data(), right.data()}, {outL.data(), outR.data()}, 256); }

void PrintTo(const IntakeCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

void expectIntake(std::string_view bundle, const IntakeCase& c) {
    BundleSession s = openSession(bundle, kRate, 2, 512);
    ASSERT_TRUE(s);
    const auto fresh = savedState(*s.plugin);
    ASSERT_TRUE(fresh);
    std::vector<double> expected = fresh->values;
    // A negative expected leaves the fresh values as they are; otherwise only slot c.id takes the
    // new value.
    if (c.expected >= 0.0) expected[c.id] = c.expected;

    // These buffers hold 64 frames, so a case's numSamples must not exceed 64; outputs start at 9
    // so untouched samples stay visible.
    std::vector<float> left(64, 0.25f), right(64, -0.25f), outL(64, 9.0f), outR(64, 9.0f);
    RawBlock block = rawBlock({left.data(), right.data()}, {outL.data(), outR.data()}, c.numSamples);
    block.changes = c.points;
    EXPECT_EQ(processRaw(*s.plugin, block), kResultOk);
    EXPECT_EQ(savedState(*s.plugin)->values, expected);
    // With zero samples the block must leave every output at 9 and leave the flags and output
    // changes untouched, even though the parameter change was taken in above.
    if (c.numSamples == 0) {
        EXPECT_EQ(outL, std::vector<float>(64, 9.0f));
        EXPECT_EQ(outR, std::vector<float>(64, 9.0f));
        EXPECT_EQ(block.silenceFlags, 0xDEADu);
        EXPECT_TRUE(block.outputChanges.empty());
    }
}

void expectRefusedBlock(std::string_view bundle, const RefusedCase& c, const host::ParamPoint& change) {
    BundleSession s = openSession(bundle, kRate, 2, 512);
    ASSERT_TRUE(s);
    BlockBuffers buffers;
    RawBlock block = buffers.stereo();
    block.changes = {change};
    // The change is attached before spoiling, so the last check shows a refused block still keeps
    // its parameter change.
    c.spoil(block);
    EXPECT_EQ(processRaw(*s.plugin, block), kResultFalse);
    EXPECT_EQ(buffers.outL, std::vector<float>(256, 9.0f));
    EXPECT_EQ(buffers.outR, std::vector<float>(256, 9.0f));
    EXPECT_EQ(block.silenceFlags, 0xDEADu);
    EXPECT_TRUE(block.outputChanges.empty());
    EXPECT_EQ(savedState(*s.plugin)->values[change.id], change.value);

    // Session s, after its refused block, processes a plain block while a fresh session processes
    // the same block with the change; identical output proves the refused block advanced no signal
    // state.
    BundleSession fresh = openSession(bundle, kRate, 2, 512);
    ASSERT_TRUE(fresh);
    BlockBuffers a;
    BlockBuffers b;
    RawBlock next = a.stereo();
    RawBlock first = b.stereo();
    first.changes = {change};
    ASSERT_EQ(processRaw(*s.plugin, next), kResultOk);
    ASSERT_EQ(processRaw(*fresh.plugin, first), kResultOk);
    EXPECT_EQ(firstDifference({a.outL, a.outR}, {b.outL, b.outR}), -1);
}

void expectShapeLikeReference(std::string_view bundle, const ShapeCase& c,
                              const std::vector<host::ParamPoint>& changes) {
    BundleSession s = openSession(bundle, kRate, 2, 512);
    // The reference session may have one or two channels, so a shaped stereo block can be compared
    // with the mono layout it should fall back to.
    BundleSession reference = openSession(bundle, kRate, c.referenceChannels, 512);
    ASSERT_TRUE(s && reference);
    BlockBuffers a;
    RawBlock shaped = a.stereo();
    shaped.changes = changes;
    // shape alters the stereo block; reference prepares the comparison block, for example zeroing
    // the right input for a missing channel 1.
    c.shape(a, shaped);
    ASSERT_EQ(processRaw(*s.plugin, shaped), kResultOk);
    BlockBuffers b;
    RawBlock regular = b.stereo();
    regular.changes = changes;
    c.reference(b, regular);
    ASSERT_EQ(processRaw(*reference.plugin, regular), kResultOk);
    EXPECT_EQ(firstDifference({a.outL, a.outR}, {b.outL, b.outR}), -1);
    EXPECT_EQ(shaped.silenceFlags, regular.silenceFlags);
    EXPECT_EQ(shaped.outputChanges.size(), regular.outputChanges.size());
}

std::vector<ShapeCase> sharedShapes() {
    return {
        {"MissingInputChannel1ReadsAsSilence", [](BlockBuffers&, RawBlock& b) { b.in[1] = nullptr; }, 2,
         [](BlockBuffers& buffers, RawBlock&) { std::fill(buffers.right.begin(), buffers.right.end(), 0.0f); }},
        {"TwoInputsIntoOneOutputRunAsMonoFromInput0", [](BlockBuffers&, RawBlock& b) { b.out.pop_back(); }, 1,
         [](BlockBuffers&, RawBlock& b) {
             // The reference for two inputs into one output is a plain mono block, run on the
             // one-channel session.
             b.in.pop_back();
             b.out.pop_back();
         }},
        {"ChannelsBeyondTheSecondAreLeftAlone",
         [](BlockBuffers& buffers, RawBlock& b) {
             // A third input with no output buffer; the stereo processor must ignore both and
             // still match the untouched block.
             b.in.push_back(buffers.left.data());
             b.out.push_back(nullptr);
         },
         2, [](BlockBuffers&, RawBlock&) {}},
    };
}

void expectBlocksWithoutBusesSucceed(host::PluginInstance& plugin) {
    // ProcessData's constructor leaves every bus and event pointer null, which both calls below
    // rely on.
    Vst::ProcessData data;
    data.numSamples = 64;  // no buses at all
    EXPECT_EQ(plugin.processor()->process(data), kResultOk);
    data.numInputs = 1;  // bus counts over null bus arrays must not be trusted
    data.numOutputs = 1;
    EXPECT_EQ(plugin.processor()->process(data), kResultOk);
}

void expectSilenceFlags(std::string_view bundle, const std::vector<SilenceRow>& rows) {
    for (const SilenceRow& row : rows) {
        BundleSession s = openSession(bundle, kRate, row.channels, 512);
        ASSERT_TRUE(s);
        std::vector<float> left(128, row.left), right(128, row.right), outL(128), outR(128);
        // Stereo rows may drop output channel 1 through rightOutput; mono rows use only the left
        // input and output.
        RawBlock block = row.channels == 2 ? rawBlock({left.data(), right.data()},
                                                      {outL.data(), row.rightOutput ? outR.data() : nullptr}, 128)
                                           : rawBlock({left.data()}, {outL.data()}, 128);
        block.changes = row.changes;
        ASSERT_EQ(processRaw(*s.plugin, block), kResultOk) << row.name;
        EXPECT_EQ(block.silenceFlags, row.flags) << row.name;
    }
}

std::vector<host::ParamPoint> settingPoints(const std::vector<double>& values) {
    std::vector<host::ParamPoint> points;
    for (size_t id = 0; id < values.size(); ++id) points.push_back({static_cast<Vst::ParamID>(id), 0, values[id]});
    return points;
}

Channels expectSameInAnyBlockSize(std::string_view bundle, double rate, const Channels& voice,
                                  const std::vector<host::ParamPoint>& settings) {
    Channels reference;
    // The first size, 4096, becomes the reference; each smaller cut, down to single frames, must
    // match it bit for bit, exposing any state that depends on block edges.
    for (int32 block : {4096, 512, 64, 7, 1}) {
        BundleSession s = openSession(bundle, rate, static_cast<int32>(voice.size()), 4096);
        if (!s) return {};
        const Channels out = render(*s.plugin, voice, block, settings);
        EXPECT_EQ(out.size(), voice.size()) << "block " << block;
        EXPECT_TRUE(allFinite(out)) << "block " << block;
        if (reference.empty()) {
            reference = out;
            continue;
        }
        EXPECT_EQ(firstDifference(out, reference), -1) << "block " << block << " against 4096";
    }
    return reference;
}

void expectNaNEntersAsSilence(std::string_view bundle, const std::vector<host::ParamPoint>& settings) {
    Channels spoiled = stereoVoice(kRate);
    Channels silenced = spoiled;
    // From frame 500, every 997th frame gets a NaN in one channel chosen by the parity of i, and
    // the silenced copy holds 0 there: i=500 hits channel 0, i=1497 channel 1.
    for (size_t i = 500; i < spoiled[0].size(); i += 997) {
        spoiled[i % 2][i] = std::numeric_limits<float>::quiet_NaN();
        silenced[i % 2][i] = 0.0f;
    }
    // The huge and infinite samples go into both copies, so they need not turn into silence, only
    // come out finite and bounded.
    spoiled[0][50] = silenced[0][50] = 1e30f;
    spoiled[1][51] = silenced[1][51] = -std::numeric_limits<float>::infinity();
    BundleSession a = openSession(bundle, kRate, 2, 512);
    BundleSession b = openSession(bundle, kRate, 2, 512);
    ASSERT_TRUE(a && b);
    const Channels out = render(*a.plugin, spoiled, 512, settings);
    ASSERT_TRUE(allFinite(out));
    for (const auto& ch : out) EXPECT_LE(peak(ch), 8.0);
    EXPECT_EQ(firstDifference(out, render(*b.plugin, silenced, 512, settings)), -1);
}

std::string rateAndLayoutName(const testing::TestParamInfo<std::tuple<double, int32_t>>& info) {
    return std::to_string(static_cast<int>(std::get<0>(info.param))) +
           (std::get<1>(info.param) == 1 ? "_mono" : "_stereo");
}

}  // namespace zantrel::test
