#pragma once
// Small parts the dynamics effects are built from: a one-pole band split, an
// attack/release envelope follower, a level in dB, the gain computer's knee and
// slope.
//
// Every coefficient here is a *step* coefficient: the fraction of the distance
// to its input a state moves in one sample (state += step * (input - state)).
// Its complement, the retention coefficient, is never used in these parts.

#include <algorithm>
#include <cmath>

#include "dsp/math_constants.h"
#include "dsp/sample_rate.h"

namespace zantrel::dynamics {

inline constexpr double kMinTimeMs = 0.1;
inline constexpr double kLevelFloor = 1e-9;  // -180 dBFS

// Step coefficient of a one-pole low-pass whose corner is cutoffHz.
inline double onePoleStepForCutoff(double cutoffHz, double sampleRate) {
    return 1.0 - std::exp(-kTwoPi * cutoffHz / sampleRate);
}

// Step coefficient of an envelope with time constant timeMs (floored at 0.1 ms).
inline double envelopeStepForTime(double timeMs, double sampleRate) {
    const double t = std::max(timeMs, kMinTimeMs);
    return 1.0 - std::exp(-1.0 / (sampleRate * t * 0.001));
}

inline double followStep(double state, double input, double step) { return state + step * (input - state); }

// Advances lowState, a one-pole low-pass, by one sample and returns what it
// leaves out: the high band. Low band (the new state) plus high band is x.
inline double splitHighBand(double& lowState, double x, double step) {
    lowState = followStep(lowState, x, step);
    return x - lowState;
}

// The attack step applies only while the detector is strictly above the envelope.
inline double followEnvelope(double envelope, double detector, double attackStep, double releaseStep) {
    return followStep(envelope, detector, detector > envelope ? attackStep : releaseStep);
}

inline double levelDb(double envelope) { return 20.0 * std::log10(std::max(envelope, kLevelFloor)); }

inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }

// An envelope bound below which levelDb is certainly under `levelDb`: it lies
// a millionth (about 9e-6 dB) beneath, where no rounding of the logarithm can
// reach. Lets a gain computer skip the logarithm while a level is far below
// where it starts to act, and give exactly what it gives there. A NaN level
// gives a NaN bound, below which nothing lies.
inline double envelopeSurelyBelow(double levelDb) { return dbToGain(levelDb) * (1.0 - 1e-6); }
inline bool surelyBelow(double envelope, double bound) { return std::max(envelope, kLevelFloor) < bound; }
// Its mirror: an envelope bound a millionth above the one where levelDb
// reaches `levelDb`, above which levelDb certainly does.
inline double envelopeSurelyAbove(double levelDb) { return dbToGain(levelDb) * (1.0 + 1e-6); }

// Amount by which a level exceeds the threshold after a quadratic knee kneeDb
// wide centred on it. Knees of 0.01 dB and narrower are hard, at the knee's top.
inline double kneeOvershootDb(double overDb, double kneeDb) {
    const double half = kneeDb / 2.0;
    if (kneeDb > 0.01 && overDb > -half && overDb < half) return (overDb + half) * (overDb + half) / (2.0 * kneeDb);
    return overDb >= half ? overDb : 0.0;
}

// Reduction in dB for an overshoot at the given ratio. Ratios below 1 would
// turn reduction into expansion (and 0 into a NaN), so they count as 1.
inline double ratioReductionDb(double overshootDb, double ratio) {
    return overshootDb * (1.0 - 1.0 / std::max(ratio, 1.0));
}

// The state both dynamics effects keep, in the order the engine knows it.
struct DynamicsState {
    double sampleRate = 44100.0;
    double gainReduction = 0.0;  // dB cut of the last frame; the gain-reduction meter reads it
    double lowL = 0.0;           // one-pole low-pass states, left and right
    double lowR = 0.0;
    double envL = 0.0;  // envelopes, left and right
    double envR = 0.0;

    void reset(double rate) {
        sampleRate = clampSampleRate(rate);
        gainReduction = lowL = lowR = envL = envR = 0.0;
    }
};

}  // namespace zantrel::dynamics
