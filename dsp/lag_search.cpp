#include "dsp/lag_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/double_pair.h"

namespace zantrel {

namespace {

// The screen works on a straight copy of the newest samples (the corrector
// needs 512 + 180); longer stretches and more lags take the exact search.
constexpr int kMaxHistory = 768;
constexpr int kMaxLags = 256;
constexpr int kLagsPerBlock = 4;
constexpr int kLanes = 8;


// Scores lags in rising order as the search defines it.
struct Scan {
    double bestScore = 0.0;
    int bestLag = -1;
    double bestR = 0.0;

    void offer(int lag, double r, int lo, double penaltyPerLag) {
        const double score = r - penaltyPerLag * (lag - lo);
        if (score > bestScore) {
            bestScore = score;
            bestLag = lag;
            bestR = r;
        }
    }
};

// The peak with its neighbours' table entries; `exact(lag)` gives R.
template <class Exact>
LagPeak peakOf(const Scan& scan, int lo, int hi, Exact&& exact) {
    LagPeak peak;
    if (scan.bestLag < 0) return peak;
    peak.lag = scan.bestLag;
    peak.r = scan.bestR;
    peak.centre = static_cast<float>(scan.bestR);
    if (peak.lag - 1 >= lo) peak.left = static_cast<float>(exact(peak.lag - 1));
    if (peak.lag + 1 <= hi) peak.right = static_cast<float>(exact(peak.lag + 1));
    return peak;
}

// Copies the `count` newest samples of the ring, oldest first.
void copyNewest(const RingStretch& s, int count, float* out) {
    const int mask = s.size - 1;
    const int oldest = (s.newest - count + 1) & mask;
    const int first = std::min(count, s.size - oldest);
    std::memcpy(out, s.ring + oldest, static_cast<size_t>(first) * sizeof(float));
    std::memcpy(out + first, s.ring, static_cast<size_t>(count - first) * sizeof(float));
}

// The single-precision cross sums of lags lo .. lo + 4 blocks - 1 of the
// `window` samples from `a` with those before them: per lag eight lanes of
// window/8 products each, the lanes then added pairwise.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"  // the eight-float lanes never cross a call
ZANTREL_AVX_CLONES
void screenCrossSums(const float* a, int window, int lo, int blocks, float* cross) {
    using Float8 = float __attribute__((vector_size(32)));
    for (int b = 0; b < blocks; ++b) {
        const float* first = a - (lo + b * kLagsPerBlock);
        Float8 acc[kLagsPerBlock] = {};
        for (int i = 0; i < window; i += kLanes) {
            Float8 va;
            std::memcpy(&va, a + i, sizeof va);
#pragma GCC unroll 4
            for (int j = 0; j < kLagsPerBlock; ++j) {
                Float8 vb;
                std::memcpy(&vb, first - j + i, sizeof vb);
                acc[j] += va * vb;
            }
        }
#pragma GCC unroll 4
        for (int j = 0; j < kLagsPerBlock; ++j) {
            const Float8 v = acc[j];
            cross[b * kLagsPerBlock + j] = ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7]));
        }
    }
}
#pragma GCC diagnostic pop

}  // namespace

LagPeak searchEveryLag(const RingStretch& s, int lo, int hi, double penaltyPerLag) {
    const double energy = windowEnergy(s);
    auto exact = [&](int lag) { return normalisedCorrelation(s, energy, lag); };
    Scan scan;
    for (int lag = lo; lag <= hi; ++lag) scan.offer(lag, exact(lag), lo, penaltyPerLag);
    return peakOf(scan, lo, hi, exact);
}

