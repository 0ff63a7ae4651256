#include "dsp/compressor.h"

#include <algorithm>
#include <cmath>

#include "dsp/dynamics_parts.h"
#include "dsp/mix_output.h"

namespace zantrel {

StereoFrame FxCompressor::process(float left, float right, const FxControls& c) {
    using namespace dynamics;
    const double xL = left;
    const double xR = right;

    const double scStep = onePoleStepForCutoff(c[6], sampleRate);
    const double detector =
        std::max(std::abs(splitHighBand(lowL, xL, scStep)), std::abs(splitHighBand(lowR, xR, scStep)));

    const double env = followEnvelope(std::max(envL, envR), detector, envelopeStepForTime(c[3], sampleRate),
                                      envelopeStepForTime(c[4], sampleRate));
    envL = envR = env;

    gainReduction = ratioReductionDb(kneeOvershootDb(levelDb(env) - c[0], c[2]), c[1]);
    const double gain = dbToGain(c[5] - gainReduction);
    const MixOutputStage out(c[7], c[8]);
    return {out.apply(xL, gain * xL), out.apply(xR, gain * xR)};
}

}  // namespace zantrel
