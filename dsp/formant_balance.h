#pragma once
// Pulls each of six bands of a pitch-shifted signal towards the level the dry
// signal has in that band, so the shifted voice keeps the dry spectral balance.

namespace zantrel {

struct FormantBalance {
    static constexpr int kSplits = 5;
    static constexpr int kBands = kSplits + 1;

    double splitCoef[kSplits] = {};  // one-pole low-pass retention at 300, 700, 1500, 3000, 6000 Hz
    double dryLow[kSplits] = {};
    double wetLow[kSplits] = {};
    double dryEnv[kBands] = {};
    double wetEnv[kBands] = {};
    double envCoef = 0.0;  // 40 ms envelope retention

    // Sets the coefficients for the rate and clears every state.
    void reset(double sampleRate);
    // The shifted sample with its bands scaled towards the dry levels by
    // balancePercent (0..100).
    double process(double dry, double wet, double balancePercent);
};

}  // namespace zantrel
