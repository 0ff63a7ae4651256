#include "dsp/lag_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/signals.h"

namespace zantrel {
namespace {

constexpr int kRing = 1024;
constexpr int kWindow = 512;
constexpr double kPenalty = 0.0015;

// The lag ranges of the corrector at 11025, 12000, 10666.67 and 11294.12 Hz,
// and the widest the screen can take.
struct LagRange {
    int lo, hi;
};
constexpr LagRange kRanges[] = {{12, 157}, {14, 171}, {12, 152}, {13, 161}, {2, 180}};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Counts the windows compared, and reports the first few that differ.
struct Comparison {
    int windows = 0;
    int found = 0;  // windows where a lag was chosen

    void check(const std::vector<float>& ring, int newest, const std::string& what) {
        const RingStretch s{ring.data(), kRing, newest, kWindow};
        for (const LagRange& range : kRanges) {
            const LagPeak plain = searchEveryLag(s, range.lo, range.hi, kPenalty);
            const LagPeak fast = findLagPeak(s, range.lo, range.hi, kPenalty);
            ++windows;
            if (plain.lag >= 0) ++found;
            const bool same = fast.lag == plain.lag && sameBits(fast.r, plain.r) && sameBits(fast.left, plain.left) &&
                              sameBits(fast.centre, plain.centre) && sameBits(fast.right, plain.right);
            EXPECT_TRUE(same) << what << ", newest " << newest << ", lags " << range.lo << ".." << range.hi
                              << ": plain lag " << plain.lag << " r " << plain.r << " (" << plain.left << ", "
                              << plain.right << "), fast lag " << fast.lag << " r " << fast.r << " (" << fast.left
                              << ", " << fast.right << ")";
            if (!same) return;
        }
    }
};

std::vector<float> scaled(std::vector<float> x, double gain) {
    for (float& v : x) v = static_cast<float>(v * gain);
    return x;
}

// A voiced stretch: a harmonic stack with vibrato over a little breath.
std::vector<float> voiced(double hz, double rate, uint32_t seed) {
    std::vector<float> x = test::noise(kRing, seed, 0.03);
    double phase = 0.0;
    for (int n = 0; n < kRing; ++n) {
        phase += test::kTwoPi * hz * (1.0 + 0.02 * std::sin(test::kTwoPi * 5.0 * n / rate)) / rate;
        x[static_cast<size_t>(n)] += static_cast<float>(0.4 * std::sin(phase) + 0.25 * std::sin(2.0 * phase + 0.3) +
                                                        0.15 * std::sin(3.0 * phase + 1.1));
    }
    return x;
}

// The screen must find exactly the lag, R and neighbouring table entries of
// the search that computes every lag, whatever the signal: thousands of tones
// and voices across the whole pitch range (some of them nearly tied between
// neighbouring lags), noise, silence, constant and alternating signals, and
// levels from the subnormal range to the top of the float range, with the
// window anywhere in the ring.
TEST(LagSearch, ScreenFindsExactlyWhatEveryLagFinds) {
    Comparison compare;
    const int positions[] = {kRing - 1, 0, 300, 511, 700};
    for (int k = 0; k < 600; ++k) {
        const double hz = 70.0 * std::pow(900.0 / 70.0, k / 599.0);
        const std::vector<float> tone = test::sine(hz, 11025.0, kRing, 0.5, 0.1 * k);
        compare.check(tone, positions[k % 5], "tone " + std::to_string(hz));
        compare.check(voiced(hz, 11025.0, 100u + static_cast<uint32_t>(k)), positions[(k + 2) % 5],
                      "voice " + std::to_string(hz));
    }
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        compare.check(test::noise(kRing, seed, 0.5), positions[seed % 5], "noise " + std::to_string(seed));
    }
    const std::vector<float> tone = voiced(220.0, 11025.0, 7u);
    for (double gain : {1e-44, 1e-40, 1e-30, 1e-19, 1e-6, 1e6, 1e17, 1e19, 1e30, 3e38}) {
        compare.check(scaled(tone, gain), 600, "voice at gain " + std::to_string(gain));
    }
    compare.check(std::vector<float>(kRing, 0.0f), 40, "silence");
    compare.check(std::vector<float>(kRing, 0.25f), 40, "constant");
    std::vector<float> alternating(kRing);
    for (int n = 0; n < kRing; ++n) alternating[static_cast<size_t>(n)] = n % 2 == 0 ? 0.5f : -0.5f;
    compare.check(alternating, 900, "alternating");
    // Loud history behind a near-silent window, and the other way round.
    std::vector<float> fading = tone;
    for (int n = 400; n < kRing; ++n) fading[static_cast<size_t>(n)] *= 1e-7f;
    compare.check(fading, kRing - 1, "quiet window after a loud voice");
    std::vector<float> onset = tone;
    for (int n = 0; n < 600; ++n) onset[static_cast<size_t>(n)] *= 1e-7f;
    compare.check(onset, kRing - 1, "voice starting in the window");

    EXPECT_GT(compare.windows, 6000);
    EXPECT_GT(compare.found, compare.windows / 2);  // most windows do find a lag
}

// Where a voice's pitch moves so that the best lag passes to its neighbour,
// the two lags tie at some pitch; bisecting the pitch down to a hair's
// breadth either side of each such tie leaves score gaps far below the
// single-precision screen's own error, which only its bound can settle.
TEST(LagSearch, ScreenSettlesNearTiesBetweenLags) {
    Comparison compare;
    auto lagAt = [](double hz) {
        const std::vector<float> x = voiced(hz, 11025.0, 3u);
        return searchEveryLag(RingStretch{x.data(), kRing, kRing - 1, kWindow}, 12, 157, kPenalty).lag;
    };
    int ties = 0;
    double previousHz = 90.0;
    int previousLag = lagAt(previousHz);
    for (int k = 1; k <= 400 && ties < 40; ++k) {
        const double hz = 90.0 + k * 0.5;
        const int lag = lagAt(hz);
        if (lag != previousLag) {
            double below = previousHz, above = hz;
            for (int step = 0; step < 42; ++step) {
                const double middle = 0.5 * (below + above);
                (lagAt(middle) == previousLag ? below : above) = middle;
            }
            for (double edge : {below, above}) {
                compare.check(voiced(edge, 11025.0, 3u), kRing - 1, "voice near a tie at " + std::to_string(edge));
            }
            ++ties;
        }
        previousHz = hz;
        previousLag = lag;
    }
    EXPECT_GE(ties, 40);
}

TEST(LagSearch, EmptyRangeFindsNothing) {
    const std::vector<float> tone = test::sine(220.0, 11025.0, kRing);
    const RingStretch s{tone.data(), kRing, 500, kWindow};
    EXPECT_EQ(findLagPeak(s, 20, 19, kPenalty).lag, -1);
    EXPECT_EQ(searchEveryLag(s, 20, 19, kPenalty).lag, -1);
}

}  // namespace
}  // namespace zantrel
