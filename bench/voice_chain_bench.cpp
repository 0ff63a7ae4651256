// The voice chain engine, one chain per channel, on the stereo voice at
// 48 kHz with its default controls.

#include "bench/engine_bench.h"
#include "dsp/voice_chain.h"

namespace {

using namespace zantrel;

void BM_VoiceChain(benchmark::State& state) {
    VoiceChain left;
    VoiceChain right;
    left.reset(bench::kRate);
    right.reset(bench::kRate);
    const Controls controls;
    bench::runBlocks(state, bench::voiceLike(), [&](const float* l, const float* r, float* ol, float* orr, int n) {
        left.processBlock(l, ol, n, controls);
        right.processBlock(r, orr, n, controls);
    });
}

BENCHMARK(BM_VoiceChain);

}  // namespace
