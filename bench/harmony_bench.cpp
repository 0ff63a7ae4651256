// CPU time of the harmony engine (two pitch correctors) per second of stereo audio.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/signals.h"

namespace {

void BM_HarmonyEngineSecond(benchmark::State& state) {
    constexpr double rate = 48000.0;
    const int frames = static_cast<int>(rate);
    const std::vector<float> left = zantrel::test::sine(221.0, rate, frames, 0.4);
    const std::vector<float> right = zantrel::test::sine(221.0, rate, frames, 0.35, 0.3);
    auto engine = std::make_unique<zantrel::FxEngine>(zantrel::FxKind::harmony);
    const zantrel::FxSpec& spec = zantrel::fxSpec(zantrel::FxKind::harmony);
    for (int i = 0; i < spec.count; ++i) {
        engine->controls[static_cast<size_t>(i)] = spec.controls[static_cast<size_t>(i)].defaultValue;
    }
    engine->reset(rate);
    for (auto _ : state) {
        float sink = 0.0f;
        for (int i = 0; i < frames; ++i) {
            const zantrel::StereoFrame f = engine->process(left[static_cast<size_t>(i)], right[static_cast<size_t>(i)], false);
            sink += f.left + f.right;
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_HarmonyEngineSecond)->Unit(benchmark::kMillisecond);

}  // namespace
