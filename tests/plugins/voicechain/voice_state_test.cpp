// The voice chain's state through our host: both halves, the exact bytes,
// the refusals, and the values that survive a save and restore.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"
#include "tests/support/state_checks.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;

// Distinct values unlike any default, Bypass on.
std::vector<double> distinctValues() { return {0.11, 0.92, 0.13, 0.64, 0.35, 0.06, 0.77, 0.28, 0.49, 1.0}; }

TEST(VoiceState, RestoresItsSavedStateByteForByteIntoAFreshInstance) {
    expectStateSurvivesARestore(kVoiceChainBundle, distinctValues());
}

// Out of range is clamped, not refused; bytes after the 84th are not read.
TEST(VoiceState, ClampsOutOfRangeValuesAndIgnoresExtraBytes) {
    BundleSession s = setUpSession(kVoiceChainBundle);
    ASSERT_TRUE(s);
    std::vector<double> values = distinctValues();
    values[3] = 20.0;
    values[8] = -1.0;
    Bytes state = stateStream(1, values);
    state.insert(state.end(), 8, 0xff);
    ASSERT_TRUE(s->restoreState(state));
    values[3] = 1.0;
    values[8] = 0.0;
    EXPECT_EQ(*s->saveState(), stateStream(1, values));
    EXPECT_EQ(s.controllerValue(3), 1.0);
    EXPECT_EQ(s.controllerValue(8), 0.0);
}

TEST(VoiceState, RefusedStreamsLeaveBothHalvesUnchanged) {
    expectCorruptStatesRefused(kVoiceChainBundle, std::vector<double>(10, 0.625), distinctValues(), {0, 4, 9});
}

TEST(VoiceState, AFailedWriteFailsGetStateAndKeepsWhatWasWritten) {
    expectFailedWritesKeepWhatWasWritten(kVoiceChainBundle);
}

}  // namespace
}  // namespace zantrel::test
