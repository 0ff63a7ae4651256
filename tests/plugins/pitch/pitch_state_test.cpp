// The pitch corrector's state through our host: the exact bytes of version 3,
// the older versions read with defaults, refusals that change nothing in
// either half, and a round trip into a fresh instance.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/numbers.h"

namespace zantrel::test {
namespace {

using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// Distinct values unlike any default at every stored ID; meters 0.
std::vector<double> distinctValues() {
    // One entry per parameter ID, 63 in all; IDs outside storedIds() stay 0. A stored ID gets 0.01
    // + 0.0159 id, so ID 4 holds 0.0736 and ID 61 holds 0.9799, each one distinct.
    std::vector<double> values(63, 0.0);
    for (uint32_t id : storedIds()) values[id] = 0.01 + 0.0159 * id;  // 0.01 .. 0.98
    return values;
}

// The controller's value at every ID in order, laid out like distinctValues() and
// pitchDefaultValues() so whole vectors compare at once.
std::vector<double> controllerByIds(const BundleSession& s) {
    std::vector<double> values;
    for (uint32_t id = 0; id < 63; ++id) values.push_back(s.controllerValue(id));
    return values;
}

TEST(PitchState, NewProcessorWritesVersionThreeWithItsDefaults) {
    BundleSession s = createPitch();
    ASSERT_TRUE(s);
    const auto saved = s->saveState();
    ASSERT_TRUE(saved);
    // 460 bytes is the 4-byte version followed by 57 doubles: 4 + 57 × 8.
    EXPECT_EQ(saved->size(), 460u);
    EXPECT_EQ(*saved, pitchState(pitchDefaultValues()));
    EXPECT_EQ(Bytes(saved->begin(), saved->begin() + 4), (Bytes{3, 0, 0, 0}));
    // Retune speed 0.25 is the third double: 0x3FD0000000000000 little-endian.
    EXPECT_EQ(Bytes(saved->begin() + 20, saved->begin() + 28), (Bytes{0, 0, 0, 0, 0, 0, 0xD0, 0x3F}));
    EXPECT_EQ(controllerByIds(s), pitchDefaultValues());
}

TEST(PitchState, RoundTripThroughAFreshInstance) {
    BundleSession first = createPitch();
    ASSERT_TRUE(first);
    // Restoring and then saving back shows the processor writes exactly the bytes pitchState()
    // builds; the second instance must then save the same bytes and pass the values on to its
    // controller.
    ASSERT_TRUE(first->restoreState(pitchState(distinctValues())));
    const auto saved = first->saveState();
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, pitchState(distinctValues()));

    BundleSession second = createPitch();
    ASSERT_TRUE(second);
    ASSERT_TRUE(second->restoreState(*saved));
    EXPECT_EQ(second->saveState(), saved);
    EXPECT_EQ(controllerByIds(second), distinctValues());
}

// Versions 1 and 2 fill what they hold; every later ID takes its default, in
// the processor and in the controller, whatever either held before.
TEST(PitchState, OlderVersionsFillTheMissingIdsWithDefaults) {
    for (uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        BundleSession s = createPitch();
        ASSERT_TRUE(s);
        // Every stored ID starts at 0.9, so an ID that an old stream lacks would still read 0.9 if
        // it were left alone rather than reset to its default.
        std::vector<double> before(63, 0.0);
        for (uint32_t id : storedIds()) before[id] = 0.9;
        ASSERT_TRUE(s->restoreState(pitchState(before)));

        const Bytes old = pitchState(distinctValues(), version);
        // Version 1 holds 7 doubles (4 + 7 × 8 = 60) and version 2 holds 22 (4 + 22 × 8 = 180).
        EXPECT_EQ(old.size(), version == 1 ? 60u : 180u);
        ASSERT_TRUE(s->restoreState(old));
        std::vector<double> expected = pitchDefaultValues();
        // Each version's highest stored ID: 6 for version 1, and 26, the last per-note target, for
        // version 2; stored IDs past it must read their defaults.
        const uint32_t lastHeld = version == 1 ? 6 : 26;
        for (uint32_t id : storedIds()) {
            if (id <= lastHeld) expected[id] = distinctValues()[id];
        }
        EXPECT_EQ(savedPitchValues(*s.plugin), expected);
        EXPECT_EQ(controllerByIds(s), expected);
    }
}

TEST(PitchState, OutOfRangeValuesAreClampedAndExtraBytesIgnored) {
    BundleSession s = createPitch();
    ASSERT_TRUE(s);
    std::vector<double> values = distinctValues();
    // Finite values outside 0..1 at ID 5 and ID 40 are clamped rather than refused, and eight
    // bytes are appended past the full 460.
    values[5] = 1.5;
    values[40] = -0.2;
    Bytes bytes = pitchState(values);
    bytes.insert(bytes.end(), {0xde, 0xad, 0xbe, 0xef, 0xff, 0xff, 0xf8, 0x7f});
    ASSERT_TRUE(s->restoreState(bytes));
    values[5] = 1.0;
    values[40] = 0.0;
    EXPECT_EQ(savedPitchValues(*s.plugin), values);
    EXPECT_EQ(s.controllerValue(5), 1.0);
    EXPECT_EQ(s.controllerValue(40), 0.0);
}

struct Refusal {
    std::string what;
    Bytes bytes;
};

// Streams both halves must refuse: cut to lengths that no version accepts, unknown versions
// carrying 57 doubles, and full-length streams holding a non-finite value. Version 0x103 shares
// its low byte with version 3.
std::vector<Refusal> refusals() {
    const Bytes good = pitchState(distinctValues());
    std::vector<Refusal> list = {
        {"empty", {}},
        {"3 bytes", Bytes(good.begin(), good.begin() + 3)},
        {"version only", Bytes(good.begin(), good.begin() + 4)},
        {"cut after 100 bytes", Bytes(good.begin(), good.begin() + 100)},
        {"459 bytes", Bytes(good.begin(), good.end() - 1)},
        {"version 1 cut short", Bytes(good.begin(), good.begin() + 59)},
        {"version 2 of 179 bytes", [&] {
             Bytes b = pitchState(distinctValues(), 2);
             b.pop_back();
             return b;
         }()},
        {"version 0", stateStream(0, std::vector<double>(57, 0.5))},
        {"version 4", stateStream(4, std::vector<double>(57, 0.5))},
        {"version 0x100 + 3", stateStream(0x103, std::vector<double>(57, 0.5))},
    };
    // IDs 0 and 4 lie within version 1's range, 12 within version 2's, and 30 and 61 only within
    // version 3's.
    for (uint32_t id : {0u, 4u, 12u, 30u, 61u}) {
        for (double bad : {kNaN, kInf, -kInf}) {
            std::vector<double> values = distinctValues();
            values[id] = bad;
            list.push_back({"ID " + std::to_string(id) + " holds " + std::to_string(bad), pitchState(values)});
        }
    }
    return list;
}

// A refused stream changes neither half.
TEST(PitchState, RefusedStreamsLeaveBothHalvesUnchanged) {
    BundleSession s = createPitch();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->restoreState(pitchState(distinctValues())));
    const auto before = s->saveState();
    const std::vector<double> controllerBefore = s.controllerValues();
    // Null streams are refused by both halves, and getState refuses a null stream to write into.
    EXPECT_EQ(s->component()->setState(nullptr), kResultFalse);
    EXPECT_EQ(s->controller()->setComponentState(nullptr), kResultFalse);
    EXPECT_EQ(s->component()->getState(nullptr), kResultFalse);
    for (const Refusal& r : refusals()) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(s.setProcessorState(r.bytes), kResultFalse);
        EXPECT_EQ(s.setControllerState(r.bytes), kResultFalse);
        // Both halves must still match the snapshot after every refusal, so no stream may be
        // applied in part.
        EXPECT_EQ(s->saveState(), before);
        EXPECT_EQ(s.controllerValues(), controllerBefore);
    }
}

