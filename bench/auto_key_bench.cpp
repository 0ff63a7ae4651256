// The autoKey engine on a stereo voice-like signal at 48 kHz; an analysis
// (up to 49 Goertzel passes over the ring) lands every 8192 frames.
#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/signals.h"

namespace zantrel {
namespace {

void autoKeyEngineStereo48k(benchmark::State& state) {
    constexpr double kRate = 48000.0;
    constexpr int kFrames = 48000;
    FxEngine engine(FxKind::autoKey);
    const FxSpec& spec = fxSpec(FxKind::autoKey);
    for (int i = 0; i < spec.count; ++i) engine.controls[i] = spec.controls[i].defaultValue;
    engine.reset(kRate);

    std::vector<float> left = test::sine(220.0, kRate, kFrames, 0.3);
    const std::vector<float> fifth = test::sine(329.63, kRate, kFrames, 0.2);
    const std::vector<float> air = test::noise(kFrames, 5, 0.02);
    std::vector<float> right(left.size());
    for (size_t n = 0; n < left.size(); ++n) {
        left[n] += fifth[n];
        right[n] = left[n] + air[n];
    }

    for (auto _ : state) {
        for (int n = 0; n < kFrames; ++n) {
            const StereoFrame f = engine.process(left[n], right[n], false);
            benchmark::DoNotOptimize(f);
        }
    }
    benchmark::DoNotOptimize(engine.autoKey.key);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(autoKeyEngineStereo48k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zantrel
