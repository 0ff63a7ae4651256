// The autoKey engine on the stereo voice at 48 kHz; an analysis (up to 49
// Goertzel passes over the ring) lands every 8192 frames, so the figure
// averages over many blocks.

#include "bench/engine_bench.h"

namespace {
void BM_AutoKeyEngine(benchmark::State& state) { zantrel::bench::runEngine(state, zantrel::FxKind::autoKey); }
}  // namespace
BENCHMARK(BM_AutoKeyEngine);
