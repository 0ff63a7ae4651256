#pragma once
// The loop every benchmark shares: a stereo input played round and round in
// 256-frame blocks, one block per iteration; items are sample frames.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_input.h"
#include "dsp/fx_engine.h"
#include "plugins/common/flush_to_zero.h"
#include "tests/support/engine_run.h"

namespace zantrel::bench {

// `block(inL, inR, outL, outR, frames)` processes one block; a tail of the
// input shorter than a block is never played.
template <class Block>
void runBlocks(benchmark::State& state, const test::StereoSignal& in, Block&& block) {
    const size_t frames = in.left.size();
    std::vector<float> outLeft(kBlock), outRight(kBlock);
    size_t start = 0;
    for (auto _ : state) {
        block(in.left.data() + start, in.right.data() + start, outLeft.data(), outRight.data(), kBlock);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        benchmark::ClobberMemory();
        start += kBlock;
        if (start + kBlock > frames) start = 0;
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// An engine that is already reset and set up, fed as the effect processor
// feeds it: block by block, subnormals flushed.
inline void runEngineFrames(benchmark::State& state, FxEngine& engine, const test::StereoSignal& in) {
    const ScopedFlushToZero flushToZero;
    runBlocks(state, in, [&](const float* l, const float* r, float* ol, float* orr, int n) {
        test::runEngineBlock(engine, l, r, ol, orr, n);
    });
}

// The kind's engine at its default controls, reset for 48 kHz, on the voice.
inline void runEngine(benchmark::State& state, FxKind kind) {
    auto engine = std::make_unique<FxEngine>(kind);  // the pitch correctors make it large
    engine->controls = test::defaultControls(kind);
    engine->reset(kRate);
    state.SetLabel(fxSpec(kind).name);
    runEngineFrames(state, *engine, voiceLike());
}

}  // namespace zantrel::bench
