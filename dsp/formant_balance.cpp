#include "dsp/formant_balance.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "dsp/double_pair.h"
#include "dsp/sample_rate.h"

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
    const Pair dry = __builtin_shuffle(first, second, BitsPair{0, 2});
    const Pair wet = __builtin_shuffle(first, second, BitsPair{1, 3});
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

double FormantBalance::process(double dry, double wet, double balancePercent) {
    if (!(balancePercent == amountPercent)) {
        amountPercent = balancePercent;
        // Written so that a NaN amount acts as 0.
        amount = balancePercent > 0.0 ? std::min(balancePercent / 100.0, 1.0) : 0.0;
    }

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
        const Pair shifted = __builtin_shuffle(band[b], band[b + 1], BitsPair{1, 3});
        const Pair term = shifted * gain;
        out += term[0];
        out += term[1];
    }
    return out;
}

}  // namespace zantrel
