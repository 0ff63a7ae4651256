#include "dsp/vocoder.h"

#include <cmath>

#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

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
    sampleRate = clampSampleRate(rate);
    phase = 0.0;
    noiseState = kNoiseSeed;
    for (int i = 0; i < kBands; ++i) {
        const double centreHz = kLowestBandHz * std::pow(kBandSpan, (i + 0.5) / kBands);
        lowCoef[i] = edgeStepCoef(centreHz / kEdgeFactor, sampleRate);
        highCoef[i] = edgeStepCoef(centreHz * kEdgeFactor, sampleRate);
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

StereoFrame FxVocoder::process(float left, float right, const FxControls& c) {
    const double modulator = static_cast<double>(left + right) * 0.5;

    phase += 440.0 * std::pow(2.0, (c[carrier] - 69.0) / 12.0) / sampleRate;
    if (phase >= 1.0) phase -= std::floor(phase);
    const double saw = 2.0 * phase - 1.0;

    const double n = nextNoise();
    const double c1 = saw * (1.0 - c[noiseAmount] / 100.0) + c[noiseAmount] * n / 100.0;
    const double c2 = 0.97 * c1 + 0.03 * n;

    const double attackRetention = envelopeRetention(c[attackMs], sampleRate);
    const double releaseRetention = envelopeRetention(c[releaseMs], sampleRate);
    const double levelDb = 20.0 * std::log10(std::fmax(std::fabs(modulator), 1e-9));
    const bool gated = levelDb < c[gateDb];

    double a = 0.0;
    double b = 0.0;
    for (int i = 0; i < kBands; ++i) {
        modLow[i] += lowCoef[i] * (modulator - modLow[i]);
        modHigh[i] += highCoef[i] * (modulator - modHigh[i]);
        const double magnitude = gated ? 0.0 : std::fabs(modHigh[i] - modLow[i]);

        const double e = bandEnv[i];
        const double retention = magnitude > e ? attackRetention : releaseRetention;
        bandEnv[i] = e + (1.0 - retention) * (magnitude - e);
        meter[i] = std::fmin(std::fmax(kMeterScale * bandEnv[i], 0.0), 1.0);

        carLow[i] += lowCoef[i] * (c1 - carLow[i]);
        carHigh[i] += highCoef[i] * (c1 - carHigh[i]);
        car2Low[i] += lowCoef[i] * (c2 - car2Low[i]);
        car2High[i] += highCoef[i] * (c2 - car2High[i]);

        const double weight = c[brightness] * 1.2 * i / 1100.0 + 0.5;
        a += bandEnv[i] * (carHigh[i] - carLow[i]) * weight;
        b += bandEnv[i] * (car2High[i] - car2Low[i]) * weight;
    }

    const double mid = (a + b) / 2.0;
    const double side = (a - b) / 2.0 * c[width] / 100.0;
    const double x = c[mix] / 100.0;
    const double g = kWetMakeup * std::pow(10.0, c[outputDb] / 20.0);
    const double outL = (mid + side) * x * g + left * (1.0 - x);
    const double outR = (mid - side) * x * g + right * (1.0 - x);
    return {guardSample(outL), guardSample(outR)};
}

}  // namespace zantrel
