// Each character kind's engine on stereo noise at 48 kHz with its default
// controls, in 256-frame blocks; items are sample frames.

#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/engine_run.h"
#include "tests/support/signals.h"

namespace {

using namespace zantrel;

void BM_CharacterEngine(benchmark::State& state) {
    constexpr int kBlock = 256;
    const auto kind = static_cast<FxKind>(state.range(0));
    FxEngine engine(kind);
    engine.reset(48000);
    engine.controls = test::kindDefaultControls(kind);
    state.SetLabel(fxSpec(kind).name);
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
BENCHMARK(BM_CharacterEngine)
    ->Arg(static_cast<int>(FxKind::radioVoice))
    ->Arg(static_cast<int>(FxKind::robotVox))
    ->Arg(static_cast<int>(FxKind::autoWah))
    ->Arg(static_cast<int>(FxKind::tremolo));

}  // namespace
