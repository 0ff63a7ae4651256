#include "dsp/vocoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/double_pair.h"
#include "dsp/math_constants.h"
#include "dsp/sample_guard.h"
#include "dsp/sample_rate.h"

// Lanes stay inside the kernels.
#pragma GCC diagnostic ignored "-Wpsabi"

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
    double saw[kSize];
    uint32_t noise[kSize];  // the generator's state after each frame's step
    double modulator[kSize];
    double carrier[kSize];
    double carrier2[kSize];
    long long open[kSize];  // all but the sign bit set while the gate is open, else 0
    double sums[kSize][2];  // A and B
};

namespace {

constexpr int kQuads = FxVocoder::kBands / 4;

// What the controls fix for the frames of a run.
struct FrameShape {
    double sawShare;
    double noisePercent;
    double surelyShut;  // magnitudes below it are gated
    double surelyOpen;  // magnitudes from it on are not
    double widthPercent;
    double wetShare;
    double dryShare;
    double gain;
};

// The modulator, the carriers and the gate of every frame whose magnitude
// lies clearly on one side of the gate, several frames at a time. Returns
// whether a frame lies too near the gate to tell without the logarithm.
ZANTREL_LANE_KERNEL(frameInputs,
                    (FxVocoder::Frames& f, const float* left, const float* right, int frames,
                     const FrameShape& shape, bool* undecided),
                    {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    using Bits = decltype(Lanes{} < Lanes{});
    using Words = unsigned __attribute__((vector_size(sizeof(Lanes) / 2)));
    Bits unsure{};
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        FloatsOf<Lanes> l, r;
        std::memcpy(&l, left + i, sizeof l);
        std::memcpy(&r, right + i, sizeof r);
        const Lanes m = __builtin_convertvector(l + r, Lanes) * 0.5;
        storeLanes(f.modulator + i, m);
        Words state;
        std::memcpy(&state, f.noise + i, sizeof state);
        const Lanes noise = 2.0 * __builtin_convertvector(state, Lanes) / 4294967295.0 - 1.0;
        const Lanes carrier = loadLanes<Lanes>(f.saw + i) * shape.sawShare + shape.noisePercent * noise / 100.0;
        storeLanes(f.carrier + i, carrier);
        storeLanes(f.carrier2 + i, 0.97 * carrier + 0.03 * noise);
        const Lanes a = m < 0.0 ? -m : m;
        const Lanes magnitude = a < 1e-9 ? Lanes{} + 1e-9 : a;
        const Bits notShut = ~(magnitude < shape.surelyShut);
        const Bits open = notShut & (magnitude >= shape.surelyOpen);
        unsure |= notShut & ~(magnitude >= shape.surelyOpen);
        const Bits bits = open & kMagnitudeBits;
        std::memcpy(f.open + i, &bits, sizeof bits);
    }
    bool any = false;
    for (int lane = 0; lane < kLanes; ++lane) any = any || unsure[lane] != 0;
    for (; i < frames; ++i) {
        const double m = static_cast<double>(left[i] + right[i]) * 0.5;
        f.modulator[i] = m;
        const double noise = 2.0 * f.noise[i] / 4294967295.0 - 1.0;
        f.carrier[i] = f.saw[i] * shape.sawShare + shape.noisePercent * noise / 100.0;
        f.carrier2[i] = 0.97 * f.carrier[i] + 0.03 * noise;
        const double magnitude = std::max(std::fabs(m), 1e-9);
        const bool notShut = !(magnitude < shape.surelyShut);
        const bool open = notShut && magnitude >= shape.surelyOpen;
        any = any || (notShut && !(magnitude >= shape.surelyOpen));
        f.open[i] = open ? kMagnitudeBits : 0;
    }
    *undecided = any;
})

// Both channels out of the band sums: mid/side width, then the wet share
// with its gain beside the dry share.
ZANTREL_LANE_KERNEL(framesOut,
                    (const FxVocoder::Frames& f, const StereoBlock& b, int start, int frames, const FrameShape& shape),
                    {
    constexpr int kLanes = sizeof(Lanes) / sizeof(double);
    const float* inL = b.left + start;
    const float* inR = b.right + start;
    float* outL = b.outLeft + start;
    float* outR = b.outRight + start;
    int i = 0;
    for (; i + kLanes <= frames; i += kLanes) {
        Lanes sumA, sumB;
        for (int lane = 0; lane < kLanes; ++lane) {
            sumA[lane] = f.sums[i + lane][0];
            sumB[lane] = f.sums[i + lane][1];
        }
        const Lanes mid = (sumA + sumB) / 2.0;
        const Lanes side = (sumA - sumB) / 2.0 * shape.widthPercent / 100.0;
        storeGuarded(outL + i, (mid + side) * shape.wetShare * shape.gain + loadWidened<Lanes>(inL + i) * shape.dryShare);
        storeGuarded(outR + i, (mid - side) * shape.wetShare * shape.gain + loadWidened<Lanes>(inR + i) * shape.dryShare);
    }
    for (; i < frames; ++i) {
        const double mid = (f.sums[i][0] + f.sums[i][1]) / 2.0;
        const double side = (f.sums[i][0] - f.sums[i][1]) / 2.0 * shape.widthPercent / 100.0;
        outL[i] = guardSample((mid + side) * shape.wetShare * shape.gain + inL[i] * shape.dryShare);
        outR[i] = guardSample((mid - side) * shape.wetShare * shape.gain + inR[i] * shape.dryShare);
    }
})

