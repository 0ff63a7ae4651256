#pragma once
// The last stage of the filter effects: blend dry and wet by "Mix" (percent
// wet), apply "Output" (dB) and guard the sample on its way out.

#include <cmath>

#include "dsp/sample_guard.h"

namespace zantrel {

struct MixOutputStage {
    double wetShare;
    double dryShare;
    double gain;

    MixOutputStage(double mixPercent, double outputDb)
        : wetShare(mixPercent / 100.0), dryShare(1.0 - wetShare), gain(std::pow(10.0, outputDb / 20.0)) {}

    float apply(double dry, double wet) const { return guardSample(gain * (dry * dryShare + wet * wetShare)); }
};

}  // namespace zantrel
