#include "dsp/formant_balance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "dsp/double_pair.h"
#include "dsp/sample_rate.h"

// The quads of the run kernels never cross a call (everything they pass
// through is inlined), so the calling convention of wide vectors does not
// matter here.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace zantrel {

namespace {
// -2*pi*f for the split frequencies, as exact double literals.
constexpr double kSplitExponents[FormantBalance::kSplits] = {
    -1884.9555921538758, -4398.22971502571, -9424.77796076938, -18849.55592153876, -37699.11184307752};
constexpr double kEnvelopeSeconds = 0.04;
constexpr double kEnvelopeFloor = 0.00001;
constexpr double kMinGain = 0.5;
constexpr double kMaxGain = 2.0;

// Lane 0 the dry signal, lane 1 the shifted one (or two neighbouring bands).
using Pair = DoublePair;

Pair load(const FormantBalance::DryWet& p) {
    Pair v;
    std::memcpy(&v, &p, sizeof v);
    return v;
}
void store(FormantBalance::DryWet& p, Pair v) { std::memcpy(static_cast<void*>(&p), &v, sizeof v); }

// The gain term of two bands b, b + 1 less 1: (dry envelope / shifted
// envelope) within 0.5..2, minus 1, where both envelopes reach the floor.
Pair corrections(Pair first, Pair second) {
    const Pair dry = __builtin_shufflevector(first, second, 0, 2);
    const Pair wet = __builtin_shufflevector(first, second, 1, 3);
    const Pair ratio = dry / wet;
    // std::clamp: below the floor the lower bound, above the top the upper.
    const Pair low = pairOf(kMinGain), high = pairOf(kMaxGain);
    const Pair clamped = ratio < low ? low : (high < ratio ? high : ratio);
    const Pair floor = pairOf(kEnvelopeFloor);
    return dry >= floor && wet >= floor ? clamped - 1.0 : pairOf(0.0);
}
}  // namespace

void FormantBalance::reset(double sampleRate) {
    const double rate = clampSampleRate(sampleRate);
    for (int i = 0; i < kSplits; ++i) {
        splitCoef[i] = std::exp(kSplitExponents[i] / rate);
        splitRest[i] = 1.0 - splitCoef[i];
    }
    envCoef = std::exp(-1.0 / (kEnvelopeSeconds * rate));
    envRest = 1.0 - envCoef;
    std::fill(std::begin(low), std::end(low), DryWet{});
    std::fill(std::begin(env), std::end(env), DryWet{});
}

void FormantBalance::setAmount(double balancePercent) {
    if (!(balancePercent == amountPercent)) {
        amountPercent = balancePercent;
        // Written so that a NaN amount acts as 0.
        amount = balancePercent > 0.0 ? std::min(balancePercent / 100.0, 1.0) : 0.0;
    }
}

double FormantBalance::process(double dry, double wet, double balancePercent) {
    setAmount(balancePercent);

    // Six bands that add up to the input: the 300 Hz low-pass, the
    // differences of neighbouring low-passes, and the input above 6 kHz.
    const Pair x = {dry, wet};
    Pair band[kBands];
    Pair below = {};
#pragma GCC unroll 5
    for (int i = 0; i < kSplits; ++i) {
        const Pair l = pairOf(splitCoef[i]) * load(low[i]) + pairOf(splitRest[i]) * x;
        store(low[i], l);
        band[i] = i == 0 ? l : l - below;
        below = l;
    }
    band[kSplits] = x - below;

    Pair level[kBands];
#pragma GCC unroll 6
    for (int b = 0; b < kBands; ++b) {
        level[b] = pairOf(envCoef) * load(env[b]) + pairOf(envRest) * absolute(band[b]);
        store(env[b], level[b]);
    }

    // The bands of the shifted signal, each times 1 + amount * correction,
    // added from band 0 up; at amount 0 every gain is exactly 1.
    double out = 0.0;
    if (amount == 0.0) {
#pragma GCC unroll 6
        for (int b = 0; b < kBands; ++b) out += band[b][1];
        return out;
    }
#pragma GCC unroll 3
    for (int b = 0; b < kBands; b += 2) {
        const Pair gain = 1.0 + amount * corrections(level[b], level[b + 1]);
        const Pair shifted = __builtin_shufflevector(band[b], band[b + 1], 1, 3);
        const Pair term = shifted * gain;
        out += term[0];
        out += term[1];
    }
    return out;
}



