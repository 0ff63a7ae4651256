#pragma once
// The stages of the voice chain, each one sample of one channel, in the
// order the chain runs them. Each stage keeps its one-pole state in the
// caller's variable, so a stage can run on its own over a whole signal and
// give exactly what it gives inside the chain.

#include <algorithm>
#include <cmath>

#include "dsp/dynamics_parts.h"

namespace zantrel::voice {

inline constexpr double kDeEssSplitHz = 4800.0;
inline constexpr double kPresenceSplitHz = 2600.0;
// The de-esser pulls its upper band toward this level, by a factor of at
// most 1 / kLeastSibilantGain.
inline constexpr double kSibilantLevel = 0.035;
inline constexpr double kLeastSibilantGain = 0.2;

// What the high-pass leaves: the input less its one-pole low part.
inline double highPass(double& lowState, double s, double step) { return dynamics::splitHighBand(lowState, s, step); }

// Gain of the upper band at magnitude m: 1 up to the sibilant level, then
// the factor that brings m down to it, but never below 0.2.
inline double sibilantGain(double m) {
    if (m <= kSibilantLevel) return 1.0;
    return std::max(kSibilantLevel / m, kLeastSibilantGain);
}

// Splits h at 4.8 kHz and mixes the tamed upper band back by `amount` (0..1).
inline double deEss(double& lowState, double h, double amount, double splitStep) {
    const double upper = dynamics::splitHighBand(lowState, h, splitStep);
    return lowState + upper * (1.0 - amount * (1.0 - sibilantGain(std::fabs(upper))));
}

// Splits y at 2.6 kHz and scales the part above by `gain` (linear).
inline double presenceShelf(double& lowState, double y, double gain, double splitStep) {
    const double upper = dynamics::splitHighBand(lowState, y, splitStep);
    return lowState + upper * gain;
}

// The hard-knee gain computer: the reduction in dB for a level in dB, 0 at
// or below the threshold. The compressor's static curve is drawn from it too.
inline double hardKneeReductionDb(double levelDb, double thresholdDb, double ratio) {
    const double over = levelDb - thresholdDb;
    return over > 0.0 ? dynamics::ratioReductionDb(over, ratio) : 0.0;
}

// Peak detector and hard-knee gain computer: follows |z| and returns the
// gain reduction in dB (0 at or below the threshold).
inline double compressorReduction(double& envelope, double z, double attackStep, double releaseStep,
                                  double thresholdDb, double ratio) {
    envelope = dynamics::followEnvelope(envelope, std::fabs(z), attackStep, releaseStep);
    return hardKneeReductionDb(dynamics::levelDb(envelope), thresholdDb, ratio);
}

// Dry share of the clamped input plus the wet share of z after the output
// gain and the reduction; the dry part takes no gain.
inline double mixOutput(double s, double z, double mix, double outputDb, double reductionDb) {
    return s * (1.0 - mix) + mix * z * dynamics::dbToGain(outputDb - reductionDb);
}

}  // namespace zantrel::voice
