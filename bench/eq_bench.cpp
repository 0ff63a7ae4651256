// The vocal EQ engine on stereo noise at 48 kHz, configured once per
// 256-frame block as the processor does; items are sample frames.

#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace {

using namespace zantrel;

void BM_EqualizerEngine(benchmark::State& state) {
    constexpr int kBlock = 256;
    FxEngine engine(FxKind::equalizer);
    engine.reset(48000);
    engine.controls = test::kindDefaultControls(FxKind::equalizer);
    engine.controls[2] = 4;   // every band doing something
    engine.controls[4] = -3;
    engine.controls[7] = 5;
    const std::vector<float> left = test::noise(kBlock, 1);
    const std::vector<float> right = test::noise(kBlock, 2);
    std::vector<float> outLeft(kBlock), outRight(kBlock);
    for (auto _ : state) {
        test::runEngineBlock(engine, left.data(), right.data(), outLeft.data(), outRight.data(), kBlock);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_EqualizerEngine);

}  // namespace
