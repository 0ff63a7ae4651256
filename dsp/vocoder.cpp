#include "dsp/vocoder.h"

#include <algorithm>
#include <cmath>

#include "dsp/double_pair.h"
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

// What every band hears in each frame of a piece of a run, and the two band
// sums it collects.
struct FxVocoder::Frames {
    static constexpr int kSize = 256;
    double modulator[kSize];
    double carrier[kSize];
    double carrier2[kSize];
    long long open[kSize];  // all bits set while the gate is open, else 0
    double sumA[kSize];
    double sumB[kSize];
};

namespace {

constexpr int kQuads = FxVocoder::kBands / 4;

// The bands four at a time: bands 4q..4q+3 are quad q, each lane its band's
// own scalar computation. A quad runs through a whole piece with its states
// in registers; quads run in band order, so each frame's sums still add band
// 0 first and band 11 last.
struct BandQuad {
    DoubleQuad lowStep, highStep, weight;
    DoubleQuad modLow, modHigh, env, carLow, carHigh, car2Low, car2High;
};

ZANTREL_AVX_CLONES
void runBands(BandQuad (&quads)[kQuads], const DoubleQuad& attack, const DoubleQuad& release,
              FxVocoder::Frames& f, int frames) {
    const BitsQuad magnitude = BitsQuad{} + kMagnitudeBits;
    for (BandQuad& q : quads) {
        DoubleQuad modLow = q.modLow, modHigh = q.modHigh, env = q.env;
        DoubleQuad carLow = q.carLow, carHigh = q.carHigh, car2Low = q.car2Low, car2High = q.car2High;
        for (int i = 0; i < frames; ++i) {
            const DoubleQuad m = DoubleQuad{} + f.modulator[i];
            modLow += q.lowStep * (m - modLow);
            modHigh += q.highStep * (m - modHigh);
            // |high - low| while the gate is open, +0 while it is shut.
            const BitsQuad open = BitsQuad{} + f.open[i];
            const DoubleQuad band =
                reinterpret_cast<DoubleQuad>(reinterpret_cast<BitsQuad>(modHigh - modLow) & magnitude & open);
            env = env + (band > env ? attack : release) * (band - env);

            const DoubleQuad car = DoubleQuad{} + f.carrier[i];
            const DoubleQuad car2 = DoubleQuad{} + f.carrier2[i];
            carLow += q.lowStep * (car - carLow);
            carHigh += q.highStep * (car - carHigh);
            car2Low += q.lowStep * (car2 - car2Low);
            car2High += q.highStep * (car2 - car2High);

            const DoubleQuad termA = env * (carHigh - carLow) * q.weight;
            const DoubleQuad termB = env * (car2High - car2Low) * q.weight;
            f.sumA[i] = f.sumA[i] + termA[0] + termA[1] + termA[2] + termA[3];
            f.sumB[i] = f.sumB[i] + termB[0] + termB[1] + termB[2] + termB[3];
        }
        q.modLow = modLow;
        q.modHigh = modHigh;
        q.env = env;
        q.carLow = carLow;
        q.carHigh = carHigh;
        q.car2Low = car2Low;
        q.car2High = car2High;
    }
}

}  // namespace

struct FxVocoder::Bands {
    DoubleQuad attack;
    DoubleQuad release;
    DoubleQuad weight[kQuads];

    Bands(const FxVocoder& v, const FxControls& c)
        : attack(DoubleQuad{} + (1.0 - envelopeRetention(c[attackMs], v.sampleRate))),
          release(DoubleQuad{} + (1.0 - envelopeRetention(c[releaseMs], v.sampleRate))) {
        for (int q = 0; q < kQuads; ++q) {
            for (int lane = 0; lane < 4; ++lane) weight[q][lane] = c[brightness] * 1.2 * (4 * q + lane) / 1100.0 + 0.5;
        }
    }

