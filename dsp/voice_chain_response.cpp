#include "dsp/voice_chain_response.h"

#include <cmath>
#include <complex>

#include "dsp/dynamics_parts.h"
#include "dsp/math_constants.h"
#include "dsp/voice_chain_parts.h"

namespace zantrel::voice {

namespace {

// The low part a one-pole split with this step keeps: state += step·(x − state)
// is step / (1 − (1 − step)·z⁻¹).
std::complex<double> lowPart(double step, std::complex<double> zInverse) {
    return step / (1.0 - (1.0 - step) * zInverse);
}

}  // namespace

double filterMagnitude(double highPassHz, double presenceDb, double frequencyHz, double sampleRate) {
    const std::complex<double> zInverse = std::polar(1.0, -kTwoPi * frequencyHz / sampleRate);
    const double highPassStep = dynamics::onePoleStepForCutoff(highPassHz, sampleRate);
    const double presenceStep = dynamics::onePoleStepForCutoff(kPresenceSplitHz, sampleRate);
    const std::complex<double> highPass = 1.0 - lowPart(highPassStep, zInverse);
    const std::complex<double> presenceLow = lowPart(presenceStep, zInverse);
    const std::complex<double> shelf = presenceLow + (1.0 - presenceLow) * dynamics::dbToGain(presenceDb);
    return std::abs(highPass) * std::abs(shelf);
}

double staticOutputDb(double inputDb, double thresholdDb, double ratio) {
    return inputDb - hardKneeReductionDb(inputDb, thresholdDb, ratio);
}

}  // namespace zantrel::voice
