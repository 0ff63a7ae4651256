#pragma once
// How a processor's normalised parameters cross between the host's main
// thread (setState, getState) and its audio thread (process), without locks,
// allocation or torn reads.
//
// The audio thread owns the working array. It takes a state stored by the
// main thread at the start of a block and publishes its array after taking the
// block's parameter changes. Every stored state carries a generation number;
// the main thread trusts a published array only once the audio thread has
// applied the latest generation, so a getState right after a setState returns
// the stored values even when no block has run in between.
//
// storeFromMain and loadForMain must not run concurrently with each other
// (hosts call both on their main thread); either may overlap any audio call.

#include <array>
#include <cstddef>
#include <cstdint>

#include "plugins/common/triple_buffer.h"

namespace zantrel {

template <size_t N>
class ParamHandoff {
public:
    using Values = std::array<double, N>;

    explicit ParamHandoff(const Values& initial)
        : mainView_(initial), toAudio_(Snapshot{initial, 0}), toMain_(Snapshot{initial, 0}) {}

    // Main thread.
    void storeFromMain(const Values& values) {
        ++mainGeneration_;
        mainView_ = values;
        toAudio_.writeSlot() = Snapshot{values, mainGeneration_};
        toAudio_.publish();
    }

    Values loadForMain() {
        if (toMain_.fetch() && toMain_.readSlot().generation == mainGeneration_) {
            mainView_ = toMain_.readSlot().values;
        }
        return mainView_;
    }

    // Audio thread: replaces `params` when the main thread stored a state.
    bool takeFromMain(Values& params) {
        if (!toAudio_.fetch()) return false;
        params = toAudio_.readSlot().values;
        appliedGeneration_ = toAudio_.readSlot().generation;
        return true;
    }

    void publishFromAudio(const Values& params) {
        toMain_.writeSlot() = Snapshot{params, appliedGeneration_};
        toMain_.publish();
    }

private:
    struct Snapshot {
        Values values{};
        uint64_t generation = 0;
    };

    // Main thread's own.
    Values mainView_;
    uint64_t mainGeneration_ = 0;
    // Audio thread's own.
    uint64_t appliedGeneration_ = 0;

    TripleBuffer<Snapshot> toAudio_;
    TripleBuffer<Snapshot> toMain_;
};

}  // namespace zantrel
