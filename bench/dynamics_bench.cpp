// Frames per second of the de-esser and compressor engines, stereo at 48 kHz.

#include <benchmark/benchmark.h>

#include <vector>

#include "dsp/fx_engine.h"
#include "tests/support/dynamics_run.h"
#include "tests/support/signals.h"

namespace zantrel {
namespace {

constexpr double kRate = 48000.0;
constexpr int kBlock = 4096;

// A vowel-like tone with hiss on top, loud enough to keep both effects working.
std::vector<float> voiceLike() {
    const auto vowel = test::sine(220.0, kRate, kBlock, 0.4);
    const auto hiss = test::noise(kBlock, 17u, 0.2);
    return test::mixed(vowel, hiss);
}

// quietAfterSignal: the engine has heard signal and then only silence, so its
// envelopes and filter states decay toward very small numbers.
void runEngine(benchmark::State& state, FxKind kind, bool quietAfterSignal) {
    FxEngine engine(kind);
    engine.controls = test::defaultControls(kind);
    engine.reset(kRate);
    const std::vector<float> signal = voiceLike();
    const std::vector<float> silence(kBlock, 0.0f);
    if (quietAfterSignal) {
        for (float x : signal) engine.process(x, x, false);
        for (int i = 0; i < 2000; ++i) {
            for (float x : silence) engine.process(x, x, false);
        }
    }
    const std::vector<float>& in = quietAfterSignal ? silence : signal;
    for (auto _ : state) {
        for (int n = 0; n < kBlock; ++n) {
            const StereoFrame f = engine.process(in[static_cast<size_t>(n)], -in[static_cast<size_t>(n)], false);
            benchmark::DoNotOptimize(f);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_DeEsser(benchmark::State& state) { runEngine(state, FxKind::deEsser, false); }
void BM_DeEsserSilenceAfterSignal(benchmark::State& state) { runEngine(state, FxKind::deEsser, true); }
void BM_Compressor(benchmark::State& state) { runEngine(state, FxKind::compressor, false); }
void BM_CompressorSilenceAfterSignal(benchmark::State& state) { runEngine(state, FxKind::compressor, true); }

BENCHMARK(BM_DeEsser);
BENCHMARK(BM_DeEsserSilenceAfterSignal);
BENCHMARK(BM_Compressor);
BENCHMARK(BM_CompressorSilenceAfterSignal);

}  // namespace
}  // namespace zantrel
