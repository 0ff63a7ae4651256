// The pitch corrector's set-up through our host: factory row, parameter list,
// buses, arrangements, sample size, latency, and which activation calls start
// the correction afresh.

#include <gtest/gtest.h>

#include <string>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/bundle_checks.h"
#include "tests/support/signals.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The expected class IDs of the processor and the controller, four 32-bit words each, passed as
// they stand to the factory-row check.
constexpr uint32_t kProcessorWords[4] = {0x82084FA4, 0xEAA94B77, 0x8C652517, 0xF66DA521};
constexpr uint32_t kControllerWords[4] = {0xCCB88052, 0x811743D5, 0xA87ED1D8, 0xCAFCF5B6};

TEST(PitchSetUp, FactoryShowsTheRow) {
    expectFactoryRow(kPitchBundle, {"Zantrel Pitch Corrector", "Fx|Pitch Shift", "0.4.0", kProcessorWords,
                                    kControllerWords});
}

// The parameter list, written out once more by hand.
TEST(PitchSetUp, RegistersItsParametersInIdOrder) {
    // A marks an automatable parameter, B the one that is also the bypass, R a read-only meter;
    // flags are compared whole, so a row with any extra bit set fails.
    constexpr int32 A = ParameterInfo::kCanAutomate, B = A | ParameterInfo::kIsBypass, R = ParameterInfo::kIsReadOnly;
    struct Row {
        std::string title;
        const char* units;
        int32 steps;
        double defaultValue;
        int32 flags;
    };
    std::vector<Row> rows = {
        {"Key", "", 11, 0, A},           {"Scale", "", 2, 0, A},          {"Retune speed", "ms", 0, 0.25, A},
        {"Flex tune", "%", 0, 0.15, A},  {"Transpose", "st", 24, 0.5, A}, {"Mix", "%", 0, 1, A},
        {"Bypass", "", 1, 0, B},         {"Detected pitch", "Hz", 0, 0, R}, {"Target note", "", 0, 0, R},
        {"Confidence", "%", 0, 0, R},    {"Input peak", "dBFS", 0, 0, R}, {"Output peak", "dBFS", 0, 0, R},
        {"Vocal range", "", 4, 0, A},    {"Humanize", "%", 0, 0, A},      {"Reference tuning", "Hz", 0, 0.5, A},
    };
    // Twelve per-note targets follow the fifteen rows above, from C up, taking IDs 15 to 26, each
    // with 2 steps and default 0.5.
    for (const char* note : {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"}) {
        rows.push_back({std::string("Target ") + note, "", 2, 0.5, A});
    }
    rows.push_back({"Vibrato cut/boost", "%", 0, 0.5, A});
    rows.push_back({"Formant balance", "%", 0, 0, A});
    rows.push_back({"Manual pitch", "", 1, 0, A});
    // Slots below 10 get a leading zero, "Manual slot 01" to "Manual slot 32", at IDs 30 to 61;
    // the playhead then ends the list at ID 62, 63 parameters in all.
    for (int slot = 1; slot <= 32; ++slot) {
        rows.push_back({(slot < 10 ? "Manual slot 0" : "Manual slot ") + std::to_string(slot), "", 0, 0, A});
    }
    rows.push_back({"Manual playhead", "s", 0, 0, R});

    BundleSession s = createPitch();
    ASSERT_TRUE(s);
    const auto params = s->parameters();
    ASSERT_EQ(params.size(), rows.size());
    // A row's index is its expected ID, so the IDs must run from 0 without gaps and come back in
    // that order.
    for (size_t id = 0; id < rows.size(); ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(params[id].id, id);
        EXPECT_EQ(params[id].title, rows[id].title);
        EXPECT_EQ(params[id].shortTitle, "");
        EXPECT_EQ(params[id].units, rows[id].units);
        EXPECT_EQ(params[id].stepCount, rows[id].steps);
        EXPECT_EQ(params[id].defaultValue, rows[id].defaultValue);
        EXPECT_EQ(params[id].flags, rows[id].flags);
        EXPECT_EQ(params[id].unitId, kRootUnitId);
    }
    // The editor is made for the name "editor" alone.
    IPlugView* editor = s->controller()->createView("editor");
    ASSERT_NE(editor, nullptr);
    // A count of 0 from release() shows the test held the view's only reference.
    EXPECT_EQ(editor->release(), 0u);
    EXPECT_EQ(s->controller()->createView("view"), nullptr);
}

TEST(PitchSetUp, DeclaresItsBusesAndTakesMonoOrStereoPairs) { expectVocalBuses(kPitchBundle, "Tuned vocal"); }

// 1023 reported at every rate, the delay of the dry path; no tail.
TEST(PitchSetUp, ReportsItsLatency) {
    BundleSession s = createPitch();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->latency(), 1023u);
    // The list ends back at 8000 Hz after 192000 Hz, so a latency that followed the last rate
    // would show; each set-up must succeed here.
    for (double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 8000.0}) {
        ASSERT_EQ(s->setupProcessing(rate, 512), kResultOk);
        EXPECT_EQ(s->latency(), 1023u) << rate;
        EXPECT_EQ(s->tail(), 0u) << rate;
    }
}

