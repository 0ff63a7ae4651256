// The de-esser and compressor engines, stereo at 48 kHz: on the voice, and on
// silence after it, when envelopes and filter states decay toward tiny numbers.

#include "bench/engine_bench.h"

namespace {

using namespace zantrel;

void runAfterSignal(benchmark::State& state, FxKind kind) {
    const ScopedFlushToZero flushToZero;  // as the processor runs the engine
    FxEngine engine(kind);
    engine.controls = test::defaultControls(kind);
    engine.reset(bench::kRate);
    const test::StereoSignal voice = bench::voiceLike();
    test::runEngineStereo(engine, voice.left, voice.right);
    const std::vector<float> silence(static_cast<size_t>(bench::kRate) * 20, 0.0f);
    test::runEngineStereo(engine, silence, silence);
    bench::runEngineFrames(state, engine, test::StereoSignal{std::vector<float>(bench::kBlock, 0.0f),
                                                             std::vector<float>(bench::kBlock, 0.0f)});
}

void BM_DeEsser(benchmark::State& state) { bench::runEngine(state, FxKind::deEsser); }
void BM_DeEsserSilenceAfterSignal(benchmark::State& state) { runAfterSignal(state, FxKind::deEsser); }
void BM_Compressor(benchmark::State& state) { bench::runEngine(state, FxKind::compressor); }
void BM_CompressorSilenceAfterSignal(benchmark::State& state) { runAfterSignal(state, FxKind::compressor); }

BENCHMARK(BM_DeEsser);
BENCHMARK(BM_DeEsserSilenceAfterSignal);
BENCHMARK(BM_Compressor);
BENCHMARK(BM_CompressorSilenceAfterSignal);

}  // namespace
