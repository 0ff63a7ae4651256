#pragma once
// The effect engine every effect plug-in holds: one kind, fixed at
// construction, run one stereo frame at a time. Every effect object is a
// member whatever the kind; only the kind's own object is ever prepared or run.

#include "dsp/auto_key.h"
#include "dsp/character.h"
#include "dsp/compressor.h"
#include "dsp/de_esser.h"
#include "dsp/equalizer.h"
#include "dsp/fx_kind.h"
#include "dsp/harmony.h"
#include "dsp/reverb.h"
#include "dsp/sample_rate.h"
#include "dsp/stereo_block.h"
#include "dsp/stereo_frame.h"
#include "dsp/vocoder.h"

namespace zantrel {

struct FxEngine {
    explicit FxEngine(FxKind engineKind) : kind(engineKind) {}

    FxKind kind;
    double sampleRate = 44100.0;
    FxControls controls{};
    FxReverb reverb;
    FxAutoKey autoKey;
    FxHarmony harmony;
    FxVocoder vocoder;
    FxDeEsser deEsser;
    FxCompressor compressor;
    FxEqualizer equalizer;
    FxCharacter character;

    // Prepares the kind's effect for the rate (clamped to rates(kind)) and
    // clears its signal state; controls and EQ coefficients are kept.
    void reset(double rate);
    // The rates the kind's effect runs at its true speed.
    static SampleRateRange rates(FxKind kind);
    StereoFrame process(float left, float right, bool bypass);
    // `process` for each of `frames` frames in turn, with one bypass state for
    // all of them; each effect computes what the controls fix once per run.
    // The outputs may be the input buffers themselves.
    void processBlock(const float* left, const float* right, float* outLeft, float* outRight, int frames,
                      bool bypass);

private:
    // A run of already sanitised frames.
    void processSanitised(const StereoBlock& block, bool bypass);
};

}  // namespace zantrel
