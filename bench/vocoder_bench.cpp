#include "bench/engine_bench.h"

namespace {
void vocoderStereo48k(benchmark::State& state) { zantrel::bench::runEngine(state, zantrel::FxKind::vocoder); }
}  // namespace
BENCHMARK(vocoderStereo48k);