// Why the screen is safe. For each lag the screen computes the cross sum c~
// in single precision, eight lanes of window/8 products each, and the energy
// of the lagged stretch Eb~ from double-precision running sums of squares.
//  - Products and sums of floats carry a relative error of at most
//    u = 2^-24 per operation, so |c~ - c| <= gamma * sum |a b| with
//    gamma = n u / (1 - n u), n = window/8 + 4 operations along any path
//    (a product, window/8 lane additions, three levels adding the lanes);
//    and sum |a b| <= sqrt(Ea Eb) (Cauchy-Schwarz).
//  - Inputs or results below the smallest normal float (flushed to zero or
//    not) add at most 2^-126 (sum |a| + sum |b| + 2 window + 7).
//  - The running sums of exact squares are off by at most n u_d of the
//    whole sum (u_d = 2^-53), so each difference Eb~ by twice that.
//  - The exact R is itself computed in double precision: a relative 1e-12
//    covers its rounding and that of the bounds below.
// From these the true R of each lag lies in [rLow, rHigh]. The score is the
// same monotonic expression of R, so the lag the exact search chooses (the
// first with the highest score, if it is above 0) has a score bound at least
// as high as every lag's lower bound and above 0; only such lags are
// computed exactly, and scanned in the same order with the same rule.
LagPeak findLagPeak(const RingStretch& s, int lo, int hi, double penaltyPerLag) {
    const int count = hi - lo + 1;
    if (count <= 0) return {};
    const int blocks = (count + kLagsPerBlock - 1) / kLagsPerBlock;
    const int lastScreened = lo + blocks * kLagsPerBlock - 1;
    const int length = s.window + lastScreened;  // oldest sample the last lag reaches, to the newest
    if (lo < 0 || blocks * kLagsPerBlock > kMaxLags || s.window % kLanes != 0 || length > s.size ||
        length > kMaxHistory) {
        return searchEveryLag(s, lo, hi, penaltyPerLag);
    }

    float history[kMaxHistory];
    copyNewest(s, length, history);
    double squares[kMaxHistory + 1];  // squares[t]: sum of the squares of the t oldest
    squares[0] = 0.0;
    for (int t = 0; t < length; ++t) {
        const double x = history[t];
        squares[t + 1] = squares[t] + x * x;
    }

    float cross[kMaxLags];
    screenCrossSums(history + (length - s.window), s.window, lo, blocks, cross);

    constexpr double kUnitFloat = 0x1p-24;
    constexpr double kUnitDouble = 0x1p-53;
    constexpr double kSmallestNormalFloat = 0x1p-126;
    constexpr double kSlack = 1e-12;
    constexpr double kEnergyFloor = 1e-12;  // as in normalisedCorrelation
    const double paths = s.window / kLanes + 4;
    const double gamma = paths * kUnitFloat / (1.0 - paths * kUnitFloat);
    const double energy = windowEnergy(s);
    const double energyHigh = energy * (1.0 + kSlack);
    const double energyLow = energy * (1.0 - kSlack);
    const double sumError = 3.0 * length * kUnitDouble * squares[length];
    const double rootWindow = std::sqrt(static_cast<double>(s.window));

    double rHigh[kMaxLags];
    double bestLow = -HUGE_VAL;
    for (int k = 0; k < count; ++k) {
        const int lag = lo + k;
        const double c = cross[k];
        if (!std::isfinite(c)) return searchEveryLag(s, lo, hi, penaltyPerLag);
        const double lagged = squares[length - lag] - squares[length - lag - s.window];
        const double laggedError = sumError + 2.0 * kUnitDouble * std::fabs(lagged);
        const double laggedHigh = lagged + laggedError;
        const double laggedLow = std::max(lagged - laggedError, 0.0);
        const double bound = std::sqrt(energyHigh * laggedHigh);
        const double flushed = kSmallestNormalFloat * (rootWindow * (std::sqrt(energyHigh) + std::sqrt(laggedHigh)) +
                                                       2.0 * s.window + (kLanes - 1.0));
        const double crossError = (gamma + kSlack) * bound + flushed;
        const double denominatorLow = std::sqrt(energyLow * laggedLow + kEnergyFloor) * (1.0 - kSlack);
        const double denominatorHigh = std::sqrt(energyHigh * laggedHigh + kEnergyFloor) * (1.0 + kSlack);
        const double high = c + crossError;
        const double low = c - crossError;
        double rh = high >= 0.0 ? high / denominatorLow : high / denominatorHigh;
        double rl = low >= 0.0 ? low / denominatorHigh : low / denominatorLow;
        rh += kSlack * (1.0 + std::fabs(rh));
        rl -= kSlack * (1.0 + std::fabs(rl));
        rHigh[k] = rh;
        bestLow = std::max(bestLow, rl - penaltyPerLag * (lag - lo));
    }

    auto exact = [&](int lag) { return normalisedCorrelation(s, energy, lag); };
    Scan scan;
    for (int k = 0; k < count; ++k) {
        const double high = rHigh[k] - penaltyPerLag * k;
        if (high > 0.0 && high >= bestLow) scan.offer(lo + k, exact(lo + k), lo, penaltyPerLag);
    }
    return peakOf(scan, lo, hi, exact);
}

}  // namespace zantrel
