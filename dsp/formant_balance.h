#pragma once
// Pulls each of six bands of a pitch-shifted signal towards the level the dry
// signal has in that band, so the shifted voice keeps the dry spectral balance.

namespace zantrel {

struct FormantBalance {
    static constexpr int kSplits = 5;
    static constexpr int kBands = kSplits + 1;

    // The dry and the shifted signal go through the same filters side by
    // side, so each state is a pair that one vector operation moves.
    struct alignas(16) DryWet {
        double dry = 0.0;
        double wet = 0.0;
    };

    double splitCoef[kSplits] = {};  // one-pole low-pass retention at 300, 700, 1500, 3000, 6000 Hz
    DryWet low[kSplits];             // low-pass states
    DryWet env[kBands];              // band level envelopes
    double envCoef = 0.0;            // 40 ms envelope retention

    // Sets the coefficients for the rate and clears every state.
    void reset(double sampleRate);
    // The shifted sample with its bands scaled towards the dry levels by
    // balancePercent (0..100).
    double process(double dry, double wet, double balancePercent);
    // `process` for each of `frames` samples in turn.
    void processRun(const double* dry, const double* wet, double* out, int frames, double balancePercent);
    // processRun for two balances that have been fed the same dry samples
    // since the same reset (so their dry states are equal): the dry filters
    // run once for both. `a` and `b` may be one balance, with wetA == wetB.
    static void processTwins(FormantBalance& a, FormantBalance& b, const double* dry, const double* wetA,
                             const double* wetB, double* outA, double* outB, int frames, double balancePercent);

private:
    void setAmount(double balancePercent);
    // 1 - splitCoef and 1 - envCoef, made where the coefficients are.
    double splitRest[kSplits] = {1.0, 1.0, 1.0, 1.0, 1.0};
    double envRest = 1.0;
    // The amount last worked out from a percentage.
    double amountPercent = 0.0;
    double amount = 0.0;
};

}  // namespace zantrel