    void run(FxVocoder& v, Frames& f, int frames) const {
        BandQuad quads[kQuads];
        for (int q = 0; q < kQuads; ++q) {
            BandQuad& quad = quads[q];
            quad.weight = weight[q];
            for (int lane = 0; lane < 4; ++lane) {
                const int i = 4 * q + lane;
                quad.lowStep[lane] = v.lowCoef[i];
                quad.highStep[lane] = v.highCoef[i];
                quad.modLow[lane] = v.modLow[i];
                quad.modHigh[lane] = v.modHigh[i];
                quad.env[lane] = v.bandEnv[i];
                quad.carLow[lane] = v.carLow[i];
                quad.carHigh[lane] = v.carHigh[i];
                quad.car2Low[lane] = v.car2Low[i];
                quad.car2High[lane] = v.car2High[i];
            }
        }
        runBands(quads, attack, release, f, frames);
        for (int q = 0; q < kQuads; ++q) {
            const BandQuad& quad = quads[q];
            for (int lane = 0; lane < 4; ++lane) {
                const int i = 4 * q + lane;
                v.modLow[i] = quad.modLow[lane];
                v.modHigh[i] = quad.modHigh[lane];
                v.bandEnv[i] = quad.env[lane];
                v.carLow[i] = quad.carLow[lane];
                v.carHigh[i] = quad.carHigh[lane];
                v.car2Low[i] = quad.car2Low[lane];
                v.car2High[i] = quad.car2High[lane];
            }
        }
    }
};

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
    // The gate compares the level in dB; far from the gate a comparison of
    // the magnitude with the gate's own magnitude tells the same, and only
    // near it is the logarithm taken.
    const double gateMagnitude = std::pow(10.0, c[gateDb] / 20.0);
    const double surelyOpen = gateMagnitude * (1.0 + 1e-6);
    const double surelyShut = gateMagnitude * (1.0 - 1e-6);
    const double x = c[mix] / 100.0;
    const double dry = 1.0 - x;
    const double g = kWetMakeup * std::pow(10.0, c[outputDb] / 20.0);
    const Bands bands(*this, c);

    constexpr int kPiece = Frames::kSize;
    Frames f;
    for (int start = 0; start < b.frames; start += kPiece) {
        const int n = std::min(kPiece, b.frames - start);
        // Per frame: the modulator, both carriers and the gate.
        for (int i = 0; i < n; ++i) {
            f.modulator[i] = static_cast<double>(b.left[start + i] + b.right[start + i]) * 0.5;

            phase += phaseStep;
            if (phase >= 1.0) phase -= std::floor(phase);
            const double saw = 2.0 * phase - 1.0;
            const double noise = nextNoise();
            f.carrier[i] = saw * sawShare + c[noiseAmount] * noise / 100.0;
            f.carrier2[i] = 0.97 * f.carrier[i] + 0.03 * noise;

            const double magnitude = std::max(std::fabs(f.modulator[i]), 1e-9);
            bool gated = magnitude < surelyShut;
            if (!gated && !(magnitude >= surelyOpen)) gated = 20.0 * std::log10(magnitude) < c[gateDb];
            f.open[i] = gated ? 0 : -1;
            f.sumA[i] = 0.0;
            f.sumB[i] = 0.0;
        }
        bands.run(*this, f, n);
        for (int i = 0; i < n; ++i) {
            const double mid = (f.sumA[i] + f.sumB[i]) / 2.0;
            const double side = (f.sumA[i] - f.sumB[i]) / 2.0 * c[width] / 100.0;
            b.outLeft[start + i] = guardSample((mid + side) * x * g + b.left[start + i] * dry);
            b.outRight[start + i] = guardSample((mid - side) * x * g + b.right[start + i] * dry);
        }
    }
    // The meters show the band levels after the run's last frame.
    for (int i = 0; i < kBands; ++i) meter[i] = std::fmin(std::fmax(kMeterScale * bandEnv[i], 0.0), 1.0);
}

}  // namespace zantrel