// setProcessing(true) and every set-up, refused or not, start both correctors
// and the lane's clock afresh; setProcessing(false) changes nothing.
class PitchActivation : public testing::TestWithParam<Interruption> {};

TEST_P(PitchActivation, StartsAfreshOnlyWhereItShould) {
    const Interruption& between = GetParam();
    constexpr double kRate = 48000.0;
    constexpr int32 kBlock = 512;
    const int frames = 19200;
    // Fractional notes such as 68.7 sit between semitones, so hard tuning moves every channel; the
    // second pair differs from the first, so whatever the correctors kept from the first render
    // can change the second's output.
    const Channels first = {harmonicTone(hzOfNote(68.7), kRate, frames), harmonicTone(hzOfNote(62.4), kRate, frames)};
    const Channels second = {harmonicTone(hzOfNote(64.6), kRate, frames), harmonicTone(hzOfNote(71.3), kRate, frames)};
    // Manual pitch on with distinct slots, so the lane's clock shows too.
    std::vector<host::ParamPoint> settings = {{29, 0, 1.0}, {30, 0, slotValue(60)}, {31, 0, slotValue(65)}};

    BundleSession s = openPitch(kRate, 2, kBlock);
    ASSERT_TRUE(s);
    s->setTransport({false, 0, 0, 0});
    ASSERT_FALSE(render(*s.plugin, first, kBlock, settings).empty());
    interrupt(s, between, kBlock);
    const Channels after = render(*s.plugin, second, kBlock);
    ASSERT_FALSE(after.empty());

    // Two references: uninterrupted plays both signals with no call between them, and fresh plays
    // only the second, at the rate the interruption set up when it restarts.
    BundleSession uninterrupted = openPitch(kRate, 2, kBlock);
    ASSERT_TRUE(uninterrupted);
    uninterrupted->setTransport({false, 0, 0, 0});
    render(*uninterrupted.plugin, first, kBlock, settings);
    const Channels continued = render(*uninterrupted.plugin, second, kBlock);
    BundleSession fresh = openPitch(between.restarts ? between.restartRate : kRate, 2, kBlock);
    ASSERT_TRUE(fresh);
    fresh->setTransport({false, 0, 0, 0});
    // A fresh session needs the settings again; the interrupted session got them only with its
    // first render, so matching fresh shows a restart keeps the parameter values.
    const Channels restarted = render(*fresh.plugin, second, kBlock, settings);

    // firstDifference gives -1 when two outputs match sample for sample. A call that restarts must
    // match the fresh run and differ from the uninterrupted one, so the restart is seen to have an
    // effect.
    if (!between.restarts) {
        EXPECT_EQ(firstDifference(after, continued), -1);
        return;
    }
    EXPECT_EQ(firstDifference(after, restarted), -1);
    EXPECT_NE(firstDifference(after, continued), -1);
}

INSTANTIATE_TEST_SUITE_P(Calls, PitchActivation, testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantrel::test
