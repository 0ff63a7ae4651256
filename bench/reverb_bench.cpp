// The reverb engine on the stereo voice at 48 kHz.

#include "bench/engine_bench.h"

namespace {
void BM_ReverbEngine(benchmark::State& state) { zantrel::bench::runEngine(state, zantrel::FxKind::reverb); }
}  // namespace
BENCHMARK(BM_ReverbEngine);
