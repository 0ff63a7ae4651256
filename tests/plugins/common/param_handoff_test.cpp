#include "plugins/common/param_handoff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zantrel {
namespace {

using Handoff = ParamHandoff<13>;

Handoff::Values filled(double v) {
    Handoff::Values values;
    values.fill(v);
    return values;
}

TEST(ParamHandoff, LoadRightAfterStoreReturnsTheStoredValuesBeforeAnyBlock) {
    Handoff handoff(filled(0.1));
    handoff.storeFromMain(filled(0.7));
    EXPECT_EQ(handoff.loadForMain(), filled(0.7));
}

TEST(ParamHandoff, ArraysPublishedBeforeTheAudioThreadTookTheStoreAreIgnored) {
    Handoff handoff(filled(0.1));
    Handoff::Values audio = filled(0.1);
    handoff.storeFromMain(filled(0.7));
    audio[3] = 0.9;  // automation on a block that has not seen the store yet
    handoff.publishFromAudio(audio);
    EXPECT_EQ(handoff.loadForMain(), filled(0.7));

    ASSERT_TRUE(handoff.takeFromMain(audio));
    EXPECT_EQ(audio, filled(0.7));
    audio[3] = 0.25;
    handoff.publishFromAudio(audio);
    EXPECT_EQ(handoff.loadForMain()[3], 0.25);
}

TEST(ParamHandoff, AudioThreadTakesOnlyTheLatestStoreAndOnlyOnce) {
    Handoff handoff(filled(0.0));
    Handoff::Values audio = filled(0.0);
    EXPECT_FALSE(handoff.takeFromMain(audio));
    handoff.storeFromMain(filled(0.2));
    handoff.storeFromMain(filled(0.4));
    ASSERT_TRUE(handoff.takeFromMain(audio));
    EXPECT_EQ(audio, filled(0.4));
    EXPECT_FALSE(handoff.takeFromMain(audio));
}

// Every stored or published array holds 13 equal values, so any mixture of
// two arrays shows as unequal values. Runs under ThreadSanitizer in CI.
TEST(ParamHandoffThreads, NoTornArraysWhileBothThreadsHammer) {
    Handoff handoff(filled(0.0));
    std::atomic<bool> stop{false};
    std::atomic<int> tornOnAudio{0};

    std::thread audio([&] {
        Handoff::Values params = filled(0.0);
        int block = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            handoff.takeFromMain(params);
            for (double v : params) {
                if (v != params[0]) tornOnAudio.fetch_add(1);
            }
            if (++block % 3 == 0) params.fill(0.5 + (block % 1000) * 1e-4);
            handoff.publishFromAudio(params);
        }
    });

    int tornOnMain = 0;
    for (int i = 1; i <= 20000; ++i) {
        const double stored = (i % 1000) * 1e-4;
        handoff.storeFromMain(filled(stored));
        const Handoff::Values seen = handoff.loadForMain();
        for (double v : seen) {
            if (v != seen[0]) ++tornOnMain;
        }
        // Right after a store the main thread sees the stored values or what
        // the audio thread made of them after taking them, never older ones.
        if (seen[0] != stored && seen[0] < 0.5) ++tornOnMain;
    }
    stop = true;
    audio.join();
    EXPECT_EQ(tornOnMain, 0);
    EXPECT_EQ(tornOnAudio.load(), 0);
}

}  // namespace
}  // namespace zantrel
