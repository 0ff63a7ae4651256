#pragma once
// The core's second-order filter section and the designs that feed it.
// Design is kept apart from filtering: a design function returns
// coefficients, a `Biquad` runs them, and `biquadMagnitude` evaluates the
// same coefficients' response so a graph never re-derives a filter.

namespace zantrel {

// Normalised coefficients (already divided by a0); the default is the identity.
struct BiquadCoefficients {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// Transposed direct form II: b0, b1, b2, a1, a2, z1, z2 in that order.
struct Biquad : BiquadCoefficients {
    double z1 = 0.0;
    double z2 = 0.0;

    // Replaces the coefficients and keeps the state, so a redesign never
    // interrupts the signal.
    void setCoefficients(const BiquadCoefficients& c) { static_cast<BiquadCoefficients&>(*this) = c; }
    void clearState() {
        z1 = 0.0;
        z2 = 0.0;
    }
    double process(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The frequency guard every design goes through: below 10 Hz (or not a
// number) the design runs at 10 Hz, above 0.45 of the rate at 0.45 of the
// rate. Returns the angle in radians per sample.
double guardedOmega(double frequencyHz, double sampleRate);

// Quality 1/sqrt(2) (Butterworth) high and low pass.
BiquadCoefficients designHighPass(double cutoffHz, double sampleRate);
BiquadCoefficients designLowPass(double cutoffHz, double sampleRate);
// Shelves with slope 1; the gain at frequencyHz is half of gainDb.
BiquadCoefficients designLowShelf(double frequencyHz, double gainDb, double sampleRate);
BiquadCoefficients designHighShelf(double frequencyHz, double gainDb, double sampleRate);
// Peaking bell; quality is floored at 0.1.
BiquadCoefficients designBell(double frequencyHz, double gainDb, double quality, double sampleRate);
// Band pass with 0 dB at its centre; quality must be positive (callers floor it).
BiquadCoefficients designBandPass(double centerHz, double quality, double sampleRate);

// Linear magnitude of the coefficients' response at a frequency.
double biquadMagnitude(const BiquadCoefficients& c, double frequencyHz, double sampleRate);
// The magnitude as graphs draw it: the square root of the numerator's squared
// modulus over the denominator's, the latter floored at 1e-12 so a pole on
// the unit circle cannot divide by zero.
double biquadMagnitudeFloored(const BiquadCoefficients& c, double frequencyHz, double sampleRate);
// The same in dB.
double biquadMagnitudeDb(const BiquadCoefficients& c, double frequencyHz, double sampleRate);

}  // namespace zantrel
