/*
 * Turns frequency, gain and quality into normalised second-order coefficients and evaluates any
 * coefficient set's magnitude response. Every design passes its frequency through guardedOmega by
 * way of angleOf, builds the coefficients from that angle's sine and cosine, and divides them by
 * a0, either inline or through divided.
 */
#include "dsp/biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>

#include "dsp/math_constants.h"

namespace zantrel {

namespace {

constexpr double kLowestHz = 10.0;
constexpr double kLowestOmegaNumerator = 62.83185307179586;  // 2 pi * 10 Hz
// Upper guard: at 48 kHz designs stop at 21600 Hz.
constexpr double kHighestFraction = 0.45;
// The pass filters' 2Q, kept at eight decimals.
constexpr double kButterworthTwoQ = 1.41421356;
constexpr double kSqrtTwo = 1.4142135623730951;
constexpr double kLowestBellQuality = 0.1;

struct Angle {
    double sn;
    double cs;
};

Angle angleOf(double frequencyHz, double sampleRate) {
    const double w = guardedOmega(frequencyHz, sampleRate);
    return {std::sin(w), std::cos(w)};
}

BiquadCoefficients divided(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

}  // namespace

double guardedOmega(double frequencyHz, double sampleRate) {
    // The negated test also sends NaN to the 10 Hz floor, since any comparison with NaN is false.
    if (!(frequencyHz >= kLowestHz)) return kLowestOmegaNumerator / sampleRate;
    return std::min(frequencyHz, kHighestFraction * sampleRate) * kTwoPi / sampleRate;
}

BiquadCoefficients designHighPass(double cutoffHz, double sampleRate) {
    const auto [sn, cs] = angleOf(cutoffHz, sampleRate);
    // sin over 2Q with 2Q = √2 gives quality 1/√2.
    const double alpha = sn / kButterworthTwoQ;
    const double a0 = 1.0 + alpha;
    const double b0 = ((1.0 + cs) * 0.5) / a0;
    return {b0, -(1.0 + cs) / a0, b0, -2.0 * cs / a0, (1.0 - alpha) / a0};
}

BiquadCoefficients designLowPass(double cutoffHz, double sampleRate) {
    const auto [sn, cs] = angleOf(cutoffHz, sampleRate);
    const double alpha = sn / kButterworthTwoQ;
    const double a0 = 1.0 + alpha;
    const double b0 = ((1.0 - cs) * 0.5) / a0;
    return {b0, (1.0 - cs) / a0, b0, -2.0 * cs / a0, (1.0 - alpha) / a0};
}

BiquadCoefficients designLowShelf(double frequencyHz, double gainDb, double sampleRate) {
    const auto [sn, cs] = angleOf(frequencyHz, sampleRate);
    // Square root of the linear gain: +6 dB gives 10^0.15 ≈ 1.41.
    const double a = std::pow(10.0, gainDb / 40.0);
    // With slope 1 the shelf's alpha is sin/√2, so this is 2√a × alpha.
    const double beta = 2.0 * std::sqrt(a) * sn / kSqrtTwo;
    return divided(a * ((a + 1.0) - (a - 1.0) * cs + beta), 2.0 * a * ((a - 1.0) - (a + 1.0) * cs),
                   a * ((a + 1.0) - (a - 1.0) * cs - beta), (a + 1.0) + (a - 1.0) * cs + beta,
                   -2.0 * ((a - 1.0) + (a + 1.0) * cs), (a + 1.0) + (a - 1.0) * cs - beta);
}

BiquadCoefficients designHighShelf(double frequencyHz, double gainDb, double sampleRate) {
    const auto [sn, cs] = angleOf(frequencyHz, sampleRate);
    const double a = std::pow(10.0, gainDb / 40.0);
    const double beta = 2.0 * std::sqrt(a) * sn / kSqrtTwo;
    return divided(a * ((a + 1.0) + (a - 1.0) * cs + beta), -2.0 * a * ((a - 1.0) + (a + 1.0) * cs),
                   a * ((a + 1.0) + (a - 1.0) * cs - beta), (a + 1.0) - (a - 1.0) * cs + beta,
                   2.0 * ((a - 1.0) - (a + 1.0) * cs), (a + 1.0) - (a - 1.0) * cs - beta);
}

BiquadCoefficients designBell(double frequencyHz, double gainDb, double quality, double sampleRate) {
    const auto [sn, cs] = angleOf(frequencyHz, sampleRate);
    const double a = std::pow(10.0, gainDb / 40.0);
    // The floor keeps alpha finite for a quality of zero or below 0.1.
    const double alpha = sn / (2.0 * std::max(quality, kLowestBellQuality));
    const double a0 = 1.0 + alpha / a;
    // Numerator and denominator share this term, so b1 and a1 are equal.
    const double b1 = -2.0 * cs / a0;
    return {(1.0 + alpha * a) / a0, b1, (1.0 - alpha * a) / a0, b1, (1.0 - alpha / a) / a0};
}

BiquadCoefficients designBandPass(double centerHz, double quality, double sampleRate) {
    const auto [sn, cs] = angleOf(centerHz, sampleRate);
    const double alpha = sn / (2.0 * quality);
    const double a0 = 1.0 + alpha;
    // b1 is zero, so the response vanishes at DC and at Nyquist.
    return {alpha / a0, 0.0, -alpha / a0, -2.0 * cs / a0, (1.0 - alpha) / a0};
}

double biquadMagnitude(const BiquadCoefficients& c, double frequencyHz, double sampleRate) {
    // Unlike the designs, the frequency here is not guarded, so the response can be read at any
    // frequency.
    const double w = frequencyHz * kTwoPi / sampleRate;
    const std::complex<double> z1 = std::polar(1.0, -w);  // z^-1 on the unit circle
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> num = c.b0 + c.b1 * z1 + c.b2 * z2;
    // The denominator is not floored here, unlike biquadMagnitudeFloored.
    const std::complex<double> den = 1.0 + c.a1 * z1 + c.a2 * z2;
    return std::abs(num) / std::abs(den);
}

double biquadMagnitudeFloored(const BiquadCoefficients& c, double frequencyHz, double sampleRate) {
    const double theta = kTwoPi * frequencyHz / sampleRate;
    const double c1 = std::cos(theta);
    const double s1 = std::sin(theta);
    const double c2 = std::cos(2.0 * theta);
    const double s2 = std::sin(2.0 * theta);
    // The same numerator and denominator written out with the sine and cosine of θ and 2θ; the
    // imaginary parts are negated because z⁻¹ = e^(−jθ).
    const double numRe = c.b0 + c.b1 * c1 + c.b2 * c2;
    const double numIm = -(c.b1 * s1 + c.b2 * s2);
    const double denRe = 1.0 + c.a1 * c1 + c.a2 * c2;
    const double denIm = -(c.a1 * s1 + c.a2 * s2);
    return std::sqrt((numRe * numRe + numIm * numIm) / std::max(denRe * denRe + denIm * denIm, 1e-12));
}

double biquadMagnitudeDb(const BiquadCoefficients& c, double frequencyHz, double sampleRate) {
    // The 1e-30 floor maps a zero magnitude to −600 dB instead of minus infinity.
    return 20.0 * std::log10(std::max(biquadMagnitude(c, frequencyHz, sampleRate), 1e-30));
}

}  // namespace zantrel
