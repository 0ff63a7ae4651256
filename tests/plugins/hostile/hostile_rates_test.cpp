// The battery's sample-rate cases: every rate a broken host may offer is
// taken without harm, and a valid rate afterwards gives exactly what a
// fresh plug-in gives.

#include <gtest/gtest.h>

#include <limits>

#include "tests/plugins/hostile/hostile_support.h"
#include "tests/support/numbers.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

struct BadRate {
    const char* name;
    double rate;
    double runsAt;  // the rate the signal path takes it as
};

// Every plug-in clamps the rate to 22050..192000 Hz for its signal path, NaN
// to the lowest rate.
const BadRate kBadRates[] = {
    {"OneHertz", 1.0, 22050.0},
    {"BelowTheRange", 8000.0, 22050.0},
    {"AboveTheRange", 384000.0, 192000.0},
    {"OneGigahertz", 1e9, 192000.0},
    {"Enormous", 1e300, 192000.0},
    {"PlusInfinity", kInf, 192000.0},
    {"MinusInfinity", -kInf, 22050.0},
    {"NaN", std::numeric_limits<double>::quiet_NaN(), 22050.0},
    {"Zero", 0.0, 22050.0},
    {"Negative", -44100.0, 22050.0},
    {"SmallestDenormal", std::numeric_limits<double>::denorm_min(), 22050.0},
};

class HostileRates : public testing::TestWithParam<HostileRow> {};

// No plug-in refuses a rate: it sounds exactly as at the rate it clamps the
// offer to, and a valid rate afterwards sounds exactly as a fresh plug-in.
TEST_P(HostileRates, AnyRateIsTakenAndAValidOneAfterItStartsAfresh) {
    const HostileRow& row = GetParam();
    constexpr double kGood = 48000.0;
    constexpr int32 kBlock = 512;
    const Channels voice = hostileVoice(kGood, 12000, 17);
    BundleSession fresh = startBundle(row, kGood, 2, kBlock);
    ASSERT_TRUE(fresh);
    Channels expectedAfter;
    ASSERT_TRUE(renderSane(row, *fresh.plugin, voice, kBlock, {}, &expectedAfter));

    for (const BadRate& bad : kBadRates) {
        SCOPED_TRACE(bad.name);
        BundleSession s = createSession(row.bundle);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->setMainChannels(2));
        EXPECT_EQ(s->setupProcessing(bad.rate, kBlock), kResultOk);
        EXPECT_EQ(s->latency(), row.latency);
        s->tail();  // computed from the stored rate: must not trap on any of them
        ASSERT_TRUE(s->start());
        Channels during;
        ASSERT_TRUE(renderSane(row, *s.plugin, voice, kBlock, {}, &during));
        BundleSession clamped = startBundle(row, bad.runsAt, 2, kBlock);
        ASSERT_TRUE(clamped);
        Channels expectedDuring;
        ASSERT_TRUE(renderSane(row, *clamped.plugin, voice, kBlock, {}, &expectedDuring));
        EXPECT_EQ(firstDifference(during, expectedDuring), -1);
        EXPECT_EQ(s->latency(), row.latency);
        s->tail();
        s->stop();

        ASSERT_EQ(s->setupProcessing(kGood, kBlock), kResultOk);
        ASSERT_TRUE(s->start());
        Channels after;
        ASSERT_TRUE(renderSane(row, *s.plugin, voice, kBlock, {}, &after));
        EXPECT_EQ(firstDifference(after, expectedAfter), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBundle, HostileRates, testing::ValuesIn(kHostileRows), rowName);

}  // namespace
}  // namespace zantrel::test
