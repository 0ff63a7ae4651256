// Each character kind's engine at 48 kHz with its default controls.

#include "bench/engine_bench.h"

namespace {

void BM_CharacterEngine(benchmark::State& state) {
    zantrel::bench::runEngine(state, static_cast<zantrel::FxKind>(state.range(0)));
}
BENCHMARK(BM_CharacterEngine)
    ->Arg(static_cast<int>(zantrel::FxKind::radioVoice))
    ->Arg(static_cast<int>(zantrel::FxKind::robotVox))
    ->Arg(static_cast<int>(zantrel::FxKind::autoWah))
    ->Arg(static_cast<int>(zantrel::FxKind::tremolo));

}  // namespace
