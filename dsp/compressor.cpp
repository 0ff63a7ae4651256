#include "dsp/compressor.h"

#include <algorithm>
#include <cmath>

#include "dsp/dynamics_parts.h"
#include "dsp/mix_output.h"

namespace zantrel {

void FxCompressor::processBlock(const StereoBlock& b, const FxControls& c) {
    using namespace dynamics;
    const double scStep = onePoleStepForCutoff(c[6], sampleRate);
    const double attackStep = envelopeStepForTime(c[3], sampleRate);
    const double releaseStep = envelopeStepForTime(c[4], sampleRate);
    const MixOutputStage out(c[7], c[8]);

    // Below the foot of the knee the overshoot is exactly 0, and so are the
    // reduction and the gain that follow from it.
    const double half = c[2] / 2.0;
    const double footDb = c[2] > 0.01 ? c[0] - half : c[0] + half;
    const double quietBound = envelopeSurelyBelow(footDb);
    const double quietReduction = ratioReductionDb(0.0, c[1]);
    const double quietGain = dbToGain(c[5] - quietReduction);

    for (int i = 0; i < b.frames; ++i) {
        const double xL = b.left[i];
        const double xR = b.right[i];
        const double detector =
            std::max(std::abs(splitHighBand(lowL, xL, scStep)), std::abs(splitHighBand(lowR, xR, scStep)));
        const double env = followEnvelope(std::max(envL, envR), detector, attackStep, releaseStep);
        envL = envR = env;

        double gain = quietGain;
        gainReduction = quietReduction;
        if (!surelyBelow(env, quietBound)) {
            gainReduction = ratioReductionDb(kneeOvershootDb(levelDb(env) - c[0], c[2]), c[1]);
            gain = dbToGain(c[5] - gainReduction);
        }
        b.outLeft[i] = out.apply(xL, gain * xL);
        b.outRight[i] = out.apply(xR, gain * xR);
    }
}

}  // namespace zantrel
