#pragma once
// Runs one effect engine at its kind's default controls on stereo noise at
// 48 kHz; the items processed are sample frames.

#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/fx_run.h"
#include "tests/support/signals.h"

namespace zantrel::bench {

inline void runEngine(benchmark::State& state, FxKind kind) {
    constexpr int kFrames = 4096;
    FxEngine engine(kind);
    engine.controls = test::defaultControls(kind);
    engine.reset(48000);
    const std::vector<float> left = test::noise(kFrames, 1, 0.3);
    const std::vector<float> right = test::noise(kFrames, 2, 0.3);
    for (auto _ : state) {
        for (int n = 0; n < kFrames; ++n) {
            const StereoFrame f = engine.process(left[n], right[n], false);
            benchmark::DoNotOptimize(f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

}  // namespace zantrel::bench
