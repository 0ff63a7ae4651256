/*
 * Runs gtest checks of a bundle's component state through a BundleSession and builds the corrupt
 * streams those checks feed in. stateStream(version, values) is the reference byte layout
 * throughout, and the size check in expectFreshState pins it to a 4-byte version followed by 8
 * bytes per value. Each check opens its own session, so checks do not share state.
 */
#include "tests/support/state_checks.h"

#include <gtest/gtest.h>

#include <limits>

#include "host/memory_stream.h"

namespace zantrel::test {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::vector<CorruptState> corruptStates(const std::vector<double>& values, const std::vector<size_t>& slots) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const Bytes good = stateStream(1, values);
    // Copies the first `bytes` bytes of the good stream. With 3 values the good stream is 4 + 24 =
    // 28 bytes, so the cuts below are 27 (inside the last value) and 20 (last value missing).
    auto cut = [&](size_t bytes) { return Bytes(good.begin(), good.begin() + static_cast<long>(bytes)); };
    std::vector<CorruptState> list = {
        {"empty", {}},
        {"3 bytes", cut(3)},
        {"version only", cut(4)},
        {std::to_string(good.size() - 1) + " bytes", cut(good.size() - 1)},
        {std::to_string(good.size() - 8) + " bytes", cut(good.size() - 8)},
        {"version 0", stateStream(0, values)},
        {"version 2", stateStream(2, values)},
        {"version 0x100", stateStream(0x100, values)},
    };
    for (size_t slot : slots) {
        // Every index in `slots` must be below values.size(), and each one adds three entries to
        // the list.
        for (double bad : {kNaN, kInf, -kInf}) {
            std::vector<double> spoiled = values;
            spoiled[slot] = bad;
            list.push_back({"slot " + std::to_string(slot) + " holds " + std::to_string(bad), stateStream(1, spoiled)});
        }
    }
    return list;
}

void expectFreshState(std::string_view bundle, const std::vector<double>& defaults) {
    BundleSession s = createSession(bundle);
    ASSERT_TRUE(s);
    const auto saved = s->saveState();
    ASSERT_TRUE(saved);
    // The size is checked on its own before the byte comparison so a length mismatch reads plainly
    // in the failure.
    EXPECT_EQ(saved->size(), 4 + 8 * defaults.size());
    EXPECT_EQ(*saved, stateStream(1, defaults));
    // Parameter IDs are taken to run 0..n-1 in the same order as `defaults`.
    for (size_t id = 0; id < defaults.size(); ++id) {
        EXPECT_EQ(s.controllerValue(static_cast<ParamID>(id)), defaults[id]) << id;
    }
}

void expectStateSurvivesARestore(std::string_view bundle, const std::vector<double>& values) {
    SCOPED_TRACE(bundle);
    BundleSession first = setUpSession(bundle);
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->restoreState(stateStream(1, values)));
    const auto saved = first->saveState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, stateStream(1, values));

    // The second instance restores the first one's saved bytes, not `values`, so whatever the
    // first instance lost would show here.
    BundleSession second = setUpSession(bundle);
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->restoreState(*saved));
    EXPECT_EQ(*second->saveState(), *saved);
    EXPECT_EQ(second.controllerValues(), first.controllerValues());
    for (const host::ParameterDescription& p : second->parameters()) {
        // A parameter whose ID is past the stored values, such as ID 7 with 5 values, must read
        // its default.
        const bool stored = p.id < values.size();
        EXPECT_EQ(second.controllerValue(p.id), stored ? values[p.id] : p.defaultValue) << p.id;
    }
}

void expectCorruptStatesRefused(std::string_view bundle, const std::vector<double>& held,
                                const std::vector<double>& values, const std::vector<size_t>& slots) {
    BundleSession s = setUpSession(bundle);
    ASSERT_TRUE(s);
    // Holding `held` rather than the defaults makes a refused stream that resets the instance show
    // up as a change, whenever `held` differs from the defaults.
    ASSERT_TRUE(s->restoreState(stateStream(1, held)));
    const Bytes before = *s->saveState();
    const std::vector<double> controllerBefore = s.controllerValues();
    EXPECT_EQ(s->component()->setState(nullptr), kResultFalse);
    EXPECT_EQ(s->controller()->setComponentState(nullptr), kResultFalse);
    for (const CorruptState& r : corruptStates(values, slots)) {
        SCOPED_TRACE(std::string(bundle) + ": " + r.what);
        // After each stream goes to both halves, the saved bytes and controller values are
        // compared with the snapshot, so a partly applied stream fails the check.
        EXPECT_EQ(s.setProcessorState(r.bytes), kResultFalse);
        EXPECT_EQ(s.setControllerState(r.bytes), kResultFalse);
        EXPECT_EQ(*s->saveState(), before);
        EXPECT_EQ(s.controllerValues(), controllerBefore);
    }
}

namespace {

class FullStream : public host::MemoryStream {
public:
    explicit FullStream(size_t capacity) : capacity_(capacity) {}
    // A write that would take the total past `capacity` is refused whole and nothing is appended;
    // earlier writes stay in bytes().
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

}  // namespace

void expectFailedWritesKeepWhatWasWritten(std::string_view bundle) {
    BundleSession s = setUpSession(bundle);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->component()->getState(nullptr), kResultFalse);
    const Bytes whole = *s->saveState();
    for (size_t capacity : {size_t{0}, size_t{3}, size_t{20}, whole.size() - 1}) {
        auto stream = host::make<FullStream>(capacity);
        EXPECT_EQ(s->component()->getState(stream.get()), kResultFalse) << capacity;
        // This expects the version and each 8-byte value as separate whole writes. Capacity 3
        // keeps 0 bytes, and 20 keeps 4 + 16 = 20. Capacity whole-1 with n values keeps 4 +
        // 8(n-1), which is every value but the last.
        const size_t kept = capacity < 4 ? 0 : 4 + (capacity - 4) / 8 * 8;
        EXPECT_EQ(stream->bytes(), Bytes(whole.begin(), whole.begin() + static_cast<long>(kept))) << capacity;
    }
}

}  // namespace zantrel::test
