// The vocal EQ engine at 48 kHz, configured once per block as the processor
// does, with every band doing something.

#include "bench/engine_bench.h"

namespace {

using namespace zantrel;

void BM_EqualizerEngine(benchmark::State& state) {
    FxEngine engine(FxKind::equalizer);
    engine.reset(bench::kRate);
    engine.controls = test::defaultControls(FxKind::equalizer);
    engine.controls[2] = 4;  // low gain
    engine.controls[4] = -3;  // mid gain
    engine.controls[7] = 5;  // air gain
    bench::runEngineFrames(state, engine, bench::voiceLike());
}
BENCHMARK(BM_EqualizerEngine);

}  // namespace
