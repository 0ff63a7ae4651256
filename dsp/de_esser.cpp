#include "dsp/de_esser.h"

#include <algorithm>

#include "dsp/dynamics_parts.h"
#include "dsp/mix_output.h"

namespace zantrel {

namespace {

struct Settings {
    double splitStep;
    double attackStep;
    double releaseStep;
    double thresholdDb;
    double ratio;
    double maxCutDb;
    bool listen;
    // Below the threshold the overshoot is exactly 0; the cut and the high
    // band's gain that follow from it, and the envelope bound that tells.
    double quietBound;
    double quietCutDb;
    double quietGain;
};

// One channel through the split and its band compressor; returns the wet
// signal and leaves the channel's cut in cutDb.
double processChannel(double x, double& low, double& env, const Settings& s, double& cutDb) {
    using namespace dynamics;
    const double high = splitHighBand(low, x, s.splitStep);
    env = followEnvelope(env, std::abs(high), s.attackStep, s.releaseStep);
    double gain = s.quietGain;
    cutDb = s.quietCutDb;
    if (!surelyBelow(env, s.quietBound)) {
        const double over = std::max(levelDb(env) - s.thresholdDb, 0.0);
        cutDb = std::max(std::min(ratioReductionDb(over, s.ratio), s.maxCutDb), 0.0);
        gain = dbToGain(-cutDb);
    }
    if (s.listen) return high;
    return low + high * gain;
}

}  // namespace

void FxDeEsser::processBlock(const StereoBlock& b, const FxControls& c) {
    using namespace dynamics;
    Settings s{onePoleStepForCutoff(c[0], sampleRate),
               envelopeStepForTime(c[4], sampleRate),
               envelopeStepForTime(c[5], sampleRate),
               c[1],
               c[2],
               c[3],
               c[6] > 0.5,
               envelopeSurelyBelow(c[1]),
               0.0,
               0.0};
    s.quietCutDb = std::max(std::min(ratioReductionDb(0.0, s.ratio), s.maxCutDb), 0.0);
    s.quietGain = dbToGain(-s.quietCutDb);
    const MixOutputStage out(c[7], c[8]);
    for (int i = 0; i < b.frames; ++i) {
        const double xL = b.left[i];
        const double xR = b.right[i];
        double cutL = 0.0;
        double cutR = 0.0;
        const double wetL = processChannel(xL, lowL, envL, s, cutL);
        const double wetR = processChannel(xR, lowR, envR, s, cutR);
        gainReduction = std::max(cutL, cutR);
        b.outLeft[i] = out.apply(xL, wetL);
        b.outRight[i] = out.apply(xR, wetR);
    }
}

}  // namespace zantrel
