#pragma once
// Placeholder until the effect is built: passes its input through.

#include "dsp/fx_kind.h"
#include "dsp/sample_guard.h"
#include "dsp/stereo_frame.h"

namespace zantrel {

struct FxVocoder {
    double sampleRate = 44100.0;

    void reset(double rate) { sampleRate = rate; }
    StereoFrame process(float left, float right, const FxControls&) { return {left, right}; }
};

}  // namespace zantrel
