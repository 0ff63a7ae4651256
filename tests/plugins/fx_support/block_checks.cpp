/*
 * Runs one processing block through freshly opened stereo bundles and checks the result.
 * expectIntake reads parameter intake back through the saved state. expectRefusedBlock needs a
 * spoiled block to leave outputs, flags and meters alone and not move the signal state on.
 * expectShapeLikeReference needs a shaped block to match a regular block on a reference processor.
 * BlockBuffers gives the 256-frame sine inputs and 9-filled outputs for the last two checks.
 */
#include "tests/plugins/fx_support/block_checks.h"

#include <gtest/gtest.h>

#include "tests/support/signals.h"

namespace zantrel::test {

using namespace Steinberg;

namespace {

constexpr double kRate = 48000.0;

}  // namespace

BlockBuffers::BlockBuffers() : left(sine(440.0, kRate, 256, 0.5)), right(sine(660.0, kRate, 256, 0.5)) {}

// The block points into this object's vectors, so the BlockBuffers must outlive every process call
// made with it and must not be resized.
RawBlock BlockBuffers::stereo() { return rawBlock({left.data(), right.data()}, {outL.data(), outR.data()}, 256); }

void PrintTo(const IntakeCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

void expectIntake(std::string_view bundle, const IntakeCase& c) {
    BundleSession s = openBundle(bundle, kRate, 2, 512);
    ASSERT_TRUE(s);
    const auto fresh = savedState(*s.plugin);
    ASSERT_TRUE(fresh);
    std::vector<double> expected = fresh->values;
    // A negative expected value leaves the fresh state as the whole expectation, so the case
    // checks that its points changed nothing.
    if (c.expected >= 0.0) expected[c.id] = c.expected;

    std::vector<float> left(64, 0.25f), right(64, -0.25f), outL(64, 9.0f), outR(64, 9.0f);
    RawBlock block = rawBlock({left.data(), right.data()}, {outL.data(), outR.data()}, c.numSamples);
    block.changes = c.points;
    EXPECT_EQ(processRaw(*s.plugin, block), kResultOk);
    EXPECT_EQ(savedState(*s.plugin)->values, expected);
    // A zero-sample block still carries its points, so the state check above covers intake while
    // these require the audio side to be left untouched.
    if (c.numSamples == 0) {
        EXPECT_EQ(outL, std::vector<float>(64, 9.0f));
        EXPECT_EQ(outR, std::vector<float>(64, 9.0f));
        EXPECT_EQ(block.silenceFlags, 0xDEADu);
        EXPECT_TRUE(block.outputChanges.empty());
    }
}

void expectRefusedBlock(std::string_view bundle, const RefusedCase& c, const host::ParamPoint& change) {
    BundleSession s = openBundle(bundle, kRate, 2, 512);
    ASSERT_TRUE(s);
    BlockBuffers buffers;
    RawBlock block = buffers.stereo();
    block.changes = {change};
    c.spoil(block);
    EXPECT_EQ(processRaw(*s.plugin, block), kResultFalse);
    EXPECT_EQ(buffers.outL, std::vector<float>(256, 9.0f));
    EXPECT_EQ(buffers.outR, std::vector<float>(256, 9.0f));
    EXPECT_EQ(block.silenceFlags, 0xDEADu);
    EXPECT_TRUE(block.outputChanges.empty());
    EXPECT_EQ(savedState(*s.plugin)->values[change.id], change.value);

    // s has now seen only the refused block, so it must render exactly what a fresh processor
    // renders on a first block with the same change.
    BundleSession fresh = openBundle(bundle, kRate, 2, 512);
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
    BundleSession s = openBundle(bundle, kRate, 2, 512);
    BundleSession reference = openBundle(bundle, kRate, c.referenceChannels, 512);
    ASSERT_TRUE(s && reference);
    BlockBuffers a;
    RawBlock shaped = a.stereo();
    shaped.changes = changes;
    c.shape(a, shaped);
    ASSERT_EQ(processRaw(*s.plugin, shaped), kResultOk);
    BlockBuffers b;
    RawBlock regular = b.stereo();
    regular.changes = changes;
    c.reference(b, regular);
    ASSERT_EQ(processRaw(*reference.plugin, regular), kResultOk);
    // Samples must match exactly, but output changes are compared only by count, not by value.
    EXPECT_EQ(firstDifference({a.outL, a.outR}, {b.outL, b.outR}), -1);
    EXPECT_EQ(shaped.silenceFlags, regular.silenceFlags);
    EXPECT_EQ(shaped.outputChanges.size(), regular.outputChanges.size());
}

}  // namespace zantrel::test