// The controller takes over the stored IDs only; a meter keeps what the host
// last gave it.
TEST(PitchState, ControllerLeavesTheMetersAlone) {
    BundleSession s = createPitch();
    ASSERT_TRUE(s);
    // IDs 10 and 62 are meters, set on the controller just before a version-1 stream arrives.
    ASSERT_EQ(s->controller()->setParamNormalized(10, 0.625), kResultOk);
    ASSERT_EQ(s->controller()->setParamNormalized(62, 0.25), kResultOk);
    ASSERT_EQ(s.setControllerState(pitchState(distinctValues(), 1)), kResultOk);
    EXPECT_EQ(s.controllerValue(10), 0.625);
    EXPECT_EQ(s.controllerValue(62), 0.25);
    // ID 3 is within version 1 and takes the stream's value; ID 27 lies beyond it and falls back
    // to its default 0.5.
    EXPECT_EQ(s.controllerValue(3), distinctValues()[3]);
    EXPECT_EQ(s.controllerValue(27), 0.5);
}

// Restoring a state does not reset the correctors: the new values reach them
// in the next block exactly as the same values sent as automation would.
TEST(PitchState, RestoringDoesNotResetTheCorrectors) {
    constexpr int kFrames = 48000;
    constexpr int32_t kBlock = 480;
    const std::vector<float> tone = harmonicTone(hzOfNote(68.7), 48000.0, kFrames);
    BundleSession plain = openPitch(48000.0, 1, kBlock);
    BundleSession restored = openPitch(48000.0, 1, kBlock);
    ASSERT_TRUE(plain && restored);
    std::vector<double> values = pitchDefaultValues();
    values[3] = 0.0;  // flex tune 0
    values[4] = transposeValue(2);
    float maxDifference = 0.0f;
    // Blocks of 480 frames land on frame 24000 at block 50, where plain gets the two values as
    // automation and restored gets them only from restoreState; from then on the outputs must be
    // equal to the last bit.
    for (int pos = 0; pos < kFrames; pos += kBlock) {
        std::vector<host::ParamPoint> changes;
        if (pos == kFrames / 2) {
            ASSERT_TRUE(restored->restoreState(pitchState(values)));
            // IDs 3 and 4 are the only entries of values changed from pitchDefaultValues().
            changes = {{3, 0, 0.0}, {4, 0, values[4]}};
        }
        std::vector<float> a(kBlock), b(kBlock);
        const float* in[] = {tone.data() + pos};
        float* outPlain[] = {a.data()};
        float* outRestored[] = {b.data()};
        ASSERT_EQ(plain->processBlock(in, outPlain, kBlock, changes), kResultOk);
        ASSERT_EQ(restored->processBlock(in, outRestored, kBlock), kResultOk);
        for (int i = 0; i < kBlock; ++i) maxDifference = std::max(maxDifference, std::fabs(a[i] - b[i]));
    }
    EXPECT_EQ(maxDifference, 0.0f);
}

}  // namespace
}  // namespace zantrel::test
