#pragma once
// The loop every engine benchmark shares: stereo noise in 256-frame blocks
// through an engine that is already reset and set up; items are sample frames.

#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace zantrel::bench {

inline void runEngineFrames(benchmark::State& state, FxEngine& engine) {
    constexpr int kBlock = 256;
    const std::vector<float> left = test::noise(kBlock, 1, 0.3);
    const std::vector<float> right = test::noise(kBlock, 2, 0.3);
    std::vector<float> outLeft(kBlock), outRight(kBlock);
    for (auto _ : state) {
        test::runEngineBlock(engine, left.data(), right.data(), outLeft.data(), outRight.data(), kBlock);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// The kind's engine at its default controls, reset for 48 kHz.
inline void runEngine(benchmark::State& state, FxKind kind) {
    FxEngine engine(kind);
    engine.controls = test::defaultControls(kind);
    engine.reset(48000);
    runEngineFrames(state, engine);
}

}  // namespace zantrel::bench
