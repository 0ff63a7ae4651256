// The vocoder engine on the stereo voice at 48 kHz.

#include "bench/engine_bench.h"

namespace {
void BM_VocoderEngine(benchmark::State& state) { zantrel::bench::runEngine(state, zantrel::FxKind::vocoder); }
}  // namespace
BENCHMARK(BM_VocoderEngine);
