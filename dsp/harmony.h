#pragma once
// Two pitch-corrected copies of the voice, each some scale steps (or
// semitones) from the sung note, spread over the stereo field and mixed with
// the dry voice delayed to line up with them.

#include "dsp/fx_kind.h"
#include "dsp/pitch_controls.h"
#include "dsp/pitch_corrector.h"
#include "dsp/stereo_block.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

// The note |steps| scale steps from baseNote under the key and scale of
// scaleRule; outside 24..107 the walk stays at the bound.
int scaleWalk(int baseNote, int steps, const PitchControls& scaleRule);

struct FxHarmony {
    static constexpr int kDryRingSize = 2048;
    static constexpr int kDryDelayFrames = 1024;

    double sampleRate = 44100.0;
    PitchCorrector voiceA;
    PitchCorrector voiceB;
    float dryL[kDryRingSize] = {};
    float dryR[kDryRingSize] = {};
    uint64_t dryIndex = 0;
    // Each voice's latest output, mixed one frame later: a voice lags 1023
    // samples, the dry voice (and the latency reported) 1024, and what a
    // voice leaves unshifted must line up with the dry voice or the two comb.
    float lateA = 0.0f;
    float lateB = 0.0f;
    // The base note only changes with voice A's analysis or the key and scale,
    // so the search runs only then.
    double baseNoteHz = 0.0;
    int32_t baseNoteKey = -1;
    int32_t baseNoteScale = -1;
    int32_t baseNote = -1;
    // pow() results for the dB controls, kept while a control holds its value.
    struct DbGain {
        double db = -1.0e300;
        double gain = 0.0;
        double operator()(double controlDb);
    };
    DbGain gainA, gainB, gainOut;
    // A voice's scale walk, kept while its base note, steps, key and scale
    // hold (the voices' other note rules never change).
    struct WalkedNote {
        int32_t base = -1;
        int32_t steps = 0;
        int32_t key = -1;
        int32_t scale = -1;
        int32_t note = -1;
        int operator()(int baseNote, int stepCount, const PitchControls& scaleRule);
    };
    WalkedNote walkA, walkB;

    void reset(double rate);
    StereoFrame process(float left, float right, const FxControls& controls);
    // `process` for each frame of the run in turn, with the same controls.
    void processBlock(const StereoBlock& block, const FxControls& controls);
    // processBlock with the voices' Math (fast_math.h), for the tests that
    // hold FastMath to PlainMath.
    template <class Math>
    void processBlockWith(const StereoBlock& block, const FxControls& controls);
};

}  // namespace zantrel
