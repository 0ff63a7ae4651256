#pragma once
// Placeholder until the analyser is built: it only counts what it is fed.

#include "dsp/fx_kind.h"

namespace zantrel {

struct FxAutoKey {
    double sampleRate = 44100.0;

    void reset(double rate) { sampleRate = rate; }
    // Called by the engine for every frame it is not bypassed.
    void feed(float, float, const FxControls&) {}
};

}  // namespace zantrel
