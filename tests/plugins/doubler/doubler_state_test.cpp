// The doubler's state through our host: both halves, the exact bytes, the
// refusals, and the values that survive a save and restore.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/bundle_names.h"
#include "tests/support/bundle_session.h"
#include "tests/support/state_checks.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;

// Distinct values unlike any default, Bypass on.
std::vector<double> distinctValues() {
    std::vector<double> values;
    for (int i = 0; i < 10; ++i) values.push_back(0.05 + 0.09 * i);
    values.push_back(1.0);
    return values;
}

TEST(DoublerState, RestoresItsSavedStateByteForByteIntoAFreshInstance) {
    expectStateSurvivesARestore(kDoublerBundle, distinctValues());
}

// Out of range is clamped, not refused; -0.0 is not below zero and stays;
// bytes after the 92nd are not read.
TEST(DoublerState, ClampsOutOfRangeValuesAndIgnoresExtraBytes) {
    BundleSession s = setUpSession(kDoublerBundle);
    ASSERT_TRUE(s);
    Bytes state = stateStream(1, std::vector<double>(11, -3.0));
    state.insert(state.end(), {0xde, 0xad, 0xbe, 0xef});
    ASSERT_TRUE(s->restoreState(state));
    EXPECT_EQ(*s->saveState(), stateStream(1, std::vector<double>(11, 0.0)));
    std::vector<double> values = distinctValues();
    values[7] = 1.7;
    values[2] = -0.0;
    ASSERT_TRUE(s->restoreState(stateStream(1, values)));
    values[7] = 1.0;
    EXPECT_EQ(*s->saveState(), stateStream(1, values));
    EXPECT_EQ(s.controllerValue(7), 1.0);
}

TEST(DoublerState, RefusedStreamsLeaveBothHalvesUnchanged) {
    expectCorruptStatesRefused(kDoublerBundle, std::vector<double>(11, 0.375), distinctValues(), {0, 5, 10});
}

TEST(DoublerState, AFailedWriteFailsGetStateAndKeepsWhatWasWritten) {
    expectFailedWritesKeepWhatWasWritten(kDoublerBundle);
}

// A Bypass change taken in a block without samples is in the next state.
TEST(DoublerState, ChangesFromAnEmptyBlockAreSaved) {
    BundleSession s = setUpSession(kDoublerBundle);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->start());
    ASSERT_EQ(s->processBlock(nullptr, nullptr, 0, {{10, 0, 1.0}, {6, 0, 0.25}}), kResultOk);
    const auto state = savedState(*s.plugin);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->values[10], 1.0);
    EXPECT_EQ(state->values[6], 0.25);
}

}  // namespace
}  // namespace zantrel::test
