// CPU time of one pitch-corrector channel per second of mono audio.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "dsp/pitch_corrector.h"
#include "tests/support/signals.h"

namespace {

void BM_PitchCorrectorSecond(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    const int frames = static_cast<int>(rate);
    // A sharp voice so the shifter and the analysis both do real work.
    std::vector<float> in = zantrel::test::sine(452.0, rate, frames, 0.4);
    const std::vector<float> breath = zantrel::test::noise(frames, 3u, 0.02);
    for (int i = 0; i < frames; ++i) in[static_cast<size_t>(i)] += breath[static_cast<size_t>(i)];
    auto corrector = std::make_unique<zantrel::PitchCorrector>();
    corrector->reset(rate);
    zantrel::PitchControls controls;
    controls.key = 9;
    controls.scale = 2;
    controls.formantBalance = 50.0;
    for (auto _ : state) {
        float sink = 0.0f;
        for (float x : in) sink += corrector->process(x, controls);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_PitchCorrectorSecond)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace
