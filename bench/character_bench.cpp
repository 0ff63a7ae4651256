// Each character kind's engine at 48 kHz with its default controls.

#include "bench/engine_bench.h"

namespace {

using namespace zantrel;

void BM_CharacterEngine(benchmark::State& state) {
    const auto kind = static_cast<FxKind>(state.range(0));
    FxEngine engine(kind);
    engine.reset(48000);
    engine.controls = test::defaultControls(kind);
    state.SetLabel(fxSpec(kind).name);
    bench::runEngineFrames(state, engine);
}
BENCHMARK(BM_CharacterEngine)
    ->Arg(static_cast<int>(FxKind::radioVoice))
    ->Arg(static_cast<int>(FxKind::robotVox))
    ->Arg(static_cast<int>(FxKind::autoWah))
    ->Arg(static_cast<int>(FxKind::tremolo));

}  // namespace
