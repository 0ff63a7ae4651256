// setState and getState on the main thread while process runs on an audio
// thread, through the built bundle loaded by our host. Runs under
// ThreadSanitizer too (label "threads").

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "tests/plugins/pitch_support/pitch_bundle.h"
#include "tests/support/audio_thread.h"

namespace zantrel::test {
namespace {

using Steinberg::kResultOk;

constexpr int32_t kBlock = 32;
constexpr int kStores = 5000;

// Main-thread states hold one value below 0.5 at every stored ID; the audio
// thread's automation sets every stored ID to one value of 0.5 or more. A
// saved state is whole when all its 57 values are one number: the latest
// stored one, or one the audio thread put on top of it.
double storedValue(int k) { return static_cast<double>(k % 499 + 1) / 1000.0; }
double audioValue(int block) { return 0.5 + static_cast<double>(block % 400) / 1000.0; }

TEST(PitchStateThreads, StatesStoredAndSavedWhileProcessingAreNeverTorn) {
    BundleSession s = createPitch();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->setupProcessing(48000.0, kBlock), kResultOk);
    ASSERT_TRUE(s->start());

    AudioThread audio(*s.plugin, kBlock, [](int block, std::vector<host::ParamPoint>& changes) {
        if (block % 2 == 1) {
            for (uint32_t id : storedIds()) changes.push_back({id, 0, audioValue(block)});
        }
    });
    audio.waitForBlocks(4);

    int torn = 0;
    int stale = 0;
    int derived = 0;
    for (int k = 1; k <= kStores; ++k) {
        const double stored = storedValue(k);
        ASSERT_TRUE(s->restoreState(pitchState(std::vector<double>(63, stored))));
        const std::optional<SavedState> saved = savedState(*s.plugin);
        ASSERT_TRUE(saved);
        ASSERT_EQ(saved->bytes, 460u);
        const double first = saved->values[0];
        for (double v : saved->values) torn += v != first;
        if (first < 0.5 && first != stored) ++stale;
        if (first >= 0.5) ++derived;
        if (torn + stale > 0) {
            ADD_FAILURE() << "store " << k << " of " << stored << ": first value " << first;
            break;
        }
        // The controller follows the restored state, untouched by processing.
        for (uint32_t id : storedIds()) ASSERT_EQ(s.controllerValue(id), stored) << id;
        if (k % 3 == 0) std::this_thread::yield();  // let blocks fall between stores too
    }
    audio.stop();
    s->stop();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(audio.refusedBlocks(), 0);
    std::printf("%d blocks ran during %d stores; %d saves held audio-thread values\n", audio.blocks(), kStores,
                derived);
}

}  // namespace
}  // namespace zantrel::test
