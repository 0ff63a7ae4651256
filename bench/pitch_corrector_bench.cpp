// One pitch-corrector channel (the left of the voice) at 44.1 and 48 kHz,
// corrected to A minor so the shifter and the analysis both work; a block at
// a time with subnormals flushed, as the pitch corrector plug-in runs it (and
// fat1 beside it).

#include <memory>

#include "bench/engine_bench.h"
#include "dsp/pitch_corrector.h"

namespace {

void BM_PitchCorrector(benchmark::State& state) {
    const double rate = static_cast<double>(state.range(0));
    auto corrector = std::make_unique<zantrel::PitchCorrector>();
    corrector->reset(rate);
    zantrel::PitchControls controls;
    controls.key = 9;
    controls.scale = 2;
    controls.formantBalance = 50.0;
    const zantrel::ScopedFlushToZero flushToZero;
    zantrel::bench::runBlocks(state, zantrel::bench::voiceLike(rate),
                              [&](const float* l, const float*, float* ol, float*, int n) {
                                  corrector->processBlock(l, ol, n, controls);
                              });
}
BENCHMARK(BM_PitchCorrector)->Arg(44100)->Arg(48000);

}  // namespace
