// The battery's sample-rate cases: each bundle takes exactly the rates its
// signal path runs at their true speed and refuses every other; a refused
// rate changes nothing, and a valid rate afterwards gives exactly what a
// fresh plug-in gives.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/plugins/hostile/hostile_support.h"

namespace zantrel::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

struct RefusedRate {
    const char* name;
    double rate;
};

constexpr double kRefusedInf = std::numeric_limits<double>::infinity();

// No bundle takes these.
const RefusedRate kRefusedRates[] = {
    {"OneHertz", 1.0},
    {"BelowTheRange", 4000.0},
    {"JustBelowTheRange", 7999.5},
    {"AboveTheRange", 768000.0},
    {"OneGigahertz", 1e9},
    {"Enormous", 1e300},
    {"PlusInfinity", kRefusedInf},
    {"MinusInfinity", -kRefusedInf},
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"Zero", 0.0},
    {"Negative", -44100.0},
    {"SmallestDenormal", std::numeric_limits<double>::denorm_min()},
};

// Every bundle runs from 8 kHz up; the pitch shifter's bundles to 192 kHz,
// the others to 384 kHz.
const double kTakenByEveryBundle[] = {8000.0,  11025.0, 16000.0, 22050.0,  32000.0,
                                      44100.0, 48000.0, 88200.0, 176400.0, 192000.0};
const double kTakenWithoutThePitchShifter[] = {192000.5, 352800.0, 384000.0};

bool shiftsPitch(const HostileRow& row) {
    return std::strcmp(row.bundle, "ZantrelHarmony") == 0 || std::strcmp(row.bundle, "ZantrelPitchCorrector") == 0;
}

class HostileRates : public testing::TestWithParam<HostileRow> {};

// setupProcessing's answer at each rate, and sane sound at every rate taken.
TEST_P(HostileRates, TakesTheRatesItRunsAtAndRefusesTheRest) {
    const HostileRow& row = GetParam();
    constexpr int32 kBlock = 512;
    auto expectAnswer = [&](double rate, tresult answer) {
        BundleSession s = createSession(row.bundle);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->setMainChannels(2));
        EXPECT_EQ(s->setupProcessing(rate, kBlock), answer) << rate << " Hz";
        if (answer != kResultOk) return;
        EXPECT_EQ(s->latency(), row.latency) << rate << " Hz";
        ASSERT_TRUE(s->start());
        EXPECT_TRUE(renderSane(row, *s.plugin, hostileVoice(rate, 2048, 5), kBlock)) << rate << " Hz";
    };
    for (double rate : kTakenByEveryBundle) expectAnswer(rate, kResultOk);
    for (double rate : kTakenWithoutThePitchShifter) expectAnswer(rate, shiftsPitch(row) ? kResultFalse : kResultOk);
    for (const RefusedRate& bad : kRefusedRates) {
        SCOPED_TRACE(bad.name);
        expectAnswer(bad.rate, kResultFalse);
    }
}

// A refused rate is never stored: the latency and tail stay, and a host that
// starts processing anyway hears exactly a plug-in at the rate set up before
// it; a valid rate afterwards sounds exactly as a fresh plug-in.
TEST_P(HostileRates, ARefusedRateChangesNothingAndAValidOneAfterItStartsAfresh) {
    const HostileRow& row = GetParam();
    constexpr double kBefore = 96000.0;
    constexpr double kGood = 48000.0;
    constexpr int32 kBlock = 512;
    const Channels voice = hostileVoice(kGood, 12000, 17);
    BundleSession fresh = startBundle(row, kGood, 2, kBlock);
    ASSERT_TRUE(fresh);
    Channels expectedAfter;
    ASSERT_TRUE(renderSane(row, *fresh.plugin, voice, kBlock, {}, &expectedAfter));
    BundleSession before = startBundle(row, kBefore, 2, kBlock);
    ASSERT_TRUE(before);
    Channels expectedDuring;
    ASSERT_TRUE(renderSane(row, *before.plugin, voice, kBlock, {}, &expectedDuring));
    const uint32 tailBefore = before->tail();

    for (const RefusedRate& bad : kRefusedRates) {
        SCOPED_TRACE(bad.name);
        BundleSession s = createSession(row.bundle);
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->setMainChannels(2));
        ASSERT_EQ(s->setupProcessing(kBefore, kBlock), kResultOk);
        EXPECT_EQ(s->setupProcessing(bad.rate, kBlock), kResultFalse);
        EXPECT_EQ(s->latency(), row.latency);
        EXPECT_EQ(s->tail(), tailBefore);
        ASSERT_TRUE(s->start());
        Channels during;
        ASSERT_TRUE(renderSane(row, *s.plugin, voice, kBlock, {}, &during));
        EXPECT_EQ(firstDifference(during, expectedDuring), -1);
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
