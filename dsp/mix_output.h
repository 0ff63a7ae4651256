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

    // The blend and gain for one sample (V = double) or for lanes of samples.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
    template <typename V>
    [[gnu::always_inline]] V mixed(V dry, V wet) const {
        return gain * (dry * dryShare + wet * wetShare);
    }
#pragma GCC diagnostic pop
    float apply(double dry, double wet) const { return guardSample(mixed(dry, wet)); }
};

}  // namespace zantrel
