#include "dsp/de_esser.h"

#include <algorithm>

#include "dsp/dynamics_parts.h"
#include "dsp/mix_output.h"

namespace zantrel {

namespace {

struct FrameSettings {
    double splitStep;
    double attackStep;
    double releaseStep;
    double thresholdDb;
    double ratio;
    double maxCutDb;
    bool listen;
};

// One channel through the split and its band compressor; returns the wet
// signal and leaves the channel's cut in cutDb.
double processChannel(double x, double& low, double& env, const FrameSettings& s, double& cutDb) {
    using namespace dynamics;
    const double high = splitHighBand(low, x, s.splitStep);
    env = followEnvelope(env, std::abs(high), s.attackStep, s.releaseStep);
    const double over = std::max(levelDb(env) - s.thresholdDb, 0.0);
    cutDb = std::max(std::min(ratioReductionDb(over, s.ratio), s.maxCutDb), 0.0);
    if (s.listen) return high;
    return low + high * dbToGain(-cutDb);
}

}  // namespace

StereoFrame FxDeEsser::process(float left, float right, const FxControls& c) {
    using namespace dynamics;
    const FrameSettings s{onePoleStepForCutoff(c[0], sampleRate),
                          envelopeStepForTime(c[4], sampleRate),
                          envelopeStepForTime(c[5], sampleRate),
                          c[1],
                          c[2],
                          c[3],
                          c[6] > 0.5};
    const double xL = left;
    const double xR = right;
    double cutL = 0.0;
    double cutR = 0.0;
    const double wetL = processChannel(xL, lowL, envL, s, cutL);
    const double wetR = processChannel(xR, lowR, envR, s, cutR);
    gainReduction = std::max(cutL, cutR);
    const MixOutputStage out(c[7], c[8]);
    return {out.apply(xL, wetL), out.apply(xR, wetR)};
}

}  // namespace zantrel
