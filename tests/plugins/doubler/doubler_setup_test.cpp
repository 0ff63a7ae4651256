// The doubler's set-up through our host: its factory row, buses and
// layouts, sample size, latency and tail, its parameter list and the
// defaults its first state shows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/bundle_checks.h"
#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"
#include "tests/support/state_checks.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr uint32_t kProcessorWords[4] = {0x328ED662, 0x03844E07, 0x990E72DB, 0xB05D1791};
constexpr uint32_t kControllerWords[4] = {0x02FA6405, 0x78D14DE1, 0xB1257A0B, 0x8E1CBC16};

TEST(DoublerSetUp, FactoryShowsTheDoublersRow) {
    expectFactoryRow(kDoublerBundle, {"Zantrel Doubler", "Fx|Modulation", "0.1.1", kProcessorWords, kControllerWords});
}

TEST(DoublerSetUp, DeclaresAStereoPairOfBusesAndTakesMonoOrStereoPairs) {
    expectVocalBuses(kDoublerBundle, "Doubled vocal");
}

TEST(DoublerSetUp, ReportsNoLatencyAndATailOf150Milliseconds) {
    BundleSession s = createSession(kDoublerBundle);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->latency(), 0u);
    EXPECT_EQ(s->tail(), 6615u);  // before any set-up: 44100 Hz
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double rate;
        tresult answer;
        uint32_t tail;
    } rows[] = {
        {44100.0, kResultOk, 6615},  {48000.0, kResultOk, 7200},  {96000.0, kResultOk, 14400},  // the host's rate
        {8000.0, kResultOk, 1200},   {384000.0, kResultOk, 57600},
        // Refused: the tail stays that of the last rate taken.
        {0.0, kResultFalse, 57600},  {-48000.0, kResultFalse, 57600}, {kNaN, kResultFalse, 57600},
        {-kInf, kResultFalse, 57600}, {kInf, kResultFalse, 57600},    {7999.0, kResultFalse, 57600},
        {384001.0, kResultFalse, 57600}, {2.8e10, kResultFalse, 57600}, {1e300, kResultFalse, 57600},
    };
    // Each row calls setupProcessing, then reads tail and latency, so a refusal is checked for
    // leaving the tail from the last accepted set-up.
    for (const auto& row : rows) {
        EXPECT_EQ(s->setupProcessing(row.rate, 512), row.answer) << row.rate;
        EXPECT_EQ(s->tail(), row.tail) << row.rate;
        EXPECT_EQ(s->latency(), 0u);
    }
}

TEST(DoublerSetUp, ShowsItsFifteenParameters) {
    BundleSession s = createSession(kDoublerBundle);
    ASSERT_TRUE(s);
    constexpr int32_t A = ParameterInfo::kCanAutomate;
    constexpr int32_t kMeter = ParameterInfo::kIsReadOnly;
    // Expected defaults are normalised: Voice A delay 18/79 shows as 19.0 ms (1 + 79 × 18/79), and
    // drift 0.19999999999999998 shows as 1.20 ms. Bypass is the only entry with a step count of 1;
    // the four meters are read-only and default to 0.
    expectParameters(*s.plugin, {
                                    {"Voice A delay", "ms", 0, 18.0 / 79.0, A},
                                    {"Voice A drift", "ms", 0, 0.19999999999999998, A},
                                    {"Voice A level", "dB", 0, 5.0 / 6.0, A},
                                    {"Voice B delay", "ms", 0, 33.0 / 79.0, A},
                                    {"Voice B drift", "ms", 0, 0.3, A},
                                    {"Voice B level", "dB", 0, 5.0 / 6.0, A},
                                    {"Tone", "Hz", 0, 0.5, A},
                                    {"Width", "%", 0, 0.85, A},
                                    {"Mix", "%", 0, 0.45, A},
                                    {"Output", "dB", 0, 0.5, A},
                                    {"Bypass", "", 1, 0.0, 0x10001},
                                    {"Input peak", "dBFS", 0, 0.0, kMeter},
                                    {"Output peak", "dBFS", 0, 0.0, kMeter},
                                    {"Voice A peak", "dBFS", 0, 0.0, kMeter},
                                    {"Voice B peak", "dBFS", 0, 0.0, kMeter},
                                });
}

// The fresh state holds one double for each of the first eleven parameters, in parameter-list
// order; the four meters are not saved.
TEST(DoublerSetUp, NewProcessorSavesItsDefaultsAsVersionOneAnd11Doubles) {
    expectFreshState(kDoublerBundle,
                     {18.0 / 79.0, 0.19999999999999998, 5.0 / 6.0, 33.0 / 79.0, 0.3, 5.0 / 6.0, 0.5, 0.85, 0.45, 0.5, 0.0});
}

// setProcessing(true) and every set-up, refused or not, start the signal
// afresh; setProcessing(false) changes nothing.
class DoublerActivation : public testing::TestWithParam<Interruption> {};

// expectRestartOnlyWhereDue returns the output after the interruption and the output of a run left
// to continue. Where the call should restart the signal and audio followed it, firstDifference
// must find some frame where the two differ, since -1 means they were identical.
TEST_P(DoublerActivation, StartsAfreshOnlyWhereItShould) {
    const InterruptedRun run = expectRestartOnlyWhereDue(kDoublerBundle, GetParam());
    if (GetParam().restarts && !run.after.empty()) {
        EXPECT_NE(firstDifference(run.after, run.continued), -1);
    }
}

// Each instance is named after its interruption's name field.
INSTANTIATE_TEST_SUITE_P(Calls, DoublerActivation, testing::ValuesIn(kInterruptions),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zantrel::test