namespace {
// The states of two balances side by side: lane 0 the dry signal (the same
// in both), lane 1 the first's shifted signal, lane 2 the second's, lane 3
// idle at 0. Each lane does what `process` does to its lane of a pair, the
// same IEEE operations in the same order, so the same bits.
ZANTREL_AVX_CLONES
void twinRun(const double* splitCoef, const double* splitRest, double envCoef, double envRest, double amountA,
             double amountB, FormantBalance::DryWet* lowA, FormantBalance::DryWet* lowB, FormantBalance::DryWet* envA,
             FormantBalance::DryWet* envB, const double* dry, const double* wetA, const double* wetB, double* outA,
             double* outB, int frames) {
    using Quad = DoubleQuad;
    using Bits = BitsQuad;
    constexpr int kSplits = FormantBalance::kSplits;
    constexpr int kBands = FormantBalance::kBands;
    Quad low[kSplits];
    Quad env[kBands];
    Quad coef[kSplits];
    Quad rest[kSplits];
    for (int i = 0; i < kSplits; ++i) {
        low[i] = Quad{lowA[i].dry, lowA[i].wet, lowB[i].wet, 0.0};
        coef[i] = Quad{} + splitCoef[i];
        rest[i] = Quad{} + splitRest[i];
    }
    for (int b = 0; b < kBands; ++b) env[b] = Quad{envA[b].dry, envA[b].wet, envB[b].wet, 0.0};
    const Quad envC = Quad{} + envCoef;
    const Quad envR = Quad{} + envRest;
    const Bits magnitude = Bits{} + kMagnitudeBits;
    // Lanes 0, 1 the first balance's two bands, lanes 2, 3 the second's.
    const Quad amount = Quad{amountA, amountA, amountB, amountB};
    const bool plain = amountA == 0.0 && amountB == 0.0;

    for (int k = 0; k < frames; ++k) {
        const Quad x = {dry[k], wetA[k], wetB[k], 0.0};
        Quad band[kBands];
        Quad below = {};
#pragma GCC unroll 5
        for (int i = 0; i < kSplits; ++i) {
            const Quad l = coef[i] * low[i] + rest[i] * x;
            low[i] = l;
            band[i] = i == 0 ? l : l - below;
            below = l;
        }
        band[kSplits] = x - below;
#pragma GCC unroll 6
        for (int b = 0; b < kBands; ++b) {
            env[b] = envC * env[b] + envR * reinterpret_cast<Quad>(reinterpret_cast<Bits>(band[b]) & magnitude);
        }

        // Lane 0 the first balance's output, lane 1 the second's.
        DoublePair out = {};
        if (plain) {
#pragma GCC unroll 6
            for (int b = 0; b < kBands; ++b) out += DoublePair{band[b][1], band[b][2]};
        } else {
#pragma GCC unroll 3
            for (int b = 0; b < kBands; b += 2) {
                // Bands b, b + 1 of the first balance, then of the second.
                const Quad dryLevel = __builtin_shufflevector(env[b], env[b + 1], 0, 4, 0, 4);
                const Quad wetLevel = __builtin_shufflevector(env[b], env[b + 1], 1, 5, 2, 6);
                const Quad ratio = dryLevel / wetLevel;
                const Quad lowest = Quad{} + kMinGain, highest = Quad{} + kMaxGain;
                const Quad clamped = ratio < lowest ? lowest : (highest < ratio ? highest : ratio);
                const Quad floor = Quad{} + kEnvelopeFloor;
                const Quad correction = dryLevel >= floor && wetLevel >= floor ? clamped - 1.0 : Quad{};
                const Quad gain = 1.0 + amount * correction;
                const Quad shifted = __builtin_shufflevector(band[b], band[b + 1], 1, 5, 2, 6);
                const Quad term = shifted * gain;
                out += DoublePair{term[0], term[2]};
                out += DoublePair{term[1], term[3]};
            }
        }
        outA[k] = out[0];
        outB[k] = out[1];
    }
    for (int i = 0; i < kSplits; ++i) {
        lowA[i] = {low[i][0], low[i][1]};
        lowB[i] = {low[i][0], low[i][2]};
    }
    for (int b = 0; b < kBands; ++b) {
        envA[b] = {env[b][0], env[b][1]};
        envB[b] = {env[b][0], env[b][2]};
    }
}

// One balance over a run: two neighbouring splits (or bands) side by side,
// lanes {dry, shifted} of the lower then of the upper one, so the five
// low-pass states fill three quads (the last half idle at 0) and the six
// envelopes three. Each lane does what `process` does to its lane of a pair.
ZANTREL_AVX_CLONES
void singleRun(const double* splitCoef, const double* splitRest, double envCoef, double envRest, double amount,
               FormantBalance::DryWet* lowState, FormantBalance::DryWet* envState, const double* dry,
               const double* wet, double* out, int frames) {
    using Quad = DoubleQuad;
    using Bits = BitsQuad;
    const FormantBalance::DryWet* l = lowState;
    const FormantBalance::DryWet* e = envState;
    Quad low[3] = {Quad{l[0].dry, l[0].wet, l[1].dry, l[1].wet}, Quad{l[2].dry, l[2].wet, l[3].dry, l[3].wet},
                   Quad{l[4].dry, l[4].wet, 0.0, 0.0}};
    Quad env[3] = {Quad{e[0].dry, e[0].wet, e[1].dry, e[1].wet}, Quad{e[2].dry, e[2].wet, e[3].dry, e[3].wet},
                   Quad{e[4].dry, e[4].wet, e[5].dry, e[5].wet}};
    const Quad coef[3] = {Quad{splitCoef[0], splitCoef[0], splitCoef[1], splitCoef[1]},
                          Quad{splitCoef[2], splitCoef[2], splitCoef[3], splitCoef[3]},
                          Quad{splitCoef[4], splitCoef[4], 0.0, 0.0}};
    const Quad rest[3] = {Quad{splitRest[0], splitRest[0], splitRest[1], splitRest[1]},
                          Quad{splitRest[2], splitRest[2], splitRest[3], splitRest[3]},
                          Quad{splitRest[4], splitRest[4], 0.0, 0.0}};
    const Quad envC = Quad{} + envCoef;
    const Quad envR = Quad{} + envRest;
    const Bits magnitude = Bits{} + kMagnitudeBits;
    const Quad lowest = Quad{} + kMinGain, highest = Quad{} + kMaxGain, floor = Quad{} + kEnvelopeFloor;

    for (int k = 0; k < frames; ++k) {
        const Quad x = {dry[k], wet[k], dry[k], wet[k]};
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) low[j] = coef[j] * low[j] + rest[j] * x;
        // Band 0 is the lowest low-pass itself (less +0, which changes no bit),
        // the others the differences of neighbours, band 5 the input less
        // the highest.
        const Quad band[3] = {low[0] - __builtin_shufflevector(Quad{}, low[0], 0, 1, 4, 5),
                              low[1] - __builtin_shufflevector(low[0], low[1], 2, 3, 4, 5),
                              __builtin_shufflevector(low[2], x, 0, 1, 4, 5) -
                                  __builtin_shufflevector(low[1], low[2], 2, 3, 4, 5)};
#pragma GCC unroll 3
        for (int j = 0; j < 3; ++j) {
            env[j] = envC * env[j] + envR * reinterpret_cast<Quad>(reinterpret_cast<Bits>(band[j]) & magnitude);
        }

        double sum = 0.0;
        if (amount == 0.0) {
#pragma GCC unroll 3
            for (int j = 0; j < 3; ++j) {
                sum += band[j][1];
                sum += band[j][3];
            }
        } else {
            // Bands 0, 2, 1, 3 in the first quad, 4, 4, 5, 5 in the second.
            const Quad dryLevel[2] = {__builtin_shufflevector(env[0], env[1], 0, 4, 2, 6),
                                      __builtin_shufflevector(env[2], env[2], 0, 0, 2, 2)};
            const Quad wetLevel[2] = {__builtin_shufflevector(env[0], env[1], 1, 5, 3, 7),
                                      __builtin_shufflevector(env[2], env[2], 1, 1, 3, 3)};
            const Quad shifted[2] = {__builtin_shufflevector(band[0], band[1], 1, 5, 3, 7),
                                     __builtin_shufflevector(band[2], band[2], 1, 1, 3, 3)};
            Quad term[2];
#pragma GCC unroll 2
            for (int j = 0; j < 2; ++j) {
                const Quad ratio = dryLevel[j] / wetLevel[j];
                const Quad clamped = ratio < lowest ? lowest : (highest < ratio ? highest : ratio);
                const Quad correction =
                    dryLevel[j] >= floor && wetLevel[j] >= floor ? clamped - 1.0 : Quad{};
                term[j] = shifted[j] * (1.0 + amount * correction);
            }
            sum += term[0][0];
            sum += term[0][2];
            sum += term[0][1];
            sum += term[0][3];
            sum += term[1][0];
            sum += term[1][2];
        }
        out[k] = sum;
    }
    for (int j = 0; j < 3; ++j) {
        lowState[2 * j] = {low[j][0], low[j][1]};
        if (2 * j + 1 < FormantBalance::kSplits) lowState[2 * j + 1] = {low[j][2], low[j][3]};
        envState[2 * j] = {env[j][0], env[j][1]};
        envState[2 * j + 1] = {env[j][2], env[j][3]};
    }
}
}  // namespace


void FormantBalance::processRun(const double* dry, const double* wet, double* out, int frames,
                                double balancePercent) {
    setAmount(balancePercent);
    singleRun(splitCoef, splitRest, envCoef, envRest, amount, low, env, dry, wet, out, frames);
}

void FormantBalance::processTwins(FormantBalance& a, FormantBalance& b, const double* dry, const double* wetA,
                                  const double* wetB, double* outA, double* outB, int frames, double balancePercent) {
    a.setAmount(balancePercent);
    b.setAmount(balancePercent);
    twinRun(a.splitCoef, a.splitRest, a.envCoef, a.envRest, a.amount, b.amount, a.low, b.low, a.env, b.env, dry, wetA,
            wetB, outA, outB, frames);
}

}  // namespace zantrel
