#include "dsp/formant_balance.h"

#include <algorithm>
#include <cmath>
#include <iterator>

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

// Splits x into six bands that add up to x, moving the low-pass states.
void splitBands(double x, const double* coef, double* low, double* band) {
    for (int i = 0; i < FormantBalance::kSplits; ++i) low[i] = coef[i] * low[i] + (1.0 - coef[i]) * x;
    band[0] = low[0];
    for (int i = 1; i < FormantBalance::kSplits; ++i) band[i] = low[i] - low[i - 1];
    band[FormantBalance::kSplits] = x - low[FormantBalance::kSplits - 1];
}
}  // namespace

void FormantBalance::reset(double sampleRate) {
    const double rate = clampSampleRate(sampleRate);
    for (int i = 0; i < kSplits; ++i) splitCoef[i] = std::exp(kSplitExponents[i] / rate);
    envCoef = std::exp(-1.0 / (kEnvelopeSeconds * rate));
    std::fill(std::begin(dryLow), std::end(dryLow), 0.0);
    std::fill(std::begin(wetLow), std::end(wetLow), 0.0);
    std::fill(std::begin(dryEnv), std::end(dryEnv), 0.0);
    std::fill(std::begin(wetEnv), std::end(wetEnv), 0.0);
}

double FormantBalance::process(double dry, double wet, double balancePercent) {
    double dryBand[kBands];
    double wetBand[kBands];
    splitBands(dry, splitCoef, dryLow, dryBand);
    splitBands(wet, splitCoef, wetLow, wetBand);
    // Written so that a NaN amount acts as 0.
    const double amount = balancePercent > 0.0 ? std::min(balancePercent / 100.0, 1.0) : 0.0;
    double out = 0.0;
    for (int b = 0; b < kBands; ++b) {
        dryEnv[b] = envCoef * dryEnv[b] + (1.0 - envCoef) * std::fabs(dryBand[b]);
        wetEnv[b] = envCoef * wetEnv[b] + (1.0 - envCoef) * std::fabs(wetBand[b]);
        double correction = 0.0;
        if (dryEnv[b] >= kEnvelopeFloor && wetEnv[b] >= kEnvelopeFloor) {
            correction = std::clamp(dryEnv[b] / wetEnv[b], kMinGain, kMaxGain) - 1.0;
        }
        out += wetBand[b] * (1.0 + amount * correction);
    }
    return out;
}

}  // namespace zantrel
