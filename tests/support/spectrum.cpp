/*
 * WindowedStretch windows a copy of the stretch once and keeps the gain that makes a full-length
 * sine read its amplitude. levelDb evaluates that windowed DFT at any frequency through
 * dftMagnitude. strongestLine and strongestNeighbour scan levelDb on a half-bin grid, then pass
 * the best grid point to refinePeak. refinePeak narrows it by golden-section search within half a
 * bin either side.
 */
#include "tests/support/spectrum.h"

#include <algorithm>
#include <cmath>

#include "tests/support/signals.h"

namespace zantrel::test {

namespace {
constexpr double kGridBins = 0.5;    // coarse step: many points on every main lobe
constexpr int kRefineSteps = 30;     // golden-section steps: a millionth of a bin
constexpr double kInvGolden = 0.6180339887498949;
}  // namespace

WindowedStretch::WindowedStretch(const std::vector<float>& x, double sampleRate, int begin, int end)
    : sampleRate_(sampleRate), gain_(0.0) {
    // An empty or reversed range still makes one sample.
    const int n = std::max(end - begin, 1);
    samples_.resize(static_cast<size_t>(n));
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double t = kTwoPi * i / n;
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        const size_t at = static_cast<size_t>(begin + i);
        // Indices beyond x read as zero.
        samples_[static_cast<size_t>(i)] = w * (at < x.size() ? x[at] : 0.0f);
        sum += w;
    }
    // A windowed sine of amplitude A has a DFT magnitude of about A x sum / 2, so gain_ makes it
    // read A.
    gain_ = 2.0 / sum;
}

double WindowedStretch::levelDb(double hz) const {
    const double magnitude = dftMagnitude(samples_.data(), static_cast<int>(samples_.size()), kTwoPi * hz / sampleRate_);
    // The floor gives -400 dB, the level SpectralLine starts with.
    return 20.0 * std::log10(std::max(gain_ * magnitude, 1e-20));
}

SpectralLine WindowedStretch::refinePeak(double hz) const {
    double lo = hz - kGridBins * binHz();
    double hi = hz + kGridBins * binHz();
    double a = hi - kInvGolden * (hi - lo);
    double b = lo + kInvGolden * (hi - lo);
    double la = levelDb(a);
    double lb = levelDb(b);
    for (int i = 0; i < kRefineSteps; ++i) {
        // Keeps the part of [lo, hi] that holds the higher probe and reuses the surviving probe.
        // Each step costs one levelDb call and shrinks the interval by 0.618.
        if (la < lb) {
            lo = a;
            a = b;
            la = lb;
            b = lo + kInvGolden * (hi - lo);
            lb = levelDb(b);
        } else {
            hi = b;
            b = a;
            lb = la;
            a = hi - kInvGolden * (hi - lo);
            la = levelDb(a);
        }
    }
    const double best = 0.5 * (lo + hi);
    return {best, levelDb(best)};
}

SpectralLine WindowedStretch::strongestLine(double loHz, double hiHz) const {
    const double step = kGridBins * binHz();
    double bestHz = loHz;
    double bestDb = -1e300;
    for (double f = loHz; f <= hiHz; f += step) {
        const double db = levelDb(f);
        if (db > bestDb) {
            bestDb = db;
            bestHz = f;
        }
    }
    return refinePeak(bestHz);
}

SpectralLine WindowedStretch::strongestNeighbour(const SpectralLine& line, double spanHz) const {
    const double step = kGridBins * binHz();
    // Not below 0 Hz, where the line's own mirror image lies.
    const double lo = std::max(line.hz - spanHz, 0.0);
    const int points = static_cast<int>((line.hz + spanHz - lo) / step) + 1;
    std::vector<double> db(static_cast<size_t>(points));
    auto at = [&](int i) { return lo + i * step; };
    for (int i = 0; i < points; ++i) db[static_cast<size_t>(i)] = levelDb(at(i));
    SpectralLine best;
    double bestHz = 0.0;
    for (int i = 1; i + 1 < points; ++i) {
        const auto k = static_cast<size_t>(i);
        const bool peak = db[k] > db[k - 1] && db[k] >= db[k + 1];
        // Only interior grid maxima more than 4 bins from the line count, so the line's own main
        // lobe never wins.
        if (peak && std::fabs(at(i) - line.hz) > kMainLobeBins * binHz() && db[k] > best.db) {
            best.db = db[k];
            bestHz = at(i);
        }
    }
    // With no such peak, the default line (0 Hz at -400 dB) comes back unrefined.
    return best.db > -400.0 ? refinePeak(bestHz) : best;
}

}  // namespace zantrel::test
