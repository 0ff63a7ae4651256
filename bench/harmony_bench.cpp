// The harmony engine (two pitch correctors) on the stereo voice at 48 kHz.

#include "bench/engine_bench.h"

namespace {
void BM_HarmonyEngine(benchmark::State& state) { zantrel::bench::runEngine(state, zantrel::FxKind::harmony); }
}  // namespace
BENCHMARK(BM_HarmonyEngine);
