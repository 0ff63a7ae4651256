// setState and getState on the main thread while process runs on an audio
// thread, through a real bundle loaded by our host. Runs under
// ThreadSanitizer too (label "threads").

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugins/fx_support/fx_bundle.h"
#include "tests/support/audio_thread.h"

namespace zantrel::test {
namespace {

using Steinberg::kResultOk;
using Steinberg::Vst::ParamID;

constexpr Steinberg::int32 kBlock = 32;
constexpr int kStores = 10000;

// Main-thread states hold k/1000 below 0.5 in every slot; the audio thread's
// automation sets every control and Bypass to one value of 0.5 or more. So a
// saved state is whole when its slots without a control hold the latest
// stored value, and its control slots and Bypass all hold one number: the
// stored one, or one value the audio thread put on top of it.
double storedValue(int k) { return static_cast<double>(k % 499 + 1) / 1000.0; }
double audioValue(int block) { return 0.5 + static_cast<double>(block % 400) / 1000.0; }

std::array<double, 13> slots(const Bytes& state) {
    std::array<double, 13> values{};
    for (size_t i = 0; i < values.size() && 4 + 8 * i + 8 <= state.size(); ++i) {
        std::memcpy(&values[i], state.data() + 4 + 8 * i, 8);
    }
    return values;
}

TEST(FxStateThreads, StatesStoredAndSavedWhileProcessingAreNeverTorn) {
    for (const char* bundle : {"ZantrelPulseTremolo", "ZantrelVocalCompressor"}) {
        SCOPED_TRACE(bundle);
        FxSession fx = setUpFx(bundle, kBlock);
        ASSERT_TRUE(fx);
        std::vector<ParamID> controls;  // the build's control IDs and Bypass
        for (const host::ParameterDescription& p : fx->parameters()) {
            if (p.id <= 12) controls.push_back(p.id);
        }
        const size_t controlCount = controls.size() - 1;
        ASSERT_TRUE(fx->start());

        AudioThread audio(*fx.plugin, kBlock, [&](int block, std::vector<host::ParamPoint>& changes) {
            if (block % 2 == 1) {
                for (ParamID id : controls) changes.push_back({id, 0, audioValue(block)});
            }
        });
        audio.waitForBlocks(4);

        int torn = 0;
        int stale = 0;
        int derived = 0;
        for (int k = 1; k <= kStores; ++k) {
            const double stored = storedValue(k);
            ASSERT_TRUE(fx->restoreState(fxState(filled(stored))));
            const std::optional<Bytes> saved = fx->saveState();
            ASSERT_TRUE(saved);
            ASSERT_EQ(saved->size(), 108u);
            const std::array<double, 13> values = slots(*saved);
            for (size_t i = controlCount; i < 12; ++i) {
                if (values[i] != stored) ++stale;
            }
            const double first = values[0];
            for (ParamID id : controls) {
                if (values[id] != first) ++torn;
            }
            if (first != stored && first < 0.5) ++stale;
            if (first >= 0.5) ++derived;
            if (torn + stale > 0) {
                ADD_FAILURE() << "store " << k << " of " << stored << ": slot 0 " << first << ", slot 11 "
                              << values[11] << ", slot 12 " << values[12];
                break;
            }
            // The controller follows the restored state, untouched by processing.
            for (ParamID id : controls) ASSERT_EQ(fx.controllerValue(id), stored) << id;
            if (k % 3 == 0) std::this_thread::yield();  // let blocks fall between stores too
        }
        audio.stop();
        fx->stop();
        EXPECT_EQ(torn, 0);
        EXPECT_EQ(stale, 0);
        EXPECT_EQ(audio.refusedBlocks(), 0);
        std::printf("%s: %d blocks ran during %d stores; %d saves held audio-thread values\n", bundle,
                    audio.blocks(), kStores, derived);
    }
}

}  // namespace
}  // namespace zantrel::test
