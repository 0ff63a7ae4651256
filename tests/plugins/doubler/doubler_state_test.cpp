// The doubler's state through our host: both halves, the exact bytes, the
// refusals, and the values that survive a save and restore.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/memory_stream.h"
#include "tests/plugins/fx_support/bundle_checks.h"
#include "tests/plugins/fx_support/fx_bundle.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;

constexpr const char* kBundle = "ZantrelDoubler";

// Distinct values unlike any default, Bypass on.
std::vector<double> distinctValues() {
    std::vector<double> values;
    for (int i = 0; i < 10; ++i) values.push_back(0.05 + 0.09 * i);
    values.push_back(1.0);
    return values;
}

// Saved from one instance and restored into a fresh one as hosts do: the
// same 92 bytes come back, and both halves hold the values.
TEST(DoublerState, RestoresItsSavedStateByteForByteIntoAFreshInstance) {
    BundleSession first = setUpBundle(kBundle);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->restoreState(stateBytes(distinctValues())));
    const auto saved = first->saveState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, stateBytes(distinctValues()));

    BundleSession second = setUpBundle(kBundle);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->restoreState(*saved));
    EXPECT_EQ(*second->saveState(), *saved);
    const std::vector<double> values = distinctValues();
    for (const host::ParameterDescription& p : second->parameters()) {
        EXPECT_EQ(second.controllerValue(p.id), p.id <= 10 ? values[p.id] : 0.0) << p.id;  // meters keep 0
    }
    EXPECT_EQ(second->valueToString(10, second.controllerValue(10)), "On");
}

// Out of range is clamped, not refused; -0.0 is not below zero and stays;
// bytes after the 92nd are not read.
TEST(DoublerState, ClampsOutOfRangeValuesAndIgnoresExtraBytes) {
    BundleSession s = setUpBundle(kBundle);
    ASSERT_TRUE(s);
    Bytes state = stateBytes(std::vector<double>(11, -3.0));
    state.insert(state.end(), {0xde, 0xad, 0xbe, 0xef});
    ASSERT_TRUE(s->restoreState(state));
    EXPECT_EQ(*s->saveState(), stateBytes(std::vector<double>(11, 0.0)));
    std::vector<double> values = distinctValues();
    values[7] = 1.7;
    values[2] = -0.0;
    ASSERT_TRUE(s->restoreState(stateBytes(values)));
    values[7] = 1.0;
    EXPECT_EQ(*s->saveState(), stateBytes(values));
    EXPECT_EQ(s.controllerValue(7), 1.0);
}

// A refused stream changes neither half: the processor's next state and every
// controller value stay as they were.
TEST(DoublerState, RefusedStreamsLeaveBothHalvesUnchanged) {
    BundleSession s = setUpBundle(kBundle);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->restoreState(stateBytes(std::vector<double>(11, 0.375))));
    const Bytes before = *s->saveState();
    const std::vector<double> controllerBefore = s.controllerValues();
    EXPECT_EQ(s->component()->setState(nullptr), kResultFalse);
    EXPECT_EQ(s->controller()->setComponentState(nullptr), kResultFalse);
    for (const CorruptState& r : corruptStates(distinctValues(), {0, 5, 10})) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(s.setProcessorState(r.bytes), kResultFalse);
        EXPECT_EQ(s.setControllerState(r.bytes), kResultFalse);
        EXPECT_EQ(*s->saveState(), before);
        EXPECT_EQ(s.controllerValues(), controllerBefore);
    }
}

// A stream that takes only its first `capacity` bytes, like a full disk.
class FullStream : public host::MemoryStream {
public:
    explicit FullStream(size_t capacity) : capacity_(capacity) {}
    tresult write(void* buffer, int32 numBytes, int32* written) override {
        if (bytes().size() + static_cast<size_t>(numBytes) > capacity_) {
            if (written != nullptr) *written = 0;
            return kResultFalse;
        }
        return host::MemoryStream::write(buffer, numBytes, written);
    }

private:
    size_t capacity_;
};

TEST(DoublerState, AFailedWriteFailsGetStateAndKeepsWhatWasWritten) {
    BundleSession s = setUpBundle(kBundle);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->component()->getState(nullptr), kResultFalse);
    const Bytes whole = *s->saveState();
    for (size_t capacity : {0u, 3u, 20u, 91u}) {
        auto stream = host::make<FullStream>(capacity);
        EXPECT_EQ(s->component()->getState(stream.get()), kResultFalse) << capacity;
        const size_t kept = capacity < 4 ? 0 : 4 + (capacity - 4) / 8 * 8;
        EXPECT_EQ(stream->bytes(), Bytes(whole.begin(), whole.begin() + static_cast<long>(kept))) << capacity;
    }
}

// A Bypass change taken in a block without samples is in the next state.
TEST(DoublerState, ChangesFromAnEmptyBlockAreSaved) {
    BundleSession s = setUpBundle(kBundle);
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
