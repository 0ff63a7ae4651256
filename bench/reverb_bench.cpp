#include "bench/engine_bench.h"

namespace {
void reverbStereo48k(benchmark::State& state) { zantrel::bench::runEngine(state, zantrel::FxKind::reverb); }
}  // namespace
BENCHMARK(reverbStereo48k);
