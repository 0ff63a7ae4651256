#include "dsp/voice_chain.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/dynamics_parts.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"
#include "dsp/voice_chain_parts.h"

namespace zantrel {

void VoiceChain::reset(double rate) {
    sampleRate = clampSampleRate(rate);
    highPassState = deEssState = presenceState = envelope = gainReduction = 0.0;
    prepareForRate();
}

void VoiceChain::prepareForRate() {
    constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
    Coefficients& k = coefficients;
    k.highPass = k.attack = k.release = k.presence = kUnset;
    k.deEssStep = dynamics::onePoleStepForCutoff(voice::kDeEssSplitHz, sampleRate);
    k.presenceStep = dynamics::onePoleStepForCutoff(voice::kPresenceSplitHz, sampleRate);
}

void VoiceChain::updateCoefficients(const Controls& c) {
    using namespace dynamics;
    Coefficients& k = coefficients;
    // A NaN control never equals its key, so it is recomputed every sample.
    if (c.highPass != k.highPass) k.highPassStep = onePoleStepForCutoff(k.highPass = c.highPass, sampleRate);
    if (c.attack != k.attack) k.attackStep = envelopeStepForTime(k.attack = c.attack, sampleRate);
    if (c.release != k.release) k.releaseStep = envelopeStepForTime(k.release = c.release, sampleRate);
    if (c.presence != k.presence) k.presenceGain = dbToGain(k.presence = c.presence);
}

float VoiceChain::process(float x, const Controls& c) {
    if (c.bypass) {
        gainReduction = 0.0;
        return x;
    }
    // NaN would stay in every state until the next reset: it enters as silence.
    const double s = std::clamp(std::isnan(x) ? 0.0 : static_cast<double>(x), -kSampleLimit, kSampleLimit);
    updateCoefficients(c);
    const Coefficients& k = coefficients;
    const double h = voice::highPass(highPassState, s, k.highPassStep);
    const double y = voice::deEss(deEssState, h, c.deEss, k.deEssStep);
    const double z = voice::presenceShelf(presenceState, y, k.presenceGain, k.presenceStep);
    gainReduction = voice::compressorReduction(envelope, z, k.attackStep, k.releaseStep, c.threshold, c.ratio);
    const double out = voice::mixOutput(s, z, c.mix, c.output, gainReduction);
    return static_cast<float>(std::clamp(out, -kSampleLimit, kSampleLimit));
}

}  // namespace zantrel
