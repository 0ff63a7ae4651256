// x42's fat1 pitch corrector (Debian's x42-plugins, an LV2 plug-in) through
// lilv, fed exactly what BM_PitchCorrector feeds our corrector: the left
// channel of the voice, in 256-frame blocks, corrected to A minor, with
// subnormals flushed as for ours. Both figures are per channel, so they stand
// side by side.

#include "bench/engine_bench.h"
#include "bench/fat1_host.h"

namespace {

// A minor's notes, C..B.
constexpr float kAMinor[12] = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};

void BM_Fat1(benchmark::State& state) {
    zantrel::bench::Fat1 fat1(static_cast<double>(state.range(0)));
    if (!fat1.error().empty()) {
        state.SkipWithError(fat1.error().c_str());
        return;
    }
    // Every control at its default, then the A minor note set.
    fat1.setNotes(kAMinor);
    const zantrel::ScopedFlushToZero flushToZero;
    zantrel::bench::runBlocks(state, zantrel::bench::voiceLike(static_cast<double>(state.range(0))),
                              [&](const float* l, const float*, float* ol, float*, int n) { fat1.run(l, ol, n); });
}
BENCHMARK(BM_Fat1)->Arg(44100)->Arg(48000);

}  // namespace
