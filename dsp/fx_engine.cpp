/*
 * Runs whichever single effect `kind` selects on stereo float audio. `reset` clamps the rate to
 * the range for that kind and resets only that effect; the radio, robot, wah and tremolo kinds
 * share `character`. `processBlock` copies the input through `guardSamples` into stack buffers in
 * chunks and hands each chunk to `processSanitised`, which routes it by kind. `process` is a
 * one-frame block.
 */
#include "dsp/fx_engine.h"

#include <cmath>

#include "dsp/double_pair.h"
#include "dsp/sample_guard.h"

// Lanes stay inside the kernel.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {

// Bypass copies the controls and zeroes this row rather than skipping the harmony, so the harmony
// still receives every frame.
constexpr int kMixRow = 7;  // harmony's "Mix"; bypass runs the harmony with it at 0

// guardSample of every sample, several at a time.
ZANTREL_LANE_KERNEL(guardSamples, (const float* in, float* out, int frames), {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) storeGuarded(out + i, loadWidened<Lanes>(in + i));
    for (; i < frames; ++i) out[i] = guardSample(in[i]);
})

}  // namespace

// Only the harmony gets the pitch-shift rate range; every other kind uses the engine range.
SampleRateRange FxEngine::rates(FxKind kind) { return kind == FxKind::harmony ? kPitchShiftRates : kEngineRates; }

void FxEngine::reset(double rate) {
    sampleRate = rates(kind).clamp(rate);
    switch (kind) {
        case FxKind::reverb: reverb.reset(sampleRate); break;
        case FxKind::autoKey: autoKey.reset(sampleRate); break;
        case FxKind::harmony: harmony.reset(sampleRate); break;
        case FxKind::vocoder: vocoder.reset(sampleRate); break;
        case FxKind::deEsser: deEsser.reset(sampleRate); break;
        case FxKind::compressor: compressor.reset(sampleRate); break;
        case FxKind::equalizer: equalizer.reset(sampleRate); break;
        case FxKind::radioVoice:
        case FxKind::robotVox:
        case FxKind::autoWah:
        case FxKind::tremolo: character.reset(sampleRate); break;
    }
}

StereoFrame FxEngine::process(float left, float right, bool bypass) {
    StereoFrame out;
    processBlock(&left, &right, &out.left, &out.right, 1, bypass);
    return out;
}

void FxEngine::processBlock(const float* left, const float* right, float* outLeft, float* outRight, int frames,
                            bool bypass) {
    // Sanitised copies come first, so the outputs may overwrite the inputs.
    constexpr int kChunk = 256;
    float l[kChunk];
    float r[kChunk];
    // For example, 600 frames go as chunks of 256, 256 and 88; zero or negative frames do nothing.
    for (int start = 0; start < frames; start += kChunk) {
        const int n = frames - start < kChunk ? frames - start : kChunk;
        guardSamples(left + start, l, n);
        guardSamples(right + start, r, n);
        processSanitised(StereoBlock{l, r, outLeft + start, outRight + start, n}, bypass);
    }
}

void FxEngine::processSanitised(const StereoBlock& b, bool bypass) {
    // Copies the guarded copies, not the caller's raw input.
    auto passThrough = [&] {
        for (int i = 0; i < b.frames; ++i) {
            b.outLeft[i] = b.left[i];
            b.outRight[i] = b.right[i];
        }
    };

    if (bypass) {
        if (kind == FxKind::harmony) {
            FxControls dry = controls;
            dry[kMixRow] = 0.0;
            harmony.processBlock(b, dry);
            return;
        }
        passThrough();
        return;
    }

    switch (kind) {
        case FxKind::reverb: reverb.processBlock(b, controls); return;
        case FxKind::autoKey:
            // The auto-key only reads the audio, so its output is the guarded input unchanged.
            autoKey.feedBlock(b.left, b.right, b.frames, controls);
            passThrough();
            return;
        case FxKind::harmony: harmony.processBlock(b, controls); return;
        case FxKind::vocoder: vocoder.processBlock(b, controls); return;
        case FxKind::deEsser: deEsser.processBlock(b, controls); return;
        case FxKind::compressor: compressor.processBlock(b, controls); return;
        case FxKind::equalizer: equalizer.processBlock(b, controls); return;
        case FxKind::radioVoice:
        case FxKind::robotVox:
        case FxKind::autoWah:
        case FxKind::tremolo: character.processBlock(b, controls, kind); return;
    }
    // Reached only when `kind` matches no case, which also passes the audio through.
    passThrough();
}

}  // namespace zantrel
