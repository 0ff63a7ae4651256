// The voice chain's set-up through our host: its factory row, buses and
// layouts, sample size, latency and tail, its parameter list and the
// defaults its first state shows.

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/bundle_checks.h"
#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"
#include "tests/support/state_checks.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The four 32-bit words of the processor's class ID, given to the factory-row check beside the
// name, category and version the row must show.
constexpr uint32_t kProcessorWords[4] = {0x992DC6C5, 0xCA5F4F4C, 0xB2038FF6, 0x781A24CF};
constexpr uint32_t kControllerWords[4] = {0xD7814AAD, 0x0DF74A25, 0xAB39EE8B, 0x0B14B812};

// The row is compared as one record: name, sub-categories, version, then both class IDs.
TEST(VoiceSetUp, FactoryShowsTheVoiceChainsRow) {
    expectFactoryRow(kVoiceChainBundle,
                     {"Zantrel Voice Chain", "Fx|Dynamics|Filter", "0.1.1", kProcessorWords, kControllerWords});
}

TEST(VoiceSetUp, DeclaresAStereoPairOfBusesAndTakesMonoOrStereoPairs) {
    expectVocalBuses(kVoiceChainBundle, "Processed vocal");
}

// Set-up is accepted from 8000 to 384000 Hz and refused just outside that range, at zero and for
// NaN, yet latency and tail stay zero after every call.
TEST(VoiceSetUp, ReportsNoLatencyAndNoTail) {
    BundleSession s = createSession(kVoiceChainBundle);
    ASSERT_TRUE(s);
    const struct {
        double rate;
        tresult answer;
    } rows[] = {{44100.0, kResultOk},   {96000.0, kResultOk},       {8000.0, kResultOk},
                {384000.0, kResultOk},  {7999.0, kResultFalse},     {384001.0, kResultFalse},
                {0.0, kResultFalse},    {std::numeric_limits<double>::quiet_NaN(), kResultFalse}};
    // One session takes every rate in turn, so refused set-ups also follow accepted ones and must
    // not disturb the zero latency or tail.
    for (const auto& [rate, answer] : rows) {
        EXPECT_EQ(s->setupProcessing(rate, 512), answer) << rate;
        EXPECT_EQ(s->latency(), 0u);
        EXPECT_EQ(s->tail(), 0u);
    }
}

// In ID order 0 to 12: nine automatable controls, Bypass, then the three read-only meters whose
// IDs the meter tests send on.
TEST(VoiceSetUp, ShowsItsThirteenParameters) {
    BundleSession s = createSession(kVoiceChainBundle);
    ASSERT_TRUE(s);
    constexpr int32_t A = ParameterInfo::kCanAutomate;
    constexpr int32_t kMeter = ParameterInfo::kIsReadOnly;
    expectParameters(*s.plugin, {
                                    {"High-pass", "Hz", 0, 0.2, A},
                                    {"De-ess", "%", 0, 0.35, A},
                                    {"Threshold", "dB", 0, 0.7, A},
                                    {"Ratio", ":1", 0, 2.0 / 11.0, A},
                                    {"Attack", "ms", 0, 0.099, A},
                                    {"Release", "ms", 0, 0.18, A},
                                    {"Presence", "dB", 0, 0.5, A},
                                    {"Output", "dB", 0, 0.5, A},
                                    {"Mix", "%", 0, 1.0, A},
                                    {"Bypass", "", 1, 0.0, 0x10001},
                                    {"Input peak", "dBFS", 0, 0.0, kMeter},
                                    {"Output peak", "dBFS", 0, 0.0, kMeter},
                                    {"Gain reduction", "dB", 0, 0.0, kMeter},
                                });
}

// The ten saved defaults match the first ten parameter defaults above; the meters are not part of
// the state.
TEST(VoiceSetUp, NewProcessorSavesItsDefaultsAsVersionOneAnd10Doubles) {
    expectFreshState(kVoiceChainBundle, {0.2, 0.35, 0.7, 2.0 / 11.0, 0.099, 0.18, 0.5, 0.5, 1.0, 0.0});
}

// setProcessing(true) and every set-up, refused or not, start the signal
// afresh; setProcessing(false) changes nothing.
class VoiceActivation : public testing::TestWithParam<Interruption> {};

TEST_P(VoiceActivation, StartsAfreshOnlyWhereItShould) {
    const InterruptedRun run = expectRestartOnlyWhereDue(kVoiceChainBundle, GetParam());
    // Only for a call that should restart, and only when output followed it, the run after the
    // call must differ somewhere from the uninterrupted continuation.
    if (GetParam().restarts && !run.after.empty()) {
        EXPECT_NE(firstDifference(run.after, run.continued), -1);
    }
}

// One case per entry of kInterruptions, named by its name field, so those names must be unique and
// valid test names.
INSTANTIATE_TEST_SUITE_P(Calls, VoiceActivation, testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantrel::test
