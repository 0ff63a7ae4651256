// The doubler engine on the stereo voice at 48 kHz with its default controls.

#include "bench/engine_bench.h"
#include "dsp/vocal_doubler.h"

namespace {

using namespace zantrel;

void BM_VocalDoubler(benchmark::State& state) {
    VocalDoubler doubler;
    doubler.reset(bench::kRate);
    const DoublerControls controls;
    bench::runBlocks(state, bench::voiceLike(), [&](const float* l, const float* r, float* ol, float* orr, int n) {
        doubler.processBlock(l, r, ol, orr, n, controls);
    });
}

BENCHMARK(BM_VocalDoubler);

}  // namespace
