#include "dsp/vocoder.h"

#include <cmath>

#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"

namespace zantrel {

namespace {

constexpr double kLowestBandHz = 160.0;
constexpr double kBandSpan = 37.5;  // 160 Hz to 6000 Hz
constexpr double kEdgeFactor = 1.4;  // each band's edges sit at centre / 1.4 and centre * 1.4
constexpr double kMeterScale = 18.0;
constexpr double kWetMakeup = 5.0;
constexpr double kMinEnvelopeMs = 0.1;

enum Row { carrier, attackMs, releaseMs, brightness, noiseAmount, gateDb, width, mix, outputDb };

// Share of the previous envelope value kept per sample (the opposite of a
// one-pole step coefficient): exp(-1 / samples in the time constant).
double envelopeRetention(double timeMs, double sampleRate) {
    return std::exp(-1.0 / (sampleRate * std::fmax(timeMs, kMinEnvelopeMs) * 0.001));
}

double edgeStepCoef(double edgeHz, double sampleRate) {
    const double e = -kTwoPi * edgeHz;
    return 1.0 - std::exp(e / sampleRate);
}

}  // namespace

void FxVocoder::reset(double rate) {
    sampleRate = rate;
    phase = 0.0;
    noiseState = kNoiseSeed;
    for (int i = 0; i < kBands; ++i) {
        const double centreHz = kLowestBandHz * std::pow(kBandSpan, (i + 0.5) / kBands);
        lowCoef[i] = edgeStepCoef(centreHz / kEdgeFactor, rate);
        highCoef[i] = edgeStepCoef(centreHz * kEdgeFactor, rate);
    }
    modLow.fill(0.0);
    modHigh.fill(0.0);
    bandEnv.fill(0.0);
    meter.fill(0.0);
    carLow.fill(0.0);
    car2Low.fill(0.0);
    carHigh.fill(0.0);
    car2High.fill(0.0);
}

double FxVocoder::nextNoise() {
    // Marsaglia's 32-bit xorshift, shift triple 13, 17, 5.
    noiseState ^= noiseState << 13;
    noiseState ^= noiseState >> 17;
    noiseState ^= noiseState << 5;
    return 2.0 * noiseState / 4294967295.0 - 1.0;
}

void FxVocoder::processBlock(const StereoBlock& b, const FxControls& c) {
    const double phaseStep = 440.0 * std::pow(2.0, (c[carrier] - 69.0) / 12.0) / sampleRate;
    const double sawShare = 1.0 - c[noiseAmount] / 100.0;
    const double attackStep = 1.0 - envelopeRetention(c[attackMs], sampleRate);
    const double releaseStep = 1.0 - envelopeRetention(c[releaseMs], sampleRate);
    // The gate compares the level in dB; far from the gate a comparison of
    // the magnitude with the gate's own magnitude tells the same, and only
    // near it is the logarithm taken.
    const double gateMagnitude = std::pow(10.0, c[gateDb] / 20.0);
    const double surelyOpen = gateMagnitude * (1.0 + 1e-6);
    const double surelyShut = gateMagnitude * (1.0 - 1e-6);
    std::array<double, kBands> weight;
    for (int i = 0; i < kBands; ++i) weight[i] = c[brightness] * 1.2 * i / 1100.0 + 0.5;
    const double x = c[mix] / 100.0;
    const double dry = 1.0 - x;
    const double g = kWetMakeup * std::pow(10.0, c[outputDb] / 20.0);

    for (int n = 0; n < b.frames; ++n) {
        const float left = b.left[n];
        const float right = b.right[n];
        const double modulator = static_cast<double>(left + right) * 0.5;

        phase += phaseStep;
        if (phase >= 1.0) phase -= std::floor(phase);
        const double saw = 2.0 * phase - 1.0;

        const double noise = nextNoise();
        const double c1 = saw * sawShare + c[noiseAmount] * noise / 100.0;
        const double c2 = 0.97 * c1 + 0.03 * noise;

        const double magnitude = std::fmax(std::fabs(modulator), 1e-9);
        bool gated = magnitude < surelyShut;
        if (!gated && !(magnitude >= surelyOpen)) gated = 20.0 * std::log10(magnitude) < c[gateDb];

        double a = 0.0;
        double bSum = 0.0;
        for (int i = 0; i < kBands; ++i) {
            modLow[i] += lowCoef[i] * (modulator - modLow[i]);
            modHigh[i] += highCoef[i] * (modulator - modHigh[i]);
            const double band = gated ? 0.0 : std::fabs(modHigh[i] - modLow[i]);

            const double e = bandEnv[i];
            bandEnv[i] = e + (band > e ? attackStep : releaseStep) * (band - e);

            carLow[i] += lowCoef[i] * (c1 - carLow[i]);
            carHigh[i] += highCoef[i] * (c1 - carHigh[i]);
            car2Low[i] += lowCoef[i] * (c2 - car2Low[i]);
            car2High[i] += highCoef[i] * (c2 - car2High[i]);

            a += bandEnv[i] * (carHigh[i] - carLow[i]) * weight[i];
            bSum += bandEnv[i] * (car2High[i] - car2Low[i]) * weight[i];
        }

        const double mid = (a + bSum) / 2.0;
        const double side = (a - bSum) / 2.0 * c[width] / 100.0;
        b.outLeft[n] = guardSample((mid + side) * x * g + left * dry);
        b.outRight[n] = guardSample((mid - side) * x * g + right * dry);
    }
    // The meters show the band levels after the run's last frame.
    for (int i = 0; i < kBands; ++i) meter[i] = std::fmin(std::fmax(kMeterScale * bandEnv[i], 0.0), 1.0);
}

}  // namespace zantrel