// The bands four at a time: bands 4q..4q+3 are quad q, each lane its band's
// own scalar computation. All quads step through the frames together with
// their states in registers; each frame's sums A and B go side by side as a
// pair and still add band 0 first and band 11 last.
struct BandQuad {
    DoubleQuad lowStep, highStep, weight;
    DoubleQuad modLow, modHigh, env, carLow, carHigh, car2Low, car2High;
};

ZANTREL_AVX_CLONES
void runBands(BandQuad (&quads)[kQuads], const DoubleQuad& attack, const DoubleQuad& release,
              FxVocoder::Frames& f, int frames) {
    BandQuad q[kQuads];
    for (int k = 0; k < kQuads; ++k) q[k] = quads[k];
    for (int i = 0; i < frames; ++i) {
        const DoubleQuad m = DoubleQuad{} + f.modulator[i];
        const DoubleQuad car = DoubleQuad{} + f.carrier[i];
        const DoubleQuad car2 = DoubleQuad{} + f.carrier2[i];
        const BitsQuad open = BitsQuad{} + f.open[i];
        DoublePair sums{0.0, 0.0};
#pragma GCC unroll 3
        for (int k = 0; k < kQuads; ++k) {
            BandQuad& b = q[k];
            b.modLow += b.lowStep * (m - b.modLow);
            b.modHigh += b.highStep * (m - b.modHigh);
            // |high - low| while the gate is open, +0 while it is shut.
            const DoubleQuad band = reinterpret_cast<DoubleQuad>(reinterpret_cast<BitsQuad>(b.modHigh - b.modLow) & open);
            b.env = b.env + (band > b.env ? attack : release) * (band - b.env);

            b.carLow += b.lowStep * (car - b.carLow);
            b.carHigh += b.highStep * (car - b.carHigh);
            b.car2Low += b.lowStep * (car2 - b.car2Low);
            b.car2High += b.highStep * (car2 - b.car2High);

            const DoubleQuad termA = b.env * (b.carHigh - b.carLow) * b.weight;
            const DoubleQuad termB = b.env * (b.car2High - b.car2Low) * b.weight;
            // Band by band, A and B as one pair.
            const DoubleQuad even = __builtin_shufflevector(termA, termB, 0, 4, 2, 6);
            const DoubleQuad odd = __builtin_shufflevector(termA, termB, 1, 5, 3, 7);
            sums = sums + DoublePair{even[0], even[1]};
            sums = sums + DoublePair{odd[0], odd[1]};
            sums = sums + DoublePair{even[2], even[3]};
            sums = sums + DoublePair{odd[2], odd[3]};
        }
        std::memcpy(f.sums[i], &sums, sizeof sums);
    }
    for (int k = 0; k < kQuads; ++k) quads[k] = q[k];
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
    // The gate compares the level in dB; far from the gate a comparison of
    // the magnitude with the gate's own magnitude tells the same, and only
    // near it is the logarithm taken.
    const double gateMagnitude = std::pow(10.0, c[gateDb] / 20.0);
    FrameShape shape{};
    shape.sawShare = 1.0 - c[noiseAmount] / 100.0;
    shape.noisePercent = c[noiseAmount];
    shape.surelyOpen = gateMagnitude * (1.0 + 1e-6);
    shape.surelyShut = gateMagnitude * (1.0 - 1e-6);
    shape.widthPercent = c[width];
    shape.wetShare = c[mix] / 100.0;
    shape.dryShare = 1.0 - shape.wetShare;
    shape.gain = kWetMakeup * std::pow(10.0, c[outputDb] / 20.0);
    const Bands bands(*this, c);

    constexpr int kPiece = Frames::kSize;
    Frames f;
    for (int start = 0; start < b.frames; start += kPiece) {
        const int n = std::min(kPiece, b.frames - start);
        // What carries from frame to frame: the sawtooth's phase and the
        // noise generator.
        double at = phase;
        uint32_t state = noiseState;
        for (int i = 0; i < n; ++i) {
            at += phaseStep;
            if (at >= 1.0) at -= std::floor(at);
            f.saw[i] = 2.0 * at - 1.0;
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            f.noise[i] = state;
        }
        phase = at;
        noiseState = state;
        bool undecided = false;
        frameInputs(f, b.left + start, b.right + start, n, shape, &undecided);
        if (undecided) {
            for (int i = 0; i < n; ++i) {
                const double magnitude = std::max(std::fabs(f.modulator[i]), 1e-9);
                if (magnitude < shape.surelyShut || magnitude >= shape.surelyOpen) continue;
                f.open[i] = 20.0 * std::log10(magnitude) < c[gateDb] ? 0 : kMagnitudeBits;
            }
        }
        bands.run(*this, f, n);
        framesOut(f, b, start, n, shape);
    }
    // The meters show the band levels after the run's last frame.
    for (int i = 0; i < kBands; ++i) meter[i] = std::fmin(std::fmax(kMeterScale * bandEnv[i], 0.0), 1.0);
}

}  // namespace zantrel
